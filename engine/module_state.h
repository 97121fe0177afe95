// Module-wide state of Orlen.Tavish, shared by all its gauges and instances.
// Every value starts at 0 when the module is loaded and is never saved.
#pragma once

namespace engine {

// Token 10 when token 753 is above 20, else 0; written by the "itt1" readout,
// read by every gauge's lighting switch.
extern double panel_lit;

// Fuel-used counters, per engine.
extern double fuel_reference_1, fuel_reference_2;  // litres at the last reset (the capacity before the first)
extern double fuel_quantity_1, fuel_quantity_2;    // litres in the tank at the last readout
extern double fuel_reset_done_1, fuel_reset_done_2;  // flag: reset at least once

}  // namespace engine
