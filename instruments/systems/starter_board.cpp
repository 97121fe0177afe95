// The engine start panel: per engine a three-position start selector, a start
// push-button, a start-ready lamp and a lock lamp, a guarded fuel valve lever
// and two fuel pump switches.
//
// A start is possible only with the selector at start, the fuel valve open,
// the lever at ground idle, the engine slow and the lamp bus powered; the
// ready lamp decides that on every update and keeps the decision in
// start_ready_*, which the start button and the lock lamp read.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {

// The start panel's switch positions, shared by every Starter_Board.
std::int32_t start_selector_left = 0;  // 0 off, 1 ventilation, 2 start
std::int32_t start_selector_right = 0;
std::int32_t starter_armed_left = 0;  // 1 exactly while the selector is at start
std::int32_t starter_armed_right = 0;
std::int32_t start_ready_left = 0;
std::int32_t start_ready_right = 0;
std::int32_t fuel_valve_guard_left = 0;  // 0 closed over the lever, 1 raised
std::int32_t fuel_valve_guard_right = 0;
// Position of the switch, not of the pump: the simulator's pump may be running while this is 0.
std::int32_t fuel_pump_on_left = 0;
std::int32_t fuel_pump_on_right = 0;

namespace {

using namespace host;

constexpr TokenId lamp_bus_volts = 759;
constexpr TokenId no_token = 0;

constexpr std::int32_t selector_off = 0;
constexpr std::int32_t selector_ventilation = 1;
constexpr std::int32_t selector_start = 2;

// The lever must sit in the ground-idle gate, the engine below light-up speed
// and the lamp bus live for a start; past 45 % N2 the start is over.
constexpr double ground_idle_low = 0.2;
// Both ends of the gate count as inside, so a lever at exactly 0.2 or 0.3 still permits a start.
constexpr double ground_idle_high = 0.3;
constexpr double start_window_n2 = 20.0;
constexpr double start_over_n2 = 45.0;
constexpr double live_bus_volts = 20.0;
constexpr double starter_running = 1.0;
constexpr std::int32_t pump_on_value = 16384;

constexpr double lit = 0;
constexpr double dark = -1;

// What differs between the two engines: their switch positions, tokens and events.
struct EngineSide {
    // Pointers let the description stay constant while the positions behind them change. They must
    // point to objects with static storage, because the description is a compile-time constant.
    std::int32_t* selector;
    std::int32_t* armed;
    std::int32_t* ready;
    std::int32_t* guard;
    std::int32_t* pump_on;
    TokenId throttle_lever;  // fraction, 0 idle, 1 full
    TokenId fuel_valve;      // non-zero = open
    TokenId starter;         // 1.0 while starting
    TokenId fuel_pump;       // the simulator's pump
    TokenId n2;
    TokenId pump_switch_source;
    EventId start;
    EventId toggle_fuel_valve;
    EventId fuel_pump_on;
};

// Callbacks and mouse functions have no parameter that names an engine, so the side is bound as a
// template argument and each engine gets its own functions. Such a reference argument needs an
// object with static storage, as here.
constexpr EngineSide left{
    .selector = &start_selector_left,
    .armed = &starter_armed_left,
    .ready = &start_ready_left,
    .guard = &fuel_valve_guard_left,
    .pump_on = &fuel_pump_on_left,
    .throttle_lever = 558,
    .fuel_valve = 895,
    .starter = 563,
    .fuel_pump = 560,
    .n2 = 625,
    .pump_switch_source = 891,
    .start = 0x102FC,
    .toggle_fuel_valve = 0x103BE,
    .fuel_pump_on = 0x1017F,
};

// Must mirror the left side field by field; a left pointer or token slipped in here would make one
// engine's controls act on the other.
constexpr EngineSide right{
    .selector = &start_selector_right,
    .armed = &starter_armed_right,
    .ready = &start_ready_right,
    .guard = &fuel_valve_guard_right,
    .pump_on = &fuel_pump_on_right,
    .throttle_lever = 568,
    .fuel_valve = 896,
    .starter = 573,
    .fuel_pump = 570,
    .n2 = 644,
    .pump_switch_source = 892,
    .start = 0x102FD,
    .toggle_fuel_valve = 0x103BF,
    .fuel_pump_on = 0x10180,
};

// One slot serves the clicks of both engines. The gauge's callback is bound to this same slot.
SoundSlot click_sound{};

const FailureRecord failures[] = {{21, 2}, {20, 2}, {0, 0}};

// ---------------------------------------------------------------------------
// Element callbacks, in drawing order

template <const EngineSide& side>
double pump_switch(ElementHeader*) {
    // A value other than 1 shows the off picture, so the result stays within the icon's two
    // pictures.
    return *side.pump_on == 1 ? 1 : 0;
}

// The lever shows the simulator's valve, not a module flag.
double valve_lever(ElementHeader* element) {
    return element_as<IconElement>(element)->source.value != 0.0 ? 1 : 0;
}

template <const EngineSide& side>
double valve_guard(ElementHeader*) {
    // The flag itself is the picture number, so it must stay 0 or 1.
    return *side.guard;
}

template <const EngineSide& side>
double start_selector(ElementHeader*) {
    // The position doubles as the picture number: 0, 1 and 2 match the three pictures of
    // selector_icon. Renumbering the positions would need the pictures reordered.
    return *side.selector;
}

// Between 20 and 45 % N2 the lamp is dark but a start already made ready
// stays ready, so the start button keeps working while the engine spools up.
template <const EngineSide& side>
double ready_lamp(ElementHeader* element) {
    // N2 arrives through the element's source, so this callback depends on lamp_icon setting that
    // source to side.n2.
    const double n2 = element_as<IconElement>(element)->source.value;
    const double lever = read_token(side.throttle_lever);
    const double valve = read_token(side.fuel_valve);
    const double bus = read_token(lamp_bus_volts);
    // Tested first because a closed valve or a selector away from start must cancel readiness at
    // any engine speed, also between 20 and 45 % N2.
    if (valve == 0.0 || *side.armed == 0) {
        *side.ready = 0;
        return dark;
    }
    // Strictly above 45 ends the start; at exactly 45 the flag is still kept.
    if (n2 > start_over_n2) {
        *side.ready = 0;
        return dark;
    }
    // Only this branch sets the flag. With the valve open, the selector at start, N2 at 10, the
    // lever at 0.25 and the bus at 24 V it gives ready 1 and a lit lamp; at N2 30 the same start
    // falls through to the last return with ready still 1, and at 46 the branch above has cleared
    // it.
    if (n2 <= start_window_n2 && valve > 0.0 && lever >= ground_idle_low && lever <= ground_idle_high &&
        bus > live_bus_volts) {
        *side.ready = 1;
        return lit;
    }
    // The flag is left as it was. A bus that drops to 20 V or less also ends here, which is why
    // the start button and the lock lamp test the voltage themselves.
    return dark;
}

template <const EngineSide& side>
double lock_lamp(ElementHeader*) {
    const double starter = read_token(side.starter);
    const double bus = read_token(lamp_bus_volts);
    // All three conditions must hold for the lamp to light. It goes out above 45 % N2 even if the
    // starter still reads 1.0, because the ready lamp has then cleared the flag.
    return starter == starter_running && *side.ready == 1 && bus > live_bus_volts ? lit : dark;
}

// ---------------------------------------------------------------------------
// Mouse functions

template <const EngineSide& side>
std::int32_t valve_lever_click(MousePoint*, std::uint32_t) {
    // With the guard closed a click does nothing and makes no sound. The event is a toggle, so the
    // same click opens or closes the valve, and the lever's picture follows once the valve token
    // changes.
    if (*side.guard == 1) {
        trigger_key_event(side.toggle_fuel_valve, 0);
        sound_slot_click(click_sound);
    }
    return 0;
}

template <const EngineSide& side>
std::int32_t start_button(MousePoint*, std::uint32_t) {
    // The voltage is read again at the click because readiness may have been decided while the bus
    // was still live.
    if (*side.ready == 1 && read_token(lamp_bus_volts) > live_bus_volts) trigger_key_event(side.start, 0);
    return 0;
}

// The target position is a template argument, so a rectangle leads straight to its position
// without stepping through the others.
template <const EngineSide& side, std::int32_t position>
std::int32_t move_selector(MousePoint*, std::uint32_t) {
    // Kept before the write so that a click on the current position stays silent. The selector and
    // the armed flag are written together and must stay so; the ready flag is not touched here,
    // since the ready lamp clears it on its next update once armed is 0.
    const std::int32_t before = *side.selector;
    *side.selector = position;
    *side.armed = position == selector_start ? 1 : 0;
    if (position != before) sound_slot_click(click_sound);
    return 0;
}

template <const EngineSide& side>
std::int32_t close_guard(MousePoint*, std::uint32_t) {
    // Closing the guard leaves the valve as it is, so an open valve stays open under a closed
    // guard.
    if (*side.guard == 1) *side.guard = 0;
    return 0;
}

template <const EngineSide& side>
std::int32_t raise_guard(MousePoint*, std::uint32_t) {
    if (*side.guard == 0) *side.guard = 1;
    return 0;
}

// The simulator's pump is started only when it is not running already;
// switching off only moves the switch.
template <const EngineSide& side>
std::int32_t pump_switch_on(MousePoint*, std::uint32_t) {
    // The test makes repeated clicks harmless: a switch that is already on neither sounds nor asks
    // for the pump again.
    if (*side.pump_on == 0) {
        *side.pump_on = 1;
        // The sound belongs to the switch, so it plays even when the pump is already running and
        // no event is sent.
        sound_slot_click(click_sound);
        if (read_token(side.fuel_pump) == 0.0) trigger_key_event(side.fuel_pump_on, pump_on_value);
    }
    return 0;
}

template <const EngineSide& side>
std::int32_t pump_switch_off(MousePoint*, std::uint32_t) {
    if (*side.pump_on == 1) {
        *side.pump_on = 0;
        sound_slot_click(click_sound);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Elements

template <const EngineSide& side>
constexpr IconElement pump_switch_icon(Point position) {
    // These builders return elements by value; the results are stored in the named variables
    // below, because the child list needs addresses that last.
    return {
        .header = {.kind = ElementKind::icon, .image_id = 4380, .position = position, .image_flags = 0x3,
                   .failures = failures},
        .source = {.id = side.pump_switch_source},
        .callback = pump_switch<side>,
        .image_count = 2,
    };
}

// The callback needs no engine argument here, since the valve token in the source already tells
// the sides apart.
template <const EngineSide& side>
constexpr IconElement valve_lever_icon(Point position) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = 4370, .position = position, .image_flags = 0x3},
        .source = {.id = side.fuel_valve},
        .callback = valve_lever,
        .image_count = 2,
    };
}

