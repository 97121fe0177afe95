// Radio altimeter and its power switch.
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// The dial is lettered in feet but its scale is addressed in metres, so every mark's position
// passes through here: 100 feet becomes 30.48.
double metres(double feet) { return feet / 3.28084; }

void radio_altimeter_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 152, 150, 134);
    with_scale("Radio_Altimeter", 2110, [&](const DialScale& s) {
        // The steps widen with height: 10 feet up to 100, 50 up to 500, 100 up to 1000, then 500
        // up to 2500. Neighbouring ranges share an end value, so those marks fall on the same spot
        // twice.
        scale_ticks(cr, s, 0, metres(100), metres(10), 130, 10, 1.8);
        scale_ticks(cr, s, metres(100), metres(500), metres(50), 130, 10, 1.8);
        scale_ticks(cr, s, metres(500), metres(1000), metres(100), 130, 10, 1.8);
        scale_ticks(cr, s, metres(1000), metres(2500), metres(500), 130, 18, 3.5);
        // Equal start and end values give a single long mark, laid over the short one at the same
        // outer radius. The step of 1 has no effect on where it falls.
        for (double feet : {0.0, 50.0, 100.0, 200.0, 300.0, 400.0, 500.0, 1000.0})
            scale_ticks(cr, s, metres(feet), metres(feet), 1, 130, 18, 3.5);
        // Positions are in metres and labels in feet, so both halves of a pair must change
        // together. The marks at 1500 and 2000 carry no numeral.
        scale_numerals(cr, s, {{0, "0"}, {metres(50), "50"}, {metres(100), "100"}, {metres(200), "200"},
                               {metres(300), "300"}, {metres(400), "400"}, {metres(500), "500"},
                               {metres(1000), "1000"}, {metres(2500), "2500"}},
                       100, 17);
    });
    text(cr, "RADIO ALT", 152, 185, 11, colours::white);
    text(cr, "FEET", 152, 200, 10, colours::white, false);
    // About 145 from the dial's centre, so this label lies outside the face's radius of 134.
    text(cr, "DH", 277, 76, 9, colours::white);
}

// The decision-height bug at the far end of its needle.
void decision_height_marker(Canvas& c) {
    cairo_t* cr = c.cr();
    // The point faces the pivot end, and everything inward of x 118 stays clear so the dial shows
    // through.
    cairo_move_to(cr, 118, 8);
    cairo_line_to(cr, 133, 1);
    cairo_line_to(cr, 133, 16);
    cairo_close_path(cr);
    set_colour(cr, colours::amber);
    cairo_fill(cr);
}

// ON marks the upper position, while RA names the switch and is not its off label.
void switch_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 4);
    text(cr, "ON", c.width() / 2.0, 5, 6, colours::white);
    text(cr, "RA", c.width() / 2.0, c.height() - 5, 6, colours::white);
}

// The lever is centred at (16, 23) in an image the same size as the plate, and so falls between
// the two labels.
Draw switch_lever(bool on) {
    return [on](Canvas& c) { toggle_lever(c.cr(), c.width() / 2.0, c.height() / 2.0, 14, on); };
}

}  // namespace

// The needle turns about (14, 14): its tip reaches x 126 of 130 and its tail x 2, so a longer
// reach or tail needs a wider image. The dial and the glass must keep the same centre, (152, 150),
// and radius, 134.
RecipeGroup radio_altimeter_art() {
    return {"radio altimeter", {
        // id    width height kind       recipe
        {2100, 310, 310, "dial", radio_altimeter_dial},
        {2140, 60, 45, "flag", flag_image("OFF", colours::red, false, true)},
        {2110, 130, 28, "needle", needle_image(14, 14, {.reach = 112, .tail = 12, .width = 8, .hub = 12})},
        {2120, 134, 18, "needle", decision_height_marker},
        {2160, 310, 310, "glass", glass_image(152, 150, 134)},
        {2130, 40, 40, "lamp", lamp_image(colours::amber, false, {"DH"}, 13, true)},
        {2131, 40, 40, "lamp", lamp_image(colours::amber, true, {"DH"}, 13, true)},
        {2150, 66, 66, "knob", knob_image(33, 33, 30, 0)},
        {1320, 32, 46, "plate", switch_plate},
        {1330, 32, 46, "switch", switch_lever(false)},
        {1331, 32, 46, "switch", switch_lever(true)},
    }};
}

}  // namespace art
