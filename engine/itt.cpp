// Inter-turbine temperature, "itt1" and "itt2": a needle and a four-digit
// readout. The "itt1" readout also decides the panel lighting of the module.
#include "engine/dial_chain.h"
#include "engine/gauges.h"
#include "engine/module_state.h"
#include "family/panel_lighting.h"
#include "host/module.h"

namespace engine {
namespace {

using namespace host;

double itt_needle(ElementHeader* element);
double itt1_readout(ElementHeader* element);
double itt2_readout(ElementHeader* element);

// The sensor reading r shows as r x 0.475 - 230 degrees; the needle stops at
// the readings 500 and 3200.
constexpr double itt_scale_factor = 0.475;
constexpr double itt_offset = 230;
// As degrees the two stops are 500 x 0.475 - 230 = 7.5 and 3200 x 0.475 - 230 = 1290.
constexpr double lowest_needle_reading = 500;
constexpr double highest_needle_reading = 3200;
constexpr double lights_on_above = 20;  // token 753

// The values are degrees, not sensor readings. The scale is uneven: 0 and 500 lie close together
// on the left and 1000 far over on the right, so the middle row matters.
NeedleRow itt_scale[] = {
    {.point = {106, 246}, .value = 0},
    {.point = {99, 180}, .value = 500},
    {.point = {313, 229}, .value = 1000},
};

// Readout sources: reading, lights switch (token 753), panel light level (token 10).
ReadoutDial itt1 = readout_dial(itt1, {
    .dial = 8192,
    .overlay = 8208,
    .readout = {.sources = {631, 753, 10}, .max_length = 4, .callback = itt1_readout},
    .needle = {.image = 8224, .source = 631, .callback = itt_needle, .scale = scale_of(itt_scale),
               .bright_failures = family::failures_20_2, .plain_failures = family::failures_20_2},
});

// Same layout as "itt1" with engine 2's images and reading token, and its own readout callback,
// which leaves the lighting alone.
ReadoutDial itt2 = readout_dial(itt2, {
    .dial = 8960,
    .overlay = 8976,
    .readout = {.sources = {650, 335, 10}, .max_length = 4, .callback = itt2_readout},
    .needle = {.image = 8992, .source = 650, .callback = itt_needle, .scale = scale_of(itt_scale),
               .bright_failures = family::failures_20_2, .plain_failures = family::failures_20_2},
});

MouseRect itt_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB1D},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Depths in the chain: 1 and 2 are the overlays, 4 and 5 the needles. Depth 3, the readout,
// belongs to no pair.
constexpr family::LightingPair itt_lighting[] = {{1, 2}, {4, 5}};

double itt_degrees(double reading) { return reading * itt_scale_factor - itt_offset; }

double itt_needle(ElementHeader* element) {
    const double reading = element_as<NeedleElement>(element)->source.value;
    // The limits apply to the reading before conversion; clamping after it would need them
    // restated in degrees.
    return itt_degrees(limited(reading, lowest_needle_reading, highest_needle_reading));
}

double itt_readout(StringElement* readout) {
    // Unlike the needle, the readout is not clamped: a reading of 0 shows as "-230", and 2000 as
    // "0720".
    const double degrees = itt_degrees(readout->sources[0].value);
    format_element_text(readout, "%04d", to_int32(degrees));
    return degrees;
}

double itt1_readout(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    // The indices follow the order of the sources list in itt1, so reordering that list breaks the
    // lighting. The switch must be strictly above 20: at exactly 20 the result is 0. The value
    // then holds for all gauges until this callback runs again.
    panel_lit = readout->sources[1].value > lights_on_above ? readout->sources[2].value : 0;
    return itt_readout(readout);
}

// Shares the formatting with engine 1 but never writes panel_lit, so the module's lighting has a
// single writer.
double itt2_readout(ElementHeader* element) { return itt_readout(element_as<StringElement>(element)); }

}  // namespace

GaugeHeader itt1_gauge = engine_gauge_header("itt1", &itt1.dial.header, itt_mouse,
                                             family::lit_gauge_callback<panel_lit, itt_lighting>);
GaugeHeader itt2_gauge = engine_gauge_header("itt2", &itt2.dial.header, itt_mouse,
                                             family::lit_gauge_callback<panel_lit, itt_lighting>);

}  // namespace engine
