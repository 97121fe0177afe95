// Module-wide cockpit state that several gauges of Pelmar_Instr share. Each
// variable has one writing gauge; all start at these values when the module
// is loaded and are never saved.
#pragma once

#include <cstdint>

namespace pelmar {

extern std::int32_t nav1_power;          // Pelmar_NAV_COM_1; read by Attitude, HSI, RMI, Homing_Indicator
extern std::int32_t nav2_power;          // Pelmar_NAV_COM_2; read by HSI, RMI, Homing_Indicator
extern std::int32_t adf_power;           // Pelmar_ADF; read by HSI, RMI
extern std::int32_t ils_tacan_switch;    // ILS_TACAN_Switch; read by Homing_Indicator
extern std::int32_t radio_altimeter_on;  // Radio_Altimeter_Switch; read by Radio_Altimeter, Attitude, Autopilot_FD_Selector
extern std::int32_t alternator_left_on;  // the electrical panel
extern std::int32_t alternator_right_on;
extern std::int32_t converter_left_on;
extern std::int32_t converter_right_on;
extern std::int32_t voltmeter_selector;
extern std::int32_t sound_enabled;       // the sound player: 0 once a sound operation failed

}  // namespace pelmar
