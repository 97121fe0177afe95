// Power management panel: a four-position rating selector, the target-torque
// readout and the torque hold of each engine, which drives its throttle
// towards the target torque.
#include "family/failures.h"
#include "host/module.h"
#include "power/gauges.h"
#include "power/module_state.h"

namespace power {

// Module-wide state written here.
double pm_mode = 0;
std::int32_t pm_engaged_1 = 0, pm_engaged_2 = 0;
double altitude_ft = 0;
double rating_temperature = 0;
double rating_limit_a = 0, rating_limit_b = 0;
double target_torque = 0;
// Below any tick count, so the first readout call already takes a hold step and records real
// torques for the damping term.
double hold_next_tick = -1;
double hold_wrapped_at = -1;
double throttle_command_1 = 0, throttle_command_2 = 0;
double previous_torque_1 = 0, previous_torque_2 = 0;

namespace {

using namespace host;

constexpr EventId throttle_1_set = 0x1011C;
constexpr EventId throttle_2_set = 0x1011D;

constexpr double highest_rating_mode = 3;
constexpr double highest_throttle_command = 16380;
// The due test is strict, so steps come at least seven ticks apart: a step at tick 100 stores 106,
// tick 106 is still too early and 107 acts.
constexpr double hold_interval_ticks = 6;

constexpr std::uint32_t readout_text_colour = 0x0D71F5;
constexpr std::uint32_t readout_background = 0x0A0A0A;
constexpr std::uint32_t readout_highlight = 0x5C5C5C;
constexpr std::uint32_t readout_draw_flags = 0x25;
constexpr std::uint32_t readout_characters = 3;

// Declared ahead because the elements and mouse rectangles below take the addresses of these
// callbacks, while their bodies come after the tables.
double target_torque_display(ElementHeader* element);
double rating_sampler(ElementHeader* element);
double hold_lamp_1(ElementHeader* element);
double hold_lamp_2(ElementHeader* element);
double rating_selector(ElementHeader* element);
std::int32_t toggle_hold_1(MousePoint* point, std::uint32_t flags);
std::int32_t toggle_hold_2(MousePoint* point, std::uint32_t flags);
std::int32_t selector_right(MousePoint* point, std::uint32_t flags);
std::int32_t selector_left(MousePoint* point, std::uint32_t flags);

// Sources: engine-1 torque, tick count, engine-2 torque.
StringElement target_readout{
    .header = {.kind = ElementKind::string, .position = {37, 157}, .image_flags = 0x6,
               .failures = family::failures_20_3},
    .sources = {{.id = 629}, {.id = 1}, {.id = 648}},
    .callback = target_torque_display,
    .size = {80, 30},
    .text_colour = readout_text_colour,
    .background_colour = readout_background,
    .highlight_colour = readout_highlight,
    .font = "Quartz",
    .weight = 400,
    .charset = 1,
    .draw_flags = readout_draw_flags,
    .max_length = readout_characters,
};

// Never visible: it only samples engine-2 torque, temperature and altitude
// after the readout above has used the previous sample.
StringElement rating_sample{
    .header = {.kind = ElementKind::string, .position = {83, 157}, .image_flags = 0x6,
               .failures = family::failures_20_3},
    .sources = {{.id = 648}, {.id = 341}, {.id = 73}},
    .callback = rating_sampler,
    .size = {0, 0},
    .text_colour = readout_text_colour,
    .background_colour = readout_background,
    .highlight_colour = readout_highlight,
    .font = "Quartz",
    .weight = 400,
    .charset = 1,
    .draw_flags = readout_draw_flags,
    .max_length = readout_characters,
};

IconElement hold_button_1{
    .header = {.kind = ElementKind::icon, .image_id = 8448, .position = {14, 207}, .image_flags = 0x7,
               .failures = family::failures_20_3},
    .callback = hold_lamp_1,
    .switch_type = 3,
    .image_count = 2,
    .scale = 0,
};

IconElement hold_button_2{
    .header = {.kind = ElementKind::icon, .image_id = 8448, .position = {91, 207}, .image_flags = 0x7,
               .failures = family::failures_20_3},
    .callback = hold_lamp_2,
    .switch_type = 3,
    .image_count = 2,
    .scale = 0,
};

IconElement selector{
    .header = {.kind = ElementKind::icon, .image_id = 8192, .position = {19, 30}, .image_flags = 0x3,
               .failures = family::failures_20_0},
    .callback = rating_selector,
    .switch_type = 3,
    .image_count = 4,
    .scale = 0,
};

ElementHeader* panel_children[] = {&target_readout.header, &rating_sample.header, &hold_button_1.header,
                                   &hold_button_2.header, &selector.header, nullptr};

StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 4096, .image_flags = 0x1,
                               .children = panel_children}};

