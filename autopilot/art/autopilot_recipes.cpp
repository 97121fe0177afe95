// The artwork recipes of Orlen.Tavish.ap: the control panel with its lamp
// buttons, the mode display and the clear overlay over the attitude
// indicator, the vertical-speed wheel and the three knobs.
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "art/recipes.h"

namespace art {
namespace {

// ---- control panel -----------------------------------------------------------------------

// Where the vertical-speed wheel sits on the panel (the "vs_wheel" gauge is
// placed over it).
constexpr double wheel_slot_x = 214, wheel_slot_y = 24, wheel_slot_w = 46, wheel_slot_h = 130;

void controls_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {7.0, c.width() - 7.0})
        for (double y : {7.0, c.height() - 7.0}) screw(cr, x, y, 3);
    // Button wells under the lamps.
    struct Well {
        double x, y, w, h;
    };
    const Well wells[] = {{39, 15, 50, 28},  {39, 55, 50, 28},  {39, 94, 50, 28},  {39, 134, 50, 28},
                          {99, 14, 50, 28},  {99, 52, 50, 28},  {161, 14, 50, 28}, {161, 55, 50, 28},
                          {161, 94, 50, 28}, {266, 14, 76, 28}, {266, 55, 76, 28}, {266, 134, 76, 28}};
    for (const Well& well : wells) {
        rounded_rectangle(cr, well.x - 2, well.y - 2, well.w + 4, well.h + 4, 3);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
    }
    // The wheel's slot between the mode buttons and the engage buttons.
    rounded_rectangle(cr, wheel_slot_x - 3, wheel_slot_y - 3, wheel_slot_w + 6, wheel_slot_h + 6, 4);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    text(cr, "NOSE DN", wheel_slot_x + wheel_slot_w / 2, 12, 7, colours::white);
    text(cr, "NOSE UP", wheel_slot_x + wheel_slot_w / 2, 163, 7, colours::white);
    text(cr, "AUTOPILOT", 300, 110, 8, colours::white);
    text(cr, "VERT", 124, 100, 7, colours::white);
    text(cr, "MODES", 124, 110, 7, colours::white);
}

// A push button with its lamp; `lit` glows.
Draw mode_lamp(std::vector<std::string> label, bool lit, Colour colour = colours::green) {
    return [label, lit, colour](Canvas& c) {
        cairo_t* cr = c.cr();
        rounded_rectangle(cr, 0, 0, c.width(), c.height(), 3);
        set_colour(cr, colours::metal);
        cairo_fill(cr);
        lamp(cr, 2, 2, c.width() - 4, c.height() - 4, colour, lit, label, 9);
    };
}

// The coupling selector's lamp: dark, then the three positions.
const char* const cpl_labels[] = {"CPL", "\u25C0 CPL", "CPL", "CPL \u25B6"};

// ---- displays ----------------------------------------------------------------------------

void mode_display(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    rounded_rectangle(cr, 38, 18, 324, 118, 5);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_rectangle(cr, 42, 22, 316, 110);
    set_colour(cr, {0, 0, 0, 1});
    cairo_fill(cr);
    // Select buttons beside the screen.
    for (double y : {40.0, 100.0}) {
        rounded_rectangle(cr, 8, y - 9, 24, 18, 3);
        set_colour(cr, colours::metal);
        cairo_fill(cr);
    }
    rounded_rectangle(cr, 366, 91, 10, 18, 2);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "RESET", 20, 24, 6, colours::white);
    text(cr, "L SEL", 20, 84, 6, colours::white);
    text_turned(cr, "R SEL", 371, 66, 6, colours::white, 90);
}

// The overlay over the attitude indicator stays clear: only its texts show.
void adi_overlay(Canvas&) {}

// ---- knobs -------------------------------------------------------------------------------

void vs_wheel_slot(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 0, 0, c.width(), c.height(), 4);
    set_colour(cr, {0.04, 0.04, 0.045, 1});
    cairo_fill(cr);
}

