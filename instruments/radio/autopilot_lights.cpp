// The autopilot annunciator panel: twelve mode lamps showing the simulator's
// autopilot tokens, all lit while the selector's standby runs. Its gauge
// callback also flies the module's own autopilot on every pre-update.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/radio/autopilot_state.h"
#include "instruments/radio/manual_autopilot_state.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId autopilot_engaged = 103;
constexpr TokenId pitch_couple_mode = 104;
constexpr TokenId vertical_mode = 105;
constexpr TokenId heading_mode = 106;
constexpr TokenId altitude_mode = 108;
constexpr TokenId roll_couple_mode = 110;
constexpr TokenId glideslope_mode = 111;
constexpr TokenId approach_armed = 112;
constexpr TokenId reverse_course_mode = 113;
constexpr TokenId yaw_damper_engaged = 114;
constexpr TokenId airspeed_mode = 115;

constexpr TokenId airspeed_inhibit = 274;
constexpr TokenId altitude_inhibit = 275;
constexpr TokenId couple_inhibit = 276;
constexpr TokenId engage_inhibit = 279;
constexpr TokenId heading_inhibit = 282;
constexpr TokenId vertical_inhibit = 285;  // GS, APP ARM, V/L and REV
constexpr TokenId sr_inhibit = 287;

// A callback's value picks the picture by index; each lamp has a single image, so 0 shows it and a
// negative value hides it.
constexpr double lit = 0;
constexpr double dark = -1;

// The zero pair ends the list, which all lamps of this panel share.
const FailureRecord lamp_failures[] = {{20, 3}, {0, 0}};

// A lamp with its own inhibit: lit while its mode is on and the inhibit reads 0.
template <TokenId mode, TokenId inhibit>
double mode_lamp(ElementHeader*) {
    // Both tokens are read ahead of the standby test, so the reads take place on every update,
    // standby or not.
    const double mode_value = read_token(mode);
    const double inhibit_value = read_token(inhibit);
    // The selector's SBY lamp writes this flag on its own updates, so this panel shows whatever
    // that gauge last left there. Standby wins over the inhibit: with the mode at 0 and the
    // inhibit at 1 the lamp is still lit.
    if (standby_active == 1) return lit;
    return mode_value > 0 && inhibit_value == 0 ? lit : dark;
}

// The coupling lamps light with autopilot and yaw damper both engaged, or with
// either mode of their axis; their inhibit token is read but does not darken them.
template <TokenId first_mode, TokenId second_mode, TokenId inhibit>
double coupling_lamp(ElementHeader*) {
    const double autopilot = read_token(autopilot_engaged);
    const double yaw_damper = read_token(yaw_damper_engaged);
    const double first = read_token(first_mode);
    const double second = read_token(second_mode);
    read_token(inhibit);
    if (standby_active == 1) return lit;
    // Autopilot 1, yaw damper 0 and both modes 0 give dark; either mode above 0 lights the lamp
    // even with the autopilot off.
    return (autopilot > 0 && yaw_damper > 0) || first > 0 || second > 0 ? lit : dark;
}

constexpr IconElement lamp(std::uint32_t image, Point position, ElementCallback rule) {
    return IconElement{
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position, .image_flags = 0x7,
                   .failures = lamp_failures},
        .callback = rule,
        .image_count = 1,
    };
}

// The lamps stand on a grid with columns 45 apart from x 42 to 312 and rows at y 10 and 55; the
// lower row leaves columns 177 and 222 empty.
IconElement yaw_damper_lamp = lamp(5300, {312, 55}, mode_lamp<yaw_damper_engaged, engage_inhibit>);
IconElement autopilot_lamp = lamp(5290, {267, 55}, mode_lamp<autopilot_engaged, engage_inhibit>);
IconElement glideslope_lamp = lamp(5260, {132, 55}, mode_lamp<glideslope_mode, vertical_inhibit>);
IconElement approach_lamp = lamp(5250, {87, 55}, mode_lamp<approach_armed, vertical_inhibit>);
IconElement vertical_lamp = lamp(5240, {42, 55}, mode_lamp<vertical_mode, vertical_inhibit>);
IconElement roll_couple_lamp =
    lamp(5230, {312, 10}, coupling_lamp<heading_mode, pitch_couple_mode, heading_inhibit>);
IconElement pitch_couple_lamp =
    lamp(5220, {267, 10}, coupling_lamp<roll_couple_mode, altitude_mode, couple_inhibit>);
// Token 104 drives this lamp and is also the second mode of roll_couple_lamp, so one mode can
// light both.
IconElement sr_lamp = lamp(5210, {222, 10}, mode_lamp<pitch_couple_mode, sr_inhibit>);
IconElement reverse_lamp = lamp(5200, {177, 10}, mode_lamp<reverse_course_mode, vertical_inhibit>);
IconElement airspeed_lamp = lamp(5190, {132, 10}, mode_lamp<airspeed_mode, airspeed_inhibit>);
IconElement altitude_lamp = lamp(5180, {87, 10}, mode_lamp<altitude_mode, altitude_inhibit>);
IconElement heading_lamp = lamp(5170, {42, 10}, mode_lamp<heading_mode, heading_inhibit>);

// The null pointer ends the list, so a new lamp goes in ahead of it.
ElementHeader* panel_children[] = {
    &yaw_damper_lamp.header, &autopilot_lamp.header,   &glideslope_lamp.header,
    &approach_lamp.header,   &vertical_lamp.header,    &roll_couple_lamp.header,
    &pitch_couple_lamp.header, &sr_lamp.header, &reverse_lamp.header,
    &airspeed_lamp.header,   &altitude_lamp.header,    &heading_lamp.header,
    nullptr,
};

StaticElement panel{
    .header = {.kind = ElementKind::static_image, .image_id = 5160, .position = {0, 0}, .image_flags = 0x3,
               .children = panel_children},
};

MouseRect panel_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB3B},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

void fly_manual_autopilot(GaugeHeader*, std::uint32_t message, std::uintptr_t) {
    // The trim integrator adds its error once per call with no time step, so running the channels
    // on further messages would wind the trim faster.
    if (message != host::message::pre_update) return;
    autopilot_disconnect_monitor();
    // This drive and pitch_channel_update send the same pitch event. The channel stands down on
    // the very modes that start the drive, so they do not compete; a mode added to one condition
    // belongs in the other too.
    vertical_mode_pitch_drive();
    roll_channel_update();
    pitch_channel_update();
}

}  // namespace

// The manual autopilot gauge has no callback of its own: its wheel and knob set shared state and
// send mode events, and the channels run from here.
GaugeHeader autopilot_lights_gauge{
    .version = header_version_800,
    .name = "Autopilot_Lights",
    .root = &panel.header,
    .size_mm = 200,
    .mouse_rects = panel_mouse,
    .callback = fly_manual_autopilot,
};

}  // namespace pelmar
