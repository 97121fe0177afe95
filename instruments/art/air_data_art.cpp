// Airspeed indicator, three-pointer altimeter with millibar card, vertical
// speed indicator. Scales come from the gauges' needle tables.
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// Feet per minute in the vertical speed token's unit (metres per second x 256).
double fpm(double feet_per_minute) { return feet_per_minute / 3.28084 / 60.0 * 256.0; }

void airspeed_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 140, 140, 124);
    // 1010 is also the id of the needle recipe in air_data_art, so the marks are laid out on the
    // scale of the needle that reads against them. If one id changes, the other must follow.
    with_scale("Airspeed", 1010, [&](const DialScale& s) {
        scale_arc(cr, s, 85, 200, 118, 6, colours::green);
        scale_arc(cr, s, 200, 227, 118, 6, colours::yellow);
        // From and to are equal, so this gives the single red line at 227, where the yellow arc
        // ends.
        scale_ticks(cr, s, 227, 227, 1, 122, 22, 4, colours::red);
        // The passes run from short to long ticks, so at 100, which all three reach, the 22-pixel
        // tick covers the other two.
        scale_ticks(cr, s, 50, 250, 5, 122, 8, 1.5);
        scale_ticks(cr, s, 0, 300, 10, 122, 14, 2.5);
        scale_ticks(cr, s, 0, 300, 50, 122, 22, 3.5);
        scale_numerals(cr, s, {{50, "50"}, {100, "100"}, {150, "150"}, {200, "200"}, {250, "250"},
                               {300, "300"}}, 86, 21);
    });
    text(cr, "AIRSPEED", 140, 180, 11, colours::white);
    text(cr, "KNOTS", 140, 196, 13, colours::white);
}

void altimeter_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 135, 127, 114);
    with_scale("Altimeter_Mb", 350, [&](const DialScale& s) {
        scale_ticks(cr, s, 0, 1000, 20, 112, 9, 1.8);
        scale_ticks(cr, s, 0, 1000, 100, 112, 17, 3.5);
        std::vector<Numeral> numerals;
        // Values are feet and labels are hundreds, so 300 reads 3, in line with the 100 FEET
        // legend.
        for (int n = 0; n <= 9; ++n) numerals.push_back({n * 100.0, std::to_string(n)});
        scale_numerals(cr, s, numerals, 82, 25);
    });
    // The millibar index the card is read against.
    cairo_move_to(cr, 135, 127 - 48);
    cairo_line_to(cr, 131, 127 - 56);
    cairo_line_to(cr, 139, 127 - 56);
    cairo_close_path(cr);
    set_colour(cr, colours::white);
    cairo_fill(cr);
    text(cr, "ALT", 135, 182, 12, colours::white);
    text(cr, "100 FEET", 135, 195, 9, colours::white, false);
    text(cr, "MB", 135, 92, 8, colours::white, false);
}

// The millibar card turns by 2.95 degrees per millibar about its centre,
// 1013 at rest under the index at the top.
void millibar_card(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    // The range fills one turn: 952 lies at -61 x 2.95 = -179.95 degrees and 1074 at +179.95, so
    // the ends meet at the bottom 0.1 degrees apart. A wider range would draw over marks already
    // there.
    for (int mb = 952; mb <= 1074; ++mb) {
        const double degrees = (mb - 1013) * 2.95;
        const bool five = mb % 5 == 0, ten = mb % 10 == 0;
        // All marks end at radius 46, which keeps them inside the index tip that altimeter_dial
        // puts 48 above its centre.
        radial_mark(cr, cx, cy, degrees, ten ? 38 : (five ? 40 : 42), 46, ten ? 1.6 : 1.0);
        if (ten) {
            const Spot at = polar(cx, cy, 31, degrees);
            // Turned by the same angle as its mark, a numeral stands upright once the card brings
            // it under the index: 1020 is drawn at 20.65 degrees.
            text_turned(cr, std::to_string(mb), at.x, at.y, 7.5, colours::white, degrees);
        }
    }
}

void vertical_speed_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 145, 147, 128);
    with_scale("Vertical_Speed", 410, [&](const DialScale& s) {
        // The step needs the same conversion as the limits: fpm(100) is about 130 token units,
        // fpm(2500) about 3251.
        scale_ticks(cr, s, fpm(-2500), fpm(2500), fpm(100), 124, 10, 1.8);
        scale_ticks(cr, s, fpm(-2500), fpm(2500), fpm(500), 124, 20, 3.5);
        std::vector<Numeral> numerals;
        // The two 2500 marks lie close together at the right; they carry no numeral.
        for (int hundreds = 5; hundreds <= 20; hundreds += 5) {
            numerals.push_back({fpm(hundreds * 100.0), std::to_string(hundreds)});
            numerals.push_back({fpm(-hundreds * 100.0), std::to_string(hundreds)});
        }
        // Zero is added outside the loop, which writes each value twice, once for climb and once
        // for descent.
        numerals.push_back({0, "0"});
        scale_numerals(cr, s, numerals, 92, 22);
    });
    text(cr, "UP", 92, 124, 12, colours::white);
    text(cr, "DN", 92, 172, 12, colours::white);
    text(cr, "VERTICAL SPEED", 152, 100, 10, colours::white);
    text(cr, "100 FT/MIN", 152, 198, 10, colours::white, false);
}

}  // namespace

// Each glass_image repeats the centre and radius that its dial passes to instrument_case, such as
// 140, 140, 124 for 1020 and 1000, so the two must change together.
RecipeGroup air_data_art() {
    return {"air data", {
        // id    width height kind      recipe
        {1000, 278, 278, "dial", airspeed_dial},
        {1010, 157, 54, "needle", needle_image(40, 27, {.reach = 112, .tail = 36, .width = 7, .hub = 12,
                                                        .counterweight = 9})},
        {1020, 278, 278, "glass", glass_image(140, 140, 124)},
        {330, 262, 254, "dial", altimeter_dial},
        {340, 220, 220, "card", millibar_card},
        {370, 75, 12, "needle", needle_image(0, 6, {.reach = 74, .tail = 0, .width = 3, .arrow_tip = true})},
        {360, 98, 28, "needle", needle_image(33, 14, {.reach = 62, .tail = 30, .width = 12, .hub = 11})},
        {350, 149, 26, "needle", needle_image(35, 13, {.reach = 112, .tail = 32, .width = 7, .hub = 9})},
        {380, 262, 254, "glass", glass_image(135, 127, 114)},
        {390, 40, 40, "knob", knob_image(20, 20, 19, 90)},
        {400, 290, 290, "dial", vertical_speed_dial},
        {410, 176, 20, "needle", needle_image(66, 10, {.reach = 108, .tail = 44, .width = 7, .hub = 10,
                                                       .counterweight = 8})},
        {420, 290, 290, "glass", glass_image(145, 147, 128)},
    }};
}

}  // namespace art
