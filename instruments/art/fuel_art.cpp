// Fuel flow, fuel quantity, low-fuel lamps, fuel temperature and fuel-used
// counters. Scales come from the gauges' needle tables.
#include <cmath>
#include <string>
#include <vector>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

constexpr double full_tank = 8388608.0;

// Fuel flow dial, 0 to 700 per hour, with the index knob's well at the
// lower right (the knob turns about (269, 271)).
void fuel_flow_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 138);
    with_scale("Fuel_Flow_Left", 1180, [&](const DialScale& s) {
        scale_arc(cr, s, 0, 700, 131, 2, colours::white);
        scale_ticks(cr, s, 0, 700, 10, 132, 8, 1.4);
        scale_ticks(cr, s, 0, 700, 50, 132, 14, 2.4);
        scale_ticks(cr, s, 0, 700, 100, 132, 20, 3.5);
        std::vector<Numeral> numerals;
        for (int hundreds = 0; hundreds <= 7; ++hundreds)
            numerals.push_back({hundreds * 100.0, std::to_string(hundreds)});
        scale_numerals(cr, s, numerals, 96, 22);
    });
    text(cr, "FUEL FLOW", 150, 196, 12, colours::white);
    text(cr, "x100 PER HR", 150, 214, 9, colours::white, false);
    cairo_arc(cr, 269, 271, 23, 0, 2 * M_PI);
    set_colour(cr, {0.05, 0.05, 0.05, 1});
    cairo_fill(cr);
}

// The index pointer: a hollow bug riding on the rim, its notch on the mark.
void index_bug(Canvas& c) {
    cairo_t* cr = c.cr();
    const double mid = 6;  // the pivot row
    cairo_move_to(cr, 116, mid - 6);
    cairo_line_to(cr, 134, mid - 6);
    cairo_line_to(cr, 134, mid + 6);
    cairo_line_to(cr, 116, mid + 6);
    cairo_line_to(cr, 125, mid);
    cairo_close_path(cr);
    set_colour(cr, colours::amber);
    cairo_fill(cr);
}

// The cover over the flow dial: glass over the face, a hub over the pivot.
void fuel_flow_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    glass(cr, 150, 150, 138);
    cairo_arc(cr, 150, 150, 13, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
}

void fuel_quantity_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 138);
    with_scale("Fuel_Qty_Left", 230, [&](const DialScale& s) {
        scale_arc(cr, s, 0, full_tank * 0.092, 126, 8, colours::red);
        scale_ticks(cr, s, 0, full_tank, full_tank / 16, 132, 9, 1.6);
        scale_ticks(cr, s, 0, full_tank, full_tank / 4, 132, 20, 3.5);
        scale_numerals(cr, s, {{0, "E"}, {full_tank / 4, "1/4"}, {full_tank / 2, "1/2"},
                               {full_tank * 3 / 4, "3/4"}, {full_tank, "F"}}, 98, 20);
    });
}

// The hub plate over the quantity needle's pivot (the pivot is at (50, 50)
// in the plate), with the gauge's legend below it.
void fuel_quantity_hub(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_arc(cr, 50, 50, 14, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_arc(cr, 50, 50, 5, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "FUEL", 50, 88, 13, colours::white);
    text(cr, "QTY", 50, 105, 11, colours::white, false);
}

void lamp_lens(Canvas& c, bool lit) {
    cairo_t* cr = c.cr();
    cairo_arc(cr, c.width() / 2.0, c.height() / 2.0, c.width() / 2.0, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    lamp(cr, 1.5, 1.5, c.width() - 3, c.height() - 3, colours::amber, lit, {}, 1, true);
}

Draw low_fuel_lamp(bool lit) {
    return [lit](Canvas& c) { lamp_lens(c, lit); };
}

// Two half scales on one face: the left engine's needle turns about (60, 150),
// the right engine's about (240, 150).
void fuel_temperature_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), 150, 150, 138);
    const std::vector<Numeral> numerals = {{-30, "-30"}, {0, "0"}, {30, "30"}, {60, "60"}};
    for (int occurrence : {0, 1}) {
        with_scale("Fuel_Temp", 2380, [&](const DialScale& s) {
            scale_arc(cr, s, -30, 60, 81, 2, colours::white);
            scale_ticks(cr, s, -30, 60, 5, 82, 7, 1.4);
            scale_ticks(cr, s, -30, 60, 10, 82, 12, 2.4);
            scale_numerals(cr, s, numerals, 64, 10);
        }, occurrence);
    }
    text(cr, "FUEL TEMP", 150, 44, 12, colours::white);
    text(cr, "\u00B0C", 150, 256, 11, colours::white, false);
    text(cr, "L", 34, 150, 12, colours::white);
    text(cr, "R", 266, 150, 12, colours::white);
}

