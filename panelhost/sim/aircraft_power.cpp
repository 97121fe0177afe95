// Engine power: the power levers (throttle-set events), the propeller levers
// and the fuel levers (mixture) of both engines. The event's full range,
// 16384, is the whole forward travel; negative values pull a power lever into
// reverse and a propeller lever into feather. While an engine has fuel, each
// of these events also settles its torque and propeller speed at what its
// levers now ask for, so that a lever moved in the panel moves the indicators;
// cutting the fuel of a running engine stops it. An engine that never had
// fuel keeps whatever torque and speed a scenario gave it.
#include "panelhost/sim/aircraft_model.h"

#include <algorithm>
#include <iterator>

namespace panelhost {

namespace {

struct EngineControls {
    host::EventId throttle_set, propeller_set, mixture_set;
    host::TokenId throttle, propeller, mixture;  // lever positions, fraction of full travel
    host::TokenId torque;                        // fraction of maximum torque
    host::TokenId propeller_rpm;
};

constexpr EngineControls engines[] = {
    {0x1011C, 0x10183, 0x1017F, 558, 559, 560, 629, 700},
    {0x1011D, 0x10184, 0x10180, 568, 569, 570, 648, 708},
};

constexpr double event_full_travel = 16384;
// Below this much fuel lever the engine does not run.
constexpr double least_running_mixture = 0.01;
// The governor holds 72 percent of 1200 rpm with the propeller lever fully
// back and 100 percent fully forward; a feathered propeller stands.
constexpr double lowest_governed_rpm = 864, highest_governed_rpm = 1200;
// Torque at idle, at full power and 100 percent propeller speed, and per unit
// of reverse; the shaft gives no more than this.
constexpr double idle_torque = 0.05, reverse_torque = 0.3, greatest_torque = 1.3;

double lever_fraction(std::int32_t value, double lowest) {
    return std::clamp(value / event_full_travel, lowest, 1.0);
}

void settle(const EngineControls& engine, Variables& variables) {
    const double propeller = variables.get(engine.propeller);
    const double rpm = propeller < 0 ? 0
                       : lowest_governed_rpm + (highest_governed_rpm - lowest_governed_rpm) * std::min(propeller, 1.0);
    const double power = variables.get(engine.throttle);
    double torque = idle_torque;
    if (power < 0)
        torque += reverse_torque * -power;
    else if (rpm > 0)
        torque += (1 - idle_torque) * power * highest_governed_rpm / rpm;
    variables.set(engine.propeller_rpm, rpm);
    variables.set(engine.torque, std::min(torque, greatest_torque));
}

}  // namespace

bool apply_power_event(const KeyEvent& event, Variables& variables) {
    for (const EngineControls& engine : engines) {
        const bool was_running = variables.get(engine.mixture) >= least_running_mixture;
        if (event.id == engine.throttle_set)
            variables.set(engine.throttle, lever_fraction(event.value, -1));
        else if (event.id == engine.propeller_set)
            variables.set(engine.propeller, lever_fraction(event.value, -1));
        else if (event.id == engine.mixture_set)
            variables.set(engine.mixture, lever_fraction(event.value, 0));
        else
            continue;
        if (variables.get(engine.mixture) >= least_running_mixture) {
            settle(engine, variables);
        } else if (was_running) {
            variables.set(engine.torque, 0);
            variables.set(engine.propeller_rpm, 0);
        }
        return true;
    }
    return false;
}

}  // namespace panelhost
