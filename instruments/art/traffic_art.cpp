// The traffic display: the panel around the screen, the screen's glass, the
// cover that hides it without power, and the power button.
#include <cmath>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// The screen: 192 x 192 at (52, 10) of the 297 x 216 panel.
constexpr double screen_x = 52;
constexpr double screen_y = 10;
constexpr double screen_size = 192;
constexpr double screen_radius = screen_size / 2;

void arrow(cairo_t* cr, double cx, double cy, double size, bool up) {
    const double tip = up ? -size / 2 : size / 2;
    cairo_move_to(cr, cx, cy + tip);
    cairo_line_to(cr, cx - size / 2, cy - tip);
    cairo_line_to(cr, cx + size / 2, cy - tip);
    cairo_close_path(cr);
    set_colour(cr, colours::white);
    cairo_fill(cr);
}

void range_button(cairo_t* cr, double x, double y, bool up) {
    rounded_rectangle(cr, x, y, 23, 17, 3);
    set_colour(cr, colours::bezel);
    cairo_fill_preserve(cr);
    set_colour(cr, scaled(colours::metal, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    arrow(cr, x + 11.5, y + 8.5, 9, up);
}

// The whole 297 x 216 panel.
void panel_face(cairo_t* cr) {
    panel_plate(cr, 0, 0, 297, 216, 8);
    for (auto [x, y] : {Spot{10, 10}, Spot{287, 10}, Spot{10, 206}, Spot{287, 206}}) screw(cr, x, y, 4);
    // Bezel round the screen.
    const double cx = screen_x + screen_radius;
    const double cy = screen_y + screen_radius;
    cairo_arc(cr, cx, cy, screen_radius + 4, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, screen_radius, 0, 2 * M_PI);
    set_colour(cr, {0, 0, 0, 1});
    cairo_fill(cr);
    text(cr, "TFC", 270, 12, 7, colours::white);
    text(cr, "RANGE", 269.5, 54, 6.5, colours::white);
    range_button(cr, 258, 60, true);
    range_button(cr, 258, 84, false);
    text(cr, "NM", 269.5, 110, 6.5, colours::white);
}

void panel(Canvas& c) { panel_face(c.cr()); }

// Black inside the round screen; the corners carry on the panel around it.
void screen(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, -screen_x, -screen_y);
    panel_face(cr);
    cairo_restore(cr);
    cairo_arc(cr, screen_radius, screen_radius, screen_radius, 0, 2 * M_PI);
    set_colour(cr, {0, 0, 0, 1});
    cairo_fill(cr);
}

// A dark, unlit screen (the corners stay clear).
void cover(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_arc(cr, screen_radius, screen_radius, screen_radius, 0, 2 * M_PI);
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(screen_radius * 0.7, screen_radius * 0.6, 4, screen_radius, screen_radius,
                                    screen_radius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.13, 0.15, 0.14);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.03, 0.04, 0.04);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

Draw power_button(bool on) {
    return [on](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_arc(cr, 8, 8, 7.5, 0, 2 * M_PI);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
        cairo_arc(cr, 8, 8, 5.5, 0, 2 * M_PI);
        set_colour(cr, on ? colours::green : scaled(colours::green, 0.25));
        cairo_fill(cr);
    };
}

}  // namespace

RecipeGroup traffic_art() {
    return {"traffic display", {
        // id    width height kind      recipe
        {5350, 297, 216, "panel", panel},
        {5360, 192, 192, "screen", screen},
        {5370, 192, 192, "cover", cover},
        {5380, 16, 16, "button", power_button(false)},
        {5381, 16, 16, "button", power_button(true)},
    }};
}

}  // namespace art
