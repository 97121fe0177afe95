// The artwork recipes of Orlen.Tavish. Every scale is printed from the needle
// table of the gauge that turns a needle over it. Each dial is a case with a
// black face (the dial image) under an overlay that carries the marks: the
// gauges show the overlay bright or plain with the panel lighting.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "art/recipes.h"

namespace art {
namespace {

// The round dials sit at (9, 0) in the gauge, their needles turn about (210,
// 200) (the oil dial's about (213, 200)); the tank dials sit at (0, 0).
constexpr double round_dial_x = 9;
constexpr int round_dial_size = 400;
constexpr int overlay_width = 357, overlay_height = 362;
constexpr int needle_width = 84, needle_height = 45;
constexpr int tank_width = 100, tank_height = 153;

// The readout under each round needle: (140, 278), 143 x 53.
constexpr double readout_x = 140, readout_y = 278, readout_width = 143, readout_height = 53;

void round_case(Canvas& c) { instrument_case(c.cr(), c.width(), c.height(), 210 - round_dial_x, 200, 178); }

// The fuel-flow case carries the reset button of the fuel-used counter, where
// its rectangle lies (330, 300, 60 x 60).
void fuel_flow_case(Canvas& c) {
    round_case(c);
    cairo_t* cr = c.cr();
    const double cx = 360 - round_dial_x, cy = 330;
    cairo_arc(cr, cx, cy, 17, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "RST", cx, cy, 9, colours::face);
}

// The frame round the readout, on the overlay so that it lights with the marks.
void readout_frame(cairo_t* cr, const std::string& caption) {
    rounded_rectangle(cr, readout_x - 4, readout_y - 4, readout_width + 8, readout_height + 8, 5);
    set_colour(cr, colours::bezel);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    text(cr, caption, readout_x + readout_width / 2, readout_y - 18, 15, colours::white);
}

// An overlay drawn in gauge pixels, shifted onto the bitmap.
Draw round_overlay(std::function<void(cairo_t*)> draw) {
    return [draw](Canvas& c) {
        cairo_translate(c.cr(), -round_dial_x, 0);
        draw(c.cr());
    };
}

void itt_marks(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    with_scale(gauge, needle, [cr](const DialScale& s) {
        // Compressed below 500 degrees, open from 500 to 1000.
        scale_ticks(cr, s, 0, 500, 100, 150, 10, 2);
        scale_ticks(cr, s, 500, 1000, 50, 150, 14, 3);
        scale_ticks(cr, s, 500, 1000, 100, 150, 24, 5);
        scale_arc(cr, s, 800, 1000, 153, 6, colours::red);
        scale_numerals(cr, s,
                       {{0, "0"}, {500, "5"}, {600, "6"}, {700, "7"}, {800, "8"}, {900, "9"}, {1000, "10"}}, 108,
                       24);
    });
    text(cr, "ITT", 210, 140, 26, colours::white);
    readout_frame(cr, "\u00B0C x100");
}

void nh_marks(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    with_scale(gauge, needle, [cr](const DialScale& s) {
        scale_ticks(cr, s, 0, 110, 5, 150, 12, 2);
        scale_ticks(cr, s, 0, 100, 10, 150, 24, 5);
        scale_arc(cr, s, 100, 104, 153, 6, colours::red);
        scale_numerals(cr, s, {{0, "0"}, {20, "2"}, {40, "4"}, {60, "6"}, {80, "8"}, {100, "10"}}, 108, 26);
    });
    text(cr, "NH", 210, 140, 26, colours::white);
    readout_frame(cr, "% RPM x10");
}

// Fuel flow in kilograms per hour; the counter below it in litres.
void fuel_flow_marks(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    with_scale(gauge, needle, [cr](const DialScale& s) {
        scale_ticks(cr, s, 0, 700, 50, 150, 12, 2);
        scale_ticks(cr, s, 0, 700, 100, 150, 24, 5);
        scale_numerals(cr, s,
                       {{0, "0"}, {100, "1"}, {200, "2"}, {300, "3"}, {400, "4"}, {500, "5"}, {600, "6"},
                        {700, "7"}},
                       108, 26);
    });
    text(cr, "FF", 210, 140, 26, colours::white);
    readout_frame(cr, "KG/H x100");
    text(cr, "USED L", 210, 352, 13, colours::white);
}

// Oil temperature is read in degrees Rankine and printed in Celsius; oil
// pressure in pounds per square foot, printed in psi.
double rankine(double celsius) { return celsius * 1.8 + 491.67; }
double psf(double psi) { return psi * 144; }

void oil_marks(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    // Both needles share one image: the temperature pair comes first in the
    // chain, the pressure pair after it.
    with_scale(gauge, needle, [cr](const DialScale& s) {
        // The scale ends where its table does, near 49 degrees.
        for (int celsius = 10; celsius <= 45; celsius += 5) {
            const bool major = celsius % 10 == 0;
            radial_mark(cr, s.cx(), s.cy(), s.angle_of(rankine(celsius)), major ? 126 : 138, 150, major ? 5 : 2);
        }
        scale_arc(cr, s, rankine(45), 580, 153, 6, colours::red);
        scale_numerals(cr, s, {{rankine(10), "10"}, {rankine(20), "20"}, {rankine(30), "30"}, {rankine(40), "40"}},
                       105, 22);
    });
    const int pressure_needle = 2;
    with_scale(
        gauge, needle,
        [cr](const DialScale& s) {
            for (int psi = 0; psi <= 200; psi += 10) {
                const bool major = psi % 50 == 0;
                radial_mark(cr, s.cx(), s.cy(), s.angle_of(psf(psi)), major ? 126 : 138, 150, major ? 5 : 2);
            }
            // Red below the low-pressure lamp's 5000.
            scale_arc(cr, s, 0, 5000, 153, 6, colours::red);
            scale_numerals(cr, s,
                           {{psf(0), "0"}, {psf(50), "50"}, {psf(100), "100"}, {psf(150), "150"}, {psf(200), "200"}},
                           103, 20);
        },
        pressure_needle);
    text(cr, "OIL", 213, 130, 26, colours::white);
    text(cr, "PSI", 150, 200, 16, colours::white);
    text(cr, "\u00B0C", 280, 200, 16, colours::white);
    text(cr, "LOW", 61, 318, 11, colours::amber);
}

const NeedleLook round_needle{.reach = 80, .tail = 0, .width = 9, .colour = colours::white, .hub = 14};
const NeedleLook tank_needle{.reach = 29, .tail = 0, .width = 3, .colour = colours::white, .hub = 3};

struct RoundDial {
    const char* gauge;
    std::uint32_t dial, overlay, needle;
    void (*marks)(cairo_t*, const char*, std::uint32_t);
    void (*draw_case)(Canvas&) = round_case;
};

RecipeGroup round_dial_art() {
    const RoundDial dials[] = {
        {"itt1", 8192, 8208, 8224, itt_marks},
        {"itt2", 8960, 8976, 8992, itt_marks},
        {"nh1", 8448, 8464, 8480, nh_marks},
        {"nh2", 9216, 9232, 9248, nh_marks},
        {"ff1", 8528, 8544, 8576, fuel_flow_marks, fuel_flow_case},
        {"ff2", 9296, 9312, 9344, fuel_flow_marks, fuel_flow_case},
        {"oil1", 8704, 8720, 8736, oil_marks},
        {"oil2", 9472, 9488, 9504, oil_marks},
    };
    RecipeGroup group{"engine dials", {}};
    for (const RoundDial& d : dials) {
        group.recipes.push_back({d.dial, round_dial_size, round_dial_size, "dial", d.draw_case});
        group.recipes.push_back({d.overlay, overlay_width, overlay_height, "overlay",
                                 round_overlay([d](cairo_t* cr) { d.marks(cr, d.gauge, d.needle); })});
        group.recipes.push_back({d.needle, needle_width, needle_height, "needle", needle_image(0, 22, round_needle)});
    }
    // Only the lit lamps have a picture: a dark lamp shows nothing.
    for (std::uint32_t lamp : {8741u, 9509u})
        group.recipes.push_back({lamp, 22, 22, "lamp", lamp_image(colours::red, true, {"OIL"}, 6, true)});
    return group;
}

void tank_case(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 0, 0, c.width(), c.height(), 8);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    rounded_rectangle(cr, 5, 48, c.width() - 10, c.height() - 53, 6);
    set_colour(cr, colours::face);
    cairo_fill(cr);
    screw(cr, 8, c.height() - 8, 3);
    screw(cr, c.width() - 8, c.height() - 8, 3);
}

Draw tank_marks(const char* gauge, std::uint32_t needle, const char* title) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        with_scale(gauge, needle, [cr](const DialScale& s) {
            scale_ticks(cr, s, 0, 1, 0.125, 40, 5, 1.2);
            scale_ticks(cr, s, 0, 1, 0.25, 40, 9, 2.5);
            scale_arc(cr, s, 0, 0.1, 41, 3, colours::red);
            scale_numerals(cr, s, {{0, "E"}, {0.5, "1/2"}, {1, "F"}}, 27, 9);
        });
        text(cr, title, c.width() / 2.0, 140, 10, colours::white);
    };
}

RecipeGroup tank_art() {
    struct Tank {
        const char* gauge;
        std::uint32_t dial, overlay, needle, lamp;
        const char* title;
    };
    const Tank tanks[] = {{"fuel1", 9552, 9568, 9584, 9600, "FUEL 1"}, {"fuel2", 9728, 9744, 9760, 9776, "FUEL 2"}};
    RecipeGroup group{"tanks", {}};
    for (const Tank& t : tanks) {
        group.recipes.push_back({t.dial, tank_width, tank_height, "dial", tank_case});
        group.recipes.push_back({t.overlay, tank_width, tank_height, "overlay", tank_marks(t.gauge, t.needle, t.title)});
        group.recipes.push_back({t.needle, 30, 7, "needle", needle_image(0, 3, tank_needle)});
        group.recipes.push_back({t.lamp, 36, 31, "lamp", lamp_image(colours::amber, true, {"LOW", "FUEL"}, 8)});
    }
    return group;
}

}  // namespace

std::vector<RecipeGroup> all_recipe_groups() { return {round_dial_art(), tank_art()}; }

}  // namespace art
