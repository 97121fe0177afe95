/*
 * Holds the selector's GS and standby state, all zero at start.
 */
#include "instruments/radio/autopilot_state.h"

namespace pelmar {

std::int32_t gs_selected = 0;
std::int32_t gs_ext_selected = 0;
std::int32_t standby_countdown = 0;
std::int32_t standby_active = 0;

}  // namespace pelmar
