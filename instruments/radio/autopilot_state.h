// Module-wide state of the autopilot selector, shared with the autopilot light
// panel. The selector writes all four; the light panel reads standby_active
// (every lamp lights while standby runs) and gs_ext_selected.
#pragma once

#include <cstdint>

namespace pelmar {

extern std::int32_t gs_selected;        // GS button toggles it; standby clears it
extern std::int32_t gs_ext_selected;    // GS EXT button toggles it; standby clears it
extern std::int32_t standby_countdown;  // SBY button sets it; the SBY lamp counts it down
extern std::int32_t standby_active;     // 1 while the standby sequence runs

}  // namespace pelmar
