// The panel renderer: draws placed gauges from their element trees and the
// element states the host computed on the last frame (Cairo for images, Pango
// for text), and writes pictures as PNG.
//
// Drawing rules, in the gauge's own pixels (its background bitmap's size),
// elements in tree order, hidden elements skipped, missing bitmaps skipped:
// - static images and icons at their position (an icon draws the image the
//   host chose, nothing for none);
// - needles turn about their position on the gauge, the image's pivot on that
//   point. A needle with a table is drawn pointing right (3 o'clock) from its
//   pivot, so it turns by angle - 90 (angles are 0 up, clockwise). A needle
//   without a table is drawn as it stands at 0 degrees (pointing up) and
//   turns by its angle;
// - sprites: the image's centre sits on the texture centre (a gauge point),
//   scaled by the texture scale. The channels move the texture under the
//   sprite's window: a positive rotation turns the picture counter-clockwise
//   (a compass card turned by the heading puts the heading at the top), and
//   positive x and y offsets slide it left and up along its own turned axes,
//   in image pixels (a pitch-down value shows more ground);
// - sliders at position + offset, seen through their window image's box when
//   they have one;
// - moving images at position - offset, seen through their mask image (its
//   opaque pixels, at the element's position);
// - strings in their box with their font, weight, colours, DrawText flags and
//   maximum length; the background colour fills the box unless the element is
//   transparent.
// A bitmap without the transparent flag shows black where it has no alpha.
//
// Lighting: by day everything shows as drawn. At night the panel is dark;
// bright elements (lamps, readouts) show as drawn, panel-lit elements glow
// under the panel lights when those are on (token 10), everything else is
// dimmed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/render/affine_blend.h"
#include "panelhost/render/render_workers.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _FcConfig FcConfig;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace panelhost {

// The panel-light token: non-zero when the instrument lights are on.
inline constexpr host::TokenId panel_lights_token = 10;

struct Lighting {
    bool night = false;
    bool panel_lights = false;
};

// The lighting the panel shows: night or day, and the panel lights as token
// 10 holds them. Read without counting as a gauge's read of the token.
inline Lighting panel_lighting(const Variables& variables, bool night) {
    return Lighting{.night = night, .panel_lights = variables.get(panel_lights_token) != 0};
}

// How an element is lit under a lighting.
enum class Light { day, dim, panel, bright };
Light element_light(std::uint32_t image_flags, const Lighting& lighting);
// The colour factors (red, green, blue) that a light multiplies a colour by.
struct ColourFactors {
    double red = 1, green = 1, blue = 1;
};
ColourFactors light_factors(Light light);

// An RGBA picture (a Cairo image surface, ARGB32).
class Image {
public:
    Image() = default;
    Image(int width, int height);
    explicit Image(cairo_surface_t* surface);  // takes ownership
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    int width() const;
    int height() const;
    bool empty() const { return surface_ == nullptr; }
    cairo_surface_t* surface() const { return surface_; }

    struct Pixel {
        std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;  // straight (not premultiplied)
    };
    Pixel pixel(int x, int y) const;  // outside the image: all 0

    // Writes a PNG; throws HostError naming the file when it cannot.
    void write_png(const std::filesystem::path& path) const;
    std::vector<unsigned char> png_bytes() const;
    // Decodes PNG bytes; an empty image when they are no PNG.
    static Image from_png(const unsigned char* data, std::size_t size);

private:
    cairo_surface_t* surface_ = nullptr;
};

