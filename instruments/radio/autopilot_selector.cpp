// The autopilot and flight-director mode selector: fourteen push-buttons with
// built-in lamps. Eleven buttons send the simulator one event each and their
// lamps show the simulator's mode tokens; GS and GS EXT are module flags; SBY
// starts the standby sequence, which the SBY lamp runs on its own updates:
// for 18 updates it lights, clears GS and GS EXT and sends again the event of
// every mode still active, so the simulator takes them out.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/radio/autopilot_state.h"

namespace pelmar {
namespace {

using namespace host;

// The simulator's state of each function a button controls.
constexpr TokenId autopilot_engaged = 103;
constexpr TokenId pitch_couple_mode = 104;
constexpr TokenId vertical_mode = 105;
constexpr TokenId heading_mode = 106;
constexpr TokenId altitude_mode = 108;
constexpr TokenId roll_couple_mode = 110;
constexpr TokenId approach_armed = 112;
constexpr TokenId reverse_course_mode = 113;
constexpr TokenId yaw_damper_engaged = 114;
constexpr TokenId airspeed_mode = 115;
constexpr TokenId go_around_mode = 124;

// A lamp lights only while its inhibit token reads 0; token 279 inhibits every
// token-driven lamp of the panel.
constexpr TokenId airspeed_inhibit = 274;
constexpr TokenId altitude_inhibit = 275;
constexpr TokenId couple_inhibit = 276;
constexpr TokenId heading_inhibit = 282;
constexpr TokenId vertical_inhibit = 285;  // V/L, APP ARM and REV
constexpr TokenId all_lamps_inhibit = 279;

constexpr EventId heading_button = 0x100BD;
constexpr EventId altitude_button = 0x100BE;
constexpr EventId airspeed_button = 0x10143;
constexpr EventId vertical_button = 0x100C1;
constexpr EventId approach_button = 0x100BC;
constexpr EventId reverse_button = 0x100C0;
constexpr EventId go_around_button = 0x10145;
constexpr EventId autopilot_button = 0x1002C;
constexpr EventId yaw_damper_button = 0x10101;
constexpr EventId pitch_couple_button = 0x100BF;
constexpr EventId roll_couple_button = 0x100BA;

constexpr std::int32_t standby_updates = 18;

constexpr double lit = 0.0;
constexpr double dark = -1.0;

constexpr std::uint32_t background_flags = 0x3;
constexpr std::uint32_t lamp_flags = 0x7;

// Each button's place on the panel: its lamp sits there and its mouse
// rectangle covers it.
constexpr Box roll_couple_box{157, 16, 30, 22};
constexpr Box pitch_couple_box{125, 16, 30, 22};
constexpr Box yaw_damper_box{156, 91, 32, 32};
constexpr Box autopilot_box{124, 91, 32, 32};
constexpr Box go_around_box{39, 12, 30, 22};
constexpr Box vertical_box{15, 67, 22, 22};
constexpr Box standby_box{43, 94, 22, 22};
constexpr Box reverse_box{15, 94, 22, 22};
constexpr Box airspeed_box{71, 40, 22, 22};
constexpr Box heading_box{15, 40, 22, 22};
constexpr Box gs_ext_box{71, 94, 22, 22};
constexpr Box gs_box{71, 67, 22, 22};
constexpr Box approach_box{43, 67, 22, 22};
constexpr Box altitude_box{43, 40, 22, 22};

// ---------------------------------------------------------------------------
// Lamp callbacks (0 draws the lit face, -1 leaves the unlit button of the
// background). Comparisons are exact: a mode is on above 0, an inhibit is
// clear at exactly 0.

template <TokenId mode, TokenId inhibit>
double inhibited_mode_lamp(ElementHeader*) {
    const double mode_value = read_token(mode);
    const double inhibit_value = read_token(inhibit);
    const double all_inhibit = read_token(all_lamps_inhibit);
    return mode_value > 0.0 && inhibit_value == 0.0 && all_inhibit == 0.0 ? lit : dark;
}

template <TokenId mode>
double mode_lamp(ElementHeader*) {
    const double mode_value = read_token(mode);
    const double all_inhibit = read_token(all_lamps_inhibit);
    return mode_value > 0.0 && all_inhibit == 0.0 ? lit : dark;
}

double gs_lamp(ElementHeader*) {
    return gs_selected == 1 ? lit : dark;
}

// GS EXT is selected from the radio altimeter's height, so it shows only
// while the radio altimeter is powered.
double gs_ext_lamp(ElementHeader*) {
    return radio_altimeter_on == 1 && gs_ext_selected == 1 ? lit : dark;
}

// The standby sequence, one step per update of this lamp.
double standby_lamp(ElementHeader*) {
    // All eleven modes are read on every update, whether standby runs or not.
    const double altitude = read_token(altitude_mode);
    const double approach = read_token(approach_armed);
    const double heading = read_token(heading_mode);
    const double airspeed = read_token(airspeed_mode);
    const double reverse = read_token(reverse_course_mode);
    const double vertical = read_token(vertical_mode);
    const double go_around = read_token(go_around_mode);
    const double autopilot = read_token(autopilot_engaged);
    const double yaw_damper = read_token(yaw_damper_engaged);
    const double pitch_couple = read_token(pitch_couple_mode);
    const double roll_couple = read_token(roll_couple_mode);

    if (standby_countdown > 0) {
        standby_active = 1;
        --standby_countdown;
    } else {
        standby_active = 0;
    }
    if (standby_active == 0) return dark;

    // Altitude hold is answered with the roll-couple event, not the ALT
    // button's; with both active that event goes out twice.
    if (altitude > 0.0) trigger_key_event(roll_couple_button, 0);
    if (approach > 0.0) trigger_key_event(approach_button, 0);
    gs_selected = 0;
    gs_ext_selected = 0;
    if (heading > 0.0) trigger_key_event(heading_button, 0);
    if (airspeed > 0.0) trigger_key_event(airspeed_button, 0);
    if (reverse > 0.0) trigger_key_event(reverse_button, 0);
    if (vertical > 0.0) trigger_key_event(vertical_button, 0);
    if (go_around > 0.0) trigger_key_event(go_around_button, 0);
    if (autopilot > 0.0) trigger_key_event(autopilot_button, 0);
    if (yaw_damper > 0.0) trigger_key_event(yaw_damper_button, 0);
    if (pitch_couple > 0.0) trigger_key_event(pitch_couple_button, 0);
    if (roll_couple > 0.0) trigger_key_event(roll_couple_button, 0);
    return lit;
}

// ---------------------------------------------------------------------------
// Elements: the panel with every button unlit, then the lit faces.

constexpr IconElement button_lamp(std::uint32_t image, Box button, ElementCallback rule) {
    return IconElement{
        .header = {.kind = ElementKind::icon, .image_id = image, .position = {button.x, button.y},
                   .image_flags = lamp_flags},
        .callback = rule,
        .image_count = 1,
    };
}

IconElement roll_couple_lamp =
    button_lamp(5150, roll_couple_box, inhibited_mode_lamp<roll_couple_mode, couple_inhibit>);
IconElement pitch_couple_lamp =
    button_lamp(5140, pitch_couple_box, inhibited_mode_lamp<pitch_couple_mode, couple_inhibit>);
IconElement yaw_damper_lamp = button_lamp(5120, yaw_damper_box, mode_lamp<yaw_damper_engaged>);
IconElement autopilot_lamp = button_lamp(5110, autopilot_box, mode_lamp<autopilot_engaged>);
IconElement go_around_lamp = button_lamp(5100, go_around_box, mode_lamp<go_around_mode>);
IconElement vertical_lamp =
    button_lamp(5090, vertical_box, inhibited_mode_lamp<vertical_mode, vertical_inhibit>);
IconElement standby_lamp_icon = button_lamp(5080, standby_box, standby_lamp);
IconElement reverse_lamp =
    button_lamp(5070, reverse_box, inhibited_mode_lamp<reverse_course_mode, vertical_inhibit>);
IconElement airspeed_lamp =
    button_lamp(5060, airspeed_box, inhibited_mode_lamp<airspeed_mode, airspeed_inhibit>);
IconElement heading_lamp =
    button_lamp(5050, heading_box, inhibited_mode_lamp<heading_mode, heading_inhibit>);
IconElement gs_ext_lamp_icon = button_lamp(5040, gs_ext_box, gs_ext_lamp);
IconElement gs_lamp_icon = button_lamp(5030, gs_box, gs_lamp);
IconElement approach_lamp =
    button_lamp(5020, approach_box, inhibited_mode_lamp<approach_armed, vertical_inhibit>);
IconElement altitude_lamp =
    button_lamp(5010, altitude_box, inhibited_mode_lamp<altitude_mode, altitude_inhibit>);

ElementHeader* selector_children[] = {
    &roll_couple_lamp.header, &pitch_couple_lamp.header, &yaw_damper_lamp.header,
    &autopilot_lamp.header,   &go_around_lamp.header,    &vertical_lamp.header,
    &standby_lamp_icon.header, &reverse_lamp.header,     &airspeed_lamp.header,
    &heading_lamp.header,     &gs_ext_lamp_icon.header,  &gs_lamp_icon.header,
    &approach_lamp.header,    &altitude_lamp.header,     nullptr,
};

StaticElement selector_background{
    .header = {.kind = ElementKind::static_image, .image_id = 5000, .position = {0, 0},
               .image_flags = background_flags, .children = selector_children},
};

// ---------------------------------------------------------------------------
// Mouse functions of the three module buttons

std::int32_t toggle_gs(MousePoint*, std::uint32_t) {
    gs_selected = gs_selected != 0 ? 0 : 1;
    return 0;
}

std::int32_t toggle_gs_ext(MousePoint*, std::uint32_t) {
    gs_ext_selected = gs_ext_selected != 0 ? 0 : 1;
    return 0;
}

// Press and release alike start the count again.
std::int32_t start_standby(MousePoint*, std::uint32_t) {
    standby_countdown = standby_updates;
    return 0;
}

// Each button: a parent over its place with the help id, one child covering it.
constexpr MouseRect button_parent(Box button, std::uint32_t help) {
    return MouseRect{.kind = MouseRectKind::parent, .box = button, .help_id = help};
}

constexpr MouseRect event_press(Box button, EventId event) {
    return MouseRect{.kind = MouseRectKind::child, .box = {0, 0, button.width, button.height},
                     .cursor = cursor::hand, .flags = mouse_flags::left_click, .event = event};
}

constexpr MouseRect function_press(Box button, std::uint32_t flags, MouseFunction function) {
    return MouseRect{.kind = MouseRectKind::child, .box = {0, 0, button.width, button.height},
                     .cursor = cursor::hand, .flags = flags, .function = function};
}

constexpr MouseRect end_of_button{.kind = MouseRectKind::end_of_parent};

constexpr std::uint32_t press = mouse_flags::left_click;
constexpr std::uint32_t press_and_release = mouse_flags::left_click | mouse_flags::left_release;

MouseRect selector_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAC00},
    button_parent(altitude_box, 0xAD8C), event_press(altitude_box, altitude_button), end_of_button,
    button_parent(approach_box, 0xAD83), event_press(approach_box, approach_button), end_of_button,
    button_parent(gs_box, 0), function_press(gs_box, press, toggle_gs), end_of_button,
    button_parent(gs_ext_box, 0xAB0A), function_press(gs_ext_box, press, toggle_gs_ext), end_of_button,
    button_parent(heading_box, 0xAD87), event_press(heading_box, heading_button), end_of_button,
    button_parent(airspeed_box, 0xAD81), event_press(airspeed_box, airspeed_button), end_of_button,
    button_parent(reverse_box, 0xAD82), event_press(reverse_box, reverse_button), end_of_button,
    button_parent(standby_box, 0xAB3B), function_press(standby_box, press_and_release, start_standby),
    end_of_button,
    button_parent(vertical_box, 0xAD85), event_press(vertical_box, vertical_button), end_of_button,
    button_parent(go_around_box, 0xA438), event_press(go_around_box, go_around_button), end_of_button,
    button_parent(autopilot_box, 0xAB0E), event_press(autopilot_box, autopilot_button), end_of_button,
    button_parent(yaw_damper_box, 0xAD84), event_press(yaw_damper_box, yaw_damper_button), end_of_button,
    button_parent(pitch_couple_box, 0xAD80), event_press(pitch_couple_box, pitch_couple_button),
    end_of_button,
    button_parent(roll_couple_box, 0xAD8A), event_press(roll_couple_box, roll_couple_button),
    end_of_button,
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader autopilot_fd_selector_gauge{
    .version = header_version_800,
    .name = "Autopilot_FD_Selector",
    .root = &selector_background.header,
    .size_mm = 100,
    .mouse_rects = selector_mouse,
};

}  // namespace pelmar
