#include "platform/drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace platform::drawing {
namespace {

// Display resolution: a point is 96/72 of a world unit.
constexpr double points_to_units = 96.0 / 72.0;

std::uintptr_t last_token = 0;

bool finite(double value) { return std::isfinite(value); }
bool finite(const RectF& rect) {
    return finite(rect.x) && finite(rect.y) && finite(rect.width) && finite(rect.height);
}
bool finite(PointF point) { return finite(point.x) && finite(point.y); }

void set_source(cairo_t* cr, Color colour) {
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

// The ellipse inscribed in bounds, as the current path.
void ellipse_path(cairo_t* cr, const RectF& bounds) {
    cairo_save(cr);
    cairo_translate(cr, bounds.x + bounds.width / 2.0, bounds.y + bounds.height / 2.0);
    cairo_scale(cr, bounds.width / 2.0, bounds.height / 2.0);
    cairo_new_path(cr);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

double font_units(const Font& font) {
    switch (font.unit) {
        case Unit::point: return font.size * points_to_units;
        case Unit::world:
        case Unit::display:
        case Unit::pixel: return font.size;
    }
    return font.size;
}

// Texts are single-byte (the Windows ANSI code page); Cairo takes UTF-8.
// Into `out`, whose storage is kept from one label to the next.
void utf8_from_ansi(const char* text, std::size_t length, std::string& out) {
    out.clear();
    for (const char* c = text; c != text + length; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

}  // namespace

bool startup(std::uintptr_t* token, const StartupInput& input) {
    if (token == nullptr) return false;
    *token = 0;
    if (input.version != 1) return false;
    *token = ++last_token;
    return true;
}

void shutdown(std::uintptr_t) {}

Font::Font(const char* family_name, float size, FontStyle style, Unit unit) : size(size), style(style), unit(unit) {
    // Cut to the field, always terminated (the field starts zeroed).
    if (family_name != nullptr) std::memcpy(family, family_name, strnlen(family_name, sizeof family - 1));
}

namespace {

// One drawing call of a picture, as made.
struct Call {
    enum class Kind { fill_rectangle, draw_ellipse, draw_line, draw_string };
    Kind kind = Kind::fill_rectangle;
    Color colour{};
    float width = 0.0f;      // the pen's
    RectF rect{};            // fill_rectangle, draw_ellipse
    PointF from{}, to{};     // draw_line; draw_string's origin is `from`
    std::size_t text_at = 0, text_length = 0;  // draw_string: its text in the picture's texts
    char family[sizeof Font::family] = {};
    float size = 0.0f;
    FontStyle style = FontStyle::regular;
    Unit unit = Unit::world;
};

bool same_colour(Color a, Color b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Bit for bit the same call (a coordinate that differs in any way counts as different).
bool same_call(const Call& a, const Call& b) {
    auto same_float = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.kind == b.kind && same_colour(a.colour, b.colour) && same_float(a.width, b.width) &&
           same_float(a.rect.x, b.rect.x) && same_float(a.rect.y, b.rect.y) &&
           same_float(a.rect.width, b.rect.width) && same_float(a.rect.height, b.rect.height) &&
           same_float(a.from.x, b.from.x) && same_float(a.from.y, b.from.y) && same_float(a.to.x, b.to.x) &&
           same_float(a.to.y, b.to.y) && a.text_at == b.text_at && a.text_length == b.text_length &&
           std::memcmp(a.family, b.family, sizeof a.family) == 0 && same_float(a.size, b.size) &&
           a.style == b.style && a.unit == b.unit;
}

struct Picture {
    std::vector<Call> calls;
    std::string texts;
    bool same_as(const Picture& other) const {
        return texts == other.texts && calls.size() == other.calls.size() &&
               std::equal(calls.begin(), calls.end(), other.calls.begin(), same_call);
    }
    void clear() {
        calls.clear();
        texts.clear();
    }
};

}  // namespace

struct Graphics::State {
    DrawingContext* context = nullptr;
    cairo_t* cr = nullptr;
    cairo_matrix_t world{};
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_NONE;
    TextRenderingHint hint = TextRenderingHint::system_default;
    // The last font face made, kept while the font asked for stays the same
    // (looking a face up is the slow part of drawing a label).
    std::string face_family;
    FontStyle face_style = FontStyle::regular;
    cairo_font_face_t* face = nullptr;
    // Made once: the text options of every label.
    cairo_font_options_t* text_options = nullptr;
    std::string utf8;  // the label being drawn
    // The picture being made and the last one carried out, with the pixels
    // from before it; `settled` while carrying that one out changed no pixel
    // and nothing that draws differently (transform, clip, modes) has changed
    // since. The storage is kept from one picture to the next.
    bool recording = false;
    Picture picture;
    Picture last;
    std::vector<unsigned char> before;
    bool settled = false;

    cairo_font_face_t* font_face(const Font& font) {
        if (face != nullptr && face_family == font.family && face_style == font.style) return face;
        if (face != nullptr) cairo_font_face_destroy(face);
        face = cairo_toy_font_face_create(
            font.family, font.style == FontStyle::italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            font.style == FontStyle::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        face_family = font.family;
        face_style = font.style;
        return face;
    }

    // Ready to draw in world coordinates.
    cairo_t* begin() {
        cairo_set_matrix(cr, &world);
        cairo_set_antialias(cr, antialias);
        return cr;
    }

    // A call is kept while a picture is being made, else carried out at once;
    // either way the drawing context counts it. A label's text goes into the
    // picture's texts (for a call carried out at once, only until the next).
    void take(const Call& call, const char* text = nullptr) {
        ++context->operations;
        Call kept = call;
        if (text != nullptr) {
            if (!recording) picture.texts.clear();
            kept.text_at = picture.texts.size();
            kept.text_length = std::strlen(text);
            picture.texts.append(text, kept.text_length);
        }
        if (recording) {
            picture.calls.push_back(kept);
            return;
        }
        settled = false;
        paint(kept);
        cairo_surface_flush(cairo_get_target(cr));
    }

    // Carries a call out into the pixels (the text of a label is in the current picture's texts).
    void paint(const Call& call) {
        cairo_t* cr = begin();
        switch (call.kind) {
            case Call::Kind::fill_rectangle:
                cairo_new_path(cr);
                cairo_rectangle(cr, call.rect.x, call.rect.y, call.rect.width, call.rect.height);
                set_source(cr, call.colour);
                cairo_fill(cr);
                break;
            case Call::Kind::draw_ellipse:
                ellipse_path(cr, call.rect);
                set_source(cr, call.colour);
                cairo_set_line_width(cr, call.width);
                cairo_stroke(cr);
                break;
            case Call::Kind::draw_line:
                cairo_new_path(cr);
                cairo_move_to(cr, call.from.x, call.from.y);
                cairo_line_to(cr, call.to.x, call.to.y);
                set_source(cr, call.colour);
                cairo_set_line_width(cr, call.width);
                cairo_stroke(cr);
                break;
            case Call::Kind::draw_string: {
                Font font(call.family, call.size, call.style, call.unit);
                const double em = font_units(font);
                cairo_set_font_face(cr, font_face(font));
                cairo_set_font_size(cr, em);
                cairo_font_options_set_antialias(text_options,
                                                 hint == TextRenderingHint::anti_alias_grid_fit
                                                     ? CAIRO_ANTIALIAS_GRAY
                                                     : CAIRO_ANTIALIAS_DEFAULT);
                cairo_set_font_options(cr, text_options);
                cairo_font_extents_t extents;
                cairo_font_extents(cr, &extents);
                // A line laid out from the point: a sixth of the em as leading margin,
                // the baseline one ascent down.
                cairo_new_path(cr);
                cairo_move_to(cr, call.from.x + em / 6.0, call.from.y + extents.ascent);
                set_source(cr, call.colour);
                utf8_from_ansi(picture.texts.data() + call.text_at, call.text_length, utf8);
                cairo_show_text(cr, utf8.c_str());
                break;
            }
        }
    }
};

std::unique_ptr<Graphics> Graphics::from_context(void* context) {
    auto* drawing = static_cast<DrawingContext*>(context);
    if (drawing == nullptr || drawing->magic != drawing_context_magic || drawing->pixels == nullptr ||
        drawing->width == 0 || drawing->height == 0 || drawing->width > 32767 || drawing->height > 32767 ||
        drawing->stride < static_cast<std::uint32_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32,
                                                                                   static_cast<int>(drawing->width))))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        drawing->pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(drawing->width), static_cast<int>(drawing->height),
        static_cast<int>(drawing->stride));
    auto state = std::make_unique<State>();
    state->context = drawing;
    state->cr = cairo_create(surface);
    cairo_surface_destroy(surface);  // the drawing keeps its own reference
    if (cairo_status(state->cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(state->cr);
        return nullptr;
    }
    cairo_matrix_init_identity(&state->world);
    state->text_options = cairo_font_options_create();
    cairo_font_options_set_hint_style(state->text_options, CAIRO_HINT_STYLE_NONE);
    return std::unique_ptr<Graphics>(new Graphics(std::move(state)));
}

Graphics::Graphics(std::unique_ptr<State> state) : state_(std::move(state)) {}

Graphics::~Graphics() {
    cairo_surface_flush(cairo_get_target(state_->cr));
    cairo_destroy(state_->cr);
    if (state_->face != nullptr) cairo_font_face_destroy(state_->face);
    cairo_font_options_destroy(state_->text_options);
}

void Graphics::scale_transform(float sx, float sy, MatrixOrder order) {
    if (!finite(sx) || !finite(sy) || sx == 0.0f || sy == 0.0f) return;
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, sx, sy);
    cairo_matrix_t result;
    if (order == MatrixOrder::prepend) cairo_matrix_multiply(&result, &scale, &state_->world);
    else cairo_matrix_multiply(&result, &state_->world, &scale);
    state_->world = result;
    state_->settled = false;
}

void Graphics::translate_transform(float dx, float dy, MatrixOrder order) {
    if (!finite(dx) || !finite(dy)) return;
    cairo_matrix_t translate;
    cairo_matrix_init_translate(&translate, dx, dy);
    cairo_matrix_t result;
    if (order == MatrixOrder::prepend) cairo_matrix_multiply(&result, &translate, &state_->world);
    else cairo_matrix_multiply(&result, &state_->world, &translate);
    state_->world = result;
    state_->settled = false;
}

void Graphics::set_smoothing_mode(SmoothingMode mode) {
    state_->antialias = mode == SmoothingMode::anti_alias ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE;
    state_->settled = false;
}

void Graphics::set_text_rendering_hint(TextRenderingHint hint) {
    state_->hint = hint;
    state_->settled = false;
}

void Graphics::set_clip_ellipse(const RectF& bounds, CombineMode) {
    state_->settled = false;
    cairo_t* cr = state_->begin();
    cairo_reset_clip(cr);
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    ellipse_path(cr, bounds);
    cairo_clip(cr);
}

void Graphics::begin_picture() {
    state_->picture.clear();
    state_->recording = true;
}

void Graphics::end_picture() {
    State& state = *state_;
    if (!state.recording) return;
    state.recording = false;
    DrawingContext& context = *state.context;
    const std::size_t bytes = static_cast<std::size_t>(context.stride) * context.height;
    // The same picture over the pixels it left unchanged last time: it would change nothing.
    if (state.settled && state.picture.same_as(state.last) && state.before.size() == bytes &&
        std::memcmp(state.before.data(), context.pixels, bytes) == 0)
        return;
    state.before.assign(context.pixels, context.pixels + bytes);
    for (const Call& call : state.picture.calls) state.paint(call);
    cairo_surface_flush(cairo_get_target(state.cr));
    state.settled = std::memcmp(state.before.data(), context.pixels, bytes) == 0;
    std::swap(state.picture, state.last);
}

void Graphics::fill_rectangle(const SolidBrush& brush, const RectF& rect) {
    if (!finite(rect)) return;
    Call call;
    call.kind = Call::Kind::fill_rectangle;
    call.colour = brush.colour;
    call.rect = rect;
    state_->take(call);
}

void Graphics::draw_ellipse(const Pen& pen, const RectF& bounds) {
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    Call call;
    call.kind = Call::Kind::draw_ellipse;
    call.colour = pen.colour;
    call.width = pen.width;
    call.rect = bounds;
    state_->take(call);
}

void Graphics::draw_line(const Pen& pen, PointF from, PointF to) {
    if (!finite(from) || !finite(to)) return;
    Call call;
    call.kind = Call::Kind::draw_line;
    call.colour = pen.colour;
    call.width = pen.width;
    call.from = from;
    call.to = to;
    state_->take(call);
}

void Graphics::draw_string(const char* text, const Font& font, PointF origin, const SolidBrush& brush) {
    if (text == nullptr || !finite(origin)) return;
    const double em = font_units(font);
    if (!(em > 0.0) || !std::isfinite(em)) return;
    Call call;
    call.kind = Call::Kind::draw_string;
    call.colour = brush.colour;
    call.from = origin;
    std::memcpy(call.family, font.family, sizeof call.family);
    call.size = font.size;
    call.style = font.style;
    call.unit = font.unit;
    state_->take(call, text);
}

}  // namespace platform::drawing
