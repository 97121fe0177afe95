// The gauge headers of Pelmar_Instr, each defined in its gauge's file.
#pragma once

#include "host/gauge.h"

namespace pelmar {

// Part of the registration list in Linkage, in registration order.
extern host::GaugeHeader registration_gauge;
// A new gauge needs a non-const definition in namespace pelmar, outside any unnamed namespace, a
// declaration here and a pointer in registered_gauges. A declaration that lacks its definition
// still compiles and fails at link time once linkage.cpp takes the address.
extern host::GaugeHeader atc_toggle_gauge;
extern host::GaugeHeader kneeboard_toggle_gauge;
extern host::GaugeHeader map_toggle_gauge;
extern host::GaugeHeader invisible_toggle_gauge;
extern host::GaugeHeader radios_toggle_gauge;
extern host::GaugeHeader gps_toggle_gauge;
extern host::GaugeHeader throttle_toggle_gauge;
extern host::GaugeHeader compass_toggle_gauge;
extern host::GaugeHeader close_subpanel_gauge;
extern host::GaugeHeader landing_view_toggle_gauge;
extern host::GaugeHeader electricity_toggle_gauge;
extern host::GaugeHeader overhead_toggle_gauge;
extern host::GaugeHeader nav_instruments_toggle_gauge;
extern host::GaugeHeader adf_gauge;
extern host::GaugeHeader nav_com_1_gauge;
extern host::GaugeHeader nav_com_2_gauge;
extern host::GaugeHeader xpdr_gauge;
extern host::GaugeHeader autopilot_fd_selector_gauge;
extern host::GaugeHeader manual_autopilot_gauge;
extern host::GaugeHeader autopilot_lights_gauge;
extern host::GaugeHeader attitude_gauge;
extern host::GaugeHeader radio_altimeter_gauge;
extern host::GaugeHeader radio_altimeter_switch_gauge;
extern host::GaugeHeader airspeed_gauge;
extern host::GaugeHeader altimeter_mb_gauge;
// The place of a declaration in this header has no effect on the host, which receives the order of
// registered_gauges. This gauge, for example, is registered directly after rmi_gauge.
extern host::GaugeHeader vertical_speed_gauge;
extern host::GaugeHeader turn_ball_gauge;
extern host::GaugeHeader standby_attitude_gauge;
extern host::GaugeHeader hsi_gauge;
// Left and right are separate headers, here and in the pairs below, so each side needs its own
// definition and its own entry in the table.
extern host::GaugeHeader fuel_flow_left_gauge;
extern host::GaugeHeader fuel_flow_right_gauge;
extern host::GaugeHeader fuel_qty_left_gauge;
extern host::GaugeHeader fuel_qty_right_gauge;
extern host::GaugeHeader low_fuel_lamp_left_gauge;
extern host::GaugeHeader low_fuel_lamp_right_gauge;
extern host::GaugeHeader fuel_consumption_left_gauge;
extern host::GaugeHeader fuel_consumption_right_gauge;
extern host::GaugeHeader fuel_temp_gauge;
// The selector positions are variables in rmi.cpp, not fields of this header, so whatever displays
// this header shares one pair of selector settings.
extern host::GaugeHeader rmi_gauge;
extern host::GaugeHeader marker_lights_gauge;
extern host::GaugeHeader ils_tacan_switch_gauge;
extern host::GaugeHeader nav_gps_switch_gauge;
extern host::GaugeHeader oat_indicator_gauge;
extern host::GaugeHeader homing_indicator_gauge;
extern host::GaugeHeader breguet_timer_gauge;
extern host::GaugeHeader annunciator_gauge;
extern host::GaugeHeader radar_gauge;

// These are spread through the table rather than kept together: engine_n2_gauge follows
// turn_ball_gauge, while propeller_rpm_gauge and torque_gauge follow standby_attitude_gauge.
extern host::GaugeHeader engine_n2_gauge;
extern host::GaugeHeader propeller_rpm_gauge;
extern host::GaugeHeader torque_gauge;
extern host::GaugeHeader egt_oil_indicator_gauge;
extern host::GaugeHeader fire_light_gauge;
extern host::GaugeHeader low_oil_press_light_gauge;

// This group keeps its relative order in the table, but entries from the other groups stand
// between some of its members, such as throttle_levers_gauge after the two gear levers and
// radar_gauge before the master battery switch.
extern host::GaugeHeader flaps_position_gauge;
extern host::GaugeHeader gear_lever_left_gauge;
extern host::GaugeHeader gear_lever_right_gauge;
extern host::GaugeHeader hydr_press_indicator_gauge;
extern host::GaugeHeader brake_pressure_gauge;
extern host::GaugeHeader pitch_trim_wheel_left_gauge;
extern host::GaugeHeader pitch_trim_wheel_right_gauge;
extern host::GaugeHeader gear_lamps_gauge;
extern host::GaugeHeader elec_light_alt_1_gauge;
extern host::GaugeHeader elec_light_alt_2_gauge;
extern host::GaugeHeader elec_light_conv_1_gauge;
extern host::GaugeHeader elec_light_conv_2_gauge;
extern host::GaugeHeader voltmeter_dc_gauge;
extern host::GaugeHeader voltmeter_ac_gauge;
extern host::GaugeHeader voltmeter_switch_gauge;
extern host::GaugeHeader master_battery_switch_gauge;
extern host::GaugeHeader landing_lights_switch_gauge;
extern host::GaugeHeader panel_lights_button_gauge;
extern host::GaugeHeader strobe_lights_switch_gauge;
extern host::GaugeHeader beacon_lights_switch_gauge;
extern host::GaugeHeader nav_lights_switch_gauge;
extern host::GaugeHeader wing_lights_switch_gauge;
extern host::GaugeHeader switch_alternator_left_gauge;
extern host::GaugeHeader switch_alternator_right_gauge;
extern host::GaugeHeader left_converter_switch_gauge;
extern host::GaugeHeader right_converter_switch_gauge;

// Registered far apart: starter_board_gauge after the trim wheels, throttle_levers_gauge after the
// gear levers, shut_down_engines_gauge after vertical_speed_gauge.
extern host::GaugeHeader starter_board_gauge;
extern host::GaugeHeader throttle_levers_gauge;
extern host::GaugeHeader shut_down_engines_gauge;

}  // namespace pelmar
