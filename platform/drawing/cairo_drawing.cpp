#include "platform/drawing.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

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
void utf8_from_ansi(const char* text, std::string& out) {
    out.clear();
    for (const char* c = text; *c != '\0'; ++c) {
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
    if (family_name != nullptr) std::strncpy(family, family_name, sizeof family - 1);
}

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
    void drew() {
        ++context->operations;
        cairo_surface_flush(cairo_get_target(cr));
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
}

void Graphics::translate_transform(float dx, float dy, MatrixOrder order) {
    if (!finite(dx) || !finite(dy)) return;
    cairo_matrix_t translate;
    cairo_matrix_init_translate(&translate, dx, dy);
    cairo_matrix_t result;
    if (order == MatrixOrder::prepend) cairo_matrix_multiply(&result, &translate, &state_->world);
    else cairo_matrix_multiply(&result, &state_->world, &translate);
    state_->world = result;
}

void Graphics::set_smoothing_mode(SmoothingMode mode) {
    state_->antialias = mode == SmoothingMode::anti_alias ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE;
}

void Graphics::set_text_rendering_hint(TextRenderingHint hint) { state_->hint = hint; }

void Graphics::set_clip_ellipse(const RectF& bounds, CombineMode) {
    cairo_t* cr = state_->begin();
    cairo_reset_clip(cr);
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    ellipse_path(cr, bounds);
    cairo_clip(cr);
}

void Graphics::fill_rectangle(const SolidBrush& brush, const RectF& rect) {
    if (!finite(rect)) return;
    cairo_t* cr = state_->begin();
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    set_source(cr, brush.colour);
    cairo_fill(cr);
    state_->drew();
}

void Graphics::draw_ellipse(const Pen& pen, const RectF& bounds) {
    if (!finite(bounds) || bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    cairo_t* cr = state_->begin();
    ellipse_path(cr, bounds);
    set_source(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_stroke(cr);
    state_->drew();
}

void Graphics::draw_line(const Pen& pen, PointF from, PointF to) {
    if (!finite(from) || !finite(to)) return;
    cairo_t* cr = state_->begin();
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    set_source(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_stroke(cr);
    state_->drew();
}

void Graphics::draw_string(const char* text, const Font& font, PointF origin, const SolidBrush& brush) {
    if (text == nullptr || !finite(origin)) return;
    cairo_t* cr = state_->begin();
    const double em = font_units(font);
    if (!(em > 0.0) || !std::isfinite(em)) return;
    cairo_set_font_face(cr, state_->font_face(font));
    cairo_set_font_size(cr, em);
    cairo_font_options_set_antialias(state_->text_options, state_->hint == TextRenderingHint::anti_alias_grid_fit
                                                               ? CAIRO_ANTIALIAS_GRAY
                                                               : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_font_options(cr, state_->text_options);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    // A line laid out from the point: a sixth of the em as leading margin,
    // the baseline one ascent down.
    cairo_new_path(cr);
    cairo_move_to(cr, origin.x + em / 6.0, origin.y + extents.ascent);
    set_source(cr, brush.colour);
    utf8_from_ansi(text, state_->utf8);
    cairo_show_text(cr, state_->utf8.c_str());
    state_->drew();
}

}  // namespace platform::drawing
