// 2-D drawing for the gauges that draw their own pictures, shaped like the
// calls the traffic display makes of the system's graphics library: start-up
// and shut-down, a drawing surface made from an element's drawing context,
// solid brushes, pens, fonts, rectangles, ellipses, lines, text at a point, a
// world transform and an elliptical clip. Coordinates are the world's (the
// transform applies); colours are opaque ARGB.
//
// On this system the drawing context is a DrawingContext that the host hangs
// on the element: a block of pixels the host shows; the pictures are drawn
// into it with Cairo.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::drawing {

// What the host hands the gauge for an element it draws itself.
inline constexpr std::uint32_t drawing_context_magic = 0x57415244;  // "DRAW"

struct DrawingContext {
    std::uint32_t magic = drawing_context_magic;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;  // bytes from one row to the next, at least 4 x width
    // Premultiplied ARGB, one native 32-bit word a pixel (Cairo's ARGB32).
    unsigned char* pixels = nullptr;
    // Counts the drawing calls made into the surface, so the host can tell
    // that (and how much) the gauge drew.
    std::uint64_t operations = 0;
};

struct StartupInput {
    std::uint32_t version = 1;
    void* debug_callback = nullptr;
    bool suppress_background_thread = false;
    bool suppress_external_codecs = false;
};

// Starts the library; the token (never 0 on success) goes back to shutdown.
bool startup(std::uintptr_t* token, const StartupInput& input);
void shutdown(std::uintptr_t token);

struct Color {
    std::uint8_t alpha = 255;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return {255, red, green, blue}; }

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct SolidBrush {
    explicit SolidBrush(Color colour) : colour(colour) {}
    Color colour;
};

struct Pen {
    Pen(Color colour, float width) : colour(colour), width(width) {}
    Color colour;
    float width;
};

enum class FontStyle { regular = 0, bold = 1, italic = 2 };
enum class Unit { world = 0, display = 1, pixel = 2, point = 3 };

struct Font {
    Font(const char* family, float size, FontStyle style, Unit unit);
    char family[32] = {};
    float size;
    FontStyle style;
    Unit unit;
};

enum class MatrixOrder { prepend = 0, append = 1 };
enum class SmoothingMode { none = 3, anti_alias = 4 };
enum class TextRenderingHint { system_default = 0, anti_alias_grid_fit = 3 };
enum class CombineMode { replace = 0 };

class Graphics {
public:
    // A surface drawing into the element's drawing context; null when the
    // context is not one (or the surface cannot be made).
    static std::unique_ptr<Graphics> from_context(void* context);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void scale_transform(float sx, float sy, MatrixOrder order = MatrixOrder::prepend);
    void translate_transform(float dx, float dy, MatrixOrder order = MatrixOrder::prepend);
    void set_smoothing_mode(SmoothingMode mode);
    void set_text_rendering_hint(TextRenderingHint hint);
    void set_clip_ellipse(const RectF& bounds, CombineMode mode = CombineMode::replace);

    // A picture drawn as a whole: the drawing calls between begin_picture and
    // end_picture are kept and carried out at end_picture. A picture that
    // repeats the last one call for call, over the pixels the last one left
    // unchanged, would change nothing and is not carried out again: a still
    // picture redrawn costs no drawing. Calls outside a picture draw at once.
    void begin_picture();
    void end_picture();

    // Drawing calls with a coordinate that is not a number (or infinite) draw nothing.
    void fill_rectangle(const SolidBrush& brush, const RectF& rect);
    void draw_ellipse(const Pen& pen, const RectF& bounds);
    void draw_line(const Pen& pen, PointF from, PointF to);
    // The text's box starts at origin (its top left), as a line laid out from there.
    void draw_string(const char* text, const Font& font, PointF origin, const SolidBrush& brush);

private:
    struct State;
    explicit Graphics(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform::drawing
