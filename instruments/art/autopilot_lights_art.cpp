// Autopilot light panel and manual autopilot: the annunciator panel with
// every lamp unlit (GS EXT and SBY included), each lamp's lit face, the
// manual autopilot's panel, its pitch wheel in six pictures, its turn knob
// and its engage lamp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

constexpr double pi = 3.14159265358979323846;

constexpr int lamp_width = 40;
constexpr int lamp_height = 36;

struct AnnunciatorLamp {
    std::uint32_t lit_image;
    double x, y;
    std::vector<std::string> label;
    Colour colour;
};

const AnnunciatorLamp annunciator_lamps[] = {
    {5170, 42, 10, {"HDG"}, colours::green},
    {5180, 87, 10, {"ALT"}, colours::green},
    {5190, 132, 10, {"IAS"}, colours::green},
    {5200, 177, 10, {"REV"}, colours::green},
    {5210, 222, 10, {"S/R"}, colours::green},
    {5220, 267, 10, {"PTC", "CPL"}, colours::amber},
    {5230, 312, 10, {"ROL", "CPL"}, colours::amber},
    {5240, 42, 55, {"V/L"}, colours::green},
    {5250, 87, 55, {"APP", "ARM"}, colours::amber},
    {5260, 132, 55, {"GS"}, colours::green},
    {5270, 177, 55, {"GS", "EXT"}, colours::green},
    {5280, 222, 55, {"SBY"}, colours::amber},
    {5290, 267, 55, {"A/P", "ENG"}, colours::green},
    {5300, 312, 55, {"Y/D", "ENG"}, colours::green},
};

double label_size(const AnnunciatorLamp& lamp_face) { return lamp_face.label.size() > 1 ? 8 : 9.5; }

void annunciator_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double y : {8.0, c.height() - 8.0}) {
        screw(cr, 9, y, 3);
        screw(cr, c.width() - 9, y, 3);
    }
    text_turned(cr, "AUTOPILOT", 20, c.height() / 2, 7, colours::white, -90);
    // The lamps sit in a dark recess.
    rounded_rectangle(cr, 38, 6, 318, 89, 3);
    set_colour(cr, {0.08, 0.08, 0.09, 1});
    cairo_fill(cr);
    for (const AnnunciatorLamp& face : annunciator_lamps)
        lamp(cr, face.x, face.y, lamp_width, lamp_height, face.colour, false, face.label, label_size(face));
}

Draw lit_lamp(const AnnunciatorLamp& face) {
    return [&face](Canvas& c) {
        lamp(c.cr(), 0, 0, c.width(), c.height(), face.colour, true, face.label, label_size(face));
    };
}

// ---------------------------------------------------------------------------
// Manual autopilot

constexpr double wheel_x = 33, wheel_y = 31, wheel_w = 24, wheel_h = 53;
constexpr double knob_cx = 161, knob_cy = 55;
constexpr int wheel_pictures = 6;
constexpr double rib_pitch = 9;  // pixels of rim between two ribs

void manual_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {7.0, c.width() - 7.0})
        for (double y : {7.0, c.height() - 7.0}) screw(cr, x, y, 2.5);
    // The wheel's slot, with DESCEND above and CLIMB below.
    rounded_rectangle(cr, wheel_x - 3, wheel_y - 3, wheel_w + 6, wheel_h + 6, 3);
    set_colour(cr, {0.05, 0.05, 0.06, 1});
    cairo_fill(cr);
    text(cr, "DESCEND", wheel_x + wheel_w / 2, wheel_y - 11, 6.5, colours::white);
    text(cr, "CLIMB", wheel_x + wheel_w / 2, wheel_y + wheel_h + 12, 6.5, colours::white);
    text_turned(cr, "PITCH", 15, wheel_y + wheel_h / 2, 6.5, colours::white, -90);
    // The turn knob's scale: L and R with marks every 10 degrees of bank.
    text(cr, "TURN", knob_cx, 99, 6.5, colours::white);
    for (double bank = -20; bank <= 20; bank += 10) {
        const double degrees = bank / 27.5 * 90;
        radial_mark(cr, knob_cx, knob_cy, degrees, 33, bank == 0 ? 41 : 38, 1.5);
    }
    text(cr, "L", knob_cx - 42, knob_cy - 4, 8, colours::white);
    text(cr, "R", knob_cx + 42, knob_cy - 4, 8, colours::white);
    text(cr, "ENG", 109, 76, 5.5, colours::white);
}

// The wheel's edge seen from the front: ribs across it that move down one
// sixth of the rib pitch from one picture to the next.
Draw wheel_picture(int picture) {
    return [picture](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.06, 0.06, 0.07);
        cairo_pattern_add_color_stop_rgb(shade, 0.5, 0.30, 0.30, 0.32);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.06, 0.06, 0.07);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        const double shift = rib_pitch * picture / wheel_pictures;
        for (double y = -rib_pitch + shift; y < h + rib_pitch; y += rib_pitch) {
            // Ribs near the top and bottom edges are seen foreshortened.
            const double bulge = std::sin(std::clamp(y / h, 0.0, 1.0) * pi);
            cairo_rectangle(cr, 2, y, w - 4, 1 + 2 * bulge);
            set_colour(cr, {0.55 * bulge + 0.1, 0.55 * bulge + 0.1, 0.57 * bulge + 0.1, 1});
            cairo_fill(cr);
        }
        // A white index on the rim, that turns with the wheel.
        const double index_y = std::fmod(h / 2 + shift * 2, h);
        cairo_rectangle(cr, 0, index_y, 3, 2);
        set_colour(cr, colours::white);
        cairo_fill(cr);
    };
}

// The turn knob: a pointer bar across a knurled knob, index up (0 degrees).
void turn_knob(Canvas& c) {
    cairo_t* cr = c.cr();
    knob(cr, 32, 32, 26, 0, false);
    rounded_rectangle(cr, 27, 4, 10, 56, 4);
    set_colour(cr, {0.16, 0.16, 0.17, 1});
    cairo_fill(cr);
    radial_mark(cr, 32, 32, 0, 8, 27, 2.5);
}

void engage_lamp(Canvas& c, bool lit) {
    lamp(c.cr(), 0, 0, c.width(), c.height(), colours::green, lit, {}, 6, true);
}

}  // namespace

RecipeGroup autopilot_lights_art() {
    RecipeGroup group{"autopilot lights", {
        // id    width height kind     recipe
        {5160, 390, 108, "panel", annunciator_panel},
        {5310, 208, 110, "panel", manual_panel},
        {5330, 64, 64, "knob", turn_knob},
        {5340, 24, 16, "lamp", [](Canvas& c) { engage_lamp(c, false); }},
        {5341, 24, 16, "lamp", [](Canvas& c) { engage_lamp(c, true); }},
    }};
    for (const AnnunciatorLamp& face : annunciator_lamps)
        group.recipes.push_back({face.lit_image, lamp_width, lamp_height, "lamp", lit_lamp(face)});
    for (int picture = 0; picture < wheel_pictures; ++picture)
        group.recipes.push_back({static_cast<std::uint32_t>(5320 + picture), static_cast<int>(wheel_w),
                                 static_cast<int>(wheel_h), "wheel", wheel_picture(picture)});
    return group;
}

}  // namespace art