// The hold boxes start at the same positions as their icons. The two selector boxes meet at x =
// 75, so a click left of that line steps the rating down and one right of it steps it up.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAD91},
    {.kind = MouseRectKind::child, .box = {14, 207, 50, 50}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_hold_1},
    {.kind = MouseRectKind::child, .box = {91, 207, 50, 50}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_hold_2},
    {.kind = MouseRectKind::child, .box = {75, 36, 50, 80}, .cursor = cursor::right_arrow,
     .flags = mouse_flags::left_click, .function = selector_right},
    {.kind = MouseRectKind::child, .box = {25, 36, 50, 80}, .cursor = cursor::left_arrow,
     .flags = mouse_flags::left_click, .function = selector_left},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---- target torque and torque hold ------------------------------------------------------

// The limit both rating limits stand against; a propeller speed average of
// 78.15 percent of 1200 rpm leaves it unscaled.
double common_rating_term() {
    // Dividing by 12 turns rpm into percent of 1200, and by 2 averages the engines. Both at 1200
    // rpm give 100 and a factor of about 0.72; both at zero, as before the propeller needles have
    // run, give a factor of 2.
    const double mean_prop_percent = (np1_rpm + np2_rpm) / 12 / 2;
    return (114 - 0.0023 * altitude_ft - 0.58 * rating_temperature) * (2 - mean_prop_percent / 78.15);
}

// Mode 0 takes the larger of `k` and each limit's own formula. At 10000 ft, temperature 10 and a
// mean of 78.15 percent, `k` is 85.2, limit a rises from 73.1 to 85.2 and limit b stays at 89.58,
// so the target becomes 0.852.
void update_rating_limits(double k) {
    if (pm_mode == 0) {
        rating_limit_a = 114 - 0.00337 * altitude_ft - 0.72 * rating_temperature;
        rating_limit_b = 91.78 - 0.00022 * altitude_ft;
        if (k > rating_limit_a) rating_limit_a = k;
        if (k > rating_limit_b) rating_limit_b = k;
        // Capping b alone is enough, because the target is the smaller of the two limits: with `k`
        // at 120 both rise to 120, b drops to 100 and the target is 1.0.
        if (rating_limit_b > 100) rating_limit_b = 100;
        return;
    }
    // Exact comparison of doubles works here because the selector only moves in whole steps from 0
    // and is clamped at both ends.
    if (pm_mode == 1) rating_limit_a = k;
    if (pm_mode == 2) rating_limit_a = 0.95 * k;
    if (pm_mode == 3) rating_limit_a = 0.85 * k;
    if (pm_mode == 1 || pm_mode == 2 || pm_mode == 3) rating_limit_b = 90;
}

// Proportional on the torque error, damped by the torque change since the
// last step; the stored command carries on from where it was left.
void hold_engine(double& command, double torque, double previous_torque, EventId throttle_set) {
    // With target 0.90, torque 0.80 and previous torque 0.78, the error adds 80 and the rising
    // torque takes off 32, so the command grows by 48.
    command = command + 800 * (target_torque - torque) + 1600 * (previous_torque - torque);
    // The clamped value is what gets stored. Without this the sum would keep growing while the
    // torque stays short of the target, and the throttle would be slow to come back afterwards.
    if (command < 0) command = 0;
    if (command > highest_throttle_command) command = highest_throttle_command;
    trigger_key_event_value(throttle_set, command);
}

// A next tick taken round is only due once the count itself has wrapped:
// otherwise every count up to 65535 would be past it and the hold would step
// on every frame until the wrap.
bool hold_step_due(double tick) {
    // A step at tick 65530 stores 10 as the next tick and 65530 here. Counts from 65530 up are
    // refused; once the count has wrapped to, say, 3, the mark is cleared and the plain test waits
    // for 11.
    if (hold_wrapped_at >= 0) {
        if (tick >= hold_wrapped_at) return false;
        hold_wrapped_at = -1;
    }
    return tick > hold_next_tick;
}

