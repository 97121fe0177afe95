/*
 * Draws gauges with Cairo, Pango and pixman, and keeps what was drawn so that a frame repeats
 * little more than what changed. An update passes through check_drawn, which compares the elements
 * with the record of the last drawing and gathers a damage box, and then redraw, which lays a
 * static base, the moving elements and an overlay onto the gauge's own surface. Bitmaps come from
 * BitmapCache as plain, lit, shrunken or placed copies, looked up first in the calling lane's
 * tables and then in shared ones under a mutex. A Blend per render lane, set by blend_on while a
 * layer is drawn, decides whether art is written straight to pixels or goes through Cairo. One
 * lane at a time works on a DrawnGauge, and redraw relies on the pending values check_drawn has
 * just left in it.
 */
#include "panelhost/render/renderer.h"

#include "panelhost/core/parse.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

#include "panelhost/core/module.h"
#include "panelhost/render/affine_blend.h"
#include "panelhost/render/pixel_view.h"
#include "platform/resources.h"

namespace panelhost {
namespace {

using host::ElementKind;
namespace flags = host::image_flags;

// DrawText flags the string elements use.
constexpr std::uint32_t text_centre = 0x1;
// Tested after the centre bit, so a string that has both is centred.
constexpr std::uint32_t text_right = 0x2;
// Tested before the bottom bit, so a string with both stands in the middle of its box.
constexpr std::uint32_t text_vertical_centre = 0x4;
constexpr std::uint32_t text_bottom = 0x8;
// Has no effect beside the single-line bit, which is tested first.
constexpr std::uint32_t text_word_break = 0x10;
constexpr std::uint32_t text_single_line = 0x20;
// Such text may run out of its box: it is not clipped, gets no kept copy, and its element box is
// the whole gauge.
constexpr std::uint32_t text_no_clip = 0x100;

// Far beyond any gauge; keeps Cairo's fixed-point coordinates in range.
constexpr double coordinate_limit = 100000.0;
// Bounds kept surfaces, placed art and rendered pictures. Cairo's image surfaces end at 32767
// pixels a side, so a size that passes this limit is one Cairo can still create.
constexpr int largest_picture_side = 16384;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// False for NaN and for both infinities. A Cairo context given such a number goes into an error
// state that lasts, and whatever is drawn on it afterwards is lost, so elements are tested with
// this before their numbers reach a matrix.
bool usable(double value) { return std::isfinite(value); }
// Callers test usable first, since a clamp does not bring a NaN into range.
double clamp_coordinate(double value) { return std::clamp(value, -coordinate_limit, coordinate_limit); }

// A colour word 0x00BBGGRR under a light.
void set_colour(cairo_t* cr, std::uint32_t colour, Light light) {
    // The lowest byte is red: 0x000080FF means red 255, green 128, blue 0. Under the dim light
    // that becomes 1.0 * 0.13 = 0.13 red and 0.502 * 0.14 = 0.07 green. The top byte is ignored.
    const ColourFactors f = light_factors(light);
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0 * f.red, ((colour >> 8) & 0xFF) / 255.0 * f.green,
                         ((colour >> 16) & 0xFF) / 255.0 * f.blue);
}

// The element's image painted at (x, y) of the current space. Without the
// transparent flag the image's box is black where the bitmap has no alpha.
void paint_image(cairo_t* cr, cairo_surface_t* image, double x, double y, std::uint32_t image_flags) {
    // The size is taken in bitmap pixels and used as user units, so the current matrix alone
    // decides how large the image lands.
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    cairo_rectangle(cr, x, y, width, height);
    if ((image_flags & flags::transparent) == 0) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The path is preserved because the same box is filled a second time below, with the image
        // over the black.
        cairo_fill_preserve(cr);
    }
    cairo_set_source_surface(cr, image, x, y);
    // The filter belongs to the source pattern, so it has to be set after the source: a new source
    // would start again with Cairo's default.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             (image_flags & flags::smooth) ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_fill(cr);
}

// Lets a unique_ptr give the configuration back on the ways out of load_panel_fonts that do not
// release it to the process-wide record.
struct FontConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// The environment variable wins over the path built into the program; a variable that is set but
// empty counts as not set.
std::filesystem::path fonts_conf_path() {
    if (const char* env = std::getenv("PANELHOST_FONTS_CONF"); env != nullptr && *env != '\0') return env;
    return PANELHOST_FONTS_CONF;
}

// The closure is a pair of read position and bytes left, moved on by every successful read. With
// 10 bytes left a read of 8 leaves 2, and a following read of 4 fails without copying, so a
// truncated PNG ends as a decoding error instead of a read past the data.
cairo_status_t read_from_memory(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<std::pair<const unsigned char*, std::size_t>*>(closure);
    if (length > cursor->second) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->first, length);
    cursor->first += length;
    cursor->second -= length;
    return CAIRO_STATUS_SUCCESS;
}

// Cairo delivers a PNG in several pieces, in order; appending them to the vector in the closure
// puts the stream together.
cairo_status_t append_to_vector(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A copy of an ARGB32 image with every colour channel multiplied by the
// light's factors (premultiplied channels scale the same way). Under the
// panel lights the light markings glow and the dark paint around them stays
// dark: each pixel's factor also falls with its darkness.
Image lit_copy(cairo_surface_t* source, Light light) {
    const int width = cairo_image_surface_get_width(source);
    const int height = cairo_image_surface_get_height(source);
    Image copy(width, height);
    // The pixels are read and written directly below. Flushing first makes Cairo finish any
    // drawing it still holds back for them.
    cairo_surface_flush(source);
    cairo_surface_flush(copy.surface());
    const ColourFactors f = light_factors(light);
    // Strides are in bytes and may exceed width * 4, so rows are found through them and not by
    // counting pixels.
    const int source_stride = cairo_image_surface_get_stride(source);
    const int copy_stride = cairo_image_surface_get_stride(copy.surface());
    const unsigned char* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(copy.surface());
    if (light != Light::panel) {
        // One factor per channel: a table per channel does it.
        std::uint8_t red[256], green[256], blue[256];
        // For the dim light a red of 200 becomes lround(200 * 0.13) = 26 and a blue of 200 becomes
        // 38. Multiplying 3 * 256 times here replaces three multiplications for every pixel.
        for (std::uint32_t c = 0; c < 256; ++c) {
            red[c] = static_cast<std::uint8_t>(std::min<long>(255, std::lround(c * f.red)));
            green[c] = static_cast<std::uint8_t>(std::min<long>(255, std::lround(c * f.green)));
            blue[c] = static_cast<std::uint8_t>(std::min<long>(255, std::lround(c * f.blue)));
        }
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(from + y * source_stride);
            auto* out = reinterpret_cast<std::uint32_t*>(to + y * copy_stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = in[x];
                // Alpha is copied as it is. The factors are at most 1, so a channel that did not
                // exceed its alpha still does not, and the pixel stays valid as premultiplied
                // colour.
                out[x] = (p & 0xFF000000u) | (std::uint32_t{red[(p >> 16) & 0xFF]} << 16) |
                         (std::uint32_t{green[(p >> 8) & 0xFF]} << 8) | blue[p & 0xFF];
            }
        }
        // Pairs with the flush above: Cairo has to be told that the pixels were changed behind its
        // back.
        cairo_surface_mark_dirty(copy.surface());
        return copy;
    }
    // Reached for the panel light alone, whose factor depends on the pixel itself and so cannot
    // come from a table per channel.
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(from + y * source_stride);
        auto* out = reinterpret_cast<std::uint32_t*>(to + y * copy_stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x];
            const std::uint32_t alpha = p >> 24;
            // Stands for fully clear pixels, which would otherwise divide by an alpha of zero
            // below.
            double glow = 1.0;
            if (light == Light::panel && alpha > 0) {
                // Dividing the premultiplied channels by alpha gives the brightness of the paint
                // itself, however transparent it is: half-transparent white, with alpha and
                // channels at 128, counts as 1.0 just like opaque white.
                const double luminance =
                    (0.30 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF)) / alpha;
                // Opaque white has luminance 1 and glow 1, so its red becomes 255 * 0.92, rounded
                // to 235. A grey of 128 has luminance 0.502 and glow 0.3 + 0.7 * 0.252 = 0.476, so
                // its red drops to 56 instead of 118.
                glow = 0.3 + 0.7 * luminance * luminance;
            }
            const auto scale = [glow](std::uint32_t channel, double factor) {
                return std::min<std::uint32_t>(255, static_cast<std::uint32_t>(std::lround(channel * factor * glow)));
            };
            out[x] = (p & 0xFF000000u) | (scale((p >> 16) & 0xFF, f.red) << 16) |
                     (scale((p >> 8) & 0xFF, f.green) << 8) | scale(p & 0xFF, f.blue);
        }
    }
    // Tells Cairo about the directly written pixels before the copy is used as a source.
    cairo_surface_mark_dirty(copy.surface());
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lighting

Light element_light(std::uint32_t image_flags, const Lighting& lighting) {
    // The order of the tests is the rule: by day the flags do not matter, at night the bright flag
    // wins over the panel-lit one, and a panel-lit image falls back to dim when the panel lights
    // are off.
    if (!lighting.night) return Light::day;
    if (image_flags & flags::bright) return Light::bright;
    if ((image_flags & flags::panel_lit) && lighting.panel_lights) return Light::panel;
    return Light::dim;
}

// Day and bright share their factors, which is why the cache treats a request for bright as one
// for day. The factors stay at or below 1; lit_copy relies on that to keep premultiplied pixels
// valid.
ColourFactors light_factors(Light light) {
    switch (light) {
        case Light::day:
        case Light::bright:
            return {1.0, 1.0, 1.0};
        case Light::panel:  // warm instrument post lights
            return {0.92, 0.70, 0.46};
        case Light::dim:  // a dark cockpit under moonlight
            return {0.13, 0.14, 0.19};
    }
    // Not reached for the four lights named above, as their cases return.
    return {};
}

// ---------------------------------------------------------------------------
// Image

Image::Image(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0))) {}

// Takes over the caller's reference to the surface and gives it back in the destructor, so the
// caller must not destroy it as well. Null makes an image without a picture.
Image::Image(cairo_surface_t* surface) : surface_(surface) {}

// Leaves the source with null, so that one of the two objects, not both, destroys the surface. The
// surface keeps its address, and pointers handed out earlier stay good when an Image is moved into
// a table.
Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
    // Moving an image onto itself would otherwise destroy the surface and then keep a pointer to
    // it.
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

// An image without a surface measures 0 by 0, so callers can compare sizes without testing for
// null.
int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

// Gives back straight colour, not the premultiplied colour the surface holds. A place outside the
// picture, or an image without a surface, yields a default Pixel instead of an error.
Image::Pixel Image::pixel(int x, int y) const {
    if (surface_ == nullptr || x < 0 || y < 0 || x >= width() || y >= height()) return {};
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    Pixel result;
    result.alpha = static_cast<std::uint8_t>(p >> 24);
    // A clear pixel has no colour to recover, and the division below needs an alpha above zero.
    if (result.alpha == 0) return result;
    const auto straight = [&](std::uint32_t channel) {
        // Adding half the alpha rounds to nearest: channel 64 under alpha 128 gives (64 * 255 +
        // 64) / 128 = 128. The limit of 255 catches a channel larger than its alpha.
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + result.alpha / 2) / result.alpha));
    };
    result.red = straight((p >> 16) & 0xFF);
    result.green = straight((p >> 8) & 0xFF);
    result.blue = straight(p & 0xFF);
    return result;
}

void Image::write_png(const std::filesystem::path& path) const {
    // Any failure to write is reported as a HostError; callers get no status to test.
    if (surface_ == nullptr) throw HostError("cannot write an empty picture to " + path.string());
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        // Cairo only says its stream failed; say why where we can.
        std::error_code error;
        // A bare file name such as out.png has an empty parent path, which means the current
        // folder and would not pass as a folder if tested as it is.
        const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
        // The tests that take an error_code do not throw, so a failing look at the folder cannot
        // replace the message about the picture.
        if (!std::filesystem::is_directory(folder, error))
            throw HostError("cannot write " + path.string() + ": no folder " + folder.string());
        if (std::filesystem::is_directory(path, error))
            throw HostError("cannot write " + path.string() + ": it is a folder");
        throw HostError("cannot write " + path.string() + ": " + cairo_status_to_string(status));
    }
}

// An image without a surface gives an empty vector, without an exception, unlike write_png.
std::vector<unsigned char> Image::png_bytes() const {
    std::vector<unsigned char> bytes;
    if (surface_) cairo_surface_write_to_png_stream(surface_, append_to_vector, &bytes);
    return bytes;
}

Image Image::from_png(const unsigned char* data, std::size_t size) {
    // A PNG begins with a signature of 8 bytes, so anything shorter cannot be one and is turned
    // away before Cairo sees it.
    if (data == nullptr || size < 8) return {};
    // Shared with read_from_memory, which advances it as Cairo reads; it has to live until the
    // decoding call returns.
    std::pair<const unsigned char*, std::size_t> cursor{data, size};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(read_from_memory, &cursor);
    // Cairo reports a failure through a surface in an error state and not through null, so the
    // status is what tells, and the surface is given back even then.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return {};
    }
    // Ownership of the decoded surface passes to the Image here; the path below keeps it and
    // destroys it itself.
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) return Image(decoded);
    // A PNG without alpha is decoded to another format. It is painted into an ARGB32 surface
    // because the code here that touches pixels reads them as 32-bit words with alpha in the top
    // byte.
    Image converted(cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
    cairo_t* cr = cairo_create(converted.surface());
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    return converted;
}

// ---------------------------------------------------------------------------
// BitmapCache

BitmapCache::BitmapCache() : lanes_(static_cast<std::size_t>(RenderWorkers::shared().lanes())) {}

