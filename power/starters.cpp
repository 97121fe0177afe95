// Engine start panel: a six-position start selector, one start button per
// engine, and the button and lamps of the engine-2 propeller hold. The hold
// also decides what "proprpm2" shows: its needle runs the display step below.
#include "family/failures.h"
#include "host/module.h"
#include "power/gauges.h"
#include "power/module_state.h"
#include "power/propeller_hold.h"

namespace power {

// Module-wide state written here.
double start_selector = 4;
double start_request_1 = 0, start_request_2 = 0;
double start_cycle_1 = 0, start_cycle_2 = 0;
double first_start_1 = 1, first_start_2 = 1;
double start_reading_1 = 0, start_reading_2 = 0;
double prop_hold = 0;
double prop_hold_moving = 0;
double prop_hold_restart = 0;
double np2_shown = 0;
double np2_goal = 0;

namespace {

using namespace host;

constexpr EventId throttle_2_set = 0x1011D;

constexpr double highest_start_position = 5;
// Positions below this one let a start request through to the starter.
constexpr double start_off_position = 4;
// A start counts as completed once the engine's start reading exceeds this.
constexpr double start_completed_reading = 700;
constexpr double propeller_turning_rpm = 50;
// The shown speed closes this share of the gap to its goal on every call,
// and snaps to the goal within this many rpm of it.
constexpr double hold_approach = 0.02;
constexpr double hold_snap_rpm = 10;

// What differs between the two engines' start logic.
struct StartEngine {
    TokenId start_reading;
    EventId starter;
    EventId propeller_lever_set;
    double& request;
    double& cycle;
    double& first_start;
    double& reading;
    const double& condition_shown;
    const double& propeller_rpm;
};

StartEngine start_engine_1{.start_reading = 567, .starter = 0x1018C, .propeller_lever_set = 0x10183,
                           .request = start_request_1, .cycle = start_cycle_1, .first_start = first_start_1,
                           .reading = start_reading_1, .condition_shown = condition_shown_1,
                           .propeller_rpm = np1_rpm};
StartEngine start_engine_2{.start_reading = 577, .starter = 0x10192, .propeller_lever_set = 0x10184,
                           .request = start_request_2, .cycle = start_cycle_2, .first_start = first_start_2,
                           .reading = start_reading_2, .condition_shown = condition_shown_2,
                           .propeller_rpm = np2_rpm};

double start_selector_image(ElementHeader* element);
double start_logic_1(ElementHeader* element);
double start_logic_2(ElementHeader* element);
double hold_button_image(ElementHeader* element);
double hold_engaged_lamp(ElementHeader* element);
double hold_transition_lamp(ElementHeader* element);
double condition_lever_lamp(ElementHeader* element);
std::int32_t press_start_1(MousePoint* point, std::uint32_t flags);
std::int32_t press_start_2(MousePoint* point, std::uint32_t flags);
std::int32_t selector_left(MousePoint* point, std::uint32_t flags);
std::int32_t selector_right(MousePoint* point, std::uint32_t flags);
std::int32_t press_hold(MousePoint* point, std::uint32_t flags);

IconElement selector_knob{
    .header = {.kind = ElementKind::icon, .image_id = 9728, .position = {106, 51}, .image_flags = 0x3,
               .failures = family::failures_20_0},
    .callback = start_selector_image,
    .switch_type = 3,
    .image_count = 6,
    .scale = 0,
};

IconElement start_button_1{
    .header = {.kind = ElementKind::icon, .image_id = 9984, .position = {11, 71}, .image_flags = 0x7,
               .failures = family::failures_20_0},
    .source = {.id = 563},  // engine-1 starter engaged
    .callback = start_logic_1,
    .switch_type = 3,
    .image_count = 3,
    .scale = 0,
};

IconElement start_button_2{
    .header = {.kind = ElementKind::icon, .image_id = 9984, .position = {241, 71}, .image_flags = 0x7,
               .failures = family::failures_20_0},
    .source = {.id = 573},  // engine-2 starter engaged
    .callback = start_logic_2,
    .switch_type = 3,
    .image_count = 3,
    .scale = 0,
};

IconElement hold_button{
    .header = {.kind = ElementKind::icon, .image_id = 10256, .position = {142, 144}, .image_flags = 0x3,
               .failures = family::failures_20_0},
    .source = {.id = 643},
    .callback = hold_button_image,
    .switch_type = 3,
    .image_count = 3,
    .scale = 0.5,
};

// Each lamp has one bitmap: index 0 is the lit lamp, 1 draws nothing.
IconElement hold_engaged{
    .header = {.kind = ElementKind::icon, .image_id = 10272, .position = {30, 154}, .image_flags = 0x7,
               .failures = family::failures_20_3},
    .callback = hold_engaged_lamp,
    .switch_type = 3,
    .image_count = 2,
    .scale = 0.5,
};

IconElement hold_transition{
    .header = {.kind = ElementKind::icon, .image_id = 10304, .position = {225, 172}, .image_flags = 0x7,
               .failures = family::failures_20_3},
    .callback = hold_transition_lamp,
    .switch_type = 3,
    .image_count = 2,
    .scale = 0.5,
};

IconElement condition_lever{
    .header = {.kind = ElementKind::icon, .image_id = 10288, .position = {225, 154}, .image_flags = 0x7,
               .failures = family::failures_20_3},
    .callback = condition_lever_lamp,
    .switch_type = 3,
    .image_count = 2,
    .scale = 0.5,
};

ElementHeader* panel_children[] = {&selector_knob.header,   &start_button_1.header,  &start_button_2.header,
                                   &hold_button.header,     &hold_engaged.header,    &hold_transition.header,
                                   &condition_lever.header, nullptr};

StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 9472, .image_flags = 0x1,
                               .children = panel_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::parent, .box = {8, 71, 50, 50}, .help_id = 0xAB63},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 50}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = press_start_1},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {238, 71, 50, 50}, .help_id = 0xAB64},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 50}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = press_start_2},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {106, 51, 100, 100}, .help_id = 0xAB65},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 100}, .cursor = cursor::left_arrow,
     .flags = mouse_flags::left_click, .function = selector_left},
    {.kind = MouseRectKind::child, .box = {50, 0, 50, 100}, .cursor = cursor::right_arrow,
     .flags = mouse_flags::left_click, .function = selector_right},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {142, 144, 40, 40}, .help_id = 0xAB58},
    {.kind = MouseRectKind::child, .box = {0, 0, 40, 40}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = press_hold},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---- start logic ---------------------------------------------------------------------------

