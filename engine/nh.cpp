// Gas generator speed, "nh1" and "nh2": a needle and a three-digit percent readout.
#include "engine/dial_chain.h"
#include "engine/gauges.h"
#include "engine/module_state.h"
#include "family/panel_lighting.h"
#include "host/module.h"

namespace engine {
namespace {

using namespace host;

// One pair of callbacks serves both engines: each reads its value from the element it is given and
// keeps no state per engine.
double nh_needle(ElementHeader* element);
double nh_readout(ElementHeader* element);

// The token already is a percentage, so the scale runs from 0 to 100 with no conversion factor.
NeedleRow nh_scale[] = {
    {.point = {106, 246}, .value = 0},
    {.point = {349, 200}, .value = 100},
};

ReadoutDial nh1 = readout_dial(nh1, {
    .dial = 8448,
    .overlay = 8464,
    .readout = {.sources = {624, 335, 10}, .max_length = 3, .callback = nh_readout},
    .needle = {.image = 8480, .source = 624, .callback = nh_needle, .scale = scale_of(nh_scale)},
});

// Only engine 2's plain needle carries a failure list.
ReadoutDial nh2 = readout_dial(nh2, {
    .dial = 9216,
    .overlay = 9232,
    .readout = {.sources = {643, 335, 10}, .max_length = 3, .callback = nh_readout},
    .needle = {.image = 9248, .source = 643, .callback = nh_needle, .scale = scale_of(nh_scale),
               .plain_failures = family::failures_20_3},
});

MouseRect nh_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB21},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Depths 1 and 2 are the overlays, 4 and 5 the needles; the readout at depth 3 lies between them
// and is left out.
constexpr family::LightingPair nh_lighting[] = {{1, 2}, {4, 5}};

// The value goes out unclamped: a speed of 104 is returned as 104, although the last scale row is
// 100.
double nh_needle(ElementHeader* element) { return element_as<NeedleElement>(element)->source.value; }

double nh_readout(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    const double percent = readout->sources[0].value;
    // Pads with zeros to at least three characters, so 97 shows as "097" and 100 fills the readout
    // exactly. The returned percentage is the unconverted double.
    format_element_text(readout, "%03d", to_int32(percent));
    return percent;
}

}  // namespace

GaugeHeader nh1_gauge = engine_gauge_header("nh1", &nh1.dial.header, nh_mouse,
                                            family::lit_gauge_callback<panel_lit, nh_lighting>);
GaugeHeader nh2_gauge = engine_gauge_header("nh2", &nh2.dial.header, nh_mouse,
                                            family::lit_gauge_callback<panel_lit, nh_lighting>);

}  // namespace engine
