/*
 * Defines the shared cockpit switches once for the module: receiver power, the ILS/TACAN selection
 * and sound begin at 1, the rest at 0.
 */
#include "instruments/frame/module_state.h"

namespace pelmar {

std::int32_t nav1_power = 1;
std::int32_t nav2_power = 1;
std::int32_t adf_power = 1;
std::int32_t ils_tacan_switch = 1;
std::int32_t radio_altimeter_on = 0;
std::int32_t alternator_left_on = 0;
std::int32_t alternator_right_on = 0;
std::int32_t converter_left_on = 0;
std::int32_t converter_right_on = 0;
std::int32_t voltmeter_selector = 0;
std::int32_t sound_enabled = 1;

}  // namespace pelmar