double start_selector_image(ElementHeader*) { return start_selector; }

// One pass per call of the engine's start button: the starter runs while a
// request stands below the off positions; the first start at positions 1 and
// 2 is a single shot that the button shows as a cycle.
double start_logic(StartEngine& engine, double starter_engaged) {
    engine.reading = read_token(engine.start_reading);
    if (engine.request == 1 && engine.reading < start_completed_reading && start_selector < start_off_position)
        trigger_key_event(engine.starter, 0);
    if (start_selector > 2) {
        engine.request = 0;
        engine.cycle = 0;
    }
    if (engine.first_start == 1 && start_selector > 0 && engine.request == 1) {
        engine.request = 0;
        engine.cycle = 1;
    }
    if (engine.reading > start_completed_reading) {
        engine.request = 0;
        engine.first_start = 0;
        // A started engine whose condition lever is fully forward gets its
        // propeller lever pulsed forward and back while the propeller turns.
        if (engine.condition_shown == 0 && engine.propeller_rpm > propeller_turning_rpm) {
            trigger_key_event(engine.propeller_lever_set, 16000);
            trigger_key_event(engine.propeller_lever_set, 0);
        }
    }
    if (engine.cycle != 0) return 2;
    return starter_engaged > 0 ? 1 : 0;
}

double start_logic_1(ElementHeader* element) {
    return start_logic(start_engine_1, element_as<IconElement>(element)->source.value);
}

double start_logic_2(ElementHeader* element) {
    return start_logic(start_engine_2, element_as<IconElement>(element)->source.value);
}

std::int32_t press_start_1(MousePoint*, std::uint32_t) {
    start_request_1 = 1;
    return 1;
}

std::int32_t press_start_2(MousePoint*, std::uint32_t) {
    start_request_2 = 1;
    return 1;
}

std::int32_t selector_left(MousePoint*, std::uint32_t) {
    start_selector -= 1;
    if (start_selector < 0) start_selector = 0;
    return 0;
}

std::int32_t selector_right(MousePoint*, std::uint32_t) {
    start_selector += 1;
    if (start_selector > highest_start_position) start_selector = highest_start_position;
    return 0;
}

// ---- propeller hold ------------------------------------------------------------------------

double hold_button_image(ElementHeader*) { return prop_hold == 0 ? 0 : 1; }

// Keeps the engine-2 throttle closed on every update once the shown speed is down.
double hold_engaged_lamp(ElementHeader*) {
    if (prop_hold == 1 && np2_shown == 0) {
        trigger_key_event(throttle_2_set, 0);
        return 0;
    }
    return 1;
}

double hold_transition_lamp(ElementHeader*) { return prop_hold_moving == 1 ? 0 : 1; }

double condition_lever_lamp(ElementHeader*) { return condition_shown_2 < 1 && prop_hold_moving == 0 ? 0 : 1; }

// A click during a transition reverses it from the starting point the next
// display step sets.
std::int32_t press_hold(MousePoint*, std::uint32_t) {
    prop_hold_moving = 1;
    prop_hold_restart = 1;
    if (prop_hold == 0)
        prop_hold = 1;
    else if (prop_hold == 1)
        prop_hold = 0;
    return 1;
}

}  // namespace

double hold_display_step(double raw_speed) {
    np2_rpm = raw_speed;
    double goal;
    if (prop_hold == 1) {
        goal = 0;
        np2_goal = 0;
    } else {
        goal = raw_speed;
        np2_goal = np2_rpm;
    }
    if (prop_hold_restart == 1) {
        if (prop_hold == 1) np2_shown = np2_rpm;
        if (prop_hold == 0) {
            np2_shown = 0;
            np2_goal = np2_rpm;
        }
        np2_goal = goal;
        prop_hold_restart = 0;
    }
    if (prop_hold_moving == 1) {
        np2_shown = np2_shown - hold_approach * (np2_shown - np2_goal);
        np2_goal = np2_shown;
        if (goal + hold_snap_rpm > np2_shown && prop_hold == 1) {
            np2_shown = goal;
            prop_hold_moving = 0;
        }
        if (goal - hold_snap_rpm < np2_shown && prop_hold == 0) {
            np2_shown = goal;
            prop_hold_moving = 0;
        }
    } else if (prop_hold == 0 && prop_hold_moving == 0) {
        np2_shown = np2_rpm;
    }
    return np2_shown;
}

GaugeHeader starters_gauge = power_gauge_header("starters", &panel.header, mouse);

}  // namespace power
