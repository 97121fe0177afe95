// Module-wide state of Orlen.Tavish.ap, shared by all its gauges and
// instances. Every value starts as listed in module_state.cpp when the module
// is loaded and is never saved.
#pragma once

#include <cstdint>

namespace autopilot {

// Vertical modes of the module; at most one is set after any button press.
extern std::int32_t ias_mode;  // IAS mode engaged
extern std::int32_t alt_hold;  // ALT mode engaged (altitude held)
extern std::int32_t vs_mode;   // VS mode engaged (altitude capture pending)

// The simulator's autopilot as last sampled, truncated.
extern std::int32_t sim_alt_hold;    // token 108
extern std::int32_t sim_ap_master;   // token 103
extern std::int32_t sim_yaw_damper;  // token 114

extern std::int32_t cpl_position;  // CPL selector, 1 to 3

extern double alt_select;                // selected altitude (ALTSEL), feet
extern std::int32_t alt_select_loaded;   // taken from the simulator yet
extern double ap_altitude;               // token 109
extern double aircraft_altitude;         // token 74
extern double ias_reference;             // token 116, sampled one update late
extern double ias_now;                   // token 61, knots
extern double vs_now;                    // token 65
extern double vs_setting;                // token 120

// The IAS hold.
extern double ias_next_tick;  // tick after which the hold steps again
// The tick of the step that took `ias_next_tick` round past the wrap, -1 when
// it was not: until the count wraps (falls below it) the hold waits.
extern double ias_wrapped_at;
extern double ias_previous, ias_rate, ias_rate_previous, ias_rate_mean, ias_mean;

// Knob images.
extern std::int32_t wheel_frame;     // 0 or 1
extern std::int32_t hdg_knob_frame;  // 0 to 5
extern std::int32_t crs_knob_frame;  // 0 to 5

// Both strictly inside 100 ft of the autopilot's altitude.
bool within_capture_window();

}  // namespace autopilot
