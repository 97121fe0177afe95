// The attitude instruments' settings: the decision height of the radio
// altimeter and the reference bars of the horizons.
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {
constexpr host::TokenId decision_height_m = 615;
constexpr host::TokenId reference_bars = 612;
constexpr host::EventId decision_height_up = 0x10311;
constexpr host::EventId decision_height_down = 0x10312;
constexpr host::EventId reference_bars_up = 0x1030E;
constexpr host::EventId reference_bars_down = 0x1030F;

constexpr double metres_per_foot = 0.3048;
// The radio altimeter asks for fine steps (value 1) below 300 ft.
constexpr double fine_step_m = 10 * metres_per_foot;
constexpr double coarse_step_m = 50 * metres_per_foot;
constexpr double highest_decision_height_m = 2500 * metres_per_foot;
constexpr double reference_bars_step = 5;
constexpr double reference_bars_travel = 100;
}  // namespace

bool apply_flight_attitude_event(const KeyEvent& event, Variables& variables) {
    switch (event.id) {
    case decision_height_up:
    case decision_height_down: {
        const double step = event.value != 0 ? fine_step_m : coarse_step_m;
        step_token(variables, decision_height_m, event.id == decision_height_up ? step : -step, 0,
                   highest_decision_height_m);
        return true;
    }
    case reference_bars_up:
    case reference_bars_down:
        step_token(variables, reference_bars,
                   event.id == reference_bars_up ? reference_bars_step : -reference_bars_step,
                   -reference_bars_travel, reference_bars_travel);
        return true;
    default:
        return false;
    }
}

}  // namespace panelhost
