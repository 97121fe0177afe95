// Module-wide state of Orlen.TavishB, shared by all its gauges and instances.
// Each value is defined, with its start value, in the file of the gauge that
// writes it; it starts there when the module is loaded and is never saved.
#pragma once

#include <cstdint>

namespace power {

// Power management.
extern double pm_mode;  // rating selector position, 0 to 3
extern std::int32_t pm_engaged_1, pm_engaged_2;  // torque hold engaged per engine
extern double altitude_ft;         // token 73 / 0.305
extern double rating_temperature;  // token 341
extern double rating_limit_a, rating_limit_b;  // percent
extern double target_torque;       // fraction of maximum torque
extern double hold_next_tick;      // tick count after which the torque hold acts again
// The tick of the step that took `hold_next_tick` round past the wrap, -1 when
// it was not: until the count wraps (falls below it) the hold waits.
extern double hold_wrapped_at;
extern double throttle_command_1, throttle_command_2;  // 0 to 16380
extern double previous_torque_1, previous_torque_2;    // torque fractions at the last hold step

// Engine start panel and propeller hold.
extern double start_selector;  // 0 to 5
extern double start_request_1, start_request_2;
extern double start_cycle_1, start_cycle_2;
extern double first_start_1, first_start_2;
extern double start_reading_1, start_reading_2;  // token 567 / 577
extern double prop_hold;
extern double prop_hold_moving;
extern double prop_hold_restart;
extern double np2_shown;  // rpm
extern double np2_goal;

// Torque and propeller-speed indicators.
extern double np1_rpm;    // limited to 0..14000
extern double np2_rpm;    // as read
extern double panel_lit;  // token 10 when token 753 is above 20, else 0
extern double torque_index_1, torque_index_2;  // fraction
extern double prop_target_1, prop_target_2;    // percent

// Throttle quadrant.
extern double condition_state_1, condition_state_2;  // detent, 0 to 3
extern double condition_shown_1, condition_shown_2;
extern double power_shown_1, power_shown_2;  // percent
extern double mixture_percent_1, mixture_percent_2;  // token 560 / 570 x 100
extern double flap_shown;
extern double gate_state;

}  // namespace power
