// Propeller-speed indicators "proprpm1" and "proprpm2". Each readout also
// governs its propeller: while the condition lever stands in its first two
// detents it nudges the propeller lever towards the target speed. "proprpm2"
// shows the speed the engine-2 propeller hold lets it show.
#include "family/panel_lighting.h"
#include "host/module.h"
#include "power/dial_indicator.h"
#include "power/gauges.h"
#include "power/module_state.h"
#include "power/propeller_hold.h"

namespace power {

// Module-wide state written here.
double np1_rpm = 0;
double np2_rpm = 0;
double prop_target_1 = 0, prop_target_2 = 0;

namespace {

using namespace host;

constexpr double full_lever_travel = 16380;
constexpr double rpm_per_percent = 12;  // percent of 1200 rpm
// The governor leaves speeds within this many percent of the target alone.
constexpr double governor_dead_band = 0.5;
// Lever units per percent of speed error.
constexpr double governor_gain = 8;
constexpr double full_target_percent = 100;
// From the third rating selector position on, the propellers are governed lower.
constexpr double reduced_target_percent = 82.5;
constexpr double first_reduced_rating = 2;

constexpr family::LightingPair propeller_lighting[] = {{1, 2}, {4, 5}};

double propeller_1_needle(ElementHeader* element) {
    np1_rpm = dial::limited_reading(element_as<NeedleElement>(element)->source.value);
    return np1_rpm;
}

double propeller_2_needle(ElementHeader* element) {
    return hold_display_step(element_as<NeedleElement>(element)->source.value);
}

void govern(double speed_percent, double lever, double condition_state, double& target, EventId lever_set) {
    if (condition_state == 1)
        target = pm_mode < first_reduced_rating ? full_target_percent : reduced_target_percent;
    else if (condition_state == 0)
        target = full_target_percent;
    else
        return;
    if (speed_percent + governor_dead_band < target || speed_percent - governor_dead_band > target)
        trigger_key_event_value(lever_set, lever - governor_gain * (speed_percent - target));
}

double show_speed(StringElement* readout, double speed_percent) {
    format_element_text(readout, "%3d", to_int32(speed_percent));
    return speed_percent;
}

// Sources: propeller-1 speed, airspeed, propeller-1 lever.
double propeller_1_readout(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    const double lever = readout->sources[2].value * full_lever_travel;
    double speed = readout->sources[0].value;
    if (speed < 0) speed = 0;
    const double percent = speed / rpm_per_percent;
    govern(percent, lever, condition_state_1, prop_target_1, 0x10183);
    return show_speed(readout, percent);
}

// Governs on the speed as shown, which the propeller hold may hold at 0.
double propeller_2_readout(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    const double lever = readout->sources[2].value * full_lever_travel;
    const double percent = np2_shown / rpm_per_percent;
    govern(percent, lever, condition_state_2, prop_target_2, 0x10184);
    return show_speed(readout, percent);
}

struct Engine1 {
    static constexpr TokenId speed = 700, lever = 559;
    static constexpr std::uint32_t plain_needle = 12576;
    static constexpr ElementCallback readout = propeller_1_readout;
    static constexpr ElementCallback needle = propeller_1_needle;
};

struct Engine2 {
    static constexpr TokenId speed = 708, lever = 569;
    static constexpr std::uint32_t plain_needle = 12832;
    static constexpr ElementCallback readout = propeller_2_readout;
    static constexpr ElementCallback needle = propeller_2_needle;
};

constexpr std::uint32_t dial_image = 12544, overlay_image = 12560, bright_needle_image = 12576;
constexpr TokenId airspeed = 61;

// One chain, depth by depth; each element names the next as its only child.
template <typename Engine>
struct PropellerIndicator {
    NeedleRow scale[2] = {{.point = {104, 244}, .value = 0}, {.point = {329, 152}, .value = 1200}};

    StaticElement dial = dial::dial_image(dial_image, 0x1, dial_next);
    ElementHeader* dial_next[2] = {&bright_overlay.header, nullptr};
    StaticElement bright_overlay = dial::dial_image(overlay_image, dial::bright_overlay_flags, bright_overlay_next);
    ElementHeader* bright_overlay_next[2] = {&plain_overlay.header, nullptr};
    StaticElement plain_overlay = dial::dial_image(overlay_image, dial::plain_overlay_flags, plain_overlay_next);
    ElementHeader* plain_overlay_next[2] = {&readout.header, nullptr};
    StringElement readout = dial::readout(Engine::speed, airspeed, Engine::lever, Engine::readout, readout_next);
    ElementHeader* readout_next[2] = {&bright_needle.header, nullptr};
    NeedleElement bright_needle = dial::needle(bright_needle_image, dial::bright_needle_flags, family::no_failures,
                                               Engine::speed, Engine::needle, scale, 2, bright_needle_next);
    ElementHeader* bright_needle_next[2] = {&plain_needle.header, nullptr};
    NeedleElement plain_needle = dial::needle(Engine::plain_needle, dial::plain_needle_flags, family::no_failures,
                                              Engine::speed, Engine::needle, scale, 2, nullptr);

    MouseRect mouse[3] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB58},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };
};

PropellerIndicator<Engine1> propeller_1;
PropellerIndicator<Engine2> propeller_2;

}  // namespace

GaugeHeader proprpm1_gauge = power_gauge_header("proprpm1", &propeller_1.dial.header, propeller_1.mouse,
                                                family::lit_gauge_callback<panel_lit, propeller_lighting>);
GaugeHeader proprpm2_gauge = power_gauge_header("proprpm2", &propeller_2.dial.header, propeller_2.mouse,
                                                family::lit_gauge_callback<panel_lit, propeller_lighting>);

}  // namespace power
