// 2-D drawing on Windows: GDI+.
//
// The element's drawing context is the same block of pixels as on Linux
// (premultiplied B, G, R, A bytes, GDI+'s 32bppPARGB); the surface is a GDI+
// bitmap over those pixels, so what is drawn lands in the host's memory.
#include "platform/drawing.h"

#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace platform::drawing {
namespace {

namespace gp = Gdiplus;

// The overloads for rectangles and points rest on this test: one NaN or infinite coordinate makes
// the whole shape unusable, and the drawing calls then return before reaching GDI+.
bool finite(double value) { return std::isfinite(value); }
bool finite(const RectF& rect) {
    return finite(rect.x) && finite(rect.y) && finite(rect.width) && finite(rect.height);
}
bool finite(PointF point) { return finite(point.x) && finite(point.y); }

gp::Color colour_of(Color colour) { return gp::Color(colour.alpha, colour.red, colour.green, colour.blue); }
gp::RectF rect_of(const RectF& rect) { return gp::RectF(rect.x, rect.y, rect.width, rect.height); }
gp::PointF point_of(PointF point) { return gp::PointF(point.x, point.y); }

// Texts are single-byte, in the Western Windows code page.
constexpr UINT text_code_page = 1252;

// The first call only measures. With an input length of -1 the count includes the terminator:
// "abc" measures 4, four wide characters are written, and the resize leaves three. A failed
// measurement gives an empty string.
std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(text_code_page, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(text_code_page, 0, text, -1, out.data(), length);
    out.resize(static_cast<std::size_t>(length - 1));  // without the terminator
    return out;
}

}  // namespace

bool startup(std::uintptr_t* token, const StartupInput& input) {
    if (token == nullptr) return false;
    *token = 0;
    gp::GdiplusStartupInput startup_input;
    startup_input.GdiplusVersion = input.version;
    startup_input.DebugEventCallback = reinterpret_cast<gp::DebugEventProc>(input.debug_callback);
    startup_input.SuppressBackgroundThread = input.suppress_background_thread ? TRUE : FALSE;
    startup_input.SuppressExternalCodecs = input.suppress_external_codecs ? TRUE : FALSE;
    ULONG_PTR started = 0;
    // The token is stored only after this succeeds, so after a failure the caller holds 0, which
    // shutdown ignores.
    if (gp::GdiplusStartup(&started, &startup_input, nullptr) != gp::Ok || started == 0) return false;
    *token = started;
    return true;
}

void shutdown(std::uintptr_t token) {
    if (token != 0) gp::GdiplusShutdown(token);
}

Font::Font(const char* family_name, float size, FontStyle style, Unit unit) : size(size), style(style), unit(unit) {
    // The copy never touches the last byte of family, which must already be zero for a cut name to
    // be terminated.
    if (family_name != nullptr) std::strncpy(family, family_name, sizeof family - 1);
}

// GDI+'s objects live in place (their own operator new gives null when out
// of memory, which a constructor cannot take).
struct Graphics::State {
    DrawingContext* context = nullptr;
    // Lies over the host's pixels without copying them, so that memory must outlive this State.
    std::optional<gp::Bitmap> bitmap;
    std::optional<gp::Graphics> graphics;
    // The last font made, kept while the font asked for stays the same.
    std::string font_family;
    float font_size = 0.0f;
    FontStyle font_style = FontStyle::regular;
    Unit font_unit = Unit::world;
    std::optional<gp::Font> font;

    // The order matters: the synchronous flush waits until pending drawing has reached the pixels,
    // and the graphics object goes before the bitmap it draws into.
    ~State() {
        font.reset();
        if (graphics) graphics->Flush(gp::FlushIntentionSync);
        graphics.reset();
        bitmap.reset();
    }

    // Hands out the kept font while all four properties match, otherwise replaces it. The State
    // owns the result, which stays valid only until a call asks for a different font. Strings
    // drawn in one font share one object; alternating between two fonts rebuilds it at every
    // switch.
    gp::Font* font_for(const Font& wanted) {
        if (font && font_family == wanted.family && font_size == wanted.size && font_style == wanted.style &&
            font_unit == wanted.unit)
            return &*font;
        font.reset();
        // The key is the requested family even when the fallback below is used, so a missing
        // family is not looked up again for each string. A hit also needs font to hold a value, so
        // a build that failed outright is tried again next time.
        font_family = wanted.family;
        font_size = wanted.size;
        font_style = wanted.style;
        font_unit = wanted.unit;
        const std::wstring family = wide(wanted.family);
        // Style and unit are cast by number, so the enumerators of FontStyle and Unit must keep
        // GDI+'s values. The same holds for the other enum casts in the methods below.
        font.emplace(family.c_str(), wanted.size, static_cast<INT>(wanted.style), static_cast<gp::Unit>(wanted.unit));
        if (font->GetLastStatus() != gp::Ok) {
            // A family this system lacks: its generic fixed-pitch family.
            font.reset();
            font.emplace(gp::FontFamily::GenericMonospace(), wanted.size, static_cast<INT>(wanted.style),
                         static_cast<gp::Unit>(wanted.unit));
        }
        // With neither the family nor the fallback usable, the caller gets null and draws nothing.
        if (font->GetLastStatus() != gp::Ok) font.reset();
        return font ? &*font : nullptr;
    }