// Finds the calling lane's own tables, which need no lock since one thread works in a lane at a
// time. They hold bare pointers to surfaces the shared tables own, so when the generation has
// moved on they are emptied before anything is looked up in them.
BitmapCache::Lane& BitmapCache::lane() {
    Lane& mine = lanes_[static_cast<std::size_t>(RenderWorkers::lane())];
    if (mine.generation != generation_) {
        mine.images.clear();
        mine.scaled.clear();
        mine.placed.clear();
        // Set after the tables are emptied: from here on the lane's entries count as belonging to
        // the present generation.
        mine.generation = generation_;
    }
    return mine;
}

// The first request of a lane takes the mutex and the shared table; later ones are answered from
// the lane's own table. A null result is remembered too, so a bitmap that does not exist costs one
// search and not one per frame.
cairo_surface_t* BitmapCache::get(std::uintptr_t resource_handle, std::uint32_t id, Light light) {
    // Bright has the factors of day, so folding the two avoids a second, identical copy.
    if (light == Light::bright) light = Light::day;
    const ImageKey key{resource_handle, id, static_cast<int>(light)};
    Lane& mine = lane();
    if (auto found = mine.images.find(key); found != mine.images.end()) return found->second;
    const std::lock_guard lock(mutex_);
    // The right side is evaluated before the entry is made, so an exception while decoding leaves
    // no null entry behind in the lane's table.
    return mine.images[key] = get_locked(resource_handle, id, light);
}

// Returns the art together with the scales it was really made at, which differ slightly from those
// asked for. The caller has to map the art with the returned ones, or it would land a little too
// large or too small.
BitmapCache::Scaled BitmapCache::scaled(std::uintptr_t resource_handle, std::uint32_t id, Light light,
                                        double scale_x, double scale_y) {
    if (light == Light::bright) light = Light::day;
    const std::optional<ScaledKey> key = scaled_key(resource_handle, id, light, scale_x, scale_y);
    // No shrunken copy applies: the bitmap itself comes back with scales of exactly 1.0, which
    // paint_bitmap takes as the sign for unscaled art.
    if (!key) return {get(resource_handle, id, light), 1.0, 1.0};
    Lane& mine = lane();
    if (auto found = mine.scaled.find(*key); found != mine.scaled.end()) return found->second;
    const std::lock_guard lock(mutex_);
    return mine.scaled[*key] = scaled_locked(resource_handle, id, light, scale_x, scale_y);
}

// Unlike scaled, this gives art already lying on the target's pixel grid: its phase is the
// fraction of a pixel by which its corner stands off a whole pixel, so it can be copied pixel for
// pixel with no further sampling.
cairo_surface_t* BitmapCache::placed(std::uintptr_t resource_handle, std::uint32_t id, Light light, double scale_x,
                                     double scale_y, double phase_x, double phase_y) {
    if (light == Light::bright) light = Light::day;
    const PlacedKey key = placed_key(resource_handle, id, light, scale_x, scale_y, phase_x, phase_y);
    Lane& mine = lane();
    if (auto found = mine.placed.find(key); found != mine.placed.end()) return found->second;
    const std::lock_guard lock(mutex_);
    return mine.placed[key] = placed_locked(resource_handle, id, light, scale_x, scale_y, phase_x, phase_y);
}

// Rounds scales to steps of 1/256 so that nearly equal sizes share one copy. Shrinking along one
// axis is enough: 0.5 by 2.0 gives steps 128 and 512. Scales that are zero, negative or not finite
// get no key.
std::optional<BitmapCache::ScaledKey> BitmapCache::scaled_key(std::uintptr_t resource_handle, std::uint32_t id,
                                                              Light light, double scale_x, double scale_y) {
    // Enlarged art is sampled from the bitmap itself; only shrinking pays.
    if (!(scale_x < 0.999 || scale_y < 0.999) || !usable(scale_x) || !usable(scale_y) || scale_x <= 0 ||
        scale_y <= 0)
        return std::nullopt;
    // At least one step, so that a tiny scale does not become zero and make a matrix without an
    // inverse; at most 64 times enlargement along the other axis.
    const int steps_x = std::clamp(static_cast<int>(std::lround(scale_x * 256)), 1, 256 * 64);
    const int steps_y = std::clamp(static_cast<int>(std::lround(scale_y * 256)), 1, 256 * 64);
    return ScaledKey{resource_handle, id, static_cast<int>(light), steps_x, steps_y};
}

// Two requests share a copy when their scales agree to 1/65536 and their phases round to the same
// 1/64 of a pixel: a phase of 0.5 becomes step 32. The steps, not the exact phase, are what the
// copy is drawn with.
BitmapCache::PlacedKey BitmapCache::placed_key(std::uintptr_t resource_handle, std::uint32_t id, Light light,
                                               double scale_x, double scale_y, double phase_x, double phase_y) {
    const int steps_x = static_cast<int>(std::lround(phase_x * 64)) % 64;
    const int steps_y = static_cast<int>(std::lround(phase_y * 64)) % 64;
    return PlacedKey{resource_handle, id, static_cast<int>(light), std::llround(scale_x * 65536),
                     std::llround(scale_y * 65536), steps_x, steps_y};
}

namespace {
// Its address is the key under which Cairo files the note; the value is not used.
const cairo_user_data_key_t content_key{};

// Notes on a cached art the part of it that is not clear: blending it
// visits only the target pixels that sample that part.
void note_content(cairo_surface_t* art) {
    // Missing or failed pictures get no note, since they have no pixels to scan.
    if (art == nullptr || cairo_surface_status(art) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(art);
    // The surface comes to own this box: the callback handed over below deletes it together with
    // the surface. The stride is passed in pixels, hence the division by 4.
    auto* box = new BlendBox(art_content(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(art)),
                                         cairo_image_surface_get_width(art), cairo_image_surface_get_height(art),
                                         cairo_image_surface_get_stride(art) / 4));
    // When Cairo refuses the note it does not take the box either, so it has to be deleted here.
    if (cairo_surface_set_user_data(art, &content_key, box, [](void* data) { delete static_cast<BlendBox*>(data); }) !=
        CAIRO_STATUS_SUCCESS)
        delete box;
}

// Null for a surface nothing was noted on, such as the pixels a gauge drew itself and their
// filtered copies.
const BlendBox* noted_content(cairo_surface_t* art) {
    return static_cast<const BlendBox*>(cairo_surface_get_user_data(art, &content_key));
}
}  // namespace

// Must be called with mutex_ held, because it reads and fills the shared table. The copy stored
// there owns its surface; callers and the lanes' tables borrow the pointer.
cairo_surface_t* BitmapCache::get_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light) {
    const ImageKey key{resource_handle, id, static_cast<int>(light)};
    if (auto found = images_.find(key); found != images_.end()) return found->second.surface();

    if (light != Light::day) {
        // Lit copies are derived from the day copy, so a bitmap is decoded once however many
        // lights it is shown in. The recursion goes one level deep, as day does not come this way.
        cairo_surface_t* plain = get_locked(resource_handle, id, Light::day);
        Image lit = plain ? lit_copy(plain, light) : Image{};
        note_content(lit.surface());
        // An empty image is stored as well, so a missing bitmap is not looked for again.
        return images_.emplace(key, std::move(lit)).first->second.surface();
    }
    const platform::Resource* resource = platform::find_resource(resource_handle, id, "BITMAP");
    // The resource's bytes are read as a PNG. A missing resource or one that does not decode gives
    // an empty image, and its null surface is the answer for later requests too.
    Image decoded = resource ? Image::from_png(resource->data, resource->size) : Image{};
    note_content(decoded.surface());
    return images_.emplace(key, std::move(decoded)).first->second.surface();
}

