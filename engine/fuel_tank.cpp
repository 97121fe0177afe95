// Tank contents, "fuel1" and "fuel2": a needle over the tank fraction and the
// low-fuel lamp.
#include "engine/dial_chain.h"
#include "engine/gauges.h"
#include "engine/module_state.h"
#include "family/panel_lighting.h"
#include "host/module.h"

namespace engine {
namespace {

using namespace host;

// Declared ahead because the dial layouts below name these callbacks in their initialisers, before
// the definitions.
double tank_needle(ElementHeader* element);
double low_fuel_lamp(ElementHeader* element);

// The level token is the tank fraction x 2^23; the gauge divides by a
// slightly larger number, so a full tank reads just under 1.
constexpr double level_per_tank = 8388610;
// The clamp lies above a full tank: 10003200 / 8388610 is about 1.19, so a full level of 8388608
// passes unchanged.
constexpr double highest_level = 10003200;
// Compared with the fraction of a tank, not with the raw token: a tenth is a token value of about
// 838861.
constexpr double low_fuel_below = 0.1;

NeedleRow tank_scale[] = {
    {.point = {13, 122}, .value = 0},
    {.point = {86, 122}, .value = 1},
};

// Both tanks share the scale, failure lists, pivot and rotation point; just the image and the
// level token differ, so a change here moves both needles.
constexpr NeedleLayout tank_needle_of(std::uint32_t image, TokenId source) {
    return {.image = image, .source = source, .callback = tank_needle, .scale = scale_of(tank_scale),
            .bright_failures = family::failures_20_2, .plain_failures = family::failures_20_2,
            .pivot = tank_needle_pivot, .rotation_point = tank_needle_rotation_point};
}

// The needle and the lamp read the same token, 291 here and 297 for the second tank; change them
// together.
TankDial fuel1 = tank_dial(fuel1, {
    .dial = 9552,
    .overlay = 9568,
    .needle = tank_needle_of(9584, 291),
    .low_fuel = {.image = 9600, .position = {30, 12}, .flags = 0x5, .source = 291, .callback = low_fuel_lamp},
});

TankDial fuel2 = tank_dial(fuel2, {
    .dial = 9728,
    .overlay = 9744,
    .needle = tank_needle_of(9760, 297),
    .low_fuel = {.image = 9776, .position = {30, 12}, .flags = 0x5, .source = 297, .callback = low_fuel_lamp},
});

MouseRect fuel_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB26},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// The numbers match depths in the element chain: 1 and 2 are the two overlays, 3 and 4 the two
// needles. The lamp at depth 5 is in no pair.
constexpr family::LightingPair fuel_lighting[] = {{1, 2}, {3, 4}};

double tank_needle(ElementHeader* element) {
    // The raw token is clamped first and divided afterwards, so the limits are in token units. A
    // level of 4194305 gives 0.5, halfway between the two scale rows.
    return limited(element_as<NeedleElement>(element)->source.value, 0, highest_level) / level_per_tank;
}

// Image 0 is the lit lamp.
double low_fuel_lamp(ElementHeader* element) {
    // The test is strict: 838860 is just under a tenth and lights the lamp, 838861 leaves it dark.
    return element_as<IconElement>(element)->source.value / level_per_tank < low_fuel_below ? 0 : 1;
}

}  // namespace

// The size is passed explicitly because the header function otherwise uses the family size of the
// round dials.
GaugeHeader fuel1_gauge = engine_gauge_header("fuel1", &fuel1.dial.header, fuel_mouse,
                                              family::lit_gauge_callback<panel_lit, fuel_lighting>,
                                              tank_gauge_size_mm);
GaugeHeader fuel2_gauge = engine_gauge_header("fuel2", &fuel2.dial.header, fuel_mouse,
                                              family::lit_gauge_callback<panel_lit, fuel_lighting>,
                                              tank_gauge_size_mm);

}  // namespace engine
