// Electrical panel: toggle switches, warning lamps, voltmeters, selector.
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// The plate behind every bat toggle switch (also the light switches).
void toggle_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    // Dividing by 2.0 keeps the half pixel: a width of 47 gives 23.5.
    screw(cr, c.width() / 2.0, 5, 2.5);
    screw(cr, c.width() / 2.0, c.height() - 5, 2.5);
    text(cr, "ON", c.width() / 2.0 + 14, 16, 7, colours::white);
    text(cr, "OFF", c.width() / 2.0 + 13, c.height() - 16.0, 7, colours::white);
}

// Only the lever is drawn here. It sits 4 pixels left of the middle, away from the captions that
// toggle_plate() prints on the right, and relies on both images having the same size.
Draw toggle(bool on) {
    return [on](Canvas& c) { toggle_lever(c.cr(), c.width() / 2.0 - 4, c.height() / 2.0, 24, on); };
}

void lamp_holder(Canvas& c) {
    cairo_t* cr = c.cr();
    // The half pixel taken off keeps the rim inside the image: a width of 31 gives radius 15.
    cairo_arc(cr, c.width() / 2.0, c.height() / 2.0, c.width() / 2.0 - 0.5, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    lamp(cr, 3, 3, c.width() - 6, c.height() - 6, colours::amber, false, {}, 1, true);
}

// The geometry repeats lamp_holder() and only the lit flag differs, so a change of size or inset
// has to be made in both or the lens will shift when the lamp lights.
void lit_lamp(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_arc(cr, c.width() / 2.0, c.height() / 2.0, c.width() / 2.0 - 0.5, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    lamp(cr, 3, 3, c.width() - 6, c.height() - 6, colours::amber, true, {}, 1, true);
}

// A small edgewise voltmeter: the needle turns about (55, 72), below the face.
Draw voltmeter(std::string gauge, std::string label, double full_scale, double minor, double major,
               std::vector<Numeral> numerals) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        panel_plate(cr, 0, 0, c.width(), c.height(), 4);
        rounded_rectangle(cr, 3, 3, c.width() - 6, c.height() - 6, 3);
        set_colour(cr, colours::face);
        cairo_fill(cr);
        // 5480 is the id of the needle image in the table below, which the DC and AC dials both
        // name.
        with_scale(gauge, 5480, [&](const DialScale& s) {
            // Minor ticks come first and the longer, thicker major ticks cover them where they
            // coincide. On the DC dial that is at every 5 of the 30 units, though numerals appear
            // only at the tens.
            scale_ticks(cr, s, 0, full_scale, minor, 50, 5, 1.2);
            scale_ticks(cr, s, 0, full_scale, major, 50, 9, 2);
            scale_numerals(cr, s, numerals, 59, 9);
        });
        // The label is 32 pixels above the pivot, inside the scale of radius 50 whose top is at y
        // 22.
        text(cr, label, 55, 40, 8, colours::white);
    };
}

// The cover over the voltmeter's lower edge, where the needle enters.
void voltmeter_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 3, 46, c.width() - 6, 9, 2);
    set_colour(cr, {0.16, 0.17, 0.18, 1});
    cairo_fill(cr);
    text(cr, "VOLTS", c.width() / 2.0, 50.5, 6.5, colours::white);
    // The faint sheen ends at y 46, exactly where the strip begins, so the strip keeps its own
    // colour.
    cairo_rectangle(cr, 3, 3, c.width() - 6, 43);
    set_colour(cr, {1, 1, 1, 0.05});
    cairo_fill(cr);
}

// Voltmeter source positions, left to right: DC bus, converter 2, alternator
// 2, alternator 1, converter 1.
constexpr double selector_angles[] = {-72, -36, 0, 36, 72};
// Labels and angles are read with the same index, so both arrays must keep the same order and
// length, and the loop in selector_plate() must match their count.
const char* const selector_labels[] = {"DC", "CV2", "AL2", "AL1", "CV1"};

void selector_plate(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 5);
    for (int i = 0; i < 5; ++i) {
        // The centre (34, 40) is also the knob's centre in selector_knob(), which keeps each label
        // in line with its knob position.
        const Spot at = polar(34, 40, 25, selector_angles[i]);
        text(cr, selector_labels[i], at.x, at.y, 6, colours::white);
    }
}

Draw selector_knob(int position) {
    return [position](Canvas& c) {
        // The position is used as an index without a check, so it must be 0 to 4. Position 2,
        // image 6012, gives 0 degrees and points at AL2.
        const double degrees = selector_angles[position];
        knob(c.cr(), 34, 40, 15, degrees, false);
        // The negative start carries the bar 8 pixels past the centre on the far side, while its
        // other end stands 2 pixels beyond the knob's radius of 15. The dark line drawn next marks
        // only the pointing end.
        radial_mark(c.cr(), 34, 40, degrees, -8, 17, 6, {0.85, 0.85, 0.85, 1});
        radial_mark(c.cr(), 34, 40, degrees, 8, 16, 1.8, {0.1, 0.1, 0.1, 1});
    };
}

}  // namespace

RecipeGroup electrical_art() {
    return {"electrical", {
        // id    width height kind       recipe
        {5400, 47, 70, "plate", toggle_plate},
        {5410, 47, 70, "switch", toggle(false)},
        {5411, 47, 70, "switch", toggle(true)},
        {5440, 31, 31, "lamp", lamp_holder},
        {5450, 31, 31, "lamp", lit_lamp},
        {5470, 110, 57, "dial", voltmeter("Voltmeter_DC", "DC", 30, 1, 5, {{0, "0"}, {10, "10"}, {20, "20"}, {30, "30"}})},
        {5460, 110, 57, "dial", voltmeter("Voltmeter_AC", "AC", 150, 10, 50, {{0, "0"}, {50, "50"}, {100, "100"}, {150, "150"}})},
        {5480, 55, 2, "needle", needle_image(0, 1, {.reach = 55, .tail = 0, .width = 2})},
        {5490, 110, 57, "cover", voltmeter_cover},
        {6000, 68, 68, "plate", selector_plate},
        {6010, 68, 68, "knob", selector_knob(0)},
        {6011, 68, 68, "knob", selector_knob(1)},
        {6012, 68, 68, "knob", selector_knob(2)},
        {6013, 68, 68, "knob", selector_knob(3)},
        {6014, 68, 68, "knob", selector_knob(4)},
    }};
}

}  // namespace art