// Needs mutex_ held, like get_locked. The key is worked out again here so that the art is drawn at
// the rounded scales and not at those asked for.
BitmapCache::Scaled BitmapCache::scaled_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light,
                                               double scale_x, double scale_y) {
    const std::optional<ScaledKey> key = scaled_key(resource_handle, id, light, scale_x, scale_y);
    if (!key) return {get_locked(resource_handle, id, light), 1.0, 1.0};
    // Turns the steps back into scales: a request for 0.3 becomes 77 steps and is drawn at 77 /
    // 256 = 0.3008. Every request with the same key thus gets a copy that fits it equally well,
    // whichever came first.
    const double kept_x = std::get<3>(*key) / 256.0, kept_y = std::get<4>(*key) / 256.0;
    if (auto found = scaled_.find(*key); found != scaled_.end()) return {found->second.surface(), kept_x, kept_y};

    Image made;
    if (light != Light::day) {
        // Lit after scaling: fewer pixels to light.
        const Scaled plain = scaled_locked(resource_handle, id, Light::day, scale_x, scale_y);
        if (plain.surface) made = lit_copy(plain.surface, light);
    } else if (cairo_surface_t* plain = get_locked(resource_handle, id, Light::day)) {
        const int width = cairo_image_surface_get_width(plain);
        const int height = cairo_image_surface_get_height(plain);
        // Rounded up so that a partly covered last column is not cut off: 101 pixels at 0.5 need
        // 51. At least one pixel a side, so that very small art still has a surface.
        made = Image(std::max(1, static_cast<int>(std::ceil(width * kept_x))),
                     std::max(1, static_cast<int>(std::ceil(height * kept_y))));
        cairo_t* cr = cairo_create(made.surface());
        cairo_scale(cr, kept_x, kept_y);
        cairo_set_source_surface(cr, plain, 0, 0);
        // The good filter averages over the source pixels that fall together when shrinking, where
        // bilinear sampling would skip some and make thin markings flicker.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    note_content(made.surface());  // and complete (flushed) before the lanes read it
    cairo_surface_t* surface = scaled_.emplace(*key, std::move(made)).first->second.surface();
    return {surface, kept_x, kept_y};
}

// Needs mutex_ held. The art is drawn at the scale asked for, not at a rounded one, since it is
// copied without resampling and an error in scale could not be made up for later.
cairo_surface_t* BitmapCache::placed_locked(std::uintptr_t resource_handle, std::uint32_t id, Light light,
                                            double scale_x, double scale_y, double phase_x, double phase_y) {
    const PlacedKey key = placed_key(resource_handle, id, light, scale_x, scale_y, phase_x, phase_y);
    if (auto found = placed_.find(key); found != placed_.end()) return found->second.surface();
    Image made;
    if (light != Light::day) {
        // The day copy is made with the same scales and phase, so lighting it pixel by pixel
        // leaves the placement alone.
        cairo_surface_t* plain = placed_locked(resource_handle, id, Light::day, scale_x, scale_y, phase_x, phase_y);
        if (plain) made = lit_copy(plain, light);
    } else if (cairo_surface_t* plain = get_locked(resource_handle, id, Light::day)) {
        // The phase comes from the key and not from the argument, so the stored copy matches any
        // request that shares its key.
        const double shift_x = std::get<5>(key) / 64.0, shift_y = std::get<6>(key) / 64.0;
        // Room for the phase is included: 100 pixels at scale 0.5 with a phase of 0.25 need
        // ceil(0.25 + 50) = 51 columns, one more than the art itself.
        made = Image(static_cast<int>(std::ceil(shift_x + cairo_image_surface_get_width(plain) * scale_x)),
                     static_cast<int>(std::ceil(shift_y + cairo_image_surface_get_height(plain) * scale_y)));
        cairo_t* cr = cairo_create(made.surface());
        // The shift comes before the scale, so it counts in target pixels; the other way round it
        // would shrink with the art.
        cairo_translate(cr, shift_x, shift_y);
        cairo_scale(cr, scale_x, scale_y);
        cairo_set_source_surface(cr, plain, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    if (!made.empty()) cairo_surface_flush(made.surface());  // complete before the lanes read it
    return placed_.emplace(key, std::move(made)).first->second.surface();
}

// Goes through get, so asking for a size may decode the bitmap. A missing bitmap gives an empty
// size, which the box calculations take as covering nothing.
host::Size BitmapCache::size(std::uintptr_t resource_handle, std::uint32_t id) {
    cairo_surface_t* image = get(resource_handle, id);
    if (image == nullptr) return {};
    return {cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
}

// ---------------------------------------------------------------------------
// Renderer

namespace {

// The panel fonts, set up once per process: the font configuration and its
// font map are read-only caches that every renderer shares (fonts keep their
// font map alive, so a map per renderer would never be freed).
struct PanelFonts {
    PangoFontMap* map = nullptr;
    // Stays null when the fallback font map is used; Fontconfig's functions then work with their
    // default configuration.
    FcConfig* config = nullptr;
    bool loaded = false;
};

// Any step that fails leads to Pango's default font map with loaded left false, so text is still
// drawn. The panel fonts count as loaded when the file exists, parses, and yields at least one
// font.
PanelFonts load_panel_fonts() {
    PanelFonts fonts;
    const std::filesystem::path conf = fonts_conf_path();
    // Owned by the unique_ptr until it is known to be of use; a failure on the way gives it back
    // without further code.
    std::unique_ptr<FcConfig, FontConfigDeleter> config(FcConfigCreate());
    std::error_code error;
    if (config && std::filesystem::exists(conf, error) &&
        FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) &&
        FcConfigBuildFonts(config.get())) {
        FcFontSet* set = FcConfigGetFonts(config.get(), FcSetSystem);
        fonts.loaded = set != nullptr && set->nfont > 0;
    }
    if (fonts.loaded) {
        fonts.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        // Has to happen before the map hands out fonts, because it searches for them through this
        // configuration. The map was asked for as a FreeType one, which is a Fontconfig-based map,
        // so the cast holds.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts.map), config.get());
        // From here on the record holds the reference for the life of the process.
        fonts.config = config.release();
    } else {
        fonts.map = pango_cairo_font_map_new();
    }
    return fonts;
}

const PanelFonts& panel_fonts() {
    // The language runs this initialisation once, even when several threads come here together,
    // and the others wait for it.
    static const PanelFonts fonts = load_panel_fonts();
    return fonts;
}

}  // namespace

// What one element showed when its gauge was last drawn.
struct Renderer::DrawnElement {
    const host::ElementHeader* element = nullptr;
    host::ElementKind kind{};
    // image_drawn is 0 both for no image and for image 0; has_image below keeps the two apart.
    std::uint32_t image_id = 0, image_flags = 0, image_drawn = 0;
    bool hidden = false, has_image = false;
    std::uint32_t string_look = 0;  // strings: a digest of their font, weight, size, flags and length
    double x = 0, y = 0, angle = 0, rotation = 0, offset_x = 0, offset_y = 0;
    std::uint32_t text_colour = 0, background_colour = 0;
    std::uint64_t operations = 0;  // drawing calls into its drawing context, if it has one
    // Compares all fields, so a new field that influences the drawing is covered as soon as
    // first_change fills it. A NaN makes two records differ.
    bool operator==(const DrawnElement&) const = default;
};

// A placed gauge as last drawn, on its own surface at the target's pixels,
// over a kept drawing of its first `base_count` elements.
struct Renderer::DrawnGauge {
    // What the look at a gauge that did not change reads, and what the
    // composing of the picture reads, first: a few cache lines.
    bool valid = false;          // the record, the base and the surface stand for what was drawn
    bool redraw_moving = false;  // draw the moving layers again where they lie
    // Bit 0 is night and bit 1 the panel lights, so the values run from 0 to 3; -1 matches no
    // lighting and forces a first drawing.
    int light_key = -1;
    unsigned long batch = 0;      // the last batch of updates it was in
    // -1 until update_gauges has chosen one.
    int lane = -1;                // the render lane that draws it first, frame after frame
    // At the last look: the count of calls into gauge code, the target's
    // matrix and the gauge's box.
    std::uint64_t code_runs = 0;
    cairo_matrix_t looked_from{};
    host::Box looked_box{};
    // Its corner may be negative, for a gauge that begins left of or above the target; its size is
    // that of the surface.
    host::Box box{};  // on the target, whole pixels
    // Empty after an update that changed nothing, the whole surface after a move, even though a
    // move alone draws nothing again.
    PixelBox damage;  // what the last update drew again, surface pixels
    PixelBox base_solid, solid;  // where the base, and the kept drawing, are opaque all over
    Image surface;
    int width = 0, height = 0;  // of the surface
    Image base;
    // Three ranges make up the gauge: [0, base_count) lies in the base, [base_count, overlay_from)
    // is drawn again inside the damage, and [overlay_from, count) lies in the overlay. redraw
    // keeps base_count at or below overlay_from so that no element is drawn twice.
    std::size_t base_count = 0;
    // Runs in step with texts and boxes: first_change resizes the three together, and index i
    // means the same element in each.
    std::vector<DrawnElement> elements;
    std::vector<std::string> texts;
    std::vector<PixelBox> boxes;  // per element, the surface pixels it covers as drawn
    std::uintptr_t resource_handle = 0;  // whose bitmaps
    // Takes the gauge's own units to surface pixels: pixel = shift + unit * scale. The shifts lie
    // in [0, 1), as the surface itself starts on a whole target pixel.
    double scale_x = 0, scale_y = 0, shift_x = 0, shift_y = 0;
    // The static layers grow only once the elements above them have stood
    // still for a while: a gauge whose first change moves about from frame
    // to frame would otherwise draw them again every frame.
    std::size_t quiet_from = 0;  // the lowest first change since the base last changed
    // Counts updates in which something above the base changed; at 16 the base may grow up to
    // quiet_from.
    int quiet_updates = 0;
    bool base_settled = false;   // the base has been cut at a change once
    // The fixed art above every moving element (glass, bezels), drawn once
    // into its own layer: elements from `overlay_from` on.
    Image overlay;
    // What the gauge drew itself, filtered down to the target's size.
    struct DrawingCopy {
        Image image;
        // Compared with the drawing context's present count; when they differ the gauge has drawn
        // since and the copy is out of date.
        std::uint64_t operations = 0;  // the drawing calls the gauge had made
        double scale_x = 0, scale_y = 0;
    };
    std::map<const host::ElementHeader*, DrawingCopy> drawings;
    // Its strings as last drawn on the target's pixels, with what they showed.
    struct TextCopy {
        Image image;
        int x = 0, y = 0;  // its corner on the target
        std::string text;
        std::uint32_t image_flags = 0;
        Light light = Light::day;
        cairo_matrix_t to_target{};
        host::StringElement look{};  // the element's fields as they were (its text pointer left out)
        // Leaves out the image, which is the result, and the corner, which follows from the matrix
        // and the position. The matrix is compared bit by bit, which at worst lays a string out
        // again without need.
        bool operator==(const TextCopy& other) const {
            const host::StringElement& a = look;
            const host::StringElement& b = other.look;
            return text == other.text && image_flags == other.image_flags && light == other.light &&
                   std::memcmp(&to_target, &other.to_target, sizeof to_target) == 0 &&
                   a.header.position.x == b.header.position.x && a.header.position.y == b.header.position.y &&
                   a.size.width == b.size.width && a.size.height == b.size.height &&
                   a.text_colour == b.text_colour && a.background_colour == b.background_colour &&
                   std::memcmp(a.font, b.font, sizeof a.font) == 0 && a.weight == b.weight &&
                   a.draw_flags == b.draw_flags && a.max_length == b.max_length;
        }
    };
    std::map<const host::ElementHeader*, TextCopy> texts_drawn;
    std::size_t overlay_from = 0;
    // Lets redraw composite the overlay only where damage and overlay meet.
    PixelBox overlay_box;        // where the overlay has any pixels
    // Cleared when an element of the overlay changes or the gauge has no valid record; redraw then
    // draws the layer again.
    bool overlay_valid = false;
    // What the check of an update found, for drawing the gauge again.
    struct Pending {
        // Written by check_drawn when it returns true and read by redraw straight after. The two
        // are called in pairs by the same thread, so nothing comes in between.
        std::size_t first = 0, count = 0;  // the first changed element, of how many
        bool had_record = false, moved = false;
        host::Size own{};
        double shift_x = 0, shift_y = 0, scale_x = 1, scale_y = 1;  // of the gauge on its surface
        int width = 0, height = 0;                                   // of the surface
        PixelBox damage;
    } pending;
};

// One Blend per lane, sized from the same set of workers that hands out the lane numbers. The font
// map and configuration are borrowed from the process-wide record.
Renderer::Renderer() : blends_(static_cast<std::size_t>(RenderWorkers::shared().lanes())) {
    const PanelFonts& fonts = panel_fonts();
    font_map_ = fonts.map;
    font_config_ = fonts.config;
    fonts_loaded_ = fonts.loaded;
}

// Releases the layout and the context this renderer made. The font map and configuration are
// shared with other renderers and must not be given back here.
Renderer::~Renderer() {
    if (text_layout_) g_object_unref(text_layout_);
    if (text_context_) g_object_unref(text_context_);
}

// Tells which file Fontconfig picks for a family, by the same substitutions a text drawing goes
// through. It finds the closest match, so a family that is not installed can still give a file, of
// another font. Empty when nothing matches.
std::string Renderer::font_file(const std::string& family) const {
    FcConfig* config = font_config_;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) return {};
    // Both substitutions have to come before the match: they fill in the aliases and defaults it
    // compares with.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // The path belongs to the matched pattern, so it is copied into the string before the pattern
    // is destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

namespace {
// Composites `source` (its corner on target pixel source_x, source_y; through
// `mask`, its corner on mask_x, mask_y, when given) onto the target's pixels
// [x0, x1) x [y0, y1) with pixman (OVER without a mask by over_pixels where
// it can), and tells Cairo those pixels changed.
void composite_pixels(pixman_op_t op, cairo_surface_t* source, int source_x, int source_y, cairo_surface_t* target,
                      int x0, int y0, int x1, int y1, cairo_surface_t* mask = nullptr, int mask_x = 0,
                      int mask_y = 0) {
    // Both ways of compositing below write to the target's memory directly, so Cairo's own pending
    // drawing has to be in it first.
    cairo_surface_flush(target);
    // The quick way is tried for plain OVER without a mask and may decline; pixman then does the
    // same work.
    const bool laid = op == PIXMAN_OP_OVER && mask == nullptr &&
                      over_pixels(source, x0 - source_x, y0 - source_y, target, x0, y0, x1 - x0, y1 - y0);
    if (!laid) {
        const PixelView to(target, true), from(source, true), through(mask, true);
        // Source and mask positions are offsets into their own pixels: with the target box
        // starting at 30 and the source's corner on 20, reading starts at source column 10.
        pixman_image_composite32(op, from.image, through.image, to.image, x0 - source_x, y0 - source_y, x0 - mask_x,
                                 y0 - mask_y, x0, y0, x1 - x0, y1 - y0);
    }
    // Without this Cairo could go on using what it knew of the old pixels.
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

// Returns whether the art has been dealt with. False means this context does not draw on the
// surface blend_on prepared, and the caller has to paint through Cairo; true is also the answer
// when nothing of the art shows.
bool Renderer::blend_onto_kept(cairo_t* cr, cairo_surface_t* art, double scale_x, double scale_y, double x,
                               double y) {
    if (blend().target == nullptr || cairo_get_target(cr) != blend().surface) return false;
    cairo_matrix_t to_art;
    cairo_get_matrix(cr, &to_art);
    if (cairo_matrix_invert(&to_art) != CAIRO_STATUS_SUCCESS) return true;  // flattened: nothing shows
    // Built backwards, from target pixel to art pixel, because the blend asks for each target
    // pixel which art lies under it. With the art at x = 10 kept at scale 0.5, a user position of
    // 30 gives art column (30 - 10) * 0.5 = 10.
    cairo_matrix_t user_to_art;
    cairo_matrix_init_scale(&user_to_art, scale_x, scale_y);
    cairo_matrix_translate(&user_to_art, -x, -y);
    // The left operand applies first: target pixel to user space, then user space to art.
    cairo_matrix_multiply(&to_art, &to_art, &user_to_art);
    // The art is complete when it is handed out (and shared by the lanes:
    // flushing it would write to it).
    cairo_surface_flush(blend().surface);
    blend_affine_bilinear(blend().target, blend().stride, blend().clip,
                          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(art)),
                          cairo_image_surface_get_width(art), cairo_image_surface_get_height(art),
                          cairo_image_surface_get_stride(art) / 4, to_art, BlendPath::best, noted_content(art));
    cairo_surface_mark_dirty(blend().surface);
    return true;
}

// Lays art already drawn at target size onto the kept surface, pixel for pixel, through a mask if
// one is given. Positions are target pixels, so the context's matrix plays no part; the context
// serves to tell whether it draws on the prepared surface.
bool Renderer::composite_onto_kept(cairo_t* cr, cairo_surface_t* art, int x, int y, cairo_surface_t* mask, int mask_x,
                                   int mask_y) {
    if (blend().target == nullptr || cairo_get_target(cr) != blend().surface) return false;
    const BlendBox& clip = blend().clip;
    int x0 = std::max(clip.x0, x), y0 = std::max(clip.y0, y);
    // Added in 64 bits, so that a far position plus a width cannot overflow before the clip brings
    // it back into range. A clip of 0 to 100 and art 50 wide at -5 leave 0 to 45.
    int x1 = std::min<std::int64_t>(clip.x1, std::int64_t{x} + cairo_image_surface_get_width(art));
    int y1 = std::min<std::int64_t>(clip.y1, std::int64_t{y} + cairo_image_surface_get_height(art));
    if (mask != nullptr) {
        // Art outside the mask's box would show nothing, so the box shrinks to where both have
        // pixels.
        x0 = std::max(x0, mask_x);
        y0 = std::max(y0, mask_y);
        x1 = std::min<std::int64_t>(x1, std::int64_t{mask_x} + cairo_image_surface_get_width(mask));
        y1 = std::min<std::int64_t>(y1, std::int64_t{mask_y} + cairo_image_surface_get_height(mask));
    }
    if (x0 < x1 && y0 < y1)
        composite_pixels(PIXMAN_OP_OVER, art, x, y, blend().surface, x0, y0, x1, y1, mask, mask_x, mask_y);
    // True even when the box came out empty: the art lies outside the clip and there is nothing
    // left for Cairo to do.
    return true;
}

// Handles the pixels a gauge drew itself. It needs the gauge's record to keep a filtered copy in,
// which blend_on does not set; layers drawn by draw_layer therefore get false and go through
// Cairo.
bool Renderer::blend_drawing(cairo_t* cr, const host::ElementHeader* element,
                             const platform::drawing::DrawingContext& context, cairo_surface_t* pixels, double x,
                             double y) {
    if (blend().target == nullptr || blend().gauge == nullptr) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The lengths of the matrix's columns: the scale along each axis, whatever rotation is mixed
    // in.
    const double scale_x = std::hypot(m.xx, m.yx), scale_y = std::hypot(m.xy, m.yy);
    // Sampled bilinearly as it stands while it shrinks by less than a
    // quarter (as Cairo's good filter does); shrunk more, from a copy
    // filtered down to about the target's size, made again when the gauge
    // has drawn since.
    if (scale_x >= 0.75 && scale_y >= 0.75) return blend_onto_kept(cr, pixels, 1.0, 1.0, x, y);
    // Steps of 1/256 as in the bitmap cache, so that tiny differences in scale do not make a new
    // copy. A scale under 1/512 rounds to zero and is left to Cairo.
    const double kept_x = std::round(scale_x * 256) / 256, kept_y = std::round(scale_y * 256) / 256;
    if (!(kept_x > 0 && kept_y > 0)) return false;
    const int width = std::max(1, static_cast<int>(std::ceil(context.width * kept_x)));
    const int height = std::max(1, static_cast<int>(std::ceil(context.height * kept_y)));
    // Makes an empty copy on first use, which the test below sees as out of date.
    DrawnGauge::DrawingCopy& copy = blend().gauge->drawings[element];
    if (copy.image.empty() || copy.operations != context.operations || copy.scale_x != kept_x ||
        copy.scale_y != kept_y || copy.image.width() != width || copy.image.height() != height) {
        copy.image = Image(width, height);
        cairo_t* copy_cr = cairo_create(copy.image.surface());
        cairo_scale(copy_cr, kept_x, kept_y);
        cairo_set_source_surface(copy_cr, pixels, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(copy_cr), CAIRO_FILTER_GOOD);
        cairo_paint(copy_cr);
        cairo_destroy(copy_cr);
        // Noted after the copy is made, so that an exception on the way leaves the old values and
        // the next frame tries again.
        copy.operations = context.operations;
        copy.scale_x = kept_x;
        copy.scale_y = kept_y;
    }
    return blend_onto_kept(cr, copy.image.surface(), kept_x, kept_y, x, y);
}

// Chooses among three ways: fixed upright art comes as a copy placed on the pixel grid, enlarged
// or full-size art is sampled from the bitmap itself, and shrunken art comes from a copy at about
// its final size, turned or shifted as it is laid on.
void Renderer::paint_bitmap(cairo_t* cr, std::uintptr_t handle, std::uint32_t id, Light light, double x, double y,
                            std::uint32_t image_flags, bool fixed) {
    // The day copy serves to learn whether the bitmap exists and how large it is. The black boxes
    // below need its size in the bitmap's own pixels, not that of the shrunken art.
    cairo_surface_t* plain = bitmaps_.get(handle, id, Light::day);
    if (plain == nullptr) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Fixed upright art is kept drawn onto the target's pixel grid and copied.
    const double left = m.xx * x + m.x0, top = m.yy * y + m.y0;
    // The limits keep the conversions to int below in range and a placed copy from growing past
    // what an image may measure. Turned or mirrored art fails the matrix tests and goes on to the
    // other ways.
    if (fixed && m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && std::abs(left) < coordinate_limit &&
        std::abs(top) < coordinate_limit &&
        cairo_image_surface_get_width(plain) * m.xx < largest_picture_side &&
        cairo_image_surface_get_height(plain) * m.yy < largest_picture_side) {
        if ((image_flags & flags::transparent) == 0) {
            cairo_rectangle(cr, x, y, cairo_image_surface_get_width(plain), cairo_image_surface_get_height(plain));
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
        }
        // floor and not truncation, so that the phase stays in [0, 1) left of the origin too:
        // -0.25 gives pixel -1 and phase 0.75. A left edge of 12.5 gives pixel 12 and phase 0.5.
        const double pixel_x = std::floor(left), pixel_y = std::floor(top);
        cairo_surface_t* art = bitmaps_.placed(handle, id, light, m.xx, m.yy, left - pixel_x, top - pixel_y);
        if (art == nullptr) return;
        if (composite_onto_kept(cr, art, static_cast<int>(pixel_x), static_cast<int>(pixel_y))) return;
        cairo_save(cr);
        // The art is already at the target's scale, so it is placed in target pixels; the matrix
        // would scale it a second time.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, art, pixel_x, pixel_y);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    // The art at the size it lands on the target, whatever turns it.
    const BitmapCache::Scaled art =
        bitmaps_.scaled(handle, id, light, std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    if (art.surface == nullptr) return;
    // Scales of exactly 1.0 mean the cache handed out the bitmap itself. paint_image lays its own
    // black box, so this test stands before the one for the transparent flag below.
    if (art.scale_x == 1.0 && art.scale_y == 1.0) {
        paint_image(cr, art.surface, x, y, image_flags);
        return;
    }
    // The box is laid in user space, so it turns with the art, and before the art, which goes over
    // it.
    if ((image_flags & flags::transparent) == 0) {
        cairo_rectangle(cr, x, y, cairo_image_surface_get_width(plain), cairo_image_surface_get_height(plain));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }
    if (blend_onto_kept(cr, art.surface, art.scale_x, art.scale_y, x, y)) return;
    // Painted rather than filled: the art ends where its pixels end (its
    // edges sampled against nothing), which composites in one pass.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(art.surface);
    // A pattern's matrix leads from user space to the pattern's pixels, the opposite of what
    // drawing calls do: move the corner to the origin, then scale down to the kept size.
    cairo_matrix_t to_art;
    cairo_matrix_init_scale(&to_art, art.scale_x, art.scale_y);
    cairo_matrix_translate(&to_art, -x, -y);
    cairo_pattern_set_matrix(pattern, &to_art);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    // Gives back this function's reference; the context holds its own, so the pattern lives on
    // until it has been painted.
    cairo_pattern_destroy(pattern);
    cairo_paint(cr);
}

void Renderer::draw_elements(cairo_t* cr, const GaugePicture& picture, const Lighting& lighting) {
    // The two lists are walked in step, and the shorter one sets the end.
    const std::size_t count = std::min(picture.elements.size(), picture.states.size());
    // The order of the list is the order of the layers: later elements cover earlier ones.
    for (std::size_t i = 0; i < count; ++i) {
        host::ElementHeader* element = picture.elements[i];
        const ElementState& state = picture.states[i];
        if (element == nullptr || state.hidden || (state.image_flags & flags::hidden)) continue;
        // draw_element may leave a changed matrix, source and clip behind; the save and restore
        // around it keep them from reaching the next element.
        cairo_save(cr);
        draw_element(cr, element, state, picture.resource_handle, lighting);
        cairo_restore(cr);
    }
}

// Draws one element in the gauge's own coordinates. It does not put the context back, which is the
// caller's part, and it does not test the hidden flags, which the callers have done. What it
// covers has to stay inside what element_box reports.
void Renderer::draw_element(cairo_t* cr, host::ElementHeader* element, const ElementState& state,
                            std::uintptr_t handle, const Lighting& lighting) {
    const Light light = element_light(state.image_flags, lighting);
    const double x = element->position.x;
    const double y = element->position.y;
    auto image = [&](std::uint32_t id) { return bitmaps_.get(handle, id, light); };
    // Used where a case needs to know that the bitmap exists, or its size, before paint_bitmap
    // fetches the art in its proper light.
    auto plain = [&](std::uint32_t id) { return bitmaps_.get(handle, id, Light::day); };

    switch (element->kind) {
        case ElementKind::static_image: {
            paint_bitmap(cr, handle, state.image_id, light, x, y, state.image_flags, true);
            // What the gauge drew itself lies over its image.
            if (const platform::drawing::DrawingContext* drawn = drawing_context(*element)) {
                // Wraps the drawing context's memory without copying it. The surface has to be
                // destroyed before this case ends, while the pixels remain the context's.
                cairo_surface_t* pixels = cairo_image_surface_create_for_data(
                    drawn->pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(drawn->width),
                    static_cast<int>(drawn->height), static_cast<int>(drawn->stride));
                if (!blend_drawing(cr, element, *drawn, pixels, x, y)) {
                    cairo_set_source_surface(cr, pixels, x, y);
                    cairo_paint(cr);
                }
                cairo_surface_destroy(pixels);
            }
            break;
        }
        case ElementKind::icon:
            // An icon without a value to show has no image here and draws nothing.
            if (state.image_drawn)
                paint_bitmap(cr, handle, *state.image_drawn, light, x, y, state.image_flags, true);
            break;
        case ElementKind::needle: {
            cairo_surface_t* bitmap = plain(state.image_id);
            // An angle that is not finite leaves the needle out for this frame; it would otherwise
            // spoil the context for the elements after it.
            if (bitmap == nullptr || !usable(state.angle)) break;
            const auto& needle = *reinterpret_cast<const host::NeedleElement*>(element);
            // Tabled needles are drawn pointing right; the others as they stand at 0 (up).
            const bool drawn_right = needle.table != nullptr && needle.row_count > 0;
            // A tabled needle at 120 degrees turns by 30, as its picture already points to 90.
            // fmod brings angles that have grown over many turns back below one turn before they
            // become radians.
            const double turn = std::fmod(state.angle - (drawn_right ? 90.0 : 0.0), 360.0);
            // The move comes before the turn, so that the needle turns about its place on the
            // gauge and not about the gauge's corner.
            cairo_translate(cr, x, y);
            cairo_rotate(cr, radians(turn));
            // Puts the pivot of the bitmap on the origin, which after the move and turn is the
            // needle's axis.
            paint_bitmap(cr, handle, state.image_id, light, -needle.pivot.x, -needle.pivot.y, state.image_flags);
            break;
        }
        case ElementKind::sprite: {
            cairo_surface_t* bitmap = plain(state.image_id);
            const auto& sprite = *reinterpret_cast<const host::SpriteElement*>(element);
            const double scale_x = sprite.texture_scale_x;
            const double scale_y = sprite.texture_scale_y;
            // A scale of zero would flatten the matrix so that it has no inverse, which puts a
            // Cairo context in error. Negative scales pass, and mirror the picture.
            if (bitmap == nullptr || !usable(state.rotation) || !usable(state.offset_x) ||
                !usable(state.offset_y) || !usable(scale_x) || !usable(scale_y) || scale_x == 0 || scale_y == 0)
                break;
            // The channels move the texture under the sprite's window, so the
            // picture turns and slides the other way.
            cairo_translate(cr, sprite.texture_centre.x, sprite.texture_centre.y);
            // Calls made later act first on the picture: it is shifted by the offsets, scaled,
            // turned, and last put on the centre. Another order would turn it about a different
            // point. element_box repeats this order and has to change with it.
            cairo_rotate(cr, -radians(std::fmod(state.rotation, 360.0)));
            cairo_scale(cr, scale_x, scale_y);
            cairo_translate(cr, -clamp_coordinate(state.offset_x), -clamp_coordinate(state.offset_y));
            // Centres the bitmap on the origin, so that the turn and scale above act about its
            // middle.
            paint_bitmap(cr, handle, state.image_id, light, -cairo_image_surface_get_width(bitmap) / 2.0,
                         -cairo_image_surface_get_height(bitmap) / 2.0, state.image_flags);
            break;
        }
        case ElementKind::slider: {
            cairo_surface_t* bitmap = plain(state.image_id);
            if (bitmap == nullptr || !usable(state.offset_x) || !usable(state.offset_y)) break;
            const auto& slider = *reinterpret_cast<const host::SliderElement*>(element);
            // The window bitmap gives the clip its size and is not drawn. If it is missing the
            // size is empty, the clip lets nothing through and the slider does not show.
            if (slider.window_image_id != 0) {
                const host::Size window = bitmaps_.size(handle, slider.window_image_id);
                // The window stays where it is while the picture moves beneath it, so the clip is
                // set before the offsets are applied.
                cairo_rectangle(cr, slider.window_position.x, slider.window_position.y, window.width, window.height);
                cairo_clip(cr);
            }
            // Laid on through Cairo, which keeps to the window's clip.
            const Blend kept = std::exchange(blend(), Blend{});
            paint_bitmap(cr, handle, state.image_id, light, x + clamp_coordinate(state.offset_x),
                         y + clamp_coordinate(state.offset_y), state.image_flags);
            // Put back for the elements that follow, which would otherwise all go the slower way
            // through Cairo.
            blend() = kept;
            break;
        }
        case ElementKind::moving_image: {
            cairo_surface_t* bitmap = image(state.image_id);
            if (bitmap == nullptr || !usable(state.offset_x) || !usable(state.offset_y)) break;
            const auto& moving = *reinterpret_cast<const host::MovingImageElement*>(element);
            // The offsets are subtracted here and added for a slider: the strip runs the other way
            // under a mask that stays at the element's position.
            const double image_x = x - clamp_coordinate(state.offset_x);
            const double image_y = y - clamp_coordinate(state.offset_y);
            cairo_surface_t* mask = bitmaps_.get(handle, moving.mask_id);
            // Without a mask the whole image is shown at its moved place.
            if (mask == nullptr) {
                paint_image(cr, bitmap, image_x, image_y, state.image_flags);
                break;
            }
            // Upright: the drum and its mask drawn for their places within
            // the target's pixels (kept per 1/64 pixel) and copied through
            // each other; resampling pre-scaled art would blur the digits.
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            // Image and mask are placed separately, each with its own pixel and phase: the image
            // moves in fractions of a pixel while the mask stands still, and so its placed copy is
            // used again from frame to frame.
            const double left = m.xx * image_x + m.x0, top = m.yy * image_y + m.y0;
            const double mask_left = m.xx * x + m.x0, mask_top = m.yy * y + m.y0;
            if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && std::abs(left) < coordinate_limit &&
                std::abs(top) < coordinate_limit && std::abs(mask_left) < coordinate_limit &&
                std::abs(mask_top) < coordinate_limit &&
                cairo_image_surface_get_width(bitmap) * m.xx < largest_picture_side &&
                cairo_image_surface_get_height(bitmap) * m.yy < largest_picture_side) {
                const double pixel_x = std::floor(left), pixel_y = std::floor(top);
                const double mask_x = std::floor(mask_left), mask_y = std::floor(mask_top);
                cairo_surface_t* art =
                    bitmaps_.placed(handle, state.image_id, light, m.xx, m.yy, left - pixel_x, top - pixel_y);
                cairo_surface_t* window = bitmaps_.placed(handle, moving.mask_id, Light::day, m.xx, m.yy,
                                                          mask_left - mask_x, mask_top - mask_y);
                if (art == nullptr || window == nullptr) break;
                cairo_identity_matrix(cr);
                // Fills the drum's window with black through the mask before the image goes in, so
                // that gaps in the image show black and not what lies below.
                if ((state.image_flags & flags::transparent) == 0) {
                    cairo_set_source_rgb(cr, 0, 0, 0);
                    cairo_mask_surface(cr, window, mask_x, mask_y);
                }
                if (composite_onto_kept(cr, art, static_cast<int>(pixel_x), static_cast<int>(pixel_y), window,
                                        static_cast<int>(mask_x), static_cast<int>(mask_y)))
                    break;
                // Reached when the context does not draw on the prepared surface: Cairo then does
                // the same pixel-for-pixel laying, in target pixels because the matrix is the
                // identity by now.
                cairo_set_source_surface(cr, art, pixel_x, pixel_y);
                cairo_mask_surface(cr, window, mask_x, mask_y);
                break;
            }
            // Else sampled from the bitmap itself with the good filter.
            if ((state.image_flags & flags::transparent) == 0) {
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_mask_surface(cr, mask, x, y);
            }
            cairo_set_source_surface(cr, bitmap, image_x, image_y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_mask_surface(cr, mask, x, y);
            break;
        }
        case ElementKind::string:
            draw_string(cr, *reinterpret_cast<const host::StringElement*>(element), state, light);
            break;
    }
}

// Returns the factor by which a font's size must differ from a box height so that its cell, ascent
// plus descent, fills the box. A font with a cell of 125 at size 100 gets 0.8, so a box 20 high is
// set at size 16.
double Renderer::font_scale(const PangoFontDescription* font) {
    char* name = pango_font_description_to_string(font);
    // The caller passes a description with family and weight but no size yet, so one entry serves
    // boxes of every height.
    const std::string key = name;
    g_free(name);
    if (auto found = font_scales_.find(key); found != font_scales_.end()) return found->second;

    // Measured at a reference size, without the drawing's transformation.
    constexpr double reference = 100.0;
    PangoContext* context = pango_font_map_create_context(font_map_);
    PangoFontDescription* probe = pango_font_description_copy(font);
    pango_font_description_set_absolute_size(probe, reference * PANGO_SCALE);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, probe, nullptr);
    const double cell = (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                        static_cast<double>(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    // A font that reports no cell height is used at the box height, which also avoids a division
    // by zero.
    double scale = cell > 0 ? reference / cell : 1.0;
    // The cell fills the box, as the simulator sizes its fonts; a font whose
    // digits fill their whole cell (the seven-segment readouts) is kept to
    // the digit height of an ordinary font's cell.
    PangoLayout* layout = pango_layout_new(context);
    pango_font_description_set_absolute_size(probe, reference * scale * PANGO_SCALE);
    pango_layout_set_font_description(layout, probe);
    // An eight reaches the full height of a digit. It is measured by its ink, because the logical
    // box would give the cell again.
    pango_layout_set_text(layout, "8", 1);
    PangoRectangle ink{};
    pango_layout_get_extents(layout, &ink, nullptr);
    const double digit = ink.height / static_cast<double>(PANGO_SCALE);
    constexpr double largest_digit = 0.75 * reference;
    constexpr double readout_digit = 0.70 * reference;
    // A digit 80 high in a cell of 100 is over the limit of 75, so the scale is multiplied by 70 /
    // 80 = 0.875 and the digit comes out 70 high. A digit of 72 is left alone.
    if (digit > largest_digit) scale *= readout_digit / digit;
    g_object_unref(layout);
    pango_font_description_free(probe);
    g_object_unref(context);
    // The table has no lock of its own; lay_out_string calls this while it holds text_mutex_.
    font_scales_[key] = scale;
    return scale;
}

void Renderer::draw_string(cairo_t* cr, const host::StringElement& string, const ElementState& state, Light light) {
    if (!draw_kept_string(cr, string, state, light)) lay_out_string(cr, string, state, light);
}

// Returns false for strings that cannot be kept, and draw_string then lays them out straight onto
// the target. Laying out text is costly and takes a mutex shared by the lanes, so a string that
// did not change is only composited.
bool Renderer::draw_kept_string(cairo_t* cr, const host::StringElement& string, const ElementState& state,
                                Light light) {
    // Kept when it lands upright and keeps to its box.
    if (blend().gauge == nullptr || cairo_get_target(cr) != blend().surface) return false;
    // Text that may leave its box has no known extent, so no copy could be sized for it.
    if ((string.draw_flags & text_no_clip) != 0 || string.size.width <= 0 || string.size.height <= 0) return false;
    DrawnGauge::TextCopy now;
    cairo_get_matrix(cr, &now.to_target);
    const cairo_matrix_t& m = now.to_target;
    // Written as not greater than zero, so that a NaN is turned away too.
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    const double left = m.xx * string.header.position.x + m.x0, top = m.yy * string.header.position.y + m.y0;
    const double right = left + m.xx * string.size.width, bottom = top + m.yy * string.size.height;
    if (!(std::abs(left) < coordinate_limit && std::abs(top) < coordinate_limit &&
          right - left < largest_picture_side && bottom - top < largest_picture_side))
        return false;
    now.x = static_cast<int>(std::floor(left));
    now.y = static_cast<int>(std::floor(top));
    now.text = state.text;
    now.image_flags = state.image_flags;
    now.light = light;
    now.look = string;
    // Keyed by the element's address; the first use makes an empty copy, which the test below
    // takes as out of date.
    DrawnGauge::TextCopy& kept = blend().gauge->texts_drawn[&string.header];
    if (kept.image.empty() || !(kept == now)) {
        // Covers the pixels the box touches, even in part: edges at 10.4 and 50.2 give a corner at
        // 10 and a width of 51 - 10 = 41.
        now.image = Image(std::max(1, static_cast<int>(std::ceil(right)) - now.x),
                          std::max(1, static_cast<int>(std::ceil(bottom)) - now.y));
        cairo_t* text_cr = cairo_create(now.image.surface());
        // Moves by whole pixels and then applies the target's own matrix, so the letters fall on
        // the same fractions of a pixel as if drawn in place.
        cairo_translate(text_cr, -now.x, -now.y);
        cairo_transform(text_cr, &m);
        lay_out_string(text_cr, string, state, light);
        cairo_destroy(text_cr);
        // Taken over after the drawing is done, so the kept copy is not marked as current before
        // it is.
        kept = std::move(now);
    }
    composite_onto_kept(cr, kept.image.surface(), kept.x, kept.y);
    return true;
}

// Lays out and draws one string, background first. It sets a clip and leaves it on the context, so
// callers save the context or throw it away afterwards.
void Renderer::lay_out_string(cairo_t* cr, const host::StringElement& string, const ElementState& state, Light light) {
    const double box_x = string.header.position.x;
    const double box_y = string.header.position.y;
    const double width = string.size.width;
    const double height = string.size.height;
    if (width <= 0 || height <= 0) return;

    if ((state.image_flags & flags::transparent) == 0) {
        // Drawn before the text is looked at, so a string without text still shows its background.
        set_colour(cr, string.background_colour, light);
        cairo_rectangle(cr, box_x, box_y, width, height);
        cairo_fill(cr);
    }
    // The length limit counts the gauge's bytes, so it is applied before the conversion to UTF-8,
    // where one character may take several. The text also ends at the first zero byte, as a C
    // string would.
    std::string text = state.text.substr(0, std::min<std::size_t>(state.text.size(), string.max_length));
    if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    if (text.empty()) return;

    const std::uint32_t draw = string.draw_flags;
    if ((draw & text_no_clip) == 0) {
        cairo_rectangle(cr, box_x, box_y, width, height);
        cairo_clip(cr);
    }

    // Pango's font map and the kept layout serve one thread at a time.
    const std::lock_guard text_lock(text_mutex_);
    // Made with the first text this renderer draws and used for the later ones. The test and the
    // making are both under the lock, so two lanes cannot each make one.
    if (text_context_ == nullptr) {
        text_context_ = pango_font_map_create_context(font_map_);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // Without hinting the outlines and advances are not pulled onto whole pixels, so a text
        // keeps its proportions at any scale.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(text_context_, options);
        cairo_font_options_destroy(options);
        text_layout_ = pango_layout_new(text_context_);
    }
    // Takes over the matrix of this context. The layout remembers measurements made under the
    // previous one, which is why it has to be told of the change.
    pango_cairo_update_context(cr, text_context_);
    PangoLayout* layout = text_layout_;
    pango_layout_context_changed(layout);
    // The layout is shared by all strings, so width and wrapping left over from a word-wrapped one
    // are undone here.
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);

    // One byte longer than the field and zeroed, so that a name filling the whole field still ends
    // in a zero.
    char family[sizeof(string.font) + 1] = {};
    std::memcpy(family, string.font, sizeof(string.font));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family[0] ? family : "Arial");
    pango_font_description_set_weight(font, static_cast<PangoWeight>(std::clamp<std::uint32_t>(string.weight, 100, 1000)));
    // The scale is looked up before the size is set on the font, so the key it is stored under
    // holds no size. Absolute sizes are in device units times PANGO_SCALE and do not depend on a
    // screen resolution.
    pango_font_description_set_absolute_size(font, height * font_scale(font) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    // Line breaks would make Pango start new lines whatever the width, so they become spaces.
    // Single line wins over word break when both bits are set.
    if (draw & text_single_line) {
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
    } else if (draw & text_word_break) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    pango_layout_set_alignment(layout, (draw & text_centre)  ? PANGO_ALIGN_CENTER
                                       : (draw & text_right) ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
    // Held in a member so that its memory is used again from string to string; the text lock
    // covers it.
    text_utf8_ = utf8_from_ansi(text);
    pango_layout_set_text(layout, text_utf8_.c_str(), static_cast<int>(text_utf8_.size()));

    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double text_width = logical.width / static_cast<double>(PANGO_SCALE);
    const double text_height = logical.height / static_cast<double>(PANGO_SCALE);
    // Takes out the offset Pango's own alignment gives. Centred text 40 wide wrapped to a box of
    // 100 has logical.x = 30: without the subtraction it would be moved by 30 here and by 30 again
    // when drawn. Unwrapped text has no such offset.
    double left = box_x - logical.x / static_cast<double>(PANGO_SCALE);
    if (draw & text_centre)
        left += (width - text_width) / 2.0;
    else if (draw & text_right)
        left += width - text_width;
    double top = box_y;
    // Text taller than its box gives a negative share: 24 in a box of 20 starts 2 above it, so the
    // overhang is even at both ends.
    if (draw & text_vertical_centre)
        top += (height - text_height) / 2.0;
    else if (draw & text_bottom)
        top += height - text_height;

    // Set last, because drawing the background left its own colour as the source.
    set_colour(cr, string.text_colour, light);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, layout);
}

host::Size gauge_pixel_size(const GaugeInstance& instance) {
    host::Size size = instance.pixel_size();
    // One side missing is enough to fall back to the size in the placement; the two are not mixed.
    if (size.width > 0 && size.height > 0) return size;
    return {instance.placement().width, instance.placement().height};
}

void Renderer::draw_gauge(cairo_t* cr, const GaugeInstance& instance, const Lighting& lighting) {
    draw_gauge(cr, instance, instance.placement(), lighting);
}

namespace {
// A digest (FNV-1a) of what decides how a string's text is set, besides
// its text and colours.
std::uint32_t string_look(const host::StringElement& string) {
    // The usual start value and multiplier of 32-bit FNV-1a. Unsigned arithmetic wraps around, as
    // the method needs.
    std::uint32_t digest = 2166136261u;
    auto add = [&](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) digest = (digest ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
    };
    // The whole field takes part, including any bytes behind the end of the name; a change there
    // costs a new drawing and nothing else.
    add(string.font, sizeof string.font);
    for (const std::uint32_t value : {string.weight, string.draw_flags, string.max_length,
                                      static_cast<std::uint32_t>(string.size.width),
                                      static_cast<std::uint32_t>(string.size.height)})
        add(&value, sizeof value);
    return digest;
}

// Whether an element may show something else from frame to frame: anything
// but fixed art (which the gauge can still hide or swap, as any change).
bool can_move(const host::ElementHeader* element) {
    // A static image counts as moving once it has a drawing context, since the gauge can then draw
    // on it at any time. An empty slot in the list counts as fixed.
    return element != nullptr && (element->kind != ElementKind::static_image || drawing_context(*element) != nullptr);
}
}  // namespace

// The gauge's own box on its surface, edges on the nearest whole pixels (a
// clip on whole pixels costs nothing to composite through).
Renderer::PixelBox Renderer::gauge_pixels(host::Size own, double shift_x, double shift_y, double scale_x,
                                          double scale_y) {
    // Both edges are rounded from their true places instead of rounding a width: a shift of 0.3
    // and 100 units at scale 1.5 give edges at 0 and 150.
    return {static_cast<int>(std::lround(shift_x)), static_cast<int>(std::lround(shift_y)),
            static_cast<int>(std::lround(shift_x + own.width * scale_x)),
            static_cast<int>(std::lround(shift_y + own.height * scale_y))};
}

// A box of an image's pixels that are all opaque: of the rows through the
// middle, the run of opaque pixels through the middle column each has, cut
// to the rows that keep the most of them.
Renderer::PixelBox Renderer::solid_box(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    if (width <= 0 || height <= 0) return {};
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int middle_x = width / 2, middle_y = height / 2;
    auto opaque = [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; };
    // Runs are half open, [left, right). A row whose middle pixel is not opaque keeps left equal
    // to right, an empty run.
    std::vector<int> left(static_cast<std::size_t>(height)), right(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int l = middle_x, r = middle_x;
        if (opaque(row[middle_x])) {
            while (l > 0 && opaque(row[l - 1])) --l;
            while (r < width && opaque(row[r])) ++r;
        }
        left[static_cast<std::size_t>(y)] = l;
        right[static_cast<std::size_t>(y)] = r;
    }
    // The runs shared by the rows from the middle up to each row, and down to each.
    std::vector<int> up_left(left), up_right(right), down_left(left), down_right(right);
    // Sharing means the larger left and the smaller right: a run of [2, 8) in the middle row and
    // [3, 9) above it share [3, 8). Runs therefore get narrower, or stay, the further they are
    // from the middle.
    for (int y = middle_y - 1; y >= 0; --y) {
        const auto i = static_cast<std::size_t>(y);
        up_left[i] = std::max(up_left[i], up_left[i + 1]);
        up_right[i] = std::min(up_right[i], up_right[i + 1]);
    }
    for (int y = middle_y + 1; y < height; ++y) {
        const auto i = static_cast<std::size_t>(y);
        down_left[i] = std::max(down_left[i], down_left[i - 1]);
        down_right[i] = std::min(down_right[i], down_right[i - 1]);
    }
    PixelBox best;
    long best_area = 0;
    // Ends at the first row upwards that shares nothing with the middle one, as the rows beyond
    // cannot do better. An image whose middle pixel is not opaque ends at once and gives an empty
    // box.
    for (auto top = static_cast<std::size_t>(middle_y); up_left[top] < up_right[top]; --top) {
        for (auto last = static_cast<std::size_t>(middle_y); last < static_cast<std::size_t>(height); ++last) {
            const int l = std::max(up_left[top], down_left[last]);
            const int r = std::min(up_right[top], down_right[last]);
            // Going further down can only narrow the run, so no later row can bring it back.
            if (r <= l) break;
            // Tall and narrow is weighed against wide and low by area: rows 10 to 19 with a run of
            // 30 make 300 and beat rows 14 to 15 with a run of 100.
            const long area = static_cast<long>(r - l) * static_cast<long>(last + 1 - top);
            if (area > best_area) {
                best_area = area;
                best = {l, static_cast<int>(top), r, static_cast<int>(last + 1)};
            }
        }
        // The row number is unsigned and would wrap round to a huge value if it were lowered below
        // zero.
        if (top == 0) break;
    }
    return best;
}

// The box of an image's pixels that are not fully clear.
Renderer::PixelBox Renderer::opaque_box(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // Starts inside out, so that the first pixel found sets all four edges. If none is found it
    // stays so and an empty box is returned.
    PixelBox box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x + 1);
            box.y0 = std::min(box.y0, y);
            // Rows are visited from the top down, so the last one with a pixel sets the bottom
            // edge without a comparison.
            box.y1 = y + 1;
        }
    }
    return box.empty() ? PixelBox{} : box;
}

// Points the calling lane's Blend at a surface, so that the direct ways write its pixels within
// clip. The pointers are bare: the Blend has to be cleared before the surface goes away. The gauge
// is not set here; redraw does that when it wants copies kept.
void Renderer::blend_on(cairo_surface_t* surface, const PixelBox& clip) {
    cairo_surface_flush(surface);
    Blend& mine = blend();
    mine.surface = surface;
    mine.target = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // In pixels and not in bytes, as the blend steps through 32-bit words.
    mine.stride = cairo_image_surface_get_stride(surface) / 4;
    mine.clip = BlendBox{clip.x0, clip.y0, clip.x1, clip.y1};
}

void Renderer::PixelBox::add(const PixelBox& other) {
    // An empty box is skipped and not merged: its zero corners would stretch the result to the
    // origin. Likewise the first real box replaces an empty one.
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

// Leaves a mark and draws nothing: the next update draws the moving elements again, while base and
// overlay stay as they are.
void Renderer::redraw_all() {
    for (auto& [instance, drawn] : drawn_) drawn->redraw_moving = true;
}

// Goes further than redraw_all: without a valid record the next update draws base, overlay and
// moving elements afresh. The surfaces stay allocated and are used again if the size is the same.
void Renderer::forget_drawn() {
    for (auto& [instance, drawn] : drawn_) drawn->valid = false;
}

// Describes the gauge as last drawn, with its damage and opaque part moved from surface to target
// coordinates. The surface is borrowed from the record and may be replaced by a later update that
// changes the gauge's size. Nothing is returned for a gauge drawn without a record.
std::optional<Renderer::Kept> Renderer::kept(const DrawnGauge* drawn) {
    if (drawn == nullptr || !drawn->valid) return std::nullopt;
    auto on_target = [&](const PixelBox& part) {
        // No damage becomes a box of size zero on the gauge's corner.
        if (part.empty()) return host::Box{drawn->box.x, drawn->box.y, 0, 0};
        return host::Box{drawn->box.x + part.x0, drawn->box.y + part.y0, part.x1 - part.x0, part.y1 - part.y0};
    };
    return Kept{drawn->box, drawn->surface.surface(), on_target(drawn->damage), on_target(drawn->solid)};
}

std::optional<Renderer::Kept> Renderer::kept(const GaugeInstance& instance) const {
    auto found = drawn_.find(&instance);
    return kept(found == drawn_.end() ? nullptr : found->second.get());
}

// Uses the record that update_gauges noted in the update, which spares a search in the table.
std::optional<Renderer::Kept> Renderer::kept(const GaugeUpdate& update) const { return kept(update.drawn); }

// Tells which pixels an element may touch, cut to limit. It has to follow draw_element case by
// case: a box too small would leave old pixels standing, while one too large only costs time.
// Hidden elements and those draw_element leaves out give an empty box.
Renderer::PixelBox Renderer::element_box(const host::ElementHeader* element, const ElementState& state,
                                         std::uintptr_t handle, const cairo_matrix_t& to_surface,
                                         const PixelBox& limit) {
    if (element == nullptr || state.hidden || (state.image_flags & flags::hidden)) return {};
    // The box (x, y, width, height) of a space `local` takes to the gauge's pixels.
    PixelBox covered;
    auto add = [&](const cairo_matrix_t& local, double x, double y, double width, double height) {
        // Missing bitmaps have no size and add nothing. Tested this way round, a NaN is left out
        // as well.
        if (!(width > 0) || !(height > 0)) return;
        cairo_matrix_t m;
        // First the element's own turn and shift, then the gauge's scale and place on its surface.
        cairo_matrix_multiply(&m, &local, &to_surface);
        double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
        // One bitmap pixel more on every side: sampling enlarged art reaches that far.
        const double corners[4][2] = {
            {x - 1, y - 1}, {x + width + 1, y - 1}, {x - 1, y + height + 1}, {x + width + 1, y + height + 1}};
        // A turned rectangle reaches as far as its outermost corners, so all four are transformed.
        // Art from 20 to 60 at scale 0.5 gives 9.5 to 30.5 with the extra bitmap pixel, and 7 to
        // 33 once rounded outwards with two more.
        for (const auto& corner : corners) {
            double cx = corner[0], cy = corner[1];
            cairo_matrix_transform_point(&m, &cx, &cy);
            left = std::min(left, cx);
            top = std::min(top, cy);
            right = std::max(right, cx);
            bottom = std::max(bottom, cy);
        }
        if (!usable(left) || !usable(top) || !usable(right) || !usable(bottom)) {
            // A box that cannot be computed counts as the whole gauge, so that nothing stale is
            // left.
            covered.add(limit);
            return;
        }
        // Two pixels around it: smoothing and sampling reach past the edges.
        PixelBox box{static_cast<int>(std::floor(std::max(left, limit.x0 - 4.0))) - 2,
                     static_cast<int>(std::floor(std::max(top, limit.y0 - 4.0))) - 2,
                     static_cast<int>(std::ceil(std::min(right, limit.x1 + 4.0))) + 2,
                     static_cast<int>(std::ceil(std::min(bottom, limit.y1 + 4.0))) + 2};
        // The two pixels added around it may reach past the surface again, so the box is cut to it
        // a last time.
        box.x0 = std::max(box.x0, limit.x0);
        box.y0 = std::max(box.y0, limit.y0);
        box.x1 = std::min(box.x1, limit.x1);
        box.y1 = std::min(box.y1, limit.y1);
        covered.add(box);
    };
    auto bitmap_size = [&](std::uint32_t id) { return bitmaps_.size(handle, id); };
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    const double x = element->position.x;
    const double y = element->position.y;
    switch (element->kind) {
        case ElementKind::static_image: {
            const host::Size size = bitmap_size(state.image_id);
            add(identity, x, y, size.width, size.height);
            // Both boxes count, because the drawing may be larger or smaller than the image
            // beneath it.
            if (const platform::drawing::DrawingContext* drawn = drawing_context(*element))
                add(identity, x, y, drawn->width, drawn->height);
            break;
        }
        case ElementKind::icon:
            if (state.image_drawn) {
                const host::Size size = bitmap_size(*state.image_drawn);
                add(identity, x, y, size.width, size.height);
            }
            break;
        case ElementKind::needle: {
            // draw_element leaves such a needle out too, so it covers nothing now; where it stood
            // before is covered by its recorded box.
            if (!usable(state.angle)) break;
            const auto& needle = *reinterpret_cast<const host::NeedleElement*>(element);
            const bool drawn_right = needle.table != nullptr && needle.row_count > 0;
            // The same turn as in draw_element; the two have to stay alike, or the damage would
            // miss the needle.
            const double turn = std::fmod(state.angle - (drawn_right ? 90.0 : 0.0), 360.0);
            cairo_matrix_t local;
            cairo_matrix_init_translate(&local, x, y);
            cairo_matrix_rotate(&local, radians(turn));
            const host::Size size = bitmap_size(state.image_id);
            add(local, -needle.pivot.x, -needle.pivot.y, size.width, size.height);
            break;
        }
        case ElementKind::sprite: {
            const auto& sprite = *reinterpret_cast<const host::SpriteElement*>(element);
            const double scale_x = sprite.texture_scale_x;
            const double scale_y = sprite.texture_scale_y;
            if (!usable(state.rotation) || !usable(state.offset_x) || !usable(state.offset_y) || !usable(scale_x) ||
                !usable(scale_y) || scale_x == 0 || scale_y == 0)
                break;
            cairo_matrix_t local;
            cairo_matrix_init_translate(&local, sprite.texture_centre.x, sprite.texture_centre.y);
            cairo_matrix_rotate(&local, -radians(std::fmod(state.rotation, 360.0)));
            cairo_matrix_scale(&local, scale_x, scale_y);
            cairo_matrix_translate(&local, -clamp_coordinate(state.offset_x), -clamp_coordinate(state.offset_y));
            const host::Size size = bitmap_size(state.image_id);
            add(local, -size.width / 2.0, -size.height / 2.0, size.width, size.height);
            break;
        }
        case ElementKind::slider: {
            if (!usable(state.offset_x) || !usable(state.offset_y)) break;
            const auto& slider = *reinterpret_cast<const host::SliderElement*>(element);
            const host::Size size = bitmap_size(state.image_id);
            // Cut to the window, since the clip hides the rest. A picture moved from 0 to 120, 50
            // wide, behind a window from 0 to 100 gives 120 to 100: a negative width, which add
            // ignores.
            double left = x + clamp_coordinate(state.offset_x), top = y + clamp_coordinate(state.offset_y);
            double right = left + size.width, bottom = top + size.height;
            if (slider.window_image_id != 0) {
                const host::Size window = bitmap_size(slider.window_image_id);
                left = std::max<double>(left, slider.window_position.x);
                top = std::max<double>(top, slider.window_position.y);
                right = std::min<double>(right, slider.window_position.x + window.width);
                bottom = std::min<double>(bottom, slider.window_position.y + window.height);
            }
            add(identity, left, top, right - left, bottom - top);
            break;
        }
        case ElementKind::moving_image: {
            if (!usable(state.offset_x) || !usable(state.offset_y)) break;
            const auto& moving = *reinterpret_cast<const host::MovingImageElement*>(element);
            const host::Size mask = bitmap_size(moving.mask_id);
            // With a mask the drum can show nowhere else, so the box stays the same however far
            // the strip has run.
            if (mask.width > 0 && mask.height > 0) {
                add(identity, x, y, mask.width, mask.height);
            } else {
                const host::Size size = bitmap_size(state.image_id);
                add(identity, x - clamp_coordinate(state.offset_x), y - clamp_coordinate(state.offset_y), size.width,
                    size.height);
            }
            break;
        }
        case ElementKind::string: {
            const auto& string = *reinterpret_cast<const host::StringElement*>(element);
            if (string.draw_flags & text_no_clip)
                covered.add(limit);  // the text may run out of its box
            else
                add(identity, x, y, string.size.width, string.size.height);
            break;
        }
    }
    return covered;
}

// Compares the elements with the record, brings the record up to date, and returns the lowest
// index that changed, or the number of elements if none did. The boxes of changed elements, old
// and new, are added to damage. As the record is overwritten, a second call right after finds no
// difference, save for a NaN.
std::size_t Renderer::first_change(DrawnGauge& drawn, const GaugeInstance& instance, int light_key,
                                   double scale_x, double scale_y, double shift_x, double shift_y,
                                   PixelBox& damage) {
    const auto& elements = instance.elements();
    const auto& states = instance.states();
    const std::size_t count = std::min(elements.size(), states.size());
    const std::uintptr_t handle = instance.module() ? instance.module()->resource_handle() : 0;
    std::size_t first = count;
    // Light, scale, place within a pixel, module and number of elements affect the drawing as a
    // whole, so a change in one makes every element count as changed. It must be worked out before
    // the record takes the new values below.
    const bool whole = !(drawn.valid && drawn.light_key == light_key && drawn.resource_handle == handle &&
                         drawn.scale_x == scale_x && drawn.scale_y == scale_y && drawn.shift_x == shift_x &&
                         drawn.shift_y == shift_y && drawn.elements.size() == count);
    if (whole) first = 0;
    drawn.light_key = light_key;
    drawn.resource_handle = handle;
    drawn.scale_x = scale_x;
    drawn.scale_y = scale_y;
    drawn.shift_x = shift_x;
    drawn.shift_y = shift_y;
    drawn.elements.resize(count);
    drawn.texts.resize(count);
    drawn.boxes.resize(count);
    cairo_matrix_t to_surface;
    // The same mapping redraw sets on its context by a translation and a scale, so boxes and
    // drawing agree.
    cairo_matrix_init(&to_surface, scale_x, 0, 0, scale_y, shift_x, shift_y);
    const PixelBox limit{0, 0, drawn.width, drawn.height};
    if (whole) damage.add(limit);  // drawn anew (lighting, scale or place within a pixel changed)
    DrawnElement now;  // every field set for each element (a fresh one per element costs a fill)
    for (std::size_t i = 0; i < count; ++i) {
        const host::ElementHeader* element = elements[i];
        const ElementState& state = states[i];
        now.element = element;
        now.kind = element != nullptr ? element->kind : host::ElementKind{};
        now.x = element != nullptr ? element->position.x : 0;
        now.y = element != nullptr ? element->position.y : 0;
        // Cleared for every element, because the record is used again in each round and would
        // carry a string's colours over to the next element.
        now.text_colour = now.background_colour = now.string_look = 0;
        now.operations = 0;
        if (element != nullptr) {
            if (element->kind == host::ElementKind::string) {
                const auto* string = reinterpret_cast<const host::StringElement*>(element);
                now.text_colour = string->text_colour;
                now.background_colour = string->background_colour;
                now.string_look = string_look(*string);
            }
            // What a gauge draws itself changes with every drawing call it makes.
            if (const platform::drawing::DrawingContext* context = drawing_context(*element))
                now.operations = context->operations;
        }
        now.image_id = state.image_id;
        now.image_flags = state.image_flags;
        now.hidden = state.hidden;
        // Keeps an icon without an image apart from one that shows image 0, as both store 0 below.
        now.has_image = state.image_drawn.has_value();
        now.image_drawn = state.image_drawn.value_or(0);
        now.angle = state.angle;
        now.rotation = state.rotation;
        now.offset_x = state.offset_x;
        now.offset_y = state.offset_y;
        // NaN never equals itself: such an element is simply drawn again.
        bool changed = whole || !(drawn.elements[i] == now);
        if (changed) drawn.elements[i] = now;
        // Only strings draw their text.
        if (now.kind == host::ElementKind::string && drawn.texts[i] != state.text) {
            changed = true;
            // The text is compared and copied apart from the record, and copied only when it
            // differs, so unchanged strings cost no allocation.
            drawn.texts[i] = state.text;
        }
        if (!changed) continue;
        first = std::min(first, i);
        // The overlay is drawn as one picture, so a change to one of its elements makes all of it
        // out of date.
        if (i >= drawn.overlay_from) drawn.overlay_valid = false;
        // Where it was and where it is now (what it covers follows from
        // what the record holds, so an unchanged element keeps its box).
        if (!whole) damage.add(drawn.boxes[i]);
        // The old box was added just before and the new one follows: a needle that moves leaves
        // damage where it stood as well as where it stands.
        drawn.boxes[i] = element_box(element, state, handle, to_surface, limit);
        damage.add(drawn.boxes[i]);
    }
    return first;
}

// Brings one gauge up to date on the calling thread and tells whether its picture changed. It
// draws on the gauge's own surface; the context is only asked for its matrix. True is also
// returned for a gauge that cannot be kept and has to be drawn directly.
bool Renderer::update_gauge(cairo_t* cr, const GaugeInstance& instance, host::Box box, const Lighting& lighting) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Records are held by pointer, so they keep their address when the table changes;
    // last_records_ and the updates refer to them.
    std::unique_ptr<DrawnGauge>& slot = drawn_[&instance];
    if (!slot) slot = std::make_unique<DrawnGauge>();
    bool changed = false;
    // check_drawn sets changed itself when nothing needs drawing; otherwise redraw decides.
    if (check_drawn(*slot, m, instance, box, lighting, changed)) changed = redraw(*slot, instance, lighting);
    return changed;
}

void Renderer::update_gauges(std::span<GaugeUpdate> updates, const Lighting& lighting) {
    // The calling thread sets aside the gauges that cannot have changed
    // (cheap, and a frame in which nothing changed wakes no thread); the
    // others are shared among the workers, which find what changed and draw
    // it again, the largest gauges first, so that no thread is left with a
    // large one at the end. A gauge met twice is done after the others (two
    // threads never share one).
    order_.clear();
    // Member vectors are emptied and not made anew, so their memory serves from frame to frame.
    again_.clear();
    ++batch_;
    // Panels hand the same gauges in the same order frame after frame: the
    // records found last time are tried first.
    if (last_instances_.size() != updates.size()) {
        // Another number of gauges means the positions no longer match, so the remembered records
        // are dropped and looked up again below.
        last_instances_.assign(updates.size(), nullptr);
        last_records_.assign(updates.size(), nullptr);
    }
    for (std::size_t i = 0; i < updates.size(); ++i) {
        GaugeUpdate& update = updates[i];
        // The place in the list is a guess that is checked against the instance; the table is
        // searched only when another gauge stands there now.
        if (last_instances_[i] != update.instance) {
            std::unique_ptr<DrawnGauge>& slot = drawn_[update.instance];
            if (!slot) slot = std::make_unique<DrawnGauge>();
            last_instances_[i] = update.instance;
            last_records_[i] = slot.get();
        }
        DrawnGauge* slot = last_records_[i];
        update.drawn = slot;
        // A record that already carries this batch number was met earlier in the same call. It is
        // put off until the lanes are done, as two of them could otherwise write to one surface.
        if (slot->batch == batch_) {
            again_.push_back(i);
            continue;
        }
        slot->batch = batch_;
        // Holds for a gauge set aside here; for the others check_drawn writes the answer again on
        // its lane.
        update.changed = false;
        // Reads the record and compares a few values. The gauges that pass need no lane, so a
        // still panel hands out an empty run.
        if (unchanged_since_looked(*slot, update.to_target, update.box, lighting))
            slot->damage = {};
        else
            order_.push_back(i);
    }
    // Sizes are those of the surfaces as they were before this update, so a gauge met for the
    // first time counts as 0 and comes last. Equal areas keep the order of the list, which makes
    // the result the same from frame to frame.
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const DrawnGauge& first = *updates[a].drawn;
        const DrawnGauge& second = *updates[b].drawn;
        const long area_a = static_cast<long>(first.width) * first.height;
        const long area_b = static_cast<long>(second.width) * second.height;
        return area_a != area_b ? area_a > area_b : a < b;
    });
    // Each gauge is drawn on the same lane frame after frame (the one the
    // caller asks for, else the lane with the least to draw when the gauge
    // was first met), so that its pixels stay in that lane's cache; a lane
    // done with its own gauges helps with the others'.
    const int lanes_now = lanes();
    if (lanes_now > 1) {
        const auto lanes_count = static_cast<std::size_t>(lanes_now);
        // The loads are kept from call to call, as gauges keep their lanes; resize leaves the
        // values there and adds zeros for new lanes.
        lane_load_.resize(lanes_count);
        part_bounds_.assign(lanes_count + 1, 0);
        for (std::size_t index : order_) {
            DrawnGauge& drawn = *updates[index].drawn;
            // A lane asked for outside the present range is ignored and the gauge keeps or gets
            // its own.
            if (updates[index].lane >= 0 && updates[index].lane < lanes_now) drawn.lane = updates[index].lane;
            // Also true for a gauge whose lane came from a larger set of lanes than there is now.
            if (drawn.lane < 0 || drawn.lane >= lanes_now) {
                const auto least = std::min_element(lane_load_.begin(), lane_load_.end());
                drawn.lane = static_cast<int>(least - lane_load_.begin());
                *least += std::max<long>(1, static_cast<long>(updates[index].box.width) * updates[index].box.height);
            }
            // Counted one place to the right, so that the sums below turn the counts into starts.
            // With 3 gauges on lane 0 and 2 on lane 1 the counts are 0, 3, 2 and the bounds 0, 3,
            // 5.
            ++part_bounds_[static_cast<std::size_t>(drawn.lane) + 1];
        }
        for (std::size_t lane = 1; lane <= lanes_count; ++lane) part_bounds_[lane] += part_bounds_[lane - 1];
        // Lane by lane, each lane's largest first.
        part_fill_.assign(part_bounds_.begin(), part_bounds_.end() - 1);
        by_lane_.resize(order_.size());
        for (std::size_t index : order_)
            by_lane_[part_fill_[static_cast<std::size_t>(updates[index].drawn->lane)]++] = index;
        // Swapped and not copied; the old order becomes the workspace of the next frame.
        order_.swap(by_lane_);
    }
    // Runs on several threads at once. Each item has its own update and its own record, which the
    // setting aside of repeated gauges made sure of, and the caches it shares with other items
    // have their own locks or lanes.
    auto draw = [&](std::size_t item, int) {
        GaugeUpdate& update = updates[order_[item]];
        if (check_drawn(*update.drawn, update.to_target, *update.instance, update.box, lighting, update.changed))
            update.changed = redraw(*update.drawn, *update.instance, lighting);
    };
    if (lanes_now > 1) RenderWorkers::shared().run_parts(part_bounds_, draw);
    else RenderWorkers::shared().run(order_.size(), threads_, draw);
    // By now the first pass over these records is complete. The second look compares with what it
    // drew, so the same gauge at another place or size is drawn again where needed.
    for (std::size_t index : again_) {
        GaugeUpdate& update = updates[index];
        if (check_drawn(*update.drawn, update.to_target, *update.instance, update.box, lighting, update.changed))
            update.changed = redraw(*update.drawn, *update.instance, lighting);
    }
}

namespace {
// The lighting as the kept drawings record it.
int light_key_of(const Lighting& lighting) { return (lighting.night ? 1 : 0) | (lighting.panel_lights ? 2 : 0); }
}  // namespace

// Reads nothing but the record and the count of calls, so update_gauges can ask it cheaply for
// every gauge before any lane starts. The matrix is compared bit by bit; a difference that does
// not matter merely leads to the full comparison.
bool Renderer::unchanged_since_looked(const DrawnGauge& drawn, const cairo_matrix_t& m, host::Box box,
                                      const Lighting& lighting) {
    // No gauge code ran since its elements were last compared (gauges change
    // them only then), and it lands where it did in the same light: nothing
    // of it changed, and its instance is not even read.
    return drawn.valid && !drawn.redraw_moving && drawn.code_runs == gauge_code_runs() &&
           drawn.light_key == light_key_of(lighting) && drawn.looked_box == box &&
           std::memcmp(&drawn.looked_from, &m, sizeof m) == 0;
}

// Returns true when redraw has to follow, with what it needs left in pending. On false the answer
// is complete: changed tells whether the picture differs, and the record is either still good or
// marked invalid, in which case draw_gauge draws straight onto the target.
bool Renderer::check_drawn(DrawnGauge& drawn, const cairo_matrix_t& m, const GaugeInstance& instance,
                           host::Box box, const Lighting& lighting, bool& changed) {
    changed = false;
    if (unchanged_since_looked(drawn, m, box, lighting)) {
        drawn.damage = {};
        return false;
    }
    const int light_key = light_key_of(lighting);
    // Noted before the elements are compared, so that the next look can be answered from the
    // record alone if nothing has run or moved by then.
    drawn.code_runs = gauge_code_runs();
    drawn.looked_box = box;
    drawn.looked_from = m;
    const host::Size own = gauge_pixel_size(instance);
    if (own.width <= 0 || own.height <= 0) {
        // A gauge without a size has no picture. changed stays false, and a later update that
        // finds a size starts from nothing.
        drawn.valid = false;
        return false;
    }
    // A box without a width means the gauge's own size, and one without a height keeps its
    // proportions: a gauge of 100 by 50 in a box of 200 by 0 is scaled by 2 both ways.
    const double scale_x = box.width > 0 ? static_cast<double>(box.width) / own.width : 1.0;
    const double scale_y = box.height > 0 ? static_cast<double>(box.height) / own.height : scale_x;

    // Where the gauge lands on the target: kept drawn when it lands upright.
    const double target_scale_x = m.xx * scale_x;
    const double target_scale_y = m.yy * scale_y;
    const double origin_x = m.x0 + m.xx * box.x;
    const double origin_y = m.y0 + m.yy * box.y;
    // One pixel more than the size, as the gauge may start anywhere within its first pixel: 100
    // units at 1.5 starting at 0.9 end at 150.9 and need 151 columns.
    const double target_width = std::ceil(own.width * target_scale_x + 1);
    const double target_height = std::ceil(own.height * target_scale_y + 1);
    // Turned or mirrored gauges are not kept. The limits also make sure that the conversions to
    // int below are in range and that the surface is one Cairo can create.
    const bool keep = m.xy == 0 && m.yx == 0 && target_scale_x > 0 && target_scale_y > 0 && usable(origin_x) &&
                      usable(origin_y) && std::abs(origin_x) < coordinate_limit &&
                      std::abs(origin_y) < coordinate_limit && target_width <= largest_picture_side &&
                      target_height <= largest_picture_side;
    if (!keep) {
        drawn.valid = false;
        // Without a record there is nothing to compare with, so such a gauge counts as changed in
        // every update that gets this far.
        changed = true;
        return false;
    }
    // The surface sits on whole target pixels; the gauge keeps its place
    // within the first pixel, so it is drawn on the same pixel grid.
    const double pixel_x = std::floor(origin_x), pixel_y = std::floor(origin_y);
    // An origin of 12.25 puts the surface on pixel 12 with a shift of 0.25. Moving the gauge by
    // whole pixels leaves the shift alone, and the drawing can be used at its new place.
    const double shift_x = origin_x - pixel_x, shift_y = origin_y - pixel_y;
    const int width = static_cast<int>(target_width), height = static_cast<int>(target_height);
    if (drawn.width != width || drawn.height != height) {
        // New surfaces are clear and hold nothing of the old drawing, hence the record is given up
        // with them. The overlay gets its new size in redraw.
        drawn.surface = Image(width, height);
        drawn.base = Image(width, height);
        drawn.width = width;
        drawn.height = height;
        drawn.valid = false;
    }
    const host::Box placed{static_cast<int>(pixel_x), static_cast<int>(pixel_y), width, height};
    // A change of place alone does not call for drawing, but whoever composes the picture has to
    // lay the whole gauge again.
    const bool moved = drawn.box.x != placed.x || drawn.box.y != placed.y;
    drawn.box = placed;
    const PixelBox everything{0, 0, width, height};
    const std::size_t count = std::min(instance.elements().size(), instance.states().size());
    const bool had_record = drawn.valid;
    if (!had_record) {
        // Counts down from the top over fixed art, so a glass over a needle goes into the overlay.
        // If every element is fixed it reaches 0, and the whole gauge lies in the overlay.
        drawn.overlay_from = count;
        while (drawn.overlay_from > 0 && !can_move(instance.elements()[drawn.overlay_from - 1])) --drawn.overlay_from;
        drawn.overlay_valid = false;
    }
    PixelBox damage;
    // Brings the record up to date, so from here on the surface lags behind it until redraw has
    // run.
    std::size_t first =
        first_change(drawn, instance, light_key, target_scale_x, target_scale_y, shift_x, shift_y, damage);
    if (first == count && !drawn.redraw_moving) {
        // Nothing to draw: the damage is empty, or all of the gauge if it was moved.
        drawn.damage = moved ? everything : PixelBox{};
        changed = moved;
        return false;
    }
    drawn.pending = {.first = first, .count = count, .had_record = had_record, .moved = moved, .own = own,
                     .shift_x = shift_x, .shift_y = shift_y, .scale_x = target_scale_x, .scale_y = target_scale_y,
                     .width = width, .height = height, .damage = damage};
    return true;
}

// Draws what check_drawn found to be out of date: first overlay and base where needed, then the
// damaged part of the surface from base, moving elements and overlay in that order. It has to
// follow a check_drawn that returned true, as pending holds the values of that call. Returns
// whether the picture changed.
bool Renderer::redraw(DrawnGauge& drawn, const GaugeInstance& instance, const Lighting& lighting) {
    const DrawnGauge::Pending& pending = drawn.pending;
    const std::size_t first = pending.first, count = pending.count;
    const bool had_record = pending.had_record, moved = pending.moved;
    const host::Size own = pending.own;
    const double shift_x = pending.shift_x, shift_y = pending.shift_y;
    const double target_scale_x = pending.scale_x, target_scale_y = pending.scale_y;
    const int width = pending.width, height = pending.height;
    const PixelBox everything{0, 0, width, height};
    PixelBox damage = pending.damage;
    const GaugePicture picture{instance.elements(), instance.states(),
                               instance.module() ? instance.module()->resource_handle() : 0};
    // The static layers: every element before the first that changed. They
    // shrink at once to a change below them and grow once what lies above
    // them has stood still for a while.
    std::size_t base_count = drawn.base_count;
    if (!had_record) {
        // At first the fixed art at the bottom (backgrounds, dials).
        base_count = 0;
        while (base_count < count && !can_move(picture.elements[base_count])) ++base_count;
        // Until the first change the base is a guess, all the fixed art at the bottom. The first
        // change then cuts it at the element that really changed.
        drawn.base_settled = false;
        drawn.quiet_from = count;
        drawn.quiet_updates = 0;
    } else if (first < count && (first < base_count || !drawn.base_settled)) {
        // A changed element must not stay in the base, or its old picture would remain beneath the
        // new one. With a base of 10 elements and a change in element 4 the base shrinks to the
        // first 4.
        base_count = first;
        drawn.base_settled = true;
        drawn.quiet_from = count;
        drawn.quiet_updates = 0;
    } else if (first < count) {
        // Keeps the lowest change of the whole spell: with a base of 2 and changes at 9, 7 and 8
        // over 16 updates, elements 2 to 6 stood still and the base grows to 7. Updates that
        // change nothing do not count.
        drawn.quiet_from = std::min(drawn.quiet_from, first);
        if (++drawn.quiet_updates >= 16) {
            base_count = drawn.quiet_from;
            drawn.quiet_from = count;
            drawn.quiet_updates = 0;
        }
    }
    // The static layers stay below the overlay (which is drawn on its own).
    base_count = std::min(base_count, drawn.overlay_from);
    // Static layers and moving elements are clipped to the same whole-pixel box, so their edges
    // meet exactly.
    const PixelBox inside = gauge_pixels(own, shift_x, shift_y, target_scale_x, target_scale_y);
    // Draws the elements [from, to) onto a cleared picture of the gauge's size. The whole picture
    // is cleared before the clip is set, or remains of an earlier drawing would stay outside it.
    auto draw_layer = [&](Image& image, std::size_t from, std::size_t to) {
        cairo_t* layer_cr = cairo_create(image.surface());
        cairo_set_operator(layer_cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(layer_cr);
        cairo_set_operator(layer_cr, CAIRO_OPERATOR_OVER);
        cairo_rectangle(layer_cr, inside.x0, inside.y0, inside.x1 - inside.x0, inside.y1 - inside.y0);
        cairo_clip(layer_cr);
        cairo_translate(layer_cr, shift_x, shift_y);
        cairo_scale(layer_cr, target_scale_x, target_scale_y);
        // Sets no gauge on the Blend, so strings and own drawings in these layers are made
        // directly and leave no kept copies behind.
        blend_on(image.surface(), inside);
        draw_elements(layer_cr, GaugePicture{picture.elements.subspan(from, to - from),
                                             picture.states.subspan(from, to - from), picture.resource_handle},
                      lighting);
        // Cleared before the surface can be replaced, so that no later drawing writes through a
        // stale pointer.
        blend() = {};
        cairo_destroy(layer_cr);
    };
    if (!drawn.overlay_valid) {
        if (drawn.overlay_from < count) {
            // Allocated anew only when the gauge's size has changed; otherwise the old picture is
            // cleared and used again.
            if (drawn.overlay.width() != width || drawn.overlay.height() != height) drawn.overlay = Image(width, height);
            draw_layer(drawn.overlay, drawn.overlay_from, count);
            drawn.overlay_box = opaque_box(drawn.overlay.surface());
        } else {
            // Nothing lies above the moving elements, so the memory is given back and the empty
            // box lets the compositing at the end be skipped.
            drawn.overlay = Image();
            drawn.overlay_box = {};
        }
        drawn.overlay_valid = true;
    }
    // Drawing the base is the costly part, so it happens for a new record or when its upper end
    // has moved, not on every update.
    if (!had_record || base_count != drawn.base_count) {
        draw_layer(drawn.base, 0, base_count);
        drawn.base_count = base_count;
        // Scanned here, once per drawing of the base, because looking at every pixel would be too
        // much for each update.
        drawn.base_solid = solid_box(drawn.base.surface());
    }
    // What to draw again: where changed elements were and are; the moving
    // layers all over when the gauge is drawn as a whole.
    if (!had_record) {
        // The surface holds nothing of use yet, so all of it is drawn whatever the elements
        // reported.
        damage = everything;
    } else if (drawn.redraw_moving) {
        // Elements within the base are left out: they lie in a finished layer, and the mark asks
        // for the moving ones.
        for (std::size_t i = drawn.base_count; i < count; ++i)
            if (can_move(picture.elements[i])) damage.add(drawn.boxes[i]);
    }
    // What is reported is wider than what is drawn after a move: the surface needs only the
    // damage, but its new place on the target needs all of it.
    drawn.damage = moved ? everything : damage;
    drawn.valid = true;
    drawn.redraw_moving = false;
    // Pixels drawn again over the base are opaque where it is; the others
    // stay as they were.
    const bool whole = damage.x0 <= 0 && damage.y0 <= 0 && damage.x1 >= width && damage.y1 >= height;
    // The old opaque part holds for pixels not touched now and the base's for those drawn again,
    // so only where both agree is the gauge still known to be opaque. After a whole drawing the
    // base's part applies by itself.
    drawn.solid = whole ? drawn.base_solid : drawn.solid.within(drawn.base_solid);
    // The layers may have been drawn again above, but none of the surface's pixels are out of
    // date.
    if (damage.empty()) return moved;

    // The moving layers over a copy of the static ones, inside the damage
    // (on whole pixels, which composites fastest).
    composite_pixels(PIXMAN_OP_SRC, drawn.base.surface(), 0, 0, drawn.surface.surface(), damage.x0, damage.y0,
                     damage.x1, damage.y1);
    // Moving elements keep to the gauge's own box as well as to the damage. Outside the damage the
    // old pixels stand, and drawing half-transparent art over them again would make it denser.
    const PixelBox clip = damage.within(inside);
    cairo_t* own_cr = cairo_create(drawn.surface.surface());
    cairo_rectangle(own_cr, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    cairo_clip(own_cr);
    cairo_translate(own_cr, shift_x, shift_y);
    cairo_scale(own_cr, target_scale_x, target_scale_y);
    cairo_matrix_t to_own;
    cairo_get_matrix(own_cr, &to_own);
    blend_on(drawn.surface.surface(), clip);
    // Lets strings and the gauge's own drawings find and keep their copies in this record while
    // the elements below are drawn.
    blend().gauge = &drawn;
    // Begins above the base and ends below the overlay, whose elements are already drawn in their
    // layers.
    for (std::size_t i = drawn.base_count; i < drawn.overlay_from; ++i) {
        host::ElementHeader* element = picture.elements[i];
        const ElementState& state = picture.states[i];
        if (element == nullptr || state.hidden || (state.image_flags & flags::hidden)) continue;
        if (!drawn.boxes[i].meets(damage)) continue;  // draws nothing inside it
        // Images, needles, cards and drums change only the transformation
        // (they set their own source before each drawing and leave no path):
        // it is put back, without a save, which takes from Cairo's shared
        // pools that the lanes would contend for. Sliders and strings may
        // clip: they are drawn inside a save and restore.
        if (element->kind != host::ElementKind::slider && element->kind != host::ElementKind::string) {
            draw_element(own_cr, element, state, picture.resource_handle, lighting);
            // Puts back what a needle or sprite has turned and moved, so the next element starts
            // from the gauge's own coordinates.
            cairo_set_matrix(own_cr, &to_own);
            continue;
        }
        cairo_save(own_cr);
        draw_element(own_cr, element, state, picture.resource_handle, lighting);
        cairo_restore(own_cr);
    }
    // The record and surface pointers are dropped before the lane goes on to another gauge.
    blend() = {};
    cairo_destroy(own_cr);
    // The base's copy wiped the old overlay pixels from the damage, so they are laid on again
    // there, after the moving elements they cover. Elsewhere they still stand; laying them twice
    // would thicken half-transparent glass.
    const PixelBox over = clip.within(drawn.overlay_box);
    if (!over.empty())
        composite_pixels(PIXMAN_OP_OVER, drawn.overlay.surface(), 0, 0, drawn.surface.surface(), over.x0, over.y0,
                         over.x1, over.y1);
    return true;
}

// Updates the gauge's kept surface and copies it onto the target. When no valid record results, as
// for a turned gauge, the elements are drawn straight onto the target instead, which gives up the
// saving but works under any matrix.
void Renderer::draw_gauge(cairo_t* cr, const GaugeInstance& instance, host::Box box, const Lighting& lighting) {
    update_gauge(cr, instance, box, lighting);
    auto found = drawn_.find(&instance);
    if (found == drawn_.end() || !found->second->valid) {
        // Drawn straight onto the target.
        const host::Size own = gauge_pixel_size(instance);
        if (own.width <= 0 || own.height <= 0) return;
        // The same rule for missing widths and heights as in check_drawn; both have to agree, or a
        // gauge would change its size when it stops being kept.
        const double scale_x = box.width > 0 ? static_cast<double>(box.width) / own.width : 1.0;
        const double scale_y = box.height > 0 ? static_cast<double>(box.height) / own.height : scale_x;
        cairo_save(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, scale_x, scale_y);
        // Keeps elements that reach past the gauge from drawing over its neighbours; a kept gauge
        // gets this from its clip.
        cairo_rectangle(cr, 0, 0, own.width, own.height);
        cairo_clip(cr);
        const GaugePicture picture{instance.elements(), instance.states(),
                                   instance.module() ? instance.module()->resource_handle() : 0};
        draw_elements(cr, picture, lighting);
        cairo_restore(cr);
        return;
    }
    const DrawnGauge& drawn = *found->second;
    cairo_save(cr);
    // The record's corner is in target pixels and the matrix has already gone into the drawing, so
    // applying it here would scale the gauge twice.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, drawn.surface.surface(), drawn.box.x, drawn.box.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Makes a picture of one gauge by itself and leaves the kept records alone, so its scale has no
// effect on what update_gauge finds later. It throws a HostError where draw_gauge would quietly
// draw nothing.
Image Renderer::render_gauge(const GaugeInstance& instance, double scale, const Lighting& lighting) {
    const host::Size own = gauge_pixel_size(instance);
    if (!usable(scale) || scale <= 0) throw HostError("render scale must be a positive number");
    // Rounded up so that a partly covered last column is kept: 33 units at 1.5 are 49.5 and give
    // 50 pixels. The sizes stay doubles until the limits are tested, as a huge scale would not fit
    // an int.
    const double width = std::ceil(own.width * scale);
    const double height = std::ceil(own.height * scale);
    if (width < 1 || height < 1) throw HostError("gauge " + instance.id() + " has no size to draw");
    if (width > largest_picture_side || height > largest_picture_side)
        throw HostError("picture of " + instance.id() + " would be larger than " +
                        std::to_string(largest_picture_side) + " pixels a side");
    Image picture(static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(picture.surface());
    cairo_scale(cr, scale, scale);
    // The picture may reach a fraction of a pixel past the gauge; the clip leaves that part clear.
    cairo_rectangle(cr, 0, 0, own.width, own.height);
    cairo_clip(cr);
    const GaugePicture gauge{instance.elements(), instance.states(),
                             instance.module() ? instance.module()->resource_handle() : 0};
    draw_elements(cr, gauge, lighting);
    // The context is let go before the picture is returned, so that nothing is left drawing on it.
    cairo_destroy(cr);
    return picture;
}

}  // namespace panelhost
