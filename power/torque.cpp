// Torque indicators "torque1" and "torque2": the engine's torque needle, the
// power-management target pointer and a torque index set with two arrows,
// each as a bright and a plain twin that the panel lighting swaps. The
// engine-1 readout also decides whether the panel is lit.
#include "family/panel_lighting.h"
#include "host/module.h"
#include "power/dial_indicator.h"
#include "power/gauges.h"
#include "power/module_state.h"

namespace power {

// Module-wide state written here.
double panel_lit = 0;
// These are index positions in the scale's units, where 1 is 100 percent torque. The mouse
// callbacks step them and the index needles read them back.
double torque_index_1 = 1, torque_index_2 = 1;

namespace {

using namespace host;

// The panel is lit by the panel-light token once the light level passes this.
constexpr double panel_light_threshold = 20;
constexpr double index_top = 1.2;
constexpr double index_step = 0.01;

// The numbers match element positions in the `TorqueIndicator` chain, counting the dial as 0:
// overlays 1 and 2, target 4 and 5, index 6 and 7, torque 8 and 9. Position 3 is the readout,
// which has no twin. Inserting or reordering an element means renumbering these pairs.
constexpr family::LightingPair torque_lighting[] = {{1, 2}, {4, 5}, {6, 7}, {8, 9}};

// Both engines show the same target, because the value comes from the shared `target_torque` and
// not from the element.
double target_pointer(ElementHeader*) { return target_torque; }

// Reads the element's own source, so one callback serves both engines; the chain sets that source
// to the engine's torque token.
double torque_needle(ElementHeader* element) {
    return dial::limited_reading(element_as<NeedleElement>(element)->source.value);
}

// Negative torque counts as zero, and no upper limit is applied here. A source value of 0.5 shows
// as " 50" and returns 50; -0.02 shows as "  0" and returns 0.
double torque_percent(StringElement* readout) {
    double torque = readout->sources[0].value;
    if (torque < 0) torque = 0;
    const double percent = torque * 100;
    format_element_text(readout, "%3d", to_int32(percent));
    return percent;
}

// Sources: engine-1 torque, panel light level, panel lights.
double torque_1_readout(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    // The comparison is strict: at level 20 the panel stays unlit, while at 21 `panel_lit` takes
    // the value of the panel lights source. Both gauges use the result.
    panel_lit = readout->sources[1].value > panel_light_threshold ? readout->sources[2].value : 0;
    return torque_percent(readout);
}

double torque_2_readout(ElementHeader* element) { return torque_percent(element_as<StringElement>(element)); }

// The test comes before the step, so each end is passed by one step and the
// next call brings the index back.
void decrease_index(double& index) {
    // At the low end repeated calls alternate: 0 is not below 0, so it steps to -0.01, and the
    // next call sets it to 0 again.
    if (index < 0)
        index = 0;
    else
        index -= index_step;
}

void increase_index(double& index) {
    // From exactly 1.2 the index steps to about 1.21, and the following call returns it to 1.2.
    if (index > index_top)
        index = index_top;
    else
        index += index_step;
}

// Compile-time description of one engine for the templates below. `torque_index` is a reference,
// so writing through it changes the namespace-level variable.
struct Engine1 {
    static constexpr std::uint32_t dial = 10496, overlay = 10512, target = 10544, index = 10560, torque = 10528;
    static constexpr TokenId torque_token = 629, light_level = 753;
    static constexpr ElementCallback readout = torque_1_readout;
    static constexpr double& torque_index = torque_index_1;
};

// Must offer the same member names as `Engine1`, since the templates use them for either engine.
// Its readout leaves `panel_lit` alone.
struct Engine2 {
    static constexpr std::uint32_t dial = 12288, overlay = 12304, target = 12336, index = 12352, torque = 12320;
    static constexpr TokenId torque_token = 648, light_level = 5;
    static constexpr ElementCallback readout = torque_2_readout;
    static constexpr double& torque_index = torque_index_2;
};

// The engine is a template argument because the callback receives only an element. The bright and
// plain twins share one instantiation and so agree.
template <typename Engine>
double index_pointer(ElementHeader*) {
    return Engine::torque_index;
}

// Event flags are ignored, so each call the host makes for the rectangle moves the index once.
template <typename Engine>
std::int32_t index_down(MousePoint*, std::uint32_t) {
    decrease_index(Engine::torque_index);
    return 0;
}

template <typename Engine>
std::int32_t index_up(MousePoint*, std::uint32_t) {
    increase_index(Engine::torque_index);
    return 0;
}

// One chain, depth by depth; each element names the next as its only child.
template <typename Engine>
struct TorqueIndicator {
    // All six needles share this scale, so torque, target and index must use the same unit: 0 lies
    // at (104, 244) and 1 at (331, 151).
    NeedleRow scale[2] = {{.point = {104, 244}, .value = 0}, {.point = {331, 151}, .value = 1}};

