// Marker lamps, outside air temperature, clock with chronograph, annunciator.
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// One row serves both marker_panel() and marker_test(), so the unlit lamps and the lit overlay
// share place, colour and letter.
struct MarkerLamp {
    double y;  // top of the lamp in the marker panel
    Colour colour;
    const char* letter;
};
const MarkerLamp marker_lamps[] = {{12, colours::blue, "O"}, {52, colours::amber, "M"}, {91, colours::white, "I"}};

void marker_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    // Drawn unlit and 22 x 22, the size of the lit images 440, 450 and 460, which can therefore
    // cover a lamp exactly.
    for (const MarkerLamp& lamp_spot : marker_lamps)
        lamp(cr, 12, lamp_spot.y, 22, 22, lamp_spot.colour, false, {lamp_spot.letter}, 11, true);
    text(cr, "MKR", c.width() / 2.0, 6, 6, colours::white);
    text(cr, "TEST", c.width() / 2.0, 120, 6, colours::white);
}

// The three lamps lit at once (lamp test), at their places relative to (12, 12).
void marker_test(Canvas& c) {
    // Subtracting 12 turns the tops 12, 52 and 91 into 0, 40 and 79; 79 + 22 gives the height of
    // 101 listed for image 470, so moving a lamp changes that height too.
    for (const MarkerLamp& lamp_spot : marker_lamps)
        lamp(c.cr(), 0, lamp_spot.y - 12, 22, 22, lamp_spot.colour, true, {lamp_spot.letter}, 11, true);
}

void oat_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 100, 100, 90);
    // The scale is asked for by gauge name and needle image id, so the marks follow the needle's
    // own table instead of angles written here.
    with_scale("OAT_Indicator", 2250, [&](const DialScale& s) {
        scale_arc(cr, s, -50, 0, 86, 3, colours::blue);
        scale_ticks(cr, s, -50, 50, 5, 88, 8, 1.6);
        // Goes over every second mark of the pass before, which leaves the tens longer and thicker
        // than the fives.
        scale_ticks(cr, s, -50, 50, 10, 88, 14, 2.8);
        std::vector<Numeral> numerals;
        // Runs in whole degrees and yields -40, -20, 0, 20 and 40; the ends of the scale at -50
        // and 50 get ticks but no numeral.
        for (int degrees = -40; degrees <= 40; degrees += 20) numerals.push_back({double(degrees), std::to_string(degrees)});
        scale_numerals(cr, s, numerals, 66, 13);
    });
    text(cr, "OAT", 100, 150, 11, colours::white);
    text(cr, "\u00B0C", 100, 166, 11, colours::white, false);
}

void clock_case(Canvas& c) {
    cairo_t* cr = c.cr();
    // The glass, image 3450, is cut for the same centre and the same radius of 104 as the face;
    // change them together.
    const double cx = 131, cy = 163;
    panel_plate(cr, 0, 0, c.width(), c.height(), 12);
    // Bezel grips at the sides.
    for (double x : {6.0, 211.0}) {
        // Painted before the round face, which spans x = 27 to 235 and so overlaps both grips, at
        // 6 to 52 and 211 to 257.
        rounded_rectangle(cr, x, 72, 46, 111, 8);
        set_colour(cr, {0.12, 0.12, 0.13, 1});
        cairo_fill(cr);
    }
    text(cr, "\u25B2", 29, 90, 10, colours::white);
    text(cr, "\u25BC", 234, 166, 10, colours::white);
    round_face(cr, cx, cy, 104, 14);
    with_scale("Breguet_Timer", 3420, [&](const DialScale& minutes) {
        // The scale counts in seconds, hence the factor 60: minute 15 is looked up as 900. Minute
        // 60 is left out because it would repeat the mark at 0.
        for (int minute = 0; minute < 60; ++minute) {
            const bool five = minute % 5 == 0;
            radial_mark(cr, cx, cy, minutes.angle_of(minute * 60.0), five ? 88 : 94, 101, five ? 3 : 1.5);
        }
    });
    with_scale("Breguet_Timer", 3430, [&](const DialScale& hours) {
        // Again in seconds: hour 3 is looked up as 10800. The loop runs from 1 to 12, so the top
        // of the dial reads 12 and not 0.
        for (int hour = 1; hour <= 12; ++hour) {
            const Spot at = polar(cx, cy, 76, hours.angle_of(hour * 3600.0));
            text(cr, std::to_string(hour), at.x, at.y, 17, colours::white);
        }
    });
    // The chronograph minute counter, one turn in fifteen minutes.
    with_scale("Breguet_Timer", 3410, [&](const DialScale& counter) {
        // Centre and angles both come from the scale here, whereas the minute and hour marks use
        // the fixed cx and cy.
        cairo_arc(cr, counter.cx(), counter.cy(), 27, 0, 2 * M_PI);
        set_colour(cr, {0.14, 0.14, 0.15, 1});
        cairo_fill(cr);
        for (int minute = 0; minute < 15; ++minute)
            radial_mark(cr, counter.cx(), counter.cy(), counter.angle_of(minute * 60.0),
                        minute % 5 == 0 ? 19 : 22, 26, minute % 5 == 0 ? 2 : 1);
        // No numeral at 0, where 15 would fall as well.
        for (int minute : {5, 10})
            scale_numerals(cr, counter, {{minute * 60.0, std::to_string(minute)}}, 12, 8);
    });
    text(cr, "CHRONO", cx, cy - 40, 8, colours::white);
    // Start-stop and reset buttons.
    for (auto [x, y, r, label] : {std::tuple{125.0, 319.0, 22.0, "START"}, std::tuple{217.0, 319.0, 16.0, "RST"}}) {
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        set_colour(cr, {0.1, 0.1, 0.11, 1});
        cairo_fill(cr);
        // The cap is 4 smaller in radius than the dark disc under it, which leaves a rim: 18 on 22
        // for START, 12 on 16 for RST.
        knob(cr, x, y, r - 4, 0, false);
        text(cr, label, x, y, 7, colours::white);
    }
}

