// Engine controls: the start panel with its selectors, lamps, buttons, guarded
// fuel valve levers and pump switches; the lever quadrant with the throttles,
// the centre levers and the flap selector; the shut-down gauge's speck.
#include <algorithm>
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

constexpr Colour slot_black{0.03, 0.03, 0.035, 1};
constexpr Colour guard_red{0.78, 0.10, 0.08, 1};
constexpr Colour knob_black{0.10, 0.10, 0.11, 1};
constexpr Colour prop_blue{0.16, 0.30, 0.62, 1};

// A dark slot with rounded ends from (x, top) to (x, bottom).
void slot(cairo_t* cr, double x, double top, double bottom, double width) {
    rounded_rectangle(cr, x - width / 2, top, width, bottom - top, width / 2);
    set_colour(cr, slot_black);
    cairo_fill(cr);
}

// An engraved frame around a group of controls.
void frame_line(cairo_t* cr, double x, double y, double w, double h) {
    rounded_rectangle(cr, x, y, w, h, 4);
    set_colour(cr, with_alpha(colours::white, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------
// Start panel (400 x 223). Per engine, from the outside in: pump switches,
// start button, lock lamp, ready lamp, start selector; the guarded fuel
// valve lever below.

struct StartSidePlaces {
    double pump_x;      // pump switches (35 x 35) at y 28 and 102
    double button_x;    // start button (32 x 32) at y 30
    double lock_x;      // lock lamp (22 x 22) at y 90
    double ready_x;     // ready lamp
    double selector_x;  // selector (39 x 51) at y 22
    double valve_x;     // valve lever and guard (34 x 68) at y 137
    const char* engine;
};

constexpr StartSidePlaces left_places{30, 88, 109, 149, 127, 72, "ENG 1"};
constexpr StartSidePlaces right_places{294, 239, 228, 188, 194, 252, "ENG 2"};

void start_panel_side(cairo_t* cr, const StartSidePlaces& p) {
    // Pump switches: ON above, OFF below each.
    for (double y : {28.0, 102.0}) {
        text(cr, "ON", p.pump_x + 17.5, y - 5, 6, colours::white);
        text(cr, "OFF", p.pump_x + 17.5, y + 40, 6, colours::white);
    }
    text(cr, "PUMP A", p.pump_x + 17.5, 78, 6.5, colours::white);
    text(cr, "PUMP B", p.pump_x + 17.5, 152, 6.5, colours::white);

    // Start button bezel.
    cairo_arc(cr, p.button_x + 16, 46, 17, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "START", p.button_x + 16, 71, 6.5, colours::white);

    // Unlit lamp lenses; the lit lamps are drawn over them.
    lamp(cr, p.lock_x, 90, 22, 22, colours::amber, false, {}, 1, true);
    lamp(cr, p.ready_x, 90, 22, 22, colours::green, false, {}, 1, true);
    text(cr, "LOCK", p.lock_x + 11, 119, 6, colours::white);
    text(cr, "READY", p.ready_x + 11, 119, 6, colours::white);

    // Selector gate.
    slot(cr, p.selector_x + 19.5, 26, 69, 8);

    // Valve lever slot and its caption.
    slot(cr, p.valve_x + 17, 141, 201, 9);
    text(cr, "FUEL SHUT-OFF", p.valve_x + 17, 132, 6, colours::white);
    text(cr, p.engine, p.valve_x + 17, 214, 8, colours::white);
}

void start_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {8.0, 392.0})
        for (double y : {8.0, 215.0}) screw(cr, x, y, 3.5);
    start_panel_side(cr, left_places);
    start_panel_side(cr, right_places);
    // The selector positions, between the two selectors.
    text(cr, "START", 180, 30, 5.5, colours::white);
    text(cr, "OFF", 180, 47, 5.5, colours::white);
    text(cr, "VENT", 180, 64, 5.5, colours::white);
    frame_line(cr, 104, 84, 152, 42);
    text(cr, "ENGINE START", 200, 140, 8, colours::white);
}

// The selector: a lever in its gate at start (top), off (middle) or
// ventilation (bottom).
Draw start_selector(int position) {
    return [position](Canvas& c) {
        cairo_t* cr = c.cr();
        const double y = position == 2 ? 8.5 : position == 0 ? 25.5 : 42.5;
        rounded_rectangle(cr, 4, y - 7, 31, 14, 4);
        cairo_pattern_t* grip = cairo_pattern_create_linear(0, y - 7, 0, y + 7);
        cairo_pattern_add_color_stop_rgb(grip, 0, 0.85, 0.85, 0.86);
        cairo_pattern_add_color_stop_rgb(grip, 1, 0.40, 0.40, 0.42);
        cairo_set_source(cr, grip);
        cairo_fill(cr);
        cairo_pattern_destroy(grip);
        cairo_move_to(cr, 8, y);
        cairo_line_to(cr, 31, y);
        set_colour(cr, {0.1, 0.1, 0.1, 1});
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
}

// The start button: dark when the starter rests, lit while it runs.
Draw start_button(bool running) {
    return [running](Canvas& c) {
        cairo_t* cr = c.cr();
        lamp(cr, 2, 2, 28, 28, colours::amber, running, {"ST"}, 8, true);
    };
}

// The guard: closed it covers the lever slot; raised it stands as a short
// red flap at the top, leaving the lever free.
Draw valve_guard(bool raised) {
    return [raised](Canvas& c) {
        cairo_t* cr = c.cr();
        if (raised) {
            rounded_rectangle(cr, 2, 0, 30, 14, 3);
        } else {
            rounded_rectangle(cr, 2, 0, 30, 66, 5);
        }
        set_colour(cr, guard_red);
        cairo_fill_preserve(cr);
        set_colour(cr, scaled(guard_red, 0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        if (!raised) {
            // Hatching on the cover.
            cairo_save(cr);
            rounded_rectangle(cr, 4, 2, 26, 62, 4);
            cairo_clip(cr);
            for (double y = -30; y < 70; y += 9) {
                cairo_move_to(cr, 2, y + 30);
                cairo_line_to(cr, 32, y);
            }
            set_colour(cr, {0.05, 0.05, 0.05, 0.6});
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        // Hinge pins.
        for (double x : {6.0, 28.0}) {
            cairo_arc(cr, x, 4, 2, 0, 2 * M_PI);
            set_colour(cr, colours::metal);
            cairo_fill(cr);
        }
    };
}

// The fuel valve lever: down in its slot when closed, up when open.
Draw valve_lever(bool open) {
    return [open](Canvas& c) {
        cairo_t* cr = c.cr();
        const double grip_y = open ? 18 : 50;
        cairo_rectangle(cr, 15, std::min(grip_y, 34.0), 4, std::fabs(grip_y - 34));
        set_colour(cr, colours::metal);
        cairo_fill(cr);
        rounded_rectangle(cr, 6, grip_y - 7, 22, 14, 5);
        set_colour(cr, colours::white);
        cairo_fill(cr);
        text(cr, open ? "OPEN" : "SHUT", 17, grip_y, 5.5, slot_black);
    };
}

Draw pump_switch(bool on) {
    return [on](Canvas& c) { toggle_lever(c.cr(), 17.5, 17.5, 15, on); };
}

// ---------------------------------------------------------------------------
// Lever quadrant (400 x 235): throttle slots (lever 1 and 2) at each side,
// the centre levers in the middle and the flap gate right of them.

// Travel of the knobs: a throttle knob (42 x 43) stands with its top at 158
// at idle and 156 pixels higher at full; a centre lever (26 x 54) at 142 and
// 134 pixels higher.
constexpr double throttle_idle_centre = 158 + 21.5;
constexpr double throttle_full_centre = throttle_idle_centre - 156;
constexpr double centre_idle_centre = 142 + 27;
constexpr double centre_full_centre = centre_idle_centre - 134;

void throttle_pair(cairo_t* cr, double lever_1_x, double lever_2_x) {
    for (double x : {lever_1_x + 21, lever_2_x + 21}) slot(cr, x, throttle_full_centre - 6, throttle_idle_centre + 6, 8);
    const double middle = lever_1_x + 43;  // between the slots, clear of the knobs
    text(cr, "MAX", middle, throttle_full_centre + 4, 5, colours::white);
    text(cr, "IDLE", middle, throttle_idle_centre - 4, 5, colours::white);
    text(cr, "POWER", (lever_1_x + lever_2_x + 42) / 2, 222, 8, colours::white);
}

void quadrant(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 8);
    throttle_pair(cr, 20, 66);
    throttle_pair(cr, 306, 352);
    for (double x : {115.0 + 13, 157.0 + 13}) slot(cr, x, centre_full_centre - 6, centre_idle_centre + 6, 7);
    text(cr, "PROP", 149, 222, 8, colours::white);
    text(cr, "MAX", 149, centre_full_centre, 5.5, colours::white);
    text(cr, "MIN", 149, centre_idle_centre, 5.5, colours::white);
    // Flap gate with its four detents.
    slot(cr, 234, 88, 164, 8);
    const char* const detents[] = {"UP", "1", "2", "DN"};
    for (int i = 0; i < 4; ++i) text(cr, detents[i], 262, 93 + 22.0 * i, 6.5, colours::white);
    text(cr, "FLAPS", 234, 182, 8, colours::white);
    for (double x : {10.0, 390.0}) screw(cr, x, 225, 3.5);
}

Draw throttle_knob(const char* number) {
    return [number](Canvas& c) {
        cairo_t* cr = c.cr();
        rounded_rectangle(cr, 2, 6, 38, 31, 8);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 6, 0, 37);
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.32, 0.32, 0.34);
        cairo_pattern_add_color_stop_rgb(shade, 1, knob_black.r, knob_black.g, knob_black.b);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        text(cr, number, 21, 21.5, 12, colours::white);
    };
}

void centre_lever_knob(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 2, 14, 22, 26, 6);
    set_colour(cr, prop_blue);
    cairo_fill_preserve(cr);
    set_colour(cr, scaled(prop_blue, 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (double y : {21.0, 27.0, 33.0}) {
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, 20, y);
    }
    set_colour(cr, scaled(prop_blue, 1.6));
    cairo_stroke(cr);
}

// The flap handle at detent 0 (top) to 3 (bottom) of its 88-pixel gate.
Draw flap_handle(int detent) {
    return [detent](Canvas& c) {
        cairo_t* cr = c.cr();
        const double y = 11 + 22.0 * detent;
        rounded_rectangle(cr, 3, y - 8, 26, 16, 3);
        set_colour(cr, colours::white);
        cairo_fill_preserve(cr);
        set_colour(cr, colours::metal);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, 7, y);
        cairo_line_to(cr, 25, y);
        set_colour(cr, slot_black);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
}

// The shut-down gauge is meant to be unseen: a clear speck.
void speck(Canvas& c) {
    cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
    set_colour(c.cr(), with_alpha(colours::panel, 0.0));
    cairo_fill(c.cr());
}

}  // namespace

RecipeGroup engine_controls_art() {
    return {"engine controls", {
        // id    width height kind       recipe
        {4310, 400, 223, "plate", start_panel},
        {4320, 39, 51, "selector", start_selector(0)},
        {4321, 39, 51, "selector", start_selector(1)},
        {4322, 39, 51, "selector", start_selector(2)},
        {4330, 22, 22, "lamp", lamp_image(colours::green, true, {}, 1, true)},
        {4340, 22, 22, "lamp", lamp_image(colours::amber, true, {}, 1, true)},
        {4350, 34, 68, "guard", valve_guard(false)},
        {4351, 34, 68, "guard", valve_guard(true)},
        {4360, 32, 32, "button", start_button(false)},
        {4361, 32, 32, "button", start_button(true)},
        {4370, 34, 68, "lever", valve_lever(false)},
        {4371, 34, 68, "lever", valve_lever(true)},
        {4380, 35, 35, "switch", pump_switch(false)},
        {4381, 35, 35, "switch", pump_switch(true)},
        {4160, 400, 235, "plate", quadrant},
        {4170, 42, 43, "lever", throttle_knob("1")},
        {4180, 42, 43, "lever", throttle_knob("2")},
        {4190, 42, 43, "lever", throttle_knob("1")},
        {4200, 42, 43, "lever", throttle_knob("2")},
        {4210, 26, 54, "lever", centre_lever_knob},
        {4220, 32, 88, "selector", flap_handle(0)},
        {4221, 32, 88, "selector", flap_handle(1)},
        {4222, 32, 88, "selector", flap_handle(2)},
        {4223, 32, 88, "selector", flap_handle(3)},
        {490, 5, 5, "speck", speck},
    }};
}

}  // namespace art
