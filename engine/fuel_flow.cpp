// Fuel flow, "ff1" and "ff2": a needle and the fuel-used counter with its
// reset button. Until the first reset the counter shows the fuel burnt since
// the tank was full; afterwards the fuel burnt since the last reset.
#include "engine/dial_chain.h"
#include "engine/gauges.h"
#include "engine/module_state.h"
#include "family/panel_lighting.h"
#include "host/module.h"

namespace engine {
namespace {

using namespace host;

double fuel_flow_needle(ElementHeader* element);
double fuel_used_1(ElementHeader* element);
double fuel_used_2(ElementHeader* element);
std::int32_t reset_fuel_used_1(MousePoint* point, std::uint32_t flags);
std::int32_t reset_fuel_used_2(MousePoint* point, std::uint32_t flags);

constexpr double flow_scale_factor = 0.45349331;
constexpr double highest_flow = 700;
constexpr double litres_per_us_gallon = 3.7854;
constexpr double level_full_scale = 16384.0 * 512.0;  // the level token is the tank fraction x 2^23

NeedleRow flow_scale[] = {
    {.point = {106, 246}, .value = 0},
    {.point = {306, 247}, .value = 700},
};

// Readout sources: tank capacity (US gallons), tank level, tank level.
ReadoutDial ff1 = readout_dial(ff1, {
    .dial = 8528,
    .overlay = 8544,
    .readout = {.sources = {292, 291, 291}, .max_length = 4, .callback = fuel_used_1},
    .needle = {.image = 8576, .source = 638, .callback = fuel_flow_needle, .scale = scale_of(flow_scale),
               .bright_failures = family::failures_20_2, .plain_failures = family::failures_20_2},
});

ReadoutDial ff2 = readout_dial(ff2, {
    .dial = 9296,
    .overlay = 9312,
    .readout = {.sources = {298, 297, 297}, .max_length = 4, .callback = fuel_used_2},
    .needle = {.image = 9344, .source = 657, .callback = fuel_flow_needle, .scale = scale_of(flow_scale),
               .bright_failures = family::failures_20_2, .plain_failures = family::failures_20_2},
});

// The reset button below the readout takes both the click and the release;
// a second call for the same press changes nothing.
constexpr std::uint32_t reset_flags = mouse_flags::left_click | mouse_flags::left_release;

MouseRect ff1_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB28},
    {.kind = MouseRectKind::child, .box = {330, 300, 60, 60}, .cursor = cursor::hand, .flags = reset_flags,
     .function = reset_fuel_used_1},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

MouseRect ff2_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB28},
    {.kind = MouseRectKind::child, .box = {330, 300, 60, 60}, .cursor = cursor::hand, .flags = reset_flags,
     .function = reset_fuel_used_2},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

constexpr family::LightingPair ff_lighting[] = {{1, 2}, {4, 5}};

double fuel_flow_needle(ElementHeader* element) {
    const double flow = element_as<NeedleElement>(element)->source.value * flow_scale_factor;
    return limited(flow, 0, highest_flow);
}

struct FuelUsedCounter {
    double& reference;
    double& quantity;
    double& reset_done;
};

double fuel_used(ElementHeader* element, FuelUsedCounter counter) {
    auto* readout = element_as<StringElement>(element);
    const double capacity = readout->sources[0].value * litres_per_us_gallon;
    const double quantity = readout->sources[1].value / level_full_scale * capacity;
    if (counter.reset_done == 0) counter.reference = capacity;
    counter.quantity = quantity;
    const double used = counter.reference - quantity;
    format_element_text(readout, "%04d", to_int32(used));
    return used;
}

double fuel_used_1(ElementHeader* element) {
    return fuel_used(element, {fuel_reference_1, fuel_quantity_1, fuel_reset_done_1});
}
double fuel_used_2(ElementHeader* element) {
    return fuel_used(element, {fuel_reference_2, fuel_quantity_2, fuel_reset_done_2});
}

std::int32_t reset_fuel_used_1(MousePoint*, std::uint32_t) {
    fuel_reference_1 = fuel_quantity_1;
    fuel_reset_done_1 = 1;
    return 0;
}

std::int32_t reset_fuel_used_2(MousePoint*, std::uint32_t) {
    fuel_reference_2 = fuel_quantity_2;
    fuel_reset_done_2 = 1;
    return 0;
}

}  // namespace

GaugeHeader ff1_gauge = engine_gauge_header("ff1", &ff1.dial.header, ff1_mouse,
                                            family::lit_gauge_callback<panel_lit, ff_lighting>);
GaugeHeader ff2_gauge = engine_gauge_header("ff2", &ff2.dial.header, ff2_mouse,
                                            family::lit_gauge_callback<panel_lit, ff_lighting>);

}  // namespace engine
