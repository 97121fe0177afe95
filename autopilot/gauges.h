// The gauges of Orlen.Tavish.ap and the header they share: version 800,
// without element-list routines, gauge callback, user data or parameter text.
#pragma once

#include <cstdint>

#include "host/gauge.h"

namespace autopilot {

extern host::GaugeHeader controls_gauge;
extern host::GaugeHeader display_gauge;
extern host::GaugeHeader adi_display_gauge;
extern host::GaugeHeader vs_wheel_gauge;
extern host::GaugeHeader alt_knob_gauge;
extern host::GaugeHeader hdg_knob_gauge;
extern host::GaugeHeader crs_knob_gauge;

inline constexpr std::uint32_t panel_size_mm = 100;
inline constexpr std::uint32_t knob_size_mm = 40;

constexpr host::GaugeHeader autopilot_gauge_header(const char* name, host::ElementHeader* root,
                                                   host::MouseRect* mouse_rects, std::uint32_t size_mm) {
    return host::GaugeHeader{
        .version = host::header_version_800,
        .name = name,
        .root = root,
        .size_mm = size_mm,
        .mouse_rects = mouse_rects,
    };
}

}  // namespace autopilot
