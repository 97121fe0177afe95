// The two records through which the host finds the gauges of Pelmar_Instr.
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace {

void module_init() {}
void module_deinit() {}

// Registration order. A gauge appears here once it is built; the names of the
// full list stand in their places as comments.
host::GaugeHeader* const registered_gauges[] = {
    &pelmar::registration_gauge,
    &pelmar::atc_toggle_gauge,
    &pelmar::kneeboard_toggle_gauge,
    &pelmar::map_toggle_gauge,
    &pelmar::invisible_toggle_gauge,
    &pelmar::radios_toggle_gauge,
    &pelmar::gps_toggle_gauge,
    &pelmar::throttle_toggle_gauge,
    &pelmar::compass_toggle_gauge,
    &pelmar::close_subpanel_gauge,
    &pelmar::landing_view_toggle_gauge,
    &pelmar::electricity_toggle_gauge,
    &pelmar::overhead_toggle_gauge,
    &pelmar::nav_instruments_toggle_gauge,
    // Pelmar_ADF, Pelmar_NAV_COM_1, Pelmar_NAV_COM_2, Pelmar_XPDR,
    // Autopilot_FD_Selector, Manual_Autopilot, Autopilot_Lights, Attitude,
    // Radio_Altimeter, Radio_Altimeter_Switch,
    &pelmar::airspeed_gauge,
    &pelmar::altimeter_mb_gauge,
    // EGT_Oil_Indicator, Fire_Light, HSI, Fuel_Flow_Left, Fuel_Flow_Right,
    // Fuel_Qty_Left, Fuel_Qty_Right, Low_Fuel_Lamp_Left, Low_Fuel_Lamp_Right,
    // Fuel_Consumption_Left, Fuel_Consumption_Right, Fuel_Temp, RMI,
    &pelmar::vertical_speed_gauge,
    // Shut_Down_Engines, Marker_Lights, ILS_TACAN_Switch, NAV_GPS_Switch, Turn_Ball,
    // Engine_N2, OAT_Indicator, Homing_Indicator, Low_Oil_Press_Light, Standby_Attitude,
    // Propeller_RPM, Torque, Breguet_Timer, Flaps_Position, Gear_Lever_Left,
    // Gear_Lever_Right, Throttle_Levers, Hydr_Press_Indicator, Brake_Pressure,
    // Pitch_Trim_Wheel_Left, Pitch_Trim_Wheel_Right, Starter_Board, Gear_Lamps,
    // Elec_Light_Alt_1, Elec_Light_Alt_2, Elec_Light_Conv_1, Elec_Light_Conv_2,
    // Voltmeter_DC, Voltmeter_AC, Voltmeter_Switch, Annunciator, Radar,
    // Master_Battery_Switch, Landing_Lights_Switch, Panel_Lights_Button,
    // Strobe_Lights_Switch, Beacon_Lights_Switch, Nav_Lights_Switch, Wing_Lights_Switch,
    // Switch_Alternator_Left, Switch_Alternator_Right, Left_Converter_Switch,
    // Right_Converter_Switch
    nullptr,
};

}  // namespace

extern "C" GAU_EXPORT host::ImportTableRecord ImportTable{};

extern "C" GAU_EXPORT const host::ModuleLinkage Linkage{
    .module_id = 0x13,
    .init = module_init,
    .deinit = module_deinit,
    .flags = 0,
    .status = 0,
    .version = 0x900,
    .gauges = registered_gauges,
};
