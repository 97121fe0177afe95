/*
 * Gives the state shared by the module's gauges its start values, through which one callback
 * leaves data for another, often in a different gauge. All initialisers are constants, so the
 * values stand before any callback runs. Where zero would mislead, another start is used: -1 lies
 * below every tick count, and the first-start flags stay 1 until a start completes.
 */
#include "power/module_state.h"

namespace power {

double pm_mode = 0;
std::int32_t pm_engaged_1 = 0, pm_engaged_2 = 0;
double altitude_ft = 0;
double rating_temperature = 0;
double rating_limit_a = 0, rating_limit_b = 0;
double target_torque = 0;
double hold_next_tick = -1;
double hold_wrapped_at = -1;
double throttle_command_1 = 0, throttle_command_2 = 0;
double previous_torque_1 = 0, previous_torque_2 = 0;

double start_selector = 4;
double start_request_1 = 0, start_request_2 = 0;
double start_cycle_1 = 0, start_cycle_2 = 0;
double first_start_1 = 1, first_start_2 = 1;
double start_reading_1 = 0, start_reading_2 = 0;
double prop_hold = 0;
double prop_hold_moving = 0;
double prop_hold_restart = 0;
double np2_shown = 0;
double np2_goal = 0;

double np1_rpm = 0;
double np2_rpm = 0;
double panel_lit = 0;
double torque_index_1 = 1, torque_index_2 = 1;
double prop_target_1 = 0, prop_target_2 = 0;

double condition_state_1 = 1, condition_state_2 = 1;
double condition_shown_1 = 0, condition_shown_2 = 0;
double power_shown_1 = 0, power_shown_2 = 0;
double mixture_percent_1 = 0, mixture_percent_2 = 0;
double flap_shown = 0;
double gate_state = 0;

}  // namespace power
