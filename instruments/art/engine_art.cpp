// Engine instruments: N2 and propeller speed (coarse scale with a fine
// vernier dial), twin torque, oil pressure / oil temperature / EGT, fire and
// low oil pressure lamps. Scales come from the gauges' needle tables.
#include <cmath>
#include <string>
#include <vector>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// Degrees Rankine of a Celsius temperature, and pounds per square foot of psi.
double rankine(double celsius) { return celsius * 1.8 + 491.67; }
double psf(double psi) { return psi * 144.0; }

// A small hub cap over a needle's pivot.
void hub_cap(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    set_colour(cr, {0.10, 0.10, 0.11, 1});
    cairo_fill_preserve(cr);
    set_colour(cr, colours::metal);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The N2 / propeller dial: a round face centred at (92, 92) with the coarse
// scale from 0 at the top clockwise to the stop past 100 at the left, and the
// fine dial about (55, 55), one turn per 10 units of the coarse scale.
Draw speed_dial(std::string gauge, std::uint32_t fine_needle, std::uint32_t coarse_needle, double unit,
                std::string title) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        instrument_case(cr, c.width(), c.height(), 92, 92, 84);
        with_scale(gauge, coarse_needle, [&](const DialScale& s) {
            scale_arc(cr, s, 70 * unit, 100 * unit, 79, 4, colours::green);
            scale_ticks(cr, s, 100 * unit, 100 * unit, 1, 81, 12, 3, colours::red);
            scale_ticks(cr, s, 0, 100 * unit, 5 * unit, 81, 6, 1.2);
            scale_ticks(cr, s, 0, 100 * unit, 10 * unit, 81, 11, 2.2);
            std::vector<Numeral> numerals;
            for (int n = 20; n <= 100; n += 20) numerals.push_back({n * unit, std::to_string(n / 10)});
            scale_numerals(cr, s, numerals, 62, 12);
        });
        // The fine dial sits inside the coarse scale's open upper-left quarter.
        cairo_arc(cr, 55, 55, 20, 0, 2 * M_PI);
        set_colour(cr, {0.03, 0.03, 0.035, 1});
        cairo_fill(cr);
        with_scale(gauge, fine_needle, [&](const DialScale& s) {
            scale_ticks(cr, s, 0, 9 * unit, unit, 20, 4, 1);
            scale_numerals(cr, s, {{0, "0"}, {2 * unit, "2"}, {4 * unit, "4"}, {6 * unit, "6"}, {8 * unit, "8"}},
                           12.5, 6);
        });
        text(cr, title, 118, 118, 10, colours::white);
        text(cr, "% x 10", 118, 131, 7, colours::white, false);
    };
}

Draw speed_cover() {
    return [](Canvas& c) {
        glass(c.cr(), 92, 92, 84);
        hub_cap(c.cr(), 92, 92, 6);
        hub_cap(c.cr(), 55, 55, 3);
    };
}

// Torque: the needle pivoted at the left edge reads engine 2 on the scale to
// the right, the one pivoted at the right edge engine 1 on the scale to the
// left.
void torque_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 140);
    // The two scales meet at 0 and 100 %: those numerals are printed once, between them.
    const std::vector<Numeral> numerals = {{0.2, "20"}, {0.4, "40"}, {0.6, "60"}, {0.8, "80"}};
    for (int occurrence = 0; occurrence < 2; ++occurrence) {
        with_scale("Torque", 1150, [&](const DialScale& s) {
            scale_arc(cr, s, 0.14, 1.0, 158, 4, colours::green);
            scale_ticks(cr, s, 1.0, 1.0, 1, 164, 14, 3, colours::red);
            scale_ticks(cr, s, 0, 1.1, 0.05, 164, 7, 1.3);
            scale_ticks(cr, s, 0, 1.1, 0.1, 164, 13, 2.4);
            scale_numerals(cr, s, numerals, 139, 12);
        }, occurrence);
    }
    text(cr, "100", 150, 58, 11, colours::white);
    text(cr, "0", 150, 252, 11, colours::white);
    text(cr, "TORQUE", 150, 140, 10, colours::white);
    text(cr, "%", 150, 156, 10, colours::white, false);
    // Each needle's engine, beside its pivot.
    text(cr, "ENG 2", 52, 178, 9, colours::white);
    text(cr, "ENG 1", 248, 178, 9, colours::white);
}

void torque_cover(Canvas& c) {
    glass(c.cr(), 150, 150, 140);
    hub_cap(c.cr(), 52, 150, 7);
    hub_cap(c.cr(), 248, 150, 7);
}

