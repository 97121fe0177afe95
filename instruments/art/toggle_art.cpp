// Panel-window toggle buttons and the registration plate.
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// A small square push button with a short engraved label.
Draw toggle_button(std::string label) {
    return [label](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        rounded_rectangle(cr, 0.5, 0.5, w - 1, h - 1, 3);
        set_colour(cr, {0.06, 0.06, 0.07, 1});
        cairo_fill(cr);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(face, 0, 0.34, 0.35, 0.37);
        cairo_pattern_add_color_stop_rgb(face, 1, 0.18, 0.19, 0.20);
        rounded_rectangle(cr, 1.5, 1.5, w - 3, h - 3, 2.5);
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);
        const double size = std::min(h * 0.42, (w - 3) / (static_cast<double>(label.size()) * 0.62 + 0.2));
        text(cr, label, w / 2, h / 2, size, colours::white);
    };
}

// A button nobody should see: a hint of an outline so it can be found.
void invisible_button(Canvas& c) {
    rounded_rectangle(c.cr(), 0.5, 0.5, c.width() - 1, c.height() - 1, 3);
    set_colour(c.cr(), {1, 1, 1, 0.04});
    cairo_set_line_width(c.cr(), 1);
    cairo_stroke(c.cr());
}

// The registration plate; the registration text is printed over it by the gauge.
void registration_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 0.5, 0.5, c.width() - 1, c.height() - 1, 4);
    set_colour(cr, {0.02, 0.02, 0.02, 1});
    cairo_fill_preserve(cr);
    set_colour(cr, colours::metal);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    screw(cr, 7, c.height() / 2.0, 3);
    screw(cr, c.width() - 7, c.height() / 2.0, 3);
}

}  // namespace

RecipeGroup toggle_and_plate_art() {
    return {"toggles and plate", {
        // id  width height kind       recipe
        {60, 150, 25, "plate", registration_plate},
        {70, 19, 19, "button", toggle_button("KNB")},
        {80, 12, 12, "button", toggle_button("M")},
        {90, 19, 19, "button", toggle_button("ATC")},
        {100, 19, 19, "button", invisible_button},
        {110, 19, 19, "button", toggle_button("OVH")},
        {120, 19, 19, "button", toggle_button("X")},
        {130, 19, 19, "button", toggle_button("RAD")},
        {150, 19, 19, "button", toggle_button("LDG")},
        {160, 19, 19, "button", toggle_button("GPS")},
        {170, 19, 19, "button", toggle_button("THR")},
        {180, 19, 19, "button", toggle_button("ELE")},
        {190, 19, 19, "button", toggle_button("CMP")},
        {200, 19, 19, "button", toggle_button("NAV")},
    }};
}

}  // namespace art
