// ADF and transponder control heads.
#include <cmath>
#include <string>
#include <tuple>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// Paints the fixed background of the ADF head. The switch, knobs, digits and lit lamp are separate
// images in the table below, so moving a label or recess here may also mean moving the element
// shown there.
void adf_head(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 8);
    screw(cr, 8, 8, 3.5);
    screw(cr, c.width() - 8, 8, 3.5);
    screw(cr, 8, c.height() - 8, 3.5);
    screw(cr, c.width() - 8, c.height() - 8, 3.5);
    rounded_rectangle(cr, 57, 42, 81, 31, 3);
    set_colour(cr, {0, 0, 0, 1});
    // Keeps the path, so the stroke below outlines the same rectangle. A plain cairo_fill would
    // clear it and no border would appear.
    cairo_fill_preserve(cr);
    set_colour(cr, colours::metal);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, "\u25B2", 97, 36, 7, scaled(colours::white, 0.7));
    text(cr, "\u25BC", 97, 80, 7, scaled(colours::white, 0.7));
    text(cr, "ADF", 250, 30, 14, colours::white);
    text(cr, "kHz", 97, 92, 8, colours::white);
    // Same size and colour as image 1300, which passes true where this passes false.
    lamp(cr, 90, 11, 12, 12, colours::green, false, {}, 1, true);
    text(cr, "PWR", 120, 17, 7, colours::white);
    text(cr, "TONE", 182, 66, 7, colours::white);
    // The 28 x 20 recess leaves a 2-pixel margin around the 24 x 16 tone switch images when they
    // are centred in it.
    rounded_rectangle(cr, 168, 72, 28, 20, 3);
    set_colour(cr, {0.05, 0.05, 0.05, 1});
    cairo_fill(cr);
    text(cr, "OFF", 148, 125, 7, colours::white);
    text(cr, "ADF", 200, 113, 7, colours::white);
    text(cr, "FREQ", 97, 170, 7, colours::white);
}

// The tone switch: a small slide with its knob to the left (off) or right (on).
Draw tone_switch(bool on) {
    // The flag is captured by value because the returned Draw runs after this function has
    // returned.
    return [on](Canvas& c) {
        cairo_t* cr = c.cr();
        rounded_rectangle(cr, 1, 4, 22, 8, 3);
        set_colour(cr, {0.02, 0.02, 0.02, 1});
        cairo_fill(cr);
        // The knob covers x 2 to 12 when off and 12 to 22 when on, so it stays a pixel inside the
        // slot, which runs from 1 to 23.
        rounded_rectangle(cr, on ? 12 : 2, 1, 10, 14, 2);
        set_colour(cr, on ? colours::white : colours::metal);
        cairo_fill(cr);
    };
}

// The mode knob: a pointer bar aimed at OFF or ADF.
Draw mode_knob(bool adf) {
    return [adf](Canvas& c) {
        // The OFF and ADF labels these angles aim at are painted by adf_head, so change the angles
        // and the label positions together.
        const double degrees = adf ? 24 : -56;
        knob(c.cr(), 27, 27, 22, degrees, false);
        radial_mark(c.cr(), 27, 27, degrees, -12, 26, 7, {0.85, 0.85, 0.85, 1});
        // Drawn last so that the dark line lies on top of the light bar at the same angle.
        radial_mark(c.cr(), 27, 27, degrees, 12, 24, 2, {0.1, 0.1, 0.1, 1});
    };
}

// A strip with a single cell that fills the canvas. With size 16 and 14 x 25 images it matches the
// cells of drum 1260, so fixed digits look like the turning ones.
Draw digit_cell(std::string digit) {
    return [digit](Canvas& c) { drum_strip(c.cr(), c.width(), c.height(), {digit}, 16); };
}

