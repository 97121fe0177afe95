// The autopilot's mode buttons: each event toggles the mode it selects.
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

struct ModeEvent {
    host::EventId event;
    host::TokenId mode;
};

constexpr ModeEvent mode_events[] = {
    {0x1002C, 103},  // autopilot master
    {0x100BF, 104},  // pitch couple
    {0x100C1, 105},  // vertical mode (V/L)
    {0x100BD, 106},  // heading
    {0x100BE, 108},  // altitude hold
    {0x100BA, 110},  // roll couple
    {0x100BC, 112},  // approach armed
    {0x100C0, 113},  // reverse course
    {0x10101, 114},  // yaw damper
    {0x10143, 115},  // airspeed hold
    {0x10145, 124},  // go around
};

}  // namespace

bool apply_autopilot_event(const KeyEvent& event, Variables& variables) {
    for (const ModeEvent& mode : mode_events) {
        if (event.id == mode.event) {
            toggle_token(variables, mode.mode);
            return true;
        }
    }
    return false;
}

}  // namespace panelhost
