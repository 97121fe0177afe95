// Flight controls and hydraulics: flap position indicator, gear levers and
// gear lamps, hydraulic and brake pressure indicators, pitch trim wheels.
// Scales come from the gauges' needle tables.
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// Pressures in the tokens' unit: pounds per square foot.
double psi(double pounds_per_square_inch) { return pounds_per_square_inch * 144.0; }

std::vector<Numeral> thousands_of_psi() {
    std::vector<Numeral> numerals;
    for (int thousands = 0; thousands <= 5; ++thousands)
        numerals.push_back({psi(thousands * 1000.0), std::to_string(thousands)});
    return numerals;
}

// A hub cap over a needle's root.
void hub(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* cap = cairo_pattern_create_radial(x - r / 3, y - r / 3, 0, x, y, r);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.40, 0.40, 0.42);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.08, 0.08, 0.09);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
}

// ---------------------------------------------------------------------------
// Flap position: the needle turns about (100, 101) through the lower right
// quarter, from UP at the right to full flaps straight down.

void flaps_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 136);
    with_scale("Flaps_Position", 2280, [&](const DialScale& s) {
        scale_arc(cr, s, 0, 16380, 139, 3, colours::white);
        scale_ticks(cr, s, 0, 16380, 16380.0 / 14.0, 140, 8, 1.5);
        for (double stop : {0.0, 3300.0, 6750.0, 16380.0}) scale_ticks(cr, s, stop, stop, 1, 140, 20, 4);
        scale_numerals(cr, s, {{0, "0"}, {3300, "5"}, {6750, "15"}, {16380, "35"}}, 158, 20);
    });
    text(cr, "FLAPS", 72, 190, 18, colours::white);
    text(cr, "DEG", 72, 212, 12, colours::white, false);
}

void flaps_cover(Canvas& c) {
    glass(c.cr(), 150, 150, 136);
    hub(c.cr(), 100, 101, 11);
}

// ---------------------------------------------------------------------------
// Gear levers: a slot with UP at the top and DN at the bottom; the lever's
// wheel-shaped knob sits at the end it was moved to.

void lever_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    screw(cr, 8, 8, 3);
    screw(cr, c.width() - 8.0, c.height() - 8.0, 3);
    rounded_rectangle(cr, 25, 22, 11, 121, 5);
    set_colour(cr, {0.03, 0.03, 0.03, 1});
    cairo_fill(cr);
    text(cr, "UP", 48, 14, 9, colours::white);
    text(cr, "DN", 48, 152, 9, colours::white);
    text_turned(cr, "GEAR", 12, 82, 9, colours::white, -90);
}

Draw gear_lever(bool down) {
    return [down](Canvas& c) {
        cairo_t* cr = c.cr();
        const double knob_y = down ? 124 : 40;
        const double root_y = 82;
        // The stem from the slot's middle to the knob.
        cairo_pattern_t* chrome = cairo_pattern_create_linear(27, 0, 34, 0);
        cairo_pattern_add_color_stop_rgb(chrome, 0, 0.40, 0.40, 0.42);
        cairo_pattern_add_color_stop_rgb(chrome, 0.45, 0.95, 0.95, 0.96);
        cairo_pattern_add_color_stop_rgb(chrome, 1, 0.35, 0.35, 0.37);
        cairo_rectangle(cr, 27, std::min(knob_y, root_y), 7, std::fabs(knob_y - root_y));
        cairo_set_source(cr, chrome);
        cairo_fill(cr);
        cairo_pattern_destroy(chrome);
        // The knob: a white wheel seen edge-on.
        rounded_rectangle(cr, 12, knob_y - 13, 37, 26, 12);
        set_colour(cr, {0.90, 0.90, 0.88, 1});
        cairo_fill_preserve(cr);
        set_colour(cr, {0.35, 0.35, 0.35, 1});
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (double x : {20.0, 30.5, 41.0}) {
            cairo_move_to(cr, x, knob_y - 11);
            cairo_line_to(cr, x, knob_y + 11);
        }
        set_colour(cr, {0.55, 0.55, 0.55, 1});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}

// ---------------------------------------------------------------------------
// Gear lamps: nose lamp at the top, the legs' lamps left and right, the red
// transit lamp at the bottom; unlit lenses are printed on the panel.

struct LampSpot {
    double x, y, w, h;
};
constexpr LampSpot nose_lamp{31, 14, 39, 12};
constexpr LampSpot left_lamp{10, 35, 13, 38};
constexpr LampSpot right_lamp{80, 35, 13, 38};
constexpr LampSpot transit_lamp{48, 86, 12, 12};

void gear_lamp_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (const LampSpot& spot : {nose_lamp, left_lamp, right_lamp})
        lamp(cr, spot.x, spot.y, spot.w, spot.h, colours::green, false, {}, 1);
    lamp(cr, transit_lamp.x, transit_lamp.y, transit_lamp.w, transit_lamp.h, colours::red, false, {}, 1, true);
    text(cr, "NOSE", 50.5, 7, 6.5, colours::white);
    text(cr, "L", 16.5, 80, 7, colours::white);
    text(cr, "R", 86.5, 80, 7, colours::white);
    text(cr, "GEAR", 52, 56, 10, colours::white);
    text(cr, "UNSAFE", 30, 92, 6, colours::white);
}

