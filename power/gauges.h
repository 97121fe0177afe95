// The gauges of Orlen.TavishB and the frame their headers share.
#pragma once

#include "family/gauge_header.h"
#include "host/gauge.h"

namespace power {

extern host::GaugeHeader power_management_gauge;
extern host::GaugeHeader starters_gauge;
extern host::GaugeHeader torque1_gauge;
extern host::GaugeHeader torque2_gauge;
extern host::GaugeHeader proprpm1_gauge;
extern host::GaugeHeader proprpm2_gauge;
extern host::GaugeHeader throttle_levers_gauge;

// The element-list routines forward to the root of "power.management", the
// gauge Linkage names first.
using ElementListRoutines = family::ElementListRoutines<power_management_gauge>;

constexpr host::GaugeHeader power_gauge_header(const char* name, host::ElementHeader* root,
                                               host::MouseRect* mouse_rects,
                                               host::GaugeCallback callback = nullptr) {
    return family::version_700_header<power_management_gauge>(name, root, mouse_rects, callback);
}

}  // namespace power
