// Radio magnetic indicator and homing indicator.
#include <cmath>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// A double-bar bearing pointer lying along +x: two parallel bars, an arrow
// head at the tip and a split tail.
Draw double_bar_pointer(double pivot_x, double pivot_y, double reach, double tail, double spread,
                        Colour colour) {
    // The lambda captures by value because the returned recipe runs after this function has ended,
    // when its parameters are gone.
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_save(cr);
        // With the origin at the pivot, all x values below are distances along the pointer. For
        // image 1060 the pivot is x 110, so reach 108 puts the tip at 218 and tail 104 puts the
        // rear end at 6, both inside the 220-pixel width.
        cairo_translate(cr, pivot_x, pivot_y);
        set_colour(cr, colour);
        cairo_set_line_width(cr, 2.5);
        // Both bars go into one path as separate segments and share a single stroke. They end at
        // reach - 24, two pixels inside the head that starts at reach - 26, and begin four pixels
        // inside the tail piece, so no gap shows at either joint.
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, -tail + 10, side * spread);
            cairo_line_to(cr, reach - 24, side * spread);
        }
        cairo_stroke(cr);
        cairo_move_to(cr, reach, 0);
        // The head is spread + 6 to each side. With spread 5 that is 11 pixels, which must stay
        // below half the image height (18 in image 1060, 17 in 2050).
        cairo_line_to(cr, reach - 26, -spread - 6);
        cairo_line_to(cr, reach - 26, spread + 6);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, -tail, -spread - 4);
        cairo_line_to(cr, -tail + 14, -spread);
        cairo_line_to(cr, -tail + 14, spread);
        cairo_line_to(cr, -tail, spread + 4);
        // This point lies 6 pixels ahead of the rear corners and cuts the notch that splits the
        // tail.
        cairo_line_to(cr, -tail + 6, 0);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The hub disc comes last so that it hides the bars where they cross the pivot. Its radius
        // grows with spread, so it reaches past both bars.
        cairo_arc(cr, 0, 0, spread + 3, 0, 2 * M_PI);
        set_colour(cr, {0.1, 0.1, 0.1, 1});
        cairo_fill(cr);
        cairo_restore(cr);
    };
}

// A lubber mark at the top and the glass.
Draw bearing_cover(double cx, double cy, double r) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        // The triangle points down into the dial: for image 1070 the tip is at y 31 and the base
        // at y 19.
        cairo_move_to(cr, cx, cy - r + 2);
        cairo_line_to(cr, cx - 6, cy - r - 10);
        cairo_line_to(cr, cx + 6, cy - r - 10);
        cairo_close_path(cr);
        set_colour(cr, colours::white);
        cairo_fill(cr);
        // Starting at 45 leaves out 0 degrees, where the triangle already stands, and gives seven
        // marks up to 315.
        for (int degrees = 45; degrees < 360; degrees += 45) radial_mark(cr, cx, cy, degrees, r + 1, r + 9, 2.5);
        // Radius r + 12 takes in the marks, which end at r + 9, and the triangle's base at r + 10.
        glass(cr, cx, cy, r + 12);
    };
}

// The RMI source selector: a bar knob pointing at VOR (image 0) or ADF (image 1).
Draw source_selector(bool adf, bool double_symbol) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        // Using the smaller side gives the same knob radius, 16.9, for the 65 x 70 and the 70 x 65
        // images.
        const double kx = w / 2, ky = h * 0.62, r = std::min(w, h) * 0.26;
        text(cr, "VOR", w * 0.22, h * 0.14, 9, colours::white);
        text(cr, "ADF", w * 0.78, h * 0.14, 9, colours::white);
        knob(cr, kx, ky, r, adf ? 40 : -40, false);
        // This angle must equal the one passed to knob() above, or the bar and the knob would
        // point different ways.
        const double degrees = adf ? 40 : -40;
        radial_mark(cr, kx, ky, degrees, 0, r * 1.35, 5, colours::white);
        // The dot repeats the colour of the pointer it belongs to: green for the double-bar
        // pointer 1060, yellow for the single needle 1050.
        set_colour(cr, double_symbol ? colours::green : colours::yellow);
        cairo_arc(cr, kx, ky, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    };
}

}  // namespace

