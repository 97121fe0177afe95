// NAV/COM control heads and the ILS/TACAN and NAV/GPS source switches.
#include <cmath>
#include <string>
#include <tuple>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// One control head: frequency windows, power labels, lamp wells.
Draw nav_com_head(int set) {
    // The set number is copied into the recipe and changes nothing but the COM and NAV titles, so
    // both heads share one layout.
    return [set](Canvas& c) {
        cairo_t* cr = c.cr();
        panel_plate(cr, 0, 0, c.width(), c.height(), 8);
        screw(cr, 8, 8, 3.5);
        screw(cr, c.width() - 8, 8, 3.5);
        screw(cr, 8, c.height() - 8, 3.5);
        screw(cr, c.width() - 8, c.height() - 8, 3.5);
        // A divider between the COM and NAV halves.
        set_colour(cr, {0.08, 0.08, 0.09, 1});
        cairo_rectangle(cr, 196, 14, 2, 152);
        cairo_fill(cr);
        // Without its 3-pixel margins, each window is 78 by 26: room for five 14-pixel digit cells
        // and one 8-pixel decimal point, at the drums' cell height.
        for (double x : {65.0, 253.0}) {
            rounded_rectangle(cr, x - 3, 38, 84, 32, 3);
            set_colour(cr, {0, 0, 0, 1});
            // Preserving the path lets the stroke below outline the same shape; a plain fill would
            // clear it.
            cairo_fill_preserve(cr);
            set_colour(cr, colours::metal);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        const std::string n = std::to_string(set);
        text(cr, "COM " + n, 104, 25, 11, colours::white);
        text(cr, "NAV " + n, 292, 25, 11, colours::white);
        // Power labels (the ring's tab points at one of them).
        for (auto [x, y, label] : {std::tuple{8.0, 84.0, "OFF"}, std::tuple{42.0, 78.0, "PWR"},
                                   std::tuple{199.0, 84.0, "OFF"}, std::tuple{232.0, 78.0, "PWR"}})
            text(cr, label, x + 15, y + 7.5, 8, colours::white);
        text(cr, "MHz", 154, 90, 8, colours::white);
        text(cr, "kHz", 348, 90, 8, colours::white);
        // These lamps are drawn dark as part of the panel. The lit lamp is a separate 12 by 12
        // image, id 4040, of the same size.
        for (double x : {98.0, 291.0}) lamp(cr, x, 156, 12, 12, colours::green, false, {}, 1, true);
    };
}

// The power ring around a whole-megahertz knob; its tab points at OFF or PWR.
Draw power_ring(bool on) {
    return [on](Canvas& c) {
        cairo_t* cr = c.cr();
        const double cx = 30, cy = 36;
        // The inner arc runs backwards so that the two windings cancel, leaving a ring 3 pixels
        // thick. With both arcs in the same direction the whole disc would fill. The hole's radius
        // of 27 matches half the 54-pixel knob.
        cairo_arc(cr, cx, cy, 30, 0, 2 * M_PI);
        cairo_arc_negative(cr, cx, cy, 27, 2 * M_PI, 0);
        set_colour(cr, {0.35, 0.36, 0.38, 1});
        cairo_fill(cr);
        const double degrees = on ? 4 : -41.5;
        // The tab's base lies on the ring's inner edge, 18 degrees wide, so tab and ring overlap
        // without a gap. Its tip reaches 35 from the centre, 5 past the ring, and the image's
        // extra height makes room for that.
        const Spot a = polar(cx, cy, 27, degrees - 9), b = polar(cx, cy, 27, degrees + 9);
        const Spot tip = polar(cx, cy, 35, degrees);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, tip.x, tip.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_close_path(cr);
        // The ring's colour is still set, so the tab matches it.
        cairo_fill(cr);
        radial_mark(cr, cx, cy, degrees, 28, 34, 1.5);
    };
}

// A fixed digit drawn as a one-cell strip, in the same cell size and lettering size as the turning
// drums beside it in the table.
void leading_one(Canvas& c) {
    drum_strip(c.cr(), c.width(), c.height(), {"1"}, 17);
}

// The dark ground is painted first and covers the whole cell. The dot then sits at 0.78 of the
// height, about row 20 of 26.
void decimal_point_cell(Canvas& c) {
    cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
    set_colour(c.cr(), {0.04, 0.04, 0.04, 1});
    cairo_fill(c.cr());
    cairo_arc(c.cr(), c.width() / 2.0, c.height() * 0.78, 1.6, 0, 2 * M_PI);
    set_colour(c.cr(), colours::white);
    cairo_fill(c.cr());
}

// A two-position switch plate with its two labels.
Draw lever_plate(std::string left, std::string right) {
    // Both labels are copied into the recipe, because the parameters are gone by the time it
    // draws.
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        panel_plate(cr, 0, 0, c.width(), c.height(), 4);
        text(cr, left, 9, 6, 6.5, colours::white);
        text(cr, right, c.width() - 9.0, 6, 6.5, colours::white);
    };
}

// The lever thrown to the left or the right.
Draw sideways_lever(bool left) {
    return [left](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_save(cr);
        // Moving to the pivot before turning makes the lever rotate about itself; the other order
        // would swing the offset round the image's corner. The extra 3 pixels move it away from
        // the labels. Save and restore keep the transform from leaking out.
        cairo_translate(cr, c.width() / 2.0, c.height() / 2.0 + 3);
        // A quarter turn anticlockwise takes a point 16 above the pivot to 16 left of it, so the
        // lever's on position becomes left.
        cairo_rotate(cr, -M_PI / 2);
        toggle_lever(cr, 0, 0, 16, left);
        cairo_restore(cr);
    };
}

}  // namespace

// Drum heights are whole 26-pixel cells: 286 is 11 cells, 104 is 4 and 52 is 2. For the source
// switches the id ending in 0 is thrown left, to ILS or NAV, whereas ring 4030 is the off
// position.
RecipeGroup nav_com_art() {
    return {"NAV/COM", {
        // id    width height kind       recipe
        {4000, 400, 180, "panel", nav_com_head(1)},
        {4010, 400, 180, "panel", nav_com_head(2)},
        {4020, 54, 54, "knob", knob_image(27, 27, 25, 90)},
        {4030, 60, 72, "ring", power_ring(false)},
        {4031, 60, 72, "ring", power_ring(true)},
        {4040, 12, 12, "lamp", lamp_image(colours::green, true, {}, 1, true)},
        {4050, 14, 286, "drum", drum_image(26, digits(0, 9, true), 17)},
        {4051, 14, 26, "mask", drum_mask_image()},
        {4060, 14, 52, "drum", drum_image(26, digits(0, 1), 17)},
        {4061, 14, 26, "mask", drum_mask_image()},
        {4070, 14, 26, "digit", leading_one},
        {4080, 8, 26, "digit", decimal_point_cell},
        {4090, 14, 104, "drum", drum_image(26, digits(0, 3), 17)},
        {4091, 14, 26, "mask", drum_mask_image()},
        {4100, 14, 286, "drum", drum_image(26, digits(0, 9, true), 17)},
        {4101, 14, 26, "mask", drum_mask_image()},
        {280, 46, 32, "plate", lever_plate("ILS", "TAC")},
        {290, 46, 32, "switch", sideways_lever(true)},
        {291, 46, 32, "switch", sideways_lever(false)},
        {260, 46, 32, "plate", lever_plate("NAV", "GPS")},
        {270, 46, 32, "switch", sideways_lever(true)},
        {271, 46, 32, "switch", sideways_lever(false)},
    }};
}

}  // namespace art
