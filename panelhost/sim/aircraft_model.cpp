/*
 * Routes the key events of the gauges into the simulated aircraft. An event runs through the rule
 * table until one group accepts it, then goes to the engine spool, which the frame callback
 * advances. Both callbacks do nothing while the host's aircraft model option is off.
 */
#include "panelhost/sim/aircraft_model.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace panelhost {

namespace {

// One entry per group of systems.
const EventRule event_rules[] = {
    apply_air_data_event,
    apply_flight_attitude_event,
    apply_electrical_event,
    apply_radio_event,
    apply_navigation_event,
    apply_controls_event,
    apply_autopilot_event,
    apply_manual_autopilot_event,
    apply_power_event,
    apply_engine_event,
};

}  // namespace

bool apply_aircraft_event(const KeyEvent& event, Variables& variables) {
    // The first rule to return true ends the search, so an id known to two groups acts through the
    // earlier entry only.
    for (EventRule rule : event_rules)
        if (rule(event, variables)) return true;
    return false;
}

void attach_aircraft_model(PanelHost& host) {
    // Both callbacks hold this pointer, so they share one record of the engines taken over.
    auto engines = std::make_shared<EngineSpool>();
    host.on_key_event([&host, engines](const KeyEvent& event) {
        if (!host.options().aircraft_model) return;
        apply_aircraft_event(event, host.variables());
        engines->note(event);
    });
    host.on_frame([&host, engines](double seconds) {
        if (host.options().aircraft_model) engines->advance(host.variables(), seconds);
    });
}

void toggle_token(Variables& variables, host::TokenId token) {
    variables.set(token, variables.get(token) != 0.0 ? 0.0 : 1.0);
}

void step_token(Variables& variables, host::TokenId token, double step, double low, double high) {
    variables.set(token, std::clamp(variables.get(token) + step, low, high));
}

}  // namespace panelhost