// The guard has no token in the simulator; its picture comes from the module's flag alone.
template <const EngineSide& side>
constexpr IconElement guard_icon(Point position) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = 4350, .position = position, .image_flags = 0x3},
        .source = {.id = no_token},
        .callback = valve_guard<side>,
        .image_count = 2,
    };
}

template <const EngineSide& side>
constexpr IconElement selector_icon(Point position) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = 4320, .position = position, .image_flags = 0x3},
        .source = {.id = no_token},
        .callback = start_selector<side>,
        .image_count = 3,
    };
}

// Serves both the ready and the lock lamps, with the callback passed in as the rule. Its single
// picture matches the lit and dark values those rules return.
template <const EngineSide& side>
constexpr IconElement lamp_icon(std::uint32_t image, Point position, ElementCallback rule) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position, .image_flags = 0x7,
                   .failures = failures},
        .source = {.id = side.n2},
        .callback = rule,
        .image_count = 1,
    };
}

// There is no callback, so the starter token itself chooses the picture: 0 for the first, 1.0 for
// the second.
template <const EngineSide& side>
constexpr IconElement start_button_icon(Point position) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = 4360, .position = position, .image_flags = 0x3,
                   .failures = failures},
        .source = {.id = side.starter},
        .image_count = 2,
    };
}

