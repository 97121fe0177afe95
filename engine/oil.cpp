// Oil, "oil1" and "oil2": temperature and pressure needles on one dial and
// the low oil pressure lamp.
#include "engine/dial_chain.h"
#include "engine/gauges.h"
#include "engine/module_state.h"
#include "family/panel_lighting.h"
#include "host/module.h"

namespace engine {
namespace {

using namespace host;

// Each callback reads just its own element's source, so both engines can share all three.
double oil_temperature_needle(ElementHeader* element);
double oil_pressure_needle(ElementHeader* element);
double low_oil_pressure_lamp(ElementHeader* element);

constexpr double lowest_temperature = 507;
// The clamp reaches past the end mark: the scale stops at 580, yet a temperature of 600 is passed
// on as 600. At the low end clamp and scale agree at 507.
constexpr double highest_temperature = 620;
// Also well above the last scale mark, which is 28000.
constexpr double highest_pressure = 100000;
constexpr double low_pressure_below = 5000;

// The temperature scale runs down the right of the dial from 580 to 507.
NeedleRow temperature_scale[] = {
    {.point = {266, 66}, .value = 580},
    {.point = {304, 309}, .value = 507},
};

// Runs up the left side of the dial, opposite the temperature scale: y falls from 320 to 89 as the
// pressure rises.
NeedleRow pressure_scale[] = {
    {.point = {93, 320}, .value = 0},
    {.point = {95, 89}, .value = 28000},
};

// Temperature needles carry failure lists for both the bright and the plain version; the pressure
// needles below have none.
constexpr NeedleLayout temperature_needle(std::uint32_t image, TokenId source) {
    return {.image = image, .source = source, .callback = oil_temperature_needle,
            .scale = scale_of(temperature_scale), .bright_failures = family::failures_20_2,
            .plain_failures = family::failures_20_2, .pivot = oil_needle_pivot};
}

// Uses the same pivot as the temperature needle, since both turn on one dial.
constexpr NeedleLayout pressure_needle(std::uint32_t image, TokenId source) {
    return {.image = image, .source = source, .callback = oil_pressure_needle, .scale = scale_of(pressure_scale),
            .pivot = oil_needle_pivot};
}

// Both needles draw the same bitmap, 8736. The lamp watches the pressure token, 562, so it follows
// the needle beside it.
OilDial oil1 = oil_dial(oil1, {
    .dial = 8704,
    .overlay = 8720,
    .temperature = temperature_needle(8736, 561),
    .pressure = pressure_needle(8736, 562),
    .low_pressure = {.image = 8741, .position = {50, 332}, .flags = 0x7, .source = 562,
                     .callback = low_oil_pressure_lamp},
});

// Engine 2 repeats the layout with its own images and tokens: 571 for temperature, 572 for
// pressure and the lamp.
OilDial oil2 = oil_dial(oil2, {
    .dial = 9472,
    .overlay = 9488,
    .temperature = temperature_needle(9504, 571),
    .pressure = pressure_needle(9504, 572),
    .low_pressure = {.image = 9509, .position = {50, 332}, .flags = 0x7, .source = 572,
                     .callback = low_oil_pressure_lamp},
});

MouseRect oil_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB4E},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Three pairs, one more than on the other dials, because there are two needles: overlays at 1 and
// 2, temperature at 3 and 4, pressure at 5 and 6.
constexpr family::LightingPair oil_lighting[] = {{1, 2}, {3, 4}, {5, 6}};

double oil_temperature_needle(ElementHeader* element) {
    // A value below the scale rests on its lowest mark: 450 becomes 507.
    return limited(element_as<NeedleElement>(element)->source.value, lowest_temperature, highest_temperature);
}

double oil_pressure_needle(ElementHeader* element) {
    return limited(element_as<NeedleElement>(element)->source.value, 0, highest_pressure);
}

// Image 0 is the lit lamp.
double low_oil_pressure_lamp(ElementHeader* element) {
    // Strictly below the limit: 4999 lights the lamp and 5000 does not. The raw source is used,
    // without the needle's clamp.
    return element_as<IconElement>(element)->source.value < low_pressure_below ? 0 : 1;
}

}  // namespace

GaugeHeader oil1_gauge = engine_gauge_header("oil1", &oil1.dial.header, oil_mouse,
                                             family::lit_gauge_callback<panel_lit, oil_lighting>);
GaugeHeader oil2_gauge = engine_gauge_header("oil2", &oil2.dial.header, oil_mouse,
                                             family::lit_gauge_callback<panel_lit, oil_lighting>);

}  // namespace engine
