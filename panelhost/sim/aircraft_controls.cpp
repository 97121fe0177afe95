// Flight controls: the gear handle and the pitch trim. The gear handle moves
// the three legs with it at once (this model has no gear travel time, so the
// transit lamp only blinks when a scenario sets the legs apart); each trim
// event turns the trim by one step of the trim wheel, within its travel.
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

constexpr host::TokenId gear_handle_position = 331;
constexpr host::TokenId gear_leg_positions[] = {332, 333, 334};  // nose, left, right
constexpr host::TokenId pitch_trim_radians = 783;

constexpr host::EventId gear_up = 0x1021F;
constexpr host::EventId gear_down = 0x10220;
constexpr host::EventId pitch_trim_down = 0x10047;
constexpr host::EventId pitch_trim_up = 0x1004F;

constexpr double gear_extended = 16383.0;
constexpr double gear_retracted = 0.0;

// One wheel frame (0.2 degrees) per event; the trim stops at 20 degrees either way.
constexpr double trim_step_radians = 0.003490658503988659;
constexpr double trim_travel_radians = 0.3490658503988659;

void set_gear(Variables& variables, double position) {
    variables.set(gear_handle_position, position);
    for (host::TokenId leg : gear_leg_positions) variables.set(leg, position);
}

}  // namespace

bool apply_controls_event(const KeyEvent& event, Variables& variables) {
    switch (event.id) {
    case gear_up:
        set_gear(variables, gear_retracted);
        return true;
    case gear_down:
        set_gear(variables, gear_extended);
        return true;
    case pitch_trim_down:
    case pitch_trim_up:
        step_token(variables, pitch_trim_radians, event.id == pitch_trim_up ? trim_step_radians : -trim_step_radians,
                   -trim_travel_radians, trim_travel_radians);
        return true;
    default:
        return false;
    }
}

}  // namespace panelhost
