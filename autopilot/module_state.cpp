/*
 * Holds the globals shared by the module's gauges and compares the last sampled aircraft altitude
 * with the autopilot's.
 */
#include "autopilot/module_state.h"

namespace autopilot {

std::int32_t ias_mode = 0;
std::int32_t alt_hold = 0;
std::int32_t vs_mode = 0;

std::int32_t sim_alt_hold = 0;
std::int32_t sim_ap_master = 0;
std::int32_t sim_yaw_damper = 0;

std::int32_t cpl_position = 1;

double alt_select = 0;
std::int32_t alt_select_loaded = 0;
double ap_altitude = 0;
double aircraft_altitude = 0;
// Used by the IAS hold until the first sample replaces it.
double ias_reference = 180;
double ias_now = 0;
double vs_now = 0;
double vs_setting = 0;

double ias_next_tick = -1;
double ias_wrapped_at = -1;
double ias_previous = 0, ias_rate = 0, ias_rate_previous = 0, ias_rate_mean = 0, ias_mean = 0;

std::int32_t wheel_frame = 0;
std::int32_t hdg_knob_frame = 0;
std::int32_t crs_knob_frame = 0;

// With the autopilot at 9000 ft, 8900 and 9100 are outside, 8900.01 is inside.
bool within_capture_window() {
    return ap_altitude - 100 < aircraft_altitude && ap_altitude + 100 > aircraft_altitude;
}

}  // namespace autopilot