// The wheel's rim seen edge-on: ridges that shift by half a pitch between the
// two images, so that stepping the image turns it.
Draw vs_wheel(int frame) {
    return [frame](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.08, 0.08, 0.09);
        cairo_pattern_add_color_stop_rgb(shade, 0.5, 0.36, 0.36, 0.38);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.08, 0.08, 0.09);
        rounded_rectangle(cr, 4, 3, w - 8, h - 6, 6);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        const double pitch = 10;
        for (double y = 3 + (frame == 0 ? 0 : pitch / 2); y < h - 3; y += pitch) {
            cairo_rectangle(cr, 6, y, w - 12, 2);
            set_colour(cr, {0.05, 0.05, 0.05, 0.8});
            cairo_fill(cr);
        }
        text(cr, "\u25B2", w / 2, 12, 7, colours::white);
        text(cr, "\u25BC", w / 2, h - 12, 7, colours::white);
    };
}

Draw knob_plate(std::string label, bool with_knob) {
    return [label, with_knob](Canvas& c) {
        cairo_t* cr = c.cr();
        const double cx = c.width() / 2.0, cy = c.height() / 2.0 + 4;
        cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
        text(cr, label, cx, 6, 7, colours::white);
        if (with_knob) knob(cr, cx, cy, 20, 0, false);
    };
}

// The turning knob of "hdg_knob" and "crs_knob": one image per 60 degrees.
Draw turning_knob(int frame) {
    return [frame](Canvas& c) {
        knob(c.cr(), c.width() / 2.0, c.height() / 2.0 + 4, 20, frame * 60.0);
    };
}

std::vector<Recipe> controls_recipes() {
    std::vector<Recipe> recipes = {{10240, 378, 172, "panel", controls_panel}};
    struct Lamp {
        std::uint32_t id;
        int width;
        std::vector<std::string> label;
    };
    const Lamp lamps[] = {
        {4112, 45, {"IAS"}}, {4880, 45, {"ALT"}}, {4368, 73, {"AP"}},   {5392, 45, {"APP"}},
        {5648, 45, {"BC"}},  {4624, 45, {"HDG"}}, {5136, 45, {"NAV"}},  {5904, 45, {"VS"}},
        {6160, 73, {"YD"}},  {6208, 45, {"STBY"}}, {6256, 45, {"BANK"}},
    };
    for (const Lamp& lamp : lamps) {
        recipes.push_back({lamp.id, lamp.width, 27, "lamp", mode_lamp(lamp.label, false)});
        recipes.push_back({lamp.id + 1, lamp.width, 27, "lamp", mode_lamp(lamp.label, true)});
    }
    for (std::uint32_t position = 0; position < std::size(cpl_labels); ++position)
        recipes.push_back(
            {6416 + position, 73, 27, "lamp", mode_lamp({cpl_labels[position]}, position != 0, colours::amber)});
    return recipes;
}

std::vector<Recipe> display_recipes() {
    return {{10496, 380, 150, "panel", mode_display}, {10512, 380, 150, "overlay", adi_overlay}};
}

std::vector<Recipe> knob_recipes() {
    std::vector<Recipe> recipes = {
        {9216, 44, 127, "panel", vs_wheel_slot},
        {9232, 44, 127, "wheel", vs_wheel(0)},
        {9233, 44, 127, "wheel", vs_wheel(1)},
        {9472, 63, 62, "knob", knob_plate("ALT", true)},
        {9728, 63, 62, "panel", knob_plate("HDG", false)},
        {9984, 63, 62, "panel", knob_plate("CRS", false)},
    };
    for (std::uint32_t frame = 0; frame < 6; ++frame) {
        recipes.push_back({9744 + frame, 63, 62, "knob", turning_knob(static_cast<int>(frame))});
        recipes.push_back({10000 + frame, 63, 62, "knob", turning_knob(static_cast<int>(frame))});
    }
    return recipes;
}

}  // namespace

std::vector<RecipeGroup> all_recipe_groups() {
    return {{"autopilot controls", controls_recipes()},
            {"autopilot displays", display_recipes()},
            {"autopilot knobs", knob_recipes()}};
}

}  // namespace art