// Decoded bitmaps of modules' resource directories, kept per (directory, id,
// light) so each bitmap is decoded and lit once. Safe to use from several
// threads.
class BitmapCache {
public:
    // The bitmap "BITMAP" `id` behind the resource handle, lit as asked; null
    // when the module does not carry it or its bytes are no PNG.
    cairo_surface_t* get(std::uintptr_t resource_handle, std::uint32_t id, Light light = Light::day);
    host::Size size(std::uintptr_t resource_handle, std::uint32_t id);
    // The bitmap already scaled by (scale_x, scale_y) with a good filter, then
    // lit, so that drawing it at that scale samples it about 1:1. Scales are
    // kept to 1/256; the plain bitmap when neither axis shrinks.
    struct Scaled {
        cairo_surface_t* surface = nullptr;
        double scale_x = 1.0, scale_y = 1.0;  // of the surface against the plain bitmap
    };
    Scaled scaled(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x, double scale_y);
    // The bitmap drawn upright at (scale_x, scale_y) starting `phase` pixels
    // into its first target pixel (0 <= phase < 1), then lit: a picture that
    // lands on whole target pixels and is copied as it stands.
    cairo_surface_t* placed(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x,
                            double scale_y, double phase_x, double phase_y);
    void clear() {
        const std::lock_guard lock(mutex_);
        images_.clear();
        scaled_.clear();
        placed_.clear();
        ++generation_;
    }
    BitmapCache();

private:
    using ImageKey = std::tuple<std::uintptr_t, std::uint32_t, int>;
    using ScaledKey = std::tuple<std::uintptr_t, std::uint32_t, int, int, int>;
    using PlacedKey = std::tuple<std::uintptr_t, std::uint32_t, int, std::int64_t, std::int64_t, int, int>;
    static std::optional<ScaledKey> scaled_key(std::uintptr_t resource_handle, std::uint32_t id, Light light,
                                               double scale_x, double scale_y);
    static PlacedKey placed_key(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x,
                                double scale_y, double phase_x, double phase_y);
    // The shared maps, under `mutex_`.
    cairo_surface_t* get_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light);
    Scaled scaled_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x,
                         double scale_y);
    cairo_surface_t* placed_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x,
                                   double scale_y, double phase_x, double phase_y);
    std::map<ImageKey, Image> images_;
    std::map<ScaledKey, Image> scaled_;
    std::map<PlacedKey, Image> placed_;
    // The renderer's threads share the cache; what it hands out stays put
    // until it is cleared. Each render lane remembers what it was handed, so
    // that looking a bitmap up again takes no lock.
    std::mutex mutex_;
    unsigned long generation_ = 0;  // counts the clears
    struct Lane {
        std::map<ImageKey, cairo_surface_t*> images;
        std::map<ScaledKey, Scaled> scaled;
        std::map<PlacedKey, cairo_surface_t*> placed;
        unsigned long generation = 0;
    };
    Lane& lane();
    std::vector<Lane> lanes_;
};

// What the renderer draws for one gauge: elements in tree order, the states
// the host computed for them and where the bitmaps come from.
struct GaugePicture {
    std::span<host::ElementHeader* const> elements;
    std::span<const ElementState> states;
    std::uintptr_t resource_handle = 0;
};

class Renderer {
    struct DrawnGauge;  // what is kept of a drawn gauge

public:
    // Uses the panel fonts of the repository's fontconfig file
    // (PANELHOST_FONTS_CONF, or the environment's PANELHOST_FONTS_CONF),
    // read once per process.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Whether the panel fonts were found (else the system's fonts are used).
    bool fonts_loaded() const { return fonts_loaded_; }
    // The font file a family resolves to ("Quartz" -> the DSEG7 file ...).
    std::string font_file(const std::string& family) const;

    // Draws the elements in the gauge's own pixels with the context's
    // current transformation.
    void draw_elements(cairo_t* cr, const GaugePicture& picture, const Lighting& lighting);
    // Draws a placed gauge into its placement box (panel pixels), scaled
    // from its own pixel size with smoothing.
    void draw_gauge(cairo_t* cr, const GaugeInstance& instance, const Lighting& lighting);
    // The same into another box.
    void draw_gauge(cairo_t* cr, const GaugeInstance& instance, host::Box box, const Lighting& lighting);
    // The gauge alone at `scale` times its own pixel size.
    Image render_gauge(const GaugeInstance& instance, double scale, const Lighting& lighting);

    BitmapCache& bitmaps() { return bitmaps_; }

