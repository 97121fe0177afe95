// The gauges of Orlen.Tavish and the frame their headers share.
#pragma once

#include <cstdint>

#include "family/gauge_header.h"
#include "host/gauge.h"

namespace engine {

extern host::GaugeHeader itt1_gauge, nh1_gauge, ff1_gauge, oil1_gauge;
extern host::GaugeHeader itt2_gauge, nh2_gauge, ff2_gauge, oil2_gauge;
extern host::GaugeHeader fuel1_gauge, fuel2_gauge;

// The element-list routines forward to the root of "itt1", the gauge Linkage
// names first.
using ElementListRoutines = family::ElementListRoutines<itt1_gauge>;

// The tank gauges are narrower than the round dials.
inline constexpr std::uint32_t tank_gauge_size_mm = 49;

constexpr host::GaugeHeader engine_gauge_header(const char* name, host::ElementHeader* root,
                                                host::MouseRect* mouse_rects, host::GaugeCallback callback,
                                                std::uint32_t size_mm = family::gauge_size_mm) {
    return family::version_700_header<itt1_gauge>(name, root, mouse_rects, callback, size_mm);
}

}  // namespace engine
