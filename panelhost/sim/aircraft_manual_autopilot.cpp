// What the simulator does with the manual autopilot's commands: a pitch or
// roll command turns the attitude a share of the way it asks for, the
// pitch-trim command moves the trim toward the position it names, and the
// mode-off events take the simulator's own autopilot modes out (they set the
// mode to off, however often they come).
#include <algorithm>

#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

constexpr host::TokenId pitch_attitude_degrees = 78;
constexpr host::TokenId bank_attitude_degrees = 80;
constexpr host::TokenId pitch_trim_radians = 783;

constexpr host::EventId pitch_command = 0x100E2;
constexpr host::EventId pitch_trim_command = 0x100AA;
constexpr host::EventId roll_command = 0x100E3;

// Command units: 16384 for 20 degrees of pitch or trim, for 30 degrees of roll.
constexpr double pitch_degrees_per_unit = 20.0 / 16384;
constexpr double roll_degrees_per_unit = 30.0 / 16384;
constexpr double degrees_per_radian = 57.29577951308232;

// The share of each command the aircraft answers within one frame: enough to
// follow in a few seconds at 18 frames a second, little enough that the
// manual channels' gains settle without overshoot.
constexpr double pitch_response = 0.25;
constexpr double roll_response = 0.1;
constexpr double trim_response = 0.5;

constexpr double attitude_limit_degrees = 90;
constexpr double bank_limit_degrees = 180;
constexpr double trim_travel_radians = 0.3490658503988659;  // 20 degrees either way

struct ModeOff {
    host::EventId event;
    host::TokenId mode;
};

// Each event with the mode it takes out (0x10116 takes the approach out with
// its glideslope).
constexpr ModeOff mode_off_events[] = {
    {0x1010C, 115},  // airspeed hold
    {0x10114, 108},  // altitude hold
    {0x10115, 110},  // roll couple
    {0x10116, 112},  // approach armed
    {0x10116, 111},  // glideslope
    {0x10117, 106},  // heading
    {0x10118, 119},  // the further pitch mode
    {0x10119, 105},  // vertical mode (V/L)
    {0x1011A, 104},  // pitch couple
    {0x1011B, 113},  // reverse course
};

void turn(Variables& variables, host::TokenId token, double degrees, double limit) {
    variables.set(token, std::clamp(variables.get(token) + degrees, -limit, limit));
}

}  // namespace

bool apply_manual_autopilot_event(const KeyEvent& event, Variables& variables) {
    switch (event.id) {
    case pitch_command:
        turn(variables, pitch_attitude_degrees, pitch_response * event.value * pitch_degrees_per_unit,
             attitude_limit_degrees);
        return true;
    case roll_command:
        turn(variables, bank_attitude_degrees, roll_response * event.value * roll_degrees_per_unit,
             bank_limit_degrees);
        return true;
    case pitch_trim_command: {
        const double target = std::clamp(event.value * pitch_degrees_per_unit / degrees_per_radian,
                                         -trim_travel_radians, trim_travel_radians);
        const double trim = variables.get(pitch_trim_radians);
        variables.set(pitch_trim_radians, trim + trim_response * (target - trim));
        return true;
    }
    default:
        break;
    }
    bool known = false;
    for (const ModeOff& off : mode_off_events) {
        if (off.event != event.id) continue;
        variables.set(off.mode, 0);
        known = true;
    }
    return known;
}

}  // namespace panelhost