    // Placed gauges are kept drawn at the target's pixels, over a kept
    // drawing of their elements that have not changed for a while (the
    // static layers), and redrawn only when what they show changed (element
    // states, positions, text and colours, lighting, scale): from the first
    // element that changed on.
    //
    // Only the part of a gauge that changed is drawn again: the boxes its
    // changed elements covered before and cover now (on the target's pixels),
    // every element from the static layers up drawn inside them.
    //
    // Brings the kept drawing of a gauge up to date for the context's
    // transformation; true when its pixels changed (or it cannot be kept).
    bool update_gauge(cairo_t* cr, const GaugeInstance& instance, host::Box box, const Lighting& lighting);
    // The same for many gauges at once, shared among the render workers:
    // each with the transformation from panel units to the target's pixels
    // (a context's matrix); sets `changed`.
    struct GaugeUpdate {
        const GaugeInstance* instance = nullptr;
        host::Box box{};
        cairo_matrix_t to_target{};
        bool changed = false;
        int lane = -1;  // the render lane to draw it on when it can (else the renderer picks one)
        DrawnGauge* drawn = nullptr;  // filled in by the renderer
    };
    void update_gauges(std::span<GaugeUpdate> updates, const Lighting& lighting);
    // The threads a render may use: 1 draws on the calling thread alone;
    // at most as many as the render workers have (the default).
    void set_threads(int threads) { threads_ = std::max(1, threads); }
    // The threads a render uses.
    int lanes() const { return std::min(threads_, RenderWorkers::shared().lanes()); }
    // A gauge's kept drawing, on the target in whole pixels: where it sits,
    // its pixels, the part the last update drew again (inside `box`) and a
    // part whose pixels are all opaque (either may be empty).
    struct Kept {
        host::Box box{};
        cairo_surface_t* pixels = nullptr;
        host::Box damage{}, solid{};
    };
    // None when the gauge's drawing cannot be kept.
    std::optional<Kept> kept(const GaugeInstance& instance) const;
    // The same for a gauge of the last update_gauges.
    std::optional<Kept> kept(const GaugeUpdate& update) const;
    // The next draw of every gauge redraws its moving layers (the elements
    // above its static ones) where they lie, as when all of them moved.
    void redraw_all();
    // Drops every kept drawing: the next draws start from nothing.
    void forget_drawn();

private:
    struct DrawnElement;
    // A box of surface pixels, [x0, x1) x [y0, y1); empty when x0 >= x1 or y0 >= y1.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        void add(const PixelBox& other);
        // The part that lies in `other` too (empty when none).
        PixelBox within(const PixelBox& other) const {
            return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
        }
        bool meets(const PixelBox& other) const {
            return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
        }
    };
    static PixelBox opaque_box(cairo_surface_t* image);
    static PixelBox solid_box(cairo_surface_t* image);
    static PixelBox gauge_pixels(host::Size own, double shift_x, double shift_y, double scale_x, double scale_y);
    // An update in two steps: the check finds what changed and says whether
    // the gauge must be drawn again, else sets `changed`; the redraw draws it
    // and says whether its pixels changed. Both on any thread.
    bool check_drawn(DrawnGauge& drawn, const cairo_matrix_t& to_target, const GaugeInstance& instance,
                     host::Box box, const Lighting& lighting, bool& changed);
    // Whether nothing of the gauge can have changed since the check last
    // looked at it (it need not be looked at again).
    static bool unchanged_since_looked(const DrawnGauge& drawn, const cairo_matrix_t& to_target, host::Box box,
                                       const Lighting& lighting);
    bool redraw(DrawnGauge& drawn, const GaugeInstance& instance, const Lighting& lighting);
    // The first element that shows something else than when the gauge was
    // last drawn (the element count when none); brings the record up to date
    // and adds the boxes the changed elements covered and cover now to `damage`.
    std::size_t first_change(DrawnGauge& drawn, const GaugeInstance& instance, int light_key, double scale_x,
                             double scale_y, double shift_x, double shift_y, PixelBox& damage);
    // The surface pixels an element may touch when drawn in its state under
    // `to_surface` (the gauge's own pixels to the surface's), within `limit`.
    PixelBox element_box(const host::ElementHeader* element, const ElementState& state, std::uintptr_t handle,
                         const cairo_matrix_t& to_surface, const PixelBox& limit);
    // `fixed`: the element stays where it is from frame to frame (its art
    // may be kept placed on the target's pixels).
    void paint_bitmap(cairo_t* cr, std::uintptr_t handle, std::uint32_t id, Light light, double x, double y,
                      std::uint32_t image_flags, bool fixed = false);
    // Lays art (drawn at `scale` times the size of the user space it covers,
    // its corner at x, y) straight onto the pixels of the kept gauge being
    // drawn, when `cr` draws one; false otherwise.
    bool blend_onto_kept(cairo_t* cr, cairo_surface_t* art, double scale_x, double scale_y, double x, double y);
    // Composites art (its corner on whole pixel x, y of the target) over the
    // kept gauge being drawn, inside the clip, through `mask` (its corner
    // on mask_x, mask_y) when given, with pixman: a Cairo paint takes
    // references on the art, which every render lane shares. False when `cr`
    // draws no kept gauge.
    bool composite_onto_kept(cairo_t* cr, cairo_surface_t* art, int x, int y, cairo_surface_t* mask = nullptr,
                             int mask_x = 0, int mask_y = 0);
    // The same for what a gauge drew itself (its drawing context's pixels).
    bool blend_drawing(cairo_t* cr, const host::ElementHeader* element,
                       const platform::drawing::DrawingContext& context, cairo_surface_t* pixels, double x, double y);
    void draw_element(cairo_t* cr, host::ElementHeader* element, const ElementState& state,
                      std::uintptr_t handle, const Lighting& lighting);
    void draw_string(cairo_t* cr, const host::StringElement& string, const ElementState& state, Light light);
    // A string drawn onto the kept gauge being drawn from its kept picture,
    // made again when anything it shows changed; false when it cannot be kept.
    bool draw_kept_string(cairo_t* cr, const host::StringElement& string, const ElementState& state, Light light);
    void lay_out_string(cairo_t* cr, const host::StringElement& string, const ElementState& state, Light light);
    // Font size per pixel of box height for a font (family, weight).
    double font_scale(const PangoFontDescription* font);

    // While a kept gauge is drawn: its surface, whose pixels turned and
    // scaled art is laid onto directly, inside `clip` (the context's clip).
    struct Blend {
        cairo_surface_t* surface = nullptr;
        std::uint32_t* target = nullptr;
        int stride = 0;
        BlendBox clip;
        DrawnGauge* gauge = nullptr;  // whose moving layers are being drawn (its kept copies)
    };
    void blend_on(cairo_surface_t* surface, const PixelBox& clip);
    // The current thread's (each lane of the render workers draws its own gauges).
    Blend& blend() { return blends_[static_cast<std::size_t>(RenderWorkers::lane())]; }
    std::vector<Blend> blends_;

    BitmapCache bitmaps_;
    static std::optional<Kept> kept(const DrawnGauge* drawn);
    std::unordered_map<const GaugeInstance*, std::unique_ptr<DrawnGauge>> drawn_;
    std::vector<std::size_t> order_;  // kept: the order gauges are handed to the workers in
    std::vector<std::size_t> again_;  // kept: gauges met twice in one batch, updated after it
    std::vector<long> lane_load_;           // what the gauges first handed to each lane cover
    std::vector<std::size_t> part_bounds_;  // kept: where each lane's gauges start in `order_`, then the end
    std::vector<std::size_t> part_fill_;    // kept: scratch for sorting `order_` by lane
    std::vector<std::size_t> by_lane_;      // kept: the same
    std::vector<const GaugeInstance*> last_instances_;  // the gauges of the last batch, in order
    std::vector<DrawnGauge*> last_records_;             // and their records
    unsigned long batch_ = 0;
    int threads_ = 8;
    std::mutex text_mutex_;                 // held while a string is laid out and drawn
    PangoContext* text_context_ = nullptr;  // owned; reused for every string
    PangoLayout* text_layout_ = nullptr;    // owned
    std::string text_utf8_;                 // reused
    std::map<std::string, double> font_scales_;
    PangoFontMap* font_map_ = nullptr;  // shared, not owned
    FcConfig* font_config_ = nullptr;   // shared, not owned
    bool fonts_loaded_ = false;
};

// The gauge's own pixel size, or its placement size when it has no root image.
host::Size gauge_pixel_size(const GaugeInstance& instance);

}  // namespace panelhost
