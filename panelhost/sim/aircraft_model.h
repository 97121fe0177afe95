// The aircraft model: what the simulator does with the key events the gauges
// send, so that a click shows its effect on the next frame. Each group of
// systems applies its own events; flight values come from scenarios.
#pragma once

#include "panelhost/core/panel_host.h"
#include "panelhost/core/variables.h"

namespace panelhost {

// Each applies the events of one group of systems to the tokens they change
// and returns true when it knew the event.
using EventRule = bool (*)(const KeyEvent& event, Variables& variables);

bool apply_air_data_event(const KeyEvent& event, Variables& variables);
bool apply_flight_attitude_event(const KeyEvent& event, Variables& variables);
bool apply_electrical_event(const KeyEvent& event, Variables& variables);
bool apply_radio_event(const KeyEvent& event, Variables& variables);
bool apply_navigation_event(const KeyEvent& event, Variables& variables);
bool apply_controls_event(const KeyEvent& event, Variables& variables);
bool apply_autopilot_event(const KeyEvent& event, Variables& variables);
bool apply_manual_autopilot_event(const KeyEvent& event, Variables& variables);
bool apply_power_event(const KeyEvent& event, Variables& variables);
bool apply_engine_event(const KeyEvent& event, Variables& variables);

// Applies an event through every group's rules; false when no group knew it.
bool apply_aircraft_event(const KeyEvent& event, Variables& variables);

// The engines over time: starter, N2, oil pressure and exhaust gas
// temperature of each engine that the model has taken over, from its first
// start or fuel-valve event on (until then a scenario holds its tokens).
class EngineSpool {
public:
    static constexpr int engine_count = 2;
    void note(const KeyEvent& event);
    void advance(Variables& variables, double seconds);
    bool taken_over(int engine) const { return taken_over_[engine]; }

private:
    bool taken_over_[engine_count] = {};
};

// Makes the host apply every key event its gauges send while its aircraft
// model is switched on (HostOptions::aircraft_model, set_aircraft_model),
// and run the engines on every frame.
void attach_aircraft_model(PanelHost& host);

// Small helpers the groups share.
void toggle_token(Variables& variables, host::TokenId token);
// Adds `step` to a token, keeping it within [low, high].
void step_token(Variables& variables, host::TokenId token, double step, double low, double high);

}  // namespace panelhost