// The turning bezel: a ring of minutes with a triangle at 0.
void clock_bezel(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    cairo_arc(cr, cx, cy, 116, 0, 2 * M_PI);
    // Runs backwards so that, under cairo's default winding rule, the inner circle cancels the
    // outer one and stays open. With both arcs in the same direction the fill would cover the
    // clock face.
    cairo_arc_negative(cr, cx, cy, 104, 2 * M_PI, 0);
    set_colour(cr, {0.16, 0.16, 0.17, 1});
    cairo_fill(cr);
    for (int minute = 0; minute < 60; minute += 5) {
        // The triangle takes the place of this numeral.
        if (minute == 0) continue;
        // Sixty minutes on 360 degrees make 6 degrees each, so 15 stands at 90; the same angle
        // turns the numeral to follow the ring.
        const Spot at = polar(cx, cy, 110, minute * 6.0);
        text_turned(cr, std::to_string(minute), at.x, at.y, 8, colours::white, minute * 6.0);
    }
    // The tip points inwards at radius 105 and the base lies at 116, which keeps the triangle
    // within the ring of 104 to 116.
    cairo_move_to(cr, cx, cy - 105);
    cairo_line_to(cr, cx - 6, cy - 116);
    cairo_line_to(cr, cx + 6, cy - 116);
    cairo_close_path(cr);
    set_colour(cr, colours::amber);
    cairo_fill(cr);
}

// The annunciator lamps: image, place on the panel, size, colour, label.
struct AnnunciatorLamp {
    std::uint32_t image;
    double x, y, w, h;
    Colour colour;
    std::vector<std::string> label;
};
// Rows that share an image id, such as the two for 6110, must agree in size, colour and label,
// because a single lit image serves both places.
const std::vector<AnnunciatorLamp> annunciator_lamps = {
    {6110, 14, 5, 32, 60, colours::red, {"F", "I", "R", "E"}},
    {6120, 49, 6, 60, 60, colours::amber, {"OIL", "PRESS"}},
    {6140, 115, 6, 190, 60, colours::amber, {"HYD PRESS"}},
    {6120, 313, 6, 60, 60, colours::amber, {"OIL", "PRESS"}},
    {6110, 378, 7, 32, 60, colours::red, {"F", "I", "R", "E"}},
    {6200, 15, 74, 60, 55, colours::amber, {"GEN", "OFF"}},
    {6220, 281, 74, 60, 55, colours::green, {"ANTI", "ICE"}},
    {6200, 347, 74, 60, 55, colours::amber, {"GEN", "OFF"}},
};

void annunciator_panel(Canvas& c) {
    panel_plate(c.cr(), 0, 0, c.width(), c.height(), 6);
    // Unlit, with the same size, colour and label that annunciator_lamp() uses for the lit image,
    // so the lit one fits over it.
    for (const AnnunciatorLamp& spot : annunciator_lamps)
        lamp(c.cr(), spot.x, spot.y, spot.w, spot.h, spot.colour, false, spot.label, 11);
}

// Builds the lit image from the table row, so a lamp's size is written once. The first row with
// the id decides; later duplicates are not looked at.
Recipe annunciator_lamp(std::uint32_t image) {
    for (const AnnunciatorLamp& spot : annunciator_lamps)
        if (spot.image == image)
            return {image, static_cast<int>(spot.w), static_cast<int>(spot.h), "lamp",
                    lamp_image(spot.colour, true, spot.label, 11)};
    // An id without a row gives an empty recipe and no error, so the ids passed in
    // small_indicator_art() have to match the table.
    return {};
}

}  // namespace

RecipeGroup small_indicator_art() {
    return {"small indicators", {
        // id    width height kind       recipe
        {430, 46, 126, "panel", marker_panel},
        {470, 22, 101, "lamp", marker_test},
        {440, 22, 22, "lamp", lamp_image(colours::blue, true, {"O"}, 11, true)},
        {450, 22, 22, "lamp", lamp_image(colours::amber, true, {"M"}, 11, true)},
        {460, 22, 22, "lamp", lamp_image(colours::white, true, {"I"}, 11, true)},
        {2240, 200, 200, "dial", oat_dial},
        {2250, 90, 6, "needle", needle_image(0, 3, {.reach = 88, .tail = 0, .width = 4})},
        {2260, 200, 200, "glass", glass_image(100, 100, 90)},
        {3390, 264, 356, "dial", clock_case},
        {3460, 234, 234, "bezel", clock_bezel},
        {3430, 80, 12, "needle", needle_image(6, 6, {.reach = 66, .tail = 5, .width = 8, .hub = 6})},
        {3420, 100, 14, "needle", needle_image(7, 7, {.reach = 92, .tail = 6, .width = 6, .hub = 6})},
        {3410, 29, 12, "needle", needle_image(6, 6, {.reach = 22, .tail = 5, .width = 3, .hub = 4})},
        {3400, 100, 16, "needle", needle_image(8, 8, {.reach = 92, .tail = 7, .width = 2.5,
                                                      .colour = colours::red, .hub = 5})},
        {3450, 264, 356, "glass", glass_image(131, 163, 104)},
        {6100, 420, 135, "panel", annunciator_panel},
        annunciator_lamp(6110),
        annunciator_lamp(6120),
        annunciator_lamp(6140),
        annunciator_lamp(6200),
        annunciator_lamp(6220),
    }};
}

}  // namespace art
