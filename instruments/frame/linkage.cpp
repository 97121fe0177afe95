// The two records through which the host finds the gauges of Pelmar_Instr.
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace {

// Does nothing, because no gauge relies on a set-up step here: the toggle headers, for example,
// are built at compile time (constinit), and per-placement work such as reading the parameter text
// waits for the pre-install message in each gauge's own callback. The function still exists so
// that Linkage has a real address to hand over.
void module_init() {}
// Empty as well: the shared cockpit state is never saved, so there is nothing to write back on
// unload.
void module_deinit() {}

// The 83 gauges in registration order, ended by a null entry.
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
    &pelmar::adf_gauge,
    &pelmar::nav_com_1_gauge,
    &pelmar::nav_com_2_gauge,
    &pelmar::xpdr_gauge,
    &pelmar::autopilot_fd_selector_gauge,
    &pelmar::manual_autopilot_gauge,
    &pelmar::autopilot_lights_gauge,
    &pelmar::attitude_gauge,
    &pelmar::radio_altimeter_gauge,
    &pelmar::radio_altimeter_switch_gauge,
    &pelmar::airspeed_gauge,
    &pelmar::altimeter_mb_gauge,
    &pelmar::egt_oil_indicator_gauge,
    &pelmar::fire_light_gauge,
    &pelmar::hsi_gauge,
    &pelmar::fuel_flow_left_gauge,
    &pelmar::fuel_flow_right_gauge,
    &pelmar::fuel_qty_left_gauge,
    &pelmar::fuel_qty_right_gauge,
    &pelmar::low_fuel_lamp_left_gauge,
    &pelmar::low_fuel_lamp_right_gauge,
    &pelmar::fuel_consumption_left_gauge,
    &pelmar::fuel_consumption_right_gauge,
    &pelmar::fuel_temp_gauge,
    &pelmar::rmi_gauge,
    &pelmar::vertical_speed_gauge,
    &pelmar::shut_down_engines_gauge,
    &pelmar::marker_lights_gauge,
    &pelmar::ils_tacan_switch_gauge,
    &pelmar::nav_gps_switch_gauge,
    &pelmar::turn_ball_gauge,
    &pelmar::engine_n2_gauge,
    &pelmar::oat_indicator_gauge,
    &pelmar::homing_indicator_gauge,
    &pelmar::low_oil_press_light_gauge,
    &pelmar::standby_attitude_gauge,
    &pelmar::propeller_rpm_gauge,
    &pelmar::torque_gauge,
    &pelmar::breguet_timer_gauge,
    &pelmar::flaps_position_gauge,
    &pelmar::gear_lever_left_gauge,
    &pelmar::gear_lever_right_gauge,
    &pelmar::throttle_levers_gauge,
    &pelmar::hydr_press_indicator_gauge,
    &pelmar::brake_pressure_gauge,
    &pelmar::pitch_trim_wheel_left_gauge,
    &pelmar::pitch_trim_wheel_right_gauge,
    &pelmar::starter_board_gauge,
    &pelmar::gear_lamps_gauge,
    &pelmar::elec_light_alt_1_gauge,
    &pelmar::elec_light_alt_2_gauge,
    &pelmar::elec_light_conv_1_gauge,
    &pelmar::elec_light_conv_2_gauge,
    &pelmar::voltmeter_dc_gauge,
    &pelmar::voltmeter_ac_gauge,
    &pelmar::voltmeter_switch_gauge,
    &pelmar::annunciator_gauge,
    &pelmar::radar_gauge,
    &pelmar::master_battery_switch_gauge,
    &pelmar::landing_lights_switch_gauge,
    &pelmar::panel_lights_button_gauge,
    &pelmar::strobe_lights_switch_gauge,
    &pelmar::beacon_lights_switch_gauge,
    &pelmar::nav_lights_switch_gauge,
    &pelmar::wing_lights_switch_gauge,
    &pelmar::switch_alternator_left_gauge,
    &pelmar::switch_alternator_right_gauge,
    &pelmar::left_converter_switch_gauge,
    &pelmar::right_converter_switch_gauge,
    nullptr,
};

}  // namespace

extern "C" {

// Unlike Linkage this record is not const, so its contents can still change after the module is
// loaded. The extern "C" block gives both records plain, unmangled names.
host::ImportTableRecord ImportTable{};


// Ties the hooks and the gauge list together. No gauge count is passed, so the null entry closing
// registered_gauges is what marks its end; a new gauge must go before it. Only addresses are
// stored, so it does not matter in which order the gauges' own source files are initialised. The
// version here is separate from the header_version_800 that the gauge headers carry. Designated
// initialisers have to stay in the order in which ModuleLinkage declares its fields.
const host::ModuleLinkage Linkage{
    .module_id = 0x13,
    .init = module_init,
    .deinit = module_deinit,
    .flags = 0,
    .status = 0,
    .version = 0x900,
    .gauges = registered_gauges,
};

}  // extern "C"