// ---------------------------------------------------------------------------
// Hydraulic pressure: the two systems on the side scales (system 1 on the
// left, system 2 on the right; their needles cross), their mean on the
// bottom scale.

void hydraulic_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 100, 100, 92);
    with_scale("Hydr_Press_Indicator", 4240, [&](const DialScale& s) {
        scale_ticks(cr, s, 0, psi(5000), psi(500), 92, 5, 1.2);
        scale_ticks(cr, s, 0, psi(5000), psi(1000), 92, 9, 2);
        scale_numerals(cr, s, thousands_of_psi(), 78, 9);
    }, 0);
    for (int occurrence : {1, 2}) {
        with_scale("Hydr_Press_Indicator", 4240, [&](const DialScale& s) {
            scale_arc(cr, s, psi(3000), psi(4000), 86, 3, colours::green);
            scale_ticks(cr, s, 0, psi(5000), psi(500), 92, 5, 1.2);
            scale_ticks(cr, s, 0, psi(5000), psi(1000), 92, 9, 2);
            scale_numerals(cr, s, thousands_of_psi(), 101, 9);
        }, occurrence);
    }
    text(cr, "1", 40, 132, 11, colours::white);
    text(cr, "2", 160, 132, 11, colours::white);
    text(cr, "HYD", 100, 46, 11, colours::white);
}

// The plate over the needles' roots: a hub cap at each pivot and the unit
// (the plate sits at (50, 50) on the dial).
void hydraulic_hub_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    hub(cr, 50, 22, 7);
    hub(cr, 22, 66, 7);
    hub(cr, 78, 66, 7);
    text(cr, "PSI x1000", 50, 84, 8, colours::white, false);
}

// ---------------------------------------------------------------------------
// Brake pressure: left brake on the left needle, right brake on the right.

void brake_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 100, 100, 92);
    for (int occurrence : {0, 1}) {
        with_scale("Brake_Pressure", 3480, [&](const DialScale& s) {
            scale_ticks(cr, s, 0, psi(5000), psi(500), 62, 5, 1.2);
            scale_ticks(cr, s, 0, psi(5000), psi(1000), 62, 9, 2);
            scale_numerals(cr, s, thousands_of_psi(), 48, 9);
        }, occurrence);
    }
    text(cr, "BRAKE", 100, 28, 11, colours::white);
    text(cr, "PSI x1000", 100, 172, 8, colours::white, false);
    text(cr, "L", 40, 128, 10, colours::white);
    text(cr, "R", 160, 128, 10, colours::white);
}

void brake_cover(Canvas& c) {
    glass(c.cr(), 100, 100, 92);
    hub(c.cr(), 32, 98, 6);
    hub(c.cr(), 168, 98, 6);
}

// ---------------------------------------------------------------------------
// Pitch trim wheels: the wheel's rim seen from above through a slot, NOSE DN
// at the top, NOSE UP at the bottom. Its ribs move a third of their spacing
// per frame, downwards as the trim goes nose up.

