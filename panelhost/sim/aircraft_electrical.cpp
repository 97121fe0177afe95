// The electrical system and the lights: the battery master, the alternators
// and the converter-fed bus switch on and off, and the buses follow them;
// each light switch toggles its lights.
#include <algorithm>

#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

constexpr host::TokenId battery_master_state = 364;
constexpr host::TokenId dc_bus_volts = 753;
constexpr host::TokenId converter_bus_volts = 755;
constexpr host::TokenId lamp_supply_volts = 759;
constexpr host::TokenId left_alternator_volts = 761;
constexpr host::TokenId right_alternator_volts = 763;

constexpr host::EventId toggle_battery_master = 0x102C1;
constexpr host::EventId toggle_left_alternator = 0x1033B;
constexpr host::EventId toggle_right_alternator = 0x1033C;
constexpr host::EventId toggle_converter_bus = 0x102F5;

constexpr double battery_volts = 24.0;
constexpr double alternator_volts = 28.5;

struct LightEvent {
    host::EventId event;
    host::TokenId state;
};

constexpr LightEvent light_events[] = {
    {0x100D7, 14},   // landing lights
    {0x1034B, 619},  // navigation lights
    {0x10018, 11},   // strobes
    {0x102BF, 368},  // beacon
    {0x1034A, 621},  // wing lights
    {0x100D6, 10},   // panel lights
};

// An alternator's switch is its output: on, it gives its charging voltage.
void toggle_alternator(Variables& variables, host::TokenId alternator) {
    variables.set(alternator, variables.get(alternator) > 0.0 ? 0.0 : alternator_volts);
}

// The DC bus carries the highest of the battery (through the master) and the
// alternators; the warning lamps hang on it. The converter-fed bus carries the
// DC bus voltage while it is switched on, and drops out with it.
void update_buses(Variables& variables, bool converter_bus_on) {
    const double battery = variables.get(battery_master_state) != 0.0 ? battery_volts : 0.0;
    const double dc = std::max({battery, variables.get(left_alternator_volts),
                                variables.get(right_alternator_volts)});
    variables.set(dc_bus_volts, dc);
    variables.set(lamp_supply_volts, dc);
    variables.set(converter_bus_volts, converter_bus_on ? dc : 0.0);
}

}  // namespace

bool apply_electrical_event(const KeyEvent& event, Variables& variables) {
    for (const LightEvent& light : light_events) {
        if (event.id == light.event) {
            toggle_token(variables, light.state);
            return true;
        }
    }

    bool converter_bus_on = variables.get(converter_bus_volts) > 0.0;
    switch (event.id) {
    case toggle_battery_master:
        toggle_token(variables, battery_master_state);
        break;
    case toggle_left_alternator:
        toggle_alternator(variables, left_alternator_volts);
        break;
    case toggle_right_alternator:
        toggle_alternator(variables, right_alternator_volts);
        break;
    case toggle_converter_bus:
        converter_bus_on = !converter_bus_on;
        break;
    default:
        return false;
    }
    update_buses(variables, converter_bus_on);
    return true;
}

}  // namespace panelhost