// The upper and lower switches of an engine share one pump_on flag, so clicking either one moves
// both pictures.
IconElement right_pump_lower = pump_switch_icon<right>({294, 102});
IconElement right_pump_upper = pump_switch_icon<right>({294, 28});
IconElement left_pump_lower = pump_switch_icon<left>({30, 102});
IconElement left_pump_upper = pump_switch_icon<left>({30, 28});
IconElement right_valve_lever = valve_lever_icon<right>({252, 137});
IconElement left_valve_lever = valve_lever_icon<left>({72, 137});
// Guard and lever of an engine have the same position, so the guard must come after the lever in
// the child list to cover it.
IconElement right_guard = guard_icon<right>({252, 137});
IconElement left_guard = guard_icon<left>({72, 137});
IconElement right_selector = selector_icon<right>({194, 22});
IconElement left_selector = selector_icon<left>({127, 22});
IconElement right_ready_lamp = lamp_icon<right>(4330, {188, 90}, ready_lamp<right>);
IconElement left_ready_lamp = lamp_icon<left>(4330, {149, 90}, ready_lamp<left>);
IconElement right_lock_lamp = lamp_icon<right>(4340, {228, 90}, lock_lamp<right>);
IconElement left_lock_lamp = lamp_icon<left>(4340, {109, 90}, lock_lamp<left>);
IconElement right_start_button = start_button_icon<right>({239, 30});
IconElement left_start_button = start_button_icon<left>({88, 30});

// The ready lamps come before the lock lamps: a lock lamp reads what its
// ready lamp decided in the same update.
ElementHeader* panel_children[] = {
    &right_pump_lower.header,   &right_pump_upper.header,  &left_pump_lower.header,
    &left_pump_upper.header,    &right_valve_lever.header, &left_valve_lever.header,
    &right_guard.header,        &left_guard.header,        &right_selector.header,
    &left_selector.header,      &right_ready_lamp.header,  &left_ready_lamp.header,
    &right_lock_lamp.header,    &left_lock_lamp.header,    &right_start_button.header,
    &left_start_button.header,  nullptr,
};

StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 4310, .image_flags = 0x3,
                               .children = panel_children}};

// ---------------------------------------------------------------------------
// Mouse rectangles

constexpr std::uint32_t left_single = mouse_flags::left_click;
// Used for the start button, whose function ignores which of the two arrived and runs its test on
// the press and again on the release.
constexpr std::uint32_t press_and_release = mouse_flags::left_click | mouse_flags::left_release;

// Carries no help id of its own, so a control that needs one is wrapped in a parent_rect.
constexpr MouseRect hand_child(Box box, std::uint32_t flags, MouseFunction function) {
    return {.kind = MouseRectKind::child, .box = box, .cursor = cursor::hand, .flags = flags,
            .function = function};
}

constexpr MouseRect arrow_child(Box box, std::int32_t arrow, MouseFunction function) {
    return {.kind = MouseRectKind::child, .box = box, .cursor = arrow, .flags = left_single,
            .function = function};
}

// Children of such a parent use coordinates from its corner: a child at {0, 0, 34, 28} fills a
// parent placed at {72, 157, 34, 28}.
constexpr MouseRect parent_rect(Box box, std::uint32_t help_id) {
    return {.kind = MouseRectKind::parent, .box = box, .help_id = help_id};
}

constexpr MouseRect end_of_parent{.kind = MouseRectKind::end_of_parent};

// Every inner parent needs its own end_of_parent, and the last one closes the outer parent. The
// strips of a valve stack without overlap: close at 137 to 157, lever to 185, raise to 205. On the
// selector start is at the top, off in the middle and ventilation at the bottom, so the numbers
// run 2, 0, 1 downwards. Pump switches split at half height, for example 28 + 17 = 45, into on
// above and off below.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    parent_rect({72, 157, 34, 28}, 0xAB27),
    hand_child({0, 0, 34, 28}, left_single, valve_lever_click<left>),
    end_of_parent,
    parent_rect({252, 157, 34, 28}, 0xAB27),
    hand_child({0, 0, 34, 28}, left_single, valve_lever_click<right>),
    end_of_parent,
    parent_rect({88, 30, 32, 32}, 0xAB63),
    hand_child({0, 0, 32, 32}, press_and_release, start_button<left>),
    end_of_parent,
    parent_rect({239, 30, 32, 32}, 0xAB64),
    hand_child({0, 0, 32, 32}, press_and_release, start_button<right>),
    end_of_parent,
    hand_child({127, 22, 39, 17}, left_single, move_selector<left, selector_start>),
    hand_child({194, 22, 39, 17}, left_single, move_selector<right, selector_start>),
    hand_child({127, 39, 39, 17}, left_single, move_selector<left, selector_off>),
    hand_child({194, 39, 39, 17}, left_single, move_selector<right, selector_off>),
    hand_child({127, 56, 39, 17}, left_single, move_selector<left, selector_ventilation>),
    hand_child({194, 56, 39, 17}, left_single, move_selector<right, selector_ventilation>),
    hand_child({72, 137, 34, 20}, left_single, close_guard<left>),
    hand_child({252, 137, 34, 20}, left_single, close_guard<right>),
    hand_child({72, 185, 34, 20}, left_single, raise_guard<left>),
    hand_child({252, 185, 34, 20}, left_single, raise_guard<right>),
    arrow_child({30, 28, 35, 17}, cursor::up_arrow, pump_switch_on<left>),
    arrow_child({30, 102, 35, 17}, cursor::up_arrow, pump_switch_on<left>),
    arrow_child({294, 28, 35, 17}, cursor::up_arrow, pump_switch_on<right>),
    arrow_child({294, 102, 35, 17}, cursor::up_arrow, pump_switch_on<right>),
    arrow_child({30, 45, 35, 17}, cursor::down_arrow, pump_switch_off<left>),
    arrow_child({30, 119, 35, 17}, cursor::down_arrow, pump_switch_off<left>),
    arrow_child({294, 45, 35, 17}, cursor::down_arrow, pump_switch_off<right>),
    arrow_child({294, 119, 35, 17}, cursor::down_arrow, pump_switch_off<right>),
    end_of_parent,
    {.kind = MouseRectKind::end},
};

}  // namespace

// The sound service must be given the slot that the mouse functions click, or the two would no
// longer work on the same sound.
GaugeHeader starter_board_gauge{
    .version = header_version_800,
    .name = "Starter_Board",
    .root = &panel.header,
    .size_mm = 150,
    .mouse_rects = mouse,
    .callback = click_sound_service<click_sound>,
};

}  // namespace pelmar