    // The elements hold addresses of arrays and elements within this same object, so a copied or
    // moved indicator would still point into the old one. Each child array is named here before
    // its own initializer runs, so only its address may be used at that point.
    StaticElement dial = dial::dial_image(Engine::dial, 0x1, dial_next);
    ElementHeader* dial_next[2] = {&bright_overlay.header, nullptr};
    StaticElement bright_overlay = dial::dial_image(Engine::overlay, dial::bright_overlay_flags, bright_overlay_next);
    ElementHeader* bright_overlay_next[2] = {&plain_overlay.header, nullptr};
    StaticElement plain_overlay = dial::dial_image(Engine::overlay, dial::plain_overlay_flags, plain_overlay_next);
    ElementHeader* plain_overlay_next[2] = {&readout.header, nullptr};
    StringElement readout = dial::readout(Engine::torque_token, Engine::light_level, 10, Engine::readout, readout_next);
    ElementHeader* readout_next[2] = {&bright_target.header, nullptr};
    // The source token is 0 because `target_pointer` takes its value from a variable, unlike the
    // torque needles, which need a token to read.
    NeedleElement bright_target = dial::needle(Engine::target, dial::bright_needle_flags, family::failures_20_2, 0,
                                               target_pointer, scale, 2, bright_target_next);
    ElementHeader* bright_target_next[2] = {&plain_target.header, nullptr};
    NeedleElement plain_target = dial::needle(Engine::target, dial::plain_needle_flags, family::failures_20_2, 0,
                                              target_pointer, scale, 2, plain_target_next);
    ElementHeader* plain_target_next[2] = {&bright_index.header, nullptr};
    NeedleElement bright_index = dial::needle(Engine::index, dial::bright_needle_flags, family::no_failures, 0,
                                              index_pointer<Engine>, scale, 2, bright_index_next);
    ElementHeader* bright_index_next[2] = {&plain_index.header, nullptr};
    NeedleElement plain_index = dial::needle(Engine::index, dial::plain_needle_flags, family::no_failures, 0,
                                             index_pointer<Engine>, scale, 2, plain_index_next);
    ElementHeader* plain_index_next[2] = {&bright_torque.header, nullptr};
    NeedleElement bright_torque = dial::needle(Engine::torque, dial::bright_needle_flags, family::failures_20_2,
                                               Engine::torque_token, torque_needle, scale, 2, bright_torque_next);
    ElementHeader* bright_torque_next[2] = {&plain_torque.header, nullptr};
    NeedleElement plain_torque = dial::needle(Engine::torque, dial::plain_needle_flags, family::failures_20_2,
                                              Engine::torque_token, torque_needle, scale, 2, nullptr);

    // The arrow areas sit side by side: the left one starts at x 270, is 60 wide and ends where
    // the right one starts at 330. The end entries must stay last, in this order.
    MouseRect mouse[5] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB70},
        {.kind = MouseRectKind::child, .box = {270, 330, 60, 60}, .cursor = cursor::left_arrow,
         .flags = mouse_flags::left_click | mouse_flags::left_release, .function = index_down<Engine>},
        {.kind = MouseRectKind::child, .box = {330, 330, 60, 60}, .cursor = cursor::right_arrow,
         .flags = mouse_flags::left_click | mouse_flags::left_release, .function = index_up<Engine>},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };
};

// Static storage keeps the elements and mouse rectangles alive for the gauge headers, which are
// given pointers to them.
TorqueIndicator<Engine1> torque_1;
TorqueIndicator<Engine2> torque_2;

}  // namespace

GaugeHeader torque1_gauge = power_gauge_header("torque1", &torque_1.dial.header, torque_1.mouse,
                                               family::lit_gauge_callback<panel_lit, torque_lighting>);
GaugeHeader torque2_gauge = power_gauge_header("torque2", &torque_2.dial.header, torque_2.mouse,
                                               family::lit_gauge_callback<panel_lit, torque_lighting>);

}  // namespace power
