// The aircraft model's table of key events: every event any module's gauges
// send, with what the model does to the tokens, or "logged only" and why.
// A test holds it against the events the modules really send and against
// the model's rules (sim/aircraft_*.cpp).
#pragma once

#include <string_view>
#include <vector>

#include "host/gauge.h"

namespace panelhost {

struct EventRow {
    host::EventId id;
    const char* role;    // what the gauges send it for
    const char* effect;  // what the model does, or "logged only: <why>"
    bool logged_only() const { return std::string_view(effect).starts_with("logged only"); }
};

const std::vector<EventRow>& aircraft_event_table();
const EventRow* find_event_row(host::EventId id);

}  // namespace panelhost