// Oil pressure on the right, oil temperature on the left, exhaust gas
// temperature across the top.
void egt_oil_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 140);
    with_scale("EGT_Oil_Indicator", 2410, [&](const DialScale& s) {
        scale_arc(cr, s, rankine(300), rankine(640), 166, 4, colours::green);
        scale_ticks(cr, s, rankine(640), rankine(640), 1, 172, 14, 3, colours::red);
        scale_ticks(cr, s, rankine(0), rankine(700), 50, 172, 7, 1.3);
        scale_ticks(cr, s, rankine(0), rankine(700), 100, 172, 12, 2.4);
        scale_numerals(cr, s, {{rankine(0), "0"}, {rankine(200), "2"}, {rankine(400), "4"}, {rankine(600), "6"}},
                       149, 12);
    });
    with_scale("EGT_Oil_Indicator", 2420, [&](const DialScale& s) {
        scale_arc(cr, s, psf(40), psf(80), 64, 3, colours::green);
        scale_ticks(cr, s, psf(25), psf(25), 1, 66, 10, 2.5, colours::red);
        scale_ticks(cr, s, psf(0), psf(80), psf(10), 66, 8, 1.6);
        scale_numerals(cr, s, {{psf(0), "0"}, {psf(40), "40"}, {psf(80), "80"}}, 50, 9);
    }, 0);
    with_scale("EGT_Oil_Indicator", 2420, [&](const DialScale& s) {
        scale_arc(cr, s, rankine(40), rankine(100), 64, 3, colours::green);
        scale_ticks(cr, s, rankine(0), rankine(120), 10, 66, 8, 1.6);
        scale_numerals(cr, s, {{rankine(0), "0"}, {rankine(60), "60"}, {rankine(120), "120"}}, 50, 9);
    }, 1);
    text(cr, "EGT \u00B0C x 100", 150, 150, 10, colours::white);
    text(cr, "OIL \u00B0C", 80, 262, 8, colours::white);
    text(cr, "OIL PSI", 220, 262, 8, colours::white);
}

void egt_oil_cover(Canvas& c) {
    glass(c.cr(), 150, 150, 140);
    hub_cap(c.cr(), 150, 233, 7);
    hub_cap(c.cr(), 250, 162, 5);
    hub_cap(c.cr(), 50, 162, 5);
}

}  // namespace

RecipeGroup engine_art() {
    const NeedleLook fine{.reach = 19, .tail = 6, .width = 2.5};
    const NeedleLook coarse{.reach = 80, .tail = 26, .width = 5, .hub = 6};
    return {"engine", {
        // id    width height kind      recipe
        {1100, 184, 184, "dial", speed_dial("Engine_N2", 1110, 1120, 1, "N2")},
        {1110, 27, 4, "needle", needle_image(7, 2, fine)},
        {1120, 115, 14, "needle", needle_image(30, 7, coarse)},
        {1130, 184, 184, "glass", speed_cover()},
        {2330, 184, 184, "dial", speed_dial("Propeller_RPM", 2340, 2350, 0.01, "PROP")},
        {2340, 27, 4, "needle", needle_image(7, 2, fine)},
        {2350, 115, 14, "needle", needle_image(30, 7, coarse)},
        {2360, 184, 184, "glass", speed_cover()},
        {1140, 300, 300, "dial", torque_dial},
        {1150, 185, 12, "needle", needle_image(0, 6, {.reach = 178, .tail = 0, .width = 5, .arrow_tip = true})},
        {1160, 300, 300, "glass", torque_cover},
        {2400, 300, 300, "dial", egt_oil_dial},
        {2410, 180, 8, "needle", needle_image(0, 4, {.reach = 176, .tail = 0, .width = 4, .arrow_tip = true})},
        {2420, 65, 8, "needle", needle_image(1, 4, {.reach = 62, .tail = 0, .width = 4})},
        {2430, 300, 300, "glass", egt_oil_cover},
        {210, 80, 80, "lamp", lamp_image(colours::red, false, {"FIRE"}, 18)},
        {211, 80, 80, "lamp", lamp_image(colours::red, true, {"FIRE"}, 18)},
        {1480, 31, 31, "lamp", lamp_image(colours::amber, false, {"OIL", "P"}, 7, true)},
        {1481, 31, 31, "lamp", lamp_image(colours::amber, true, {"OIL", "P"}, 7, true)},
    }};
}

}  // namespace art