// Glass over the temperature face and the two pivot hubs.
void fuel_temperature_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    glass(cr, 150, 150, 138);
    for (double x : {60.0, 240.0}) {
        cairo_arc(cr, x, 150, 9, 0, 2 * M_PI);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
    }
}

// Drum positions in the counter panel; each drum is 27 x 40 where it shows.
constexpr double drum_left_edges[] = {70, 114, 158, 202};
constexpr double drum_top = 42, drum_width = 27, drum_height = 40;

void fuel_used_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 8);
    for (double x : {12.0, c.width() - 12.0})
        for (double y : {12.0, c.height() - 12.0}) screw(cr, x, y, 5);
    text(cr, "FUEL USED", 150, 24, 13, colours::white);
    rounded_rectangle(cr, 58, 39, 184, 46, 4);
    set_colour(cr, {0.02, 0.02, 0.02, 1});
    cairo_fill(cr);
    text(cr, "x 1", 150, 100, 9, colours::white, false);
    // The reset button at (135, 146), 34 x 34.
    cairo_arc(cr, 152, 163, 16, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_arc(cr, 152, 163, 12, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "RESET", 152, 135, 8, colours::white);
}

// The frame over the drums: opaque bezel with a window in front of each drum.
void drum_frame(Canvas& c) {
    cairo_t* cr = c.cr();
    const double origin_x = 61, origin_y = 42;
    cairo_rectangle(cr, 0, 0, c.width(), c.height());
    for (double left : drum_left_edges)
        cairo_rectangle(cr, left - origin_x, drum_top - origin_y + 2, drum_width, drum_height - 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A faint shade over the windows, as if behind glass.
    for (double left : drum_left_edges) {
        cairo_rectangle(cr, left - origin_x, drum_top - origin_y + 2, drum_width, 6);
        set_colour(cr, {0, 0, 0, 0.35});
        cairo_fill(cr);
    }
}

}  // namespace

RecipeGroup fuel_art() {
    return {"fuel", {
        // id    width height kind      recipe
        {1170, 300, 300, "dial", fuel_flow_dial},
        {1180, 130, 20, "needle", needle_image(10, 10, {.reach = 118, .tail = 10, .width = 6, .hub = 9})},
        {1190, 300, 300, "cover", fuel_flow_cover},
        {1200, 135, 18, "needle", index_bug},
        {1210, 42, 42, "knob", knob_image(21, 21, 20)},
        {220, 300, 300, "dial", fuel_quantity_dial},
        {230, 125, 8, "needle", needle_image(0, 4, {.reach = 120, .tail = 0, .width = 5})},
        {240, 100, 119, "hub", fuel_quantity_hub},
        {250, 300, 300, "glass", glass_image(150, 150, 138)},
        {480, 11, 11, "lamp", low_fuel_lamp(false)},
        {481, 11, 11, "lamp", low_fuel_lamp(true)},
        {2370, 300, 300, "dial", fuel_temperature_dial},
        {2380, 86, 8, "needle", needle_image(0, 4, {.reach = 84, .tail = 0, .width = 4})},
        {2390, 300, 300, "cover", fuel_temperature_cover},
        {2300, 300, 200, "plate", fuel_used_panel},
        {2310, 27, 440, "drum", drum_image(40, digits(0, 9, true), 26)},
        {2311, 27, 40, "mask", drum_mask_image()},
        {2320, 178, 40, "frame", drum_frame},
    }};
}

}  // namespace art