constexpr double rib_spacing = 12.0;

void trim_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    rounded_rectangle(cr, 9, 24, 38, 301, 6);
    set_colour(cr, {0.03, 0.03, 0.03, 1});
    cairo_fill(cr);
    text_lines(cr, {"NOSE", "DN"}, 28, 11, 7, colours::white);
    text_lines(cr, {"NOSE", "UP"}, 28, 338, 7, colours::white);
}

Draw trim_wheel(int frame) {
    return [frame](Canvas& c) {
        cairo_t* cr = c.cr();
        const double top = 27, bottom = 322, left = 12, right = 44;
        // The rim: darker towards the ends, where it curves away.
        cairo_pattern_t* rim = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(rim, 0, 0.05, 0.05, 0.05);
        cairo_pattern_add_color_stop_rgb(rim, 0.5, 0.36, 0.36, 0.37);
        cairo_pattern_add_color_stop_rgb(rim, 1, 0.05, 0.05, 0.05);
        rounded_rectangle(cr, left, top, right - left, bottom - top, 4);
        cairo_set_source(cr, rim);
        cairo_fill(cr);
        cairo_pattern_destroy(rim);
        cairo_save(cr);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        const double middle = (top + bottom) / 2;
        for (double y = top + frame * rib_spacing / 3.0; y < bottom; y += rib_spacing) {
            // Ribs crowd together towards the ends, as on a turning cylinder.
            const double lean = (y - middle) / (bottom - middle);
            const double shown_y = middle + (bottom - middle) * std::sin(lean * M_PI / 2);
            const double fade = std::cos(lean * M_PI / 2);
            cairo_move_to(cr, left + 1, shown_y);
            cairo_line_to(cr, right - 1, shown_y);
            set_colour(cr, {0.75, 0.75, 0.76, 0.2 + 0.6 * fade});
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    };
}

}  // namespace

RecipeGroup flight_controls_art() {
    return {"flight controls", {
        // id    width height kind      recipe
        {2270, 300, 300, "dial", flaps_dial},
        {2280, 134, 8, "needle", needle_image(0, 4, {.reach = 132, .tail = 0, .width = 6, .arrow_tip = true})},
        {2290, 300, 300, "glass", flaps_cover},
        {2440, 61, 165, "plate", lever_plate},
        {2450, 61, 165, "lever", gear_lever(false)},
        {2451, 61, 165, "lever", gear_lever(true)},
        {2460, 61, 165, "plate", lever_plate},
        {2470, 61, 165, "lever", gear_lever(false)},
        {2471, 61, 165, "lever", gear_lever(true)},
        {4390, 105, 105, "plate", gear_lamp_panel},
        {4400, 39, 12, "lamp", lamp_image(colours::green, true, {}, 1)},
        {4410, 13, 38, "lamp", lamp_image(colours::green, true, {}, 1)},
        {4420, 12, 12, "lamp", lamp_image(colours::red, true, {}, 1, true)},
        {4230, 200, 200, "dial", hydraulic_dial},
        {4240, 91, 4, "needle", needle_image(0, 2, {.reach = 90, .tail = 0, .width = 3})},
        {4250, 100, 100, "plate", hydraulic_hub_plate},
        {4260, 200, 200, "glass", glass_image(100, 100, 92)},
        {3470, 200, 200, "dial", brake_dial},
        {3480, 60, 4, "needle", needle_image(0, 2, {.reach = 59, .tail = 0, .width = 3})},
        {3490, 200, 200, "glass", brake_cover},
        {4270, 56, 349, "plate", trim_plate},
        {4280, 56, 349, "wheel", trim_wheel(0)},
        {4281, 56, 349, "wheel", trim_wheel(1)},
        {4282, 56, 349, "wheel", trim_wheel(2)},
        {4290, 56, 349, "plate", trim_plate},
        {4300, 56, 349, "wheel", trim_wheel(0)},
        {4301, 56, 349, "wheel", trim_wheel(1)},
        {4302, 56, 349, "wheel", trim_wheel(2)},
    }};
}

}  // namespace art
