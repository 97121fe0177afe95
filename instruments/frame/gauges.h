// The gauge headers of Pelmar_Instr, each defined in its gauge's file.
#pragma once

#include "host/gauge.h"

namespace pelmar {

// Part of the registration list in Linkage, in registration order.
extern host::GaugeHeader airspeed_gauge;
extern host::GaugeHeader altimeter_mb_gauge;
extern host::GaugeHeader vertical_speed_gauge;

}  // namespace pelmar
