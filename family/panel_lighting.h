// The panel-lighting switch of the family's lit gauges: each pair names the
// bright variant of an image (flags with 0x4) and its plain twin by depth.
#pragma once

#include <cstdint>
#include <span>

#include "host/gauge.h"

namespace family {

struct LightingPair {
    std::uint32_t bright_depth = 0;
    std::uint32_t plain_depth = 0;
};

// On the pre-update message: with the panel lit (above 0) each pair in turn
// hides its plain depth and then shows its bright one; otherwise each pair in
// turn hides its bright depth and then shows its plain one. Other messages
// change nothing.
void apply_panel_lighting(host::GaugeHeader* gauge, std::uint32_t message,
                          std::span<const LightingPair> pairs, double panel_lit);

// The gauge callback of a lit gauge, bound to its pairs and to its module's
// lighting value:
//   .callback = family::lit_gauge_callback<panel_lit, torque_lighting_pairs>
template <const double& panel_lit, const auto& pairs>
void lit_gauge_callback(host::GaugeHeader* gauge, std::uint32_t message, std::uintptr_t) {
    apply_panel_lighting(gauge, message, pairs, panel_lit);
}

}  // namespace family