// Paints the fixed background of the transponder head. The code window is centred on x = 157 (114
// + 86 / 2), which the title and both arrows share.
void xpdr_head(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    screw(cr, 7, 7, 3);
    screw(cr, c.width() - 7, 7, 3);
    screw(cr, 7, c.height() - 7, 3);
    screw(cr, c.width() - 7, c.height() - 7, 3);
    rounded_rectangle(cr, 114, 57, 86, 21, 3);
    set_colour(cr, {0, 0, 0, 1});
    cairo_fill_preserve(cr);
    set_colour(cr, colours::metal);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, "MODE 3/A", 157, 22, 10, colours::white);
    text(cr, "\u25B2", 157, 51, 7, scaled(colours::white, 0.7));
    text(cr, "\u25BC", 157, 86, 7, scaled(colours::white, 0.7));
    text(cr, "ON", 72, 16, 7, colours::white);
    text(cr, "OFF", 72, 70, 7, colours::white);
    text(cr, "IDENT", 222, 70, 7, colours::white);
    lamp(cr, 53, 79, 12, 12, colours::green, false, {}, 1, true);
    text(cr, "XPDR", 36, 88, 7, colours::white);
}

void ident_button(Canvas& c, bool pressed) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 1, 1, c.width() - 2, c.height() - 2, 4);
    set_colour(cr, {0.05, 0.05, 0.05, 1});
    cairo_fill(cr);
    // Pressing moves the cap down 2 pixels and darkens it. On the 32-pixel image it covers y 3 to
    // 27 released and 5 to 29 pressed, inside the base that ends at 31. The label does not move.
    rounded_rectangle(cr, 3, pressed ? 5 : 3, c.width() - 6, c.height() - 8, 3);
    set_colour(cr, pressed ? scaled(colours::metal, 0.7) : colours::metal);
    cairo_fill(cr);
    text(cr, "ID", c.width() / 2.0, c.height() / 2.0, 9, {0.05, 0.05, 0.05, 1});
}

// The lever is centred on the canvas, so both positions share one pivot and the images can be
// swapped in place.
Draw vertical_switch(bool on) {
    return [on](Canvas& c) { toggle_lever(c.cr(), c.width() / 2.0, c.height() / 2.0, 24, on); };
}

}  // namespace

RecipeGroup adf_xpdr_art() {
    // A drum's mask has the next id and the size of one cell. Drum 1260 is 275 high, or 11 cells
    // of 25, and 4120 is 187, or 11 cells of 17. Less the mask, that leaves a travel of ten cells.
    // Height, cell size and mask must change together. Two-state images also use neighbouring ids,
    // with the off or released one first.
    return {"ADF and transponder", {
        // id    width height kind       recipe
        {1220, 362, 192, "panel", adf_head},
        {1260, 14, 275, "drum", drum_image(25, digits(0, 9, true), 16)},
        {1261, 14, 25, "mask", drum_mask_image()},
        {1280, 5, 25, "digit", [](Canvas& c) {
             // Decimal point: a dark cell as high as the digits, with a dot of radius 1.5 near the
             // bottom, covering x 1 to 4 of the 5-pixel width.
             cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
             set_colour(c.cr(), {0.04, 0.04, 0.04, 1});
             cairo_fill(c.cr());
             cairo_arc(c.cr(), 2.5, 20, 1.5, 0, 2 * M_PI);
             set_colour(c.cr(), colours::white);
             cairo_fill(c.cr());
         }},
        {1270, 14, 25, "digit", digit_cell("0")},
        {1271, 14, 25, "digit", digit_cell("1")},
        {1250, 60, 60, "knob", knob_image(30, 30, 29, 90)},
        {1240, 46, 46, "knob", knob_image(23, 23, 22, 90)},
        {1230, 32, 32, "knob", knob_image(16, 16, 15, 90)},
        {1310, 24, 16, "switch", tone_switch(false)},
        {1311, 24, 16, "switch", tone_switch(true)},
        {1300, 12, 12, "lamp", lamp_image(colours::green, true, {}, 1, true)},
        {1290, 54, 54, "knob", mode_knob(false)},
        {1291, 54, 54, "knob", mode_knob(true)},
        {4110, 261, 99, "panel", xpdr_head},
        {4120, 9, 187, "drum", drum_image(17, digits(0, 9, true), 12)},
        {4121, 9, 17, "mask", drum_mask_image()},
        {4150, 26, 32, "button", [](Canvas& c) { ident_button(c, false); }},
        {4151, 26, 32, "button", [](Canvas& c) { ident_button(c, true); }},
        {4140, 12, 12, "lamp", lamp_image(colours::green, true, {}, 1, true)},
        {4130, 28, 68, "switch", vertical_switch(false)},
        {4131, 28, 68, "switch", vertical_switch(true)},
    }};
}

}  // namespace art