RecipeGroup bearing_art() {
    return {"bearing indicators", {
        // id    width height kind        recipe
        {1030, 300, 290, "dial", [](Canvas& c) { instrument_case(c.cr(), c.width(), c.height(), 148, 140, 124); }},
        {1040, 222, 222, "card", compass_card_image(110, 16)},
        {1060, 220, 37, "needle", double_bar_pointer(110, 18, 108, 104, 5, colours::green)},
        {1050, 220, 14, "needle", needle_image(110, 7, {.reach = 108, .tail = 104, .width = 4,
                                                        .colour = colours::yellow, .arrow_tip = true})},
        {1070, 300, 290, "glass", bearing_cover(148, 140, 111)},
        {1090, 65, 70, "selector", source_selector(false, true)},
        {1091, 65, 70, "selector", source_selector(true, true)},
        {1080, 70, 65, "selector", source_selector(false, false)},
        {1081, 70, 65, "selector", source_selector(true, false)},
        {2000, 300, 300, "dial", [](Canvas& c) {
             instrument_case(c.cr(), c.width(), c.height(), 150, 150, 134);
             text(c.cr(), "HDG", 268, 250, 8, colours::white);
         }},
        {2010, 260, 260, "card", compass_card_image(129, 17)},
        {2080, 18, 209, "drum", drum_image(19, digits(0, 9, true), 14)},
        {2081, 18, 19, "mask", drum_mask_image()},
        {2070, 78, 9, "flag", flag_image("", colours::red, false, true)},
        {2060, 34, 18, "flag", flag_image("NAV", colours::red)},
        {2050, 210, 34, "needle", double_bar_pointer(105, 17, 103, 100, 5, colours::green)},
        {2040, 210, 20, "needle", needle_image(105, 10, {.reach = 103, .tail = 100, .width = 5,
                                                         .colour = colours::yellow, .arrow_tip = true})},
        {2030, 127, 30, "needle", [](Canvas& c) {
             // The heading bug at the far end; the rest is clear.
             cairo_t* cr = c.cr();
             // The outline is symmetric about y 15, half the image height, with a notch in its
             // inner edge whose apex is at (118, 15).
             cairo_move_to(cr, 126, 4);
             cairo_line_to(cr, 126, 26);
             cairo_line_to(cr, 112, 26);
             cairo_line_to(cr, 112, 19);
             cairo_line_to(cr, 118, 15);
             cairo_line_to(cr, 112, 11);
             cairo_line_to(cr, 112, 4);
             cairo_close_path(cr);
             set_colour(cr, colours::amber);
             cairo_fill(cr);
         }},
        {2090, 300, 300, "glass", [](Canvas& c) {
             // bearing_cover() returns a recipe, which is run at once on this canvas. It goes
             // first so that the window frame, caption and decimal point lie on top of the glass.
             bearing_cover(150, 150, 121)(c);
             // Frame of the distance window.
             rounded_rectangle(c.cr(), 110, 90, 81, 23, 3);
             set_colour(c.cr(), colours::metal);
             cairo_set_line_width(c.cr(), 1.5);
             cairo_stroke(c.cr());
             text(c.cr(), "NM", 150, 121, 7, colours::white);
             // The decimal point between the units and tenths drums.
             cairo_arc(c.cr(), 169, 107, 1.4, 0, 2 * M_PI);
             set_colour(c.cr(), colours::white);
             cairo_fill(c.cr());
         }},
        {2020, 46, 46, "knob", knob_image(23, 23, 22, 90)},
    }};
}

}  // namespace art