    // Counts drawing requests passed to GDI+, whatever status they return, in the host's own
    // context. Calls refused earlier and changes of transform, clip or mode do not count.
    void drew() { ++context->operations; }
};

std::unique_ptr<Graphics> Graphics::from_context(void* context) {
    auto* drawing = static_cast<DrawingContext*>(context);
    // The magic is compared before the other fields are believed. A pixel takes 4 bytes, so a
    // width of 100 needs a stride of at least 400, and 402 is refused as no multiple of 4. The
    // upper stride bound keeps the cast to INT below from turning negative.
    if (drawing == nullptr || drawing->magic != drawing_context_magic || drawing->pixels == nullptr ||
        drawing->width == 0 || drawing->height == 0 || drawing->width > 32767 || drawing->height > 32767 ||
        drawing->stride < 4 * drawing->width || drawing->stride > 0x7FFFFFFF || drawing->stride % 4 != 0)
        return nullptr;
    auto state = std::unique_ptr<State>(new (std::nothrow) State());
    if (state == nullptr) return nullptr;
    state->context = drawing;
    state->bitmap.emplace(static_cast<INT>(drawing->width), static_cast<INT>(drawing->height),
                          static_cast<INT>(drawing->stride), PixelFormat32bppPARGB, drawing->pixels);
    if (state->bitmap->GetLastStatus() != gp::Ok) return nullptr;
    state->graphics.emplace(&*state->bitmap);
    if (state->graphics->GetLastStatus() != gp::Ok) return nullptr;
    state->graphics->SetSmoothingMode(gp::SmoothingModeNone);
    // If this allocation fails the caller gets null, and the State is still destroyed through its
    // unique_ptr.
    return std::unique_ptr<Graphics>(new (std::nothrow) Graphics(std::move(state)));
}

Graphics::Graphics(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defaulted here rather than in the class, because unique_ptr needs the complete State to destroy
// it.
Graphics::~Graphics() = default;

void Graphics::scale_transform(float sx, float sy, MatrixOrder order) {
    // A zero factor would flatten the matrix beyond inversion, so it is ignored; negative factors
    // pass and mirror the drawing.
    if (!finite(sx) || !finite(sy) || sx == 0.0f || sy == 0.0f) return;
    state_->graphics->ScaleTransform(sx, sy, static_cast<gp::MatrixOrder>(order));
}

void Graphics::translate_transform(float dx, float dy, MatrixOrder order) {
    if (!finite(dx) || !finite(dy)) return;
    state_->graphics->TranslateTransform(dx, dy, static_cast<gp::MatrixOrder>(order));
}

void Graphics::set_smoothing_mode(SmoothingMode mode) {
    state_->graphics->SetSmoothingMode(static_cast<gp::SmoothingMode>(mode));
}

void Graphics::set_text_rendering_hint(TextRenderingHint hint) {
    state_->graphics->SetTextRenderingHint(static_cast<gp::TextRenderingHint>(hint));
}

void Graphics::set_clip_ellipse(const RectF& bounds, CombineMode mode) {
    // The old clip goes first, so a refused ellipse leaves drawing unclipped instead of keeping
    // the previous shape. It also means that mode combines the ellipse with an unbounded region.
    state_->graphics->ResetClip();
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    gp::GraphicsPath path;
    path.AddEllipse(rect_of(bounds));
    state_->graphics->SetClip(&path, static_cast<gp::CombineMode>(mode));
}

void Graphics::fill_rectangle(const SolidBrush& brush, const RectF& rect) {
    if (!finite(rect)) return;
    gp::SolidBrush fill(colour_of(brush.colour));
    state_->graphics->FillRectangle(&fill, rect_of(rect));
    state_->drew();
}

void Graphics::draw_ellipse(const Pen& pen, const RectF& bounds) {
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    gp::Pen line(colour_of(pen.colour), pen.width);
    state_->graphics->DrawEllipse(&line, rect_of(bounds));
    state_->drew();
}

void Graphics::draw_line(const Pen& pen, PointF from, PointF to) {
    if (!finite(from) || !finite(to)) return;
    gp::Pen line(colour_of(pen.colour), pen.width);
    state_->graphics->DrawLine(&line, point_of(from), point_of(to));
    state_->drew();
}

void Graphics::draw_string(const char* text, const Font& font, PointF origin, const SolidBrush& brush) {
    if (text == nullptr || !finite(origin)) return;
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(font.size > 0.0f) || !std::isfinite(font.size)) return;
    gp::Font* face = state_->font_for(font);
    if (face == nullptr) return;
    const std::wstring wide_text = wide(text);
    gp::SolidBrush fill(colour_of(brush.colour));
    state_->graphics->DrawString(wide_text.c_str(), static_cast<INT>(wide_text.size()), face, point_of(origin), &fill);
    state_->drew();
}

}  // namespace platform::drawing
