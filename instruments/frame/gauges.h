// The gauge headers of Pelmar_Instr, each defined in its gauge's file.
#pragma once

#include "host/gauge.h"

namespace pelmar {

// Part of the registration list in Linkage, in registration order.
extern host::GaugeHeader registration_gauge;
extern host::GaugeHeader atc_toggle_gauge;
extern host::GaugeHeader kneeboard_toggle_gauge;
extern host::GaugeHeader map_toggle_gauge;
extern host::GaugeHeader invisible_toggle_gauge;
extern host::GaugeHeader radios_toggle_gauge;
extern host::GaugeHeader gps_toggle_gauge;
extern host::GaugeHeader throttle_toggle_gauge;
extern host::GaugeHeader compass_toggle_gauge;
extern host::GaugeHeader close_subpanel_gauge;
extern host::GaugeHeader landing_view_toggle_gauge;
extern host::GaugeHeader electricity_toggle_gauge;
extern host::GaugeHeader overhead_toggle_gauge;
extern host::GaugeHeader nav_instruments_toggle_gauge;
extern host::GaugeHeader airspeed_gauge;
extern host::GaugeHeader altimeter_mb_gauge;
extern host::GaugeHeader vertical_speed_gauge;

}  // namespace pelmar
