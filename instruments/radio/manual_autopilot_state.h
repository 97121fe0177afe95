// The module's own autopilot: the manual pitch and roll channels set from the
// Manual_Autopilot wheel and knob, and the routines that fly them. The routines
// run on every pre-update of Autopilot_Lights (and only while one is placed):
// the disconnect monitor, the vertical-mode pitch drive, then the roll and the
// pitch channel. Commands go to the simulator as pitch (0x100E2), pitch-trim
// (0x100AA) and roll (0x100E3) events.
#pragma once

#include <cstdint>

namespace pelmar {

extern std::int32_t manual_pitch_engaged;  // 1 while the pitch channel flies
extern std::int32_t manual_roll_engaged;   // 1 while the roll channel flies
extern double pitch_reference;             // degrees; follows the aircraft while disengaged
extern double bank_command;                // degrees, -27.5..27.5, set by the turn knob
extern double pitch_wheel_position;        // picture position of the wheel, steps of 0.5
extern double trim_integrator;             // integral of the pitch error
extern double monitor_previous;            // the disconnect monitor's last sample of token 322

// True while the simulator's glideslope is captured and usable.
bool glideslope_coupled();

// Engage a channel and take out the simulator's modes that would fight it.
void engage_manual_pitch();
void engage_manual_roll();

void autopilot_disconnect_monitor();
void vertical_mode_pitch_drive();
void roll_channel_update();
void pitch_channel_update();

}  // namespace pelmar
