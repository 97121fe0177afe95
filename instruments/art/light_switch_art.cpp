// Light switches: the landing-light switch and the panel-light push button
// (the other light switches share the electrical panel's toggle, 5400-5411).
#include <cmath>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// The labels sit 12 pixels above and below row 29, the row where landing_lever puts its lever.
// Plate and lever images are both 62 by 50, so their coordinates match directly.
void landing_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    text(cr, "LDG LIGHTS", c.width() / 2.0, 6, 6.5, colours::white);
    text(cr, "ON", 50, 17, 7, colours::white);
    text(cr, "OFF", 50, 41, 7, colours::white);
}

// The flag is captured by value because the recipe runs after this call has returned.
Draw landing_lever(bool on) {
    return [on](Canvas& c) { toggle_lever(c.cr(), 27, 29, 17, on); };
}

// The dark well leaves a 2-pixel rim of plate at the sides. The button's 31-pixel lamp box then
// leaves one pixel of the 33-pixel well showing around it.
void button_bezel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    cairo_arc(cr, c.width() / 2.0, c.height() / 2.0, 16.5, 0, 2 * M_PI);
    set_colour(cr, {0.05, 0.05, 0.05, 1});
    cairo_fill(cr);
}

Draw panel_light_button(bool on) {
    return [on](Canvas& c) {
        lamp(c.cr(), 3, 3, c.width() - 6, c.height() - 6, colours::amber, on, {"PNL", "LT"}, 7, true);
    };
}

}  // namespace

// In both pairs the id ending in 0 is the off image and the one ending in 1 is on.
RecipeGroup light_switch_art() {
    return {"light switches", {
        // id    width height kind      recipe
        {2480, 62, 50, "plate", landing_plate},
        {2490, 62, 50, "switch", landing_lever(false)},
        {2491, 62, 50, "switch", landing_lever(true)},
        {5420, 37, 37, "plate", button_bezel},
        {5430, 37, 37, "button", panel_light_button(false)},
        {5431, 37, 37, "button", panel_light_button(true)},
    }};
}

}  // namespace art