// Both engines share one schedule, which runs on even when neither hold is engaged.
void torque_hold_step(double torque_1, double torque_2, double tick) {
    if (pm_engaged_1 != 0) hold_engine(throttle_command_1, torque_1, previous_torque_1, throttle_1_set);
    if (pm_engaged_2 != 0) hold_engine(throttle_command_2, torque_2, previous_torque_2, throttle_2_set);
    // The tick count wraps at 16 bits: a next tick beyond 65532 is taken round.
    hold_next_tick = tick + hold_interval_ticks;
    // Cleared on each step, so that only a step which takes the next tick round leaves a mark
    // behind.
    hold_wrapped_at = -1;
    if (hold_next_tick > 65532) {
        hold_next_tick = tick + 12 - 65532;
        hold_wrapped_at = tick;
    }
    // Stored after both engines have used the old values, or the damping term would be zero.
    // Storing them for a disengaged engine too means that engaging it later compares against a
    // recent torque.
    previous_torque_1 = torque_1;
    previous_torque_2 = torque_2;
}

// The control work hangs on this readout's callback: limits first, then the target, then the hold
// step, so a step uses the target of the same call. Temperature and altitude are still 0 on the
// first call, before the sampler has run.
double target_torque_display(ElementHeader* element) {
    auto* readout = element_as<StringElement>(element);
    const double torque_1 = readout->sources[0].value;
    const double tick = readout->sources[1].value;
    const double torque_2 = readout->sources[2].value;

    update_rating_limits(common_rating_term());
    // The limits are in percent, but the torques are compared as fractions, hence the division.
    target_torque = (rating_limit_b < rating_limit_a ? rating_limit_b : rating_limit_a) / 100;
    if (hold_step_due(tick)) torque_hold_step(torque_1, torque_2, tick);

    const std::int32_t percent = to_int32(target_torque * 100);
    format_element_text(readout, "%03d", percent);
    return percent;
}

double rating_sampler(ElementHeader* element) {
    auto* sample = element_as<StringElement>(element);
    const double torque_2_percent = sample->sources[0].value * 100;
    format_element_text(sample, "%03d", to_int32(torque_2_percent));
    rating_temperature = sample->sources[1].value;
    // Converts metres to feet with a rounded factor: a reading of 3050 gives 10000.
    altitude_ft = sample->sources[2].value / 0.305;
    return torque_2_percent;
}

// ---- lamps and selector -----------------------------------------------------------------

double hold_lamp_1(ElementHeader*) { return pm_engaged_1 != 0 ? 1 : 0; }
double hold_lamp_2(ElementHeader*) { return pm_engaged_2 != 0 ? 1 : 0; }
// The mode doubles as the image index, so its range of 0 to 3 has to match the selector's four
// images.
double rating_selector(ElementHeader*) { return pm_mode; }

std::int32_t toggle_hold_1(MousePoint*, std::uint32_t) {
    // Only the flag changes. Disengaging stops further throttle events, and engaging again resumes
    // from the stored command, not from the throttle's present position.
    pm_engaged_1 = pm_engaged_1 == 0 ? 1 : 0;
    return 0;
}

std::int32_t toggle_hold_2(MousePoint*, std::uint32_t) {
    pm_engaged_2 = pm_engaged_2 == 0 ? 1 : 0;
    return 0;
}

std::int32_t selector_right(MousePoint*, std::uint32_t) {
    pm_mode += 1;
    // Stops at the end position instead of going round. A mode outside 0 to 3 would match no
    // branch in `update_rating_limits` and leave the old limits in force.
    if (pm_mode > highest_rating_mode) pm_mode = highest_rating_mode;
    return 0;
}

std::int32_t selector_left(MousePoint*, std::uint32_t) {
    pm_mode -= 1;
    if (pm_mode < 0) pm_mode = 0;
    return 0;
}

}  // namespace

// No gauge callback is given, so it defaults to null and the panel's work is done by its element
// and mouse callbacks.
GaugeHeader power_management_gauge = power_gauge_header("power.management", &panel.header, mouse);

}  // namespace power
