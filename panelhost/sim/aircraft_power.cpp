// Engine power: the throttle-set events move each engine's throttle lever.
// The event's full range, 16384, is the whole forward travel; negative values
// pull the lever into reverse.
#include "panelhost/sim/aircraft_model.h"

#include <algorithm>

namespace panelhost {

namespace {
constexpr host::EventId throttle_1_set = 0x1011C;
constexpr host::EventId throttle_2_set = 0x1011D;
constexpr host::TokenId throttle_1_position = 558;  // fraction, 0 idle, 1 full
constexpr host::TokenId throttle_2_position = 568;
constexpr double event_full_travel = 16384;
}  // namespace

bool apply_power_event(const KeyEvent& event, Variables& variables) {
    if (event.id != throttle_1_set && event.id != throttle_2_set) return false;
    const host::TokenId lever = event.id == throttle_1_set ? throttle_1_position : throttle_2_position;
    variables.set(lever, std::clamp(event.value / event_full_travel, -1.0, 1.0));
    return true;
}

}  // namespace panelhost
