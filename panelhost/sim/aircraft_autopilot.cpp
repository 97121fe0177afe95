// The autopilot: mode events toggle the mode they select; the settings
// events of the autopilot panel set or step the autopilot's altitude,
// airspeed and vertical speed, and engage or release the autopilot and the
// yaw damper.
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

constexpr host::TokenId autopilot_master = 103;
constexpr host::TokenId autopilot_altitude = 109;  // feet
constexpr host::TokenId yaw_damper = 114;
constexpr host::TokenId autopilot_airspeed = 116;  // knots
constexpr host::TokenId autopilot_vertical_speed = 120;  // feet per minute

constexpr host::EventId set_autopilot_altitude = 0x1024C;
constexpr host::EventId set_autopilot_airspeed = 0x101F5;
constexpr host::EventId yaw_damper_on = 0x10215;
constexpr host::EventId autopilot_off = 0x100FF;

struct ModeEvent {
    host::EventId event;
    host::TokenId mode;
};

constexpr ModeEvent mode_events[] = {
    {0x1002C, 103},  // autopilot master
    {0x100BF, 104},  // pitch couple
    {0x100C1, 105},  // vertical mode (V/L), the autopilot panel's NAV
    {0x100BD, 106},  // heading
    {0x10106, 106},  // heading, from the autopilot panel
    {0x100BE, 108},  // altitude hold
    {0x10107, 108},  // altitude hold, from the autopilot panel's vertical modes
    {0x100BA, 110},  // roll couple
    {0x100BC, 112},  // approach armed
    {0x100C0, 113},  // reverse course
    {0x10112, 113},  // back course, from the autopilot panel
    {0x10101, 114},  // yaw damper
    {0x10143, 115},  // airspeed hold
    {0x10145, 124},  // go around
};

struct SettingStep {
    host::EventId event;
    host::TokenId setting;
    double step;
    double low;
    double high;
};

// The autopilot keeps its altitude within 0..99900 ft, its vertical speed
// within +-9900 ft/min and its airspeed within 0..999 kt.
constexpr SettingStep setting_steps[] = {
    {0x10164, autopilot_altitude, 100, 0, 99900},
    {0x10165, autopilot_altitude, -100, 0, 99900},
    {0x10166, autopilot_vertical_speed, 100, -9900, 9900},
    {0x10167, autopilot_vertical_speed, -100, -9900, 9900},
    {0x10168, autopilot_airspeed, 1, 0, 999},
    {0x10169, autopilot_airspeed, -1, 0, 999},
};

}  // namespace

bool apply_autopilot_event(const KeyEvent& event, Variables& variables) {
    for (const ModeEvent& mode : mode_events) {
        if (event.id == mode.event) {
            toggle_token(variables, mode.mode);
            return true;
        }
    }
    for (const SettingStep& setting : setting_steps) {
        if (event.id == setting.event) {
            step_token(variables, setting.setting, setting.step, setting.low, setting.high);
            return true;
        }
    }
    switch (event.id) {
    case set_autopilot_altitude:
        variables.set(autopilot_altitude, event.value);
        return true;
    case set_autopilot_airspeed:
        variables.set(autopilot_airspeed, event.value);
        return true;
    case yaw_damper_on:
        variables.set(yaw_damper, 1);
        return true;
    case autopilot_off:
        variables.set(autopilot_master, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace panelhost
