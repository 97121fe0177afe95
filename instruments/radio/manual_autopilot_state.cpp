// The manual autopilot's control routines. The pitch channel holds the
// attitude at -pitch_reference with the pitch command and winds the error into
// the trim; the roll channel holds the bank at -bank_command. Both act only
// while the simulator's autopilot reads exactly 1 and none of its own modes
// that fly the same axis is on.
#include "instruments/radio/manual_autopilot_state.h"

#include <cmath>

#include "host/gauge.h"
#include "host/module.h"

namespace pelmar {

std::int32_t manual_pitch_engaged = 0;
std::int32_t manual_roll_engaged = 0;
double pitch_reference = 0;
double bank_command = 0;
double pitch_wheel_position = 0;
double trim_integrator = 0;
double monitor_previous = 0;

namespace {

using namespace host;

constexpr TokenId disconnect_gate = 60;
constexpr TokenId autopilot_engaged = 103;
constexpr TokenId pitch_couple_mode = 104;
constexpr TokenId vertical_mode = 105;
constexpr TokenId heading_mode = 106;
constexpr TokenId altitude_mode = 108;
constexpr TokenId roll_couple_mode = 110;
constexpr TokenId glideslope_mode = 111;
constexpr TokenId approach_armed = 112;
constexpr TokenId reverse_course_mode = 113;
constexpr TokenId pitch_mode = 119;  // a further simulator mode that flies the pitch axis
constexpr TokenId glideslope_deviation = 41;
constexpr TokenId glideslope_received = 44;
constexpr TokenId pitch_attitude_degrees = 78;
constexpr TokenId bank_attitude_degrees = 80;
constexpr TokenId monitored_value = 322;
constexpr TokenId trim_position_radians = 783;
constexpr TokenId pitch_target_degrees = 793;

constexpr EventId pitch_command = 0x100E2;
constexpr EventId pitch_trim_command = 0x100AA;
constexpr EventId roll_command = 0x100E3;

// The simulator's autopilot mode events that the channels and the monitor
// send to take its own modes out.
constexpr EventId mode_off_10C = 0x1010C;
constexpr EventId mode_off_114 = 0x10114;
constexpr EventId mode_off_115 = 0x10115;
constexpr EventId mode_off_116 = 0x10116;
constexpr EventId mode_off_117 = 0x10117;
constexpr EventId mode_off_118 = 0x10118;
constexpr EventId mode_off_119 = 0x10119;
constexpr EventId mode_off_11A = 0x1011A;
constexpr EventId mode_off_11B = 0x1011B;

constexpr double pitch_gain = -1.2;
constexpr double trim_gain = 2.0;
constexpr double roll_gain = -3.0;
constexpr double pitch_units_per_20_degrees = 16384;  // pitch and pitch trim
constexpr double roll_units_per_30_degrees = 16384;
constexpr double error_limit_degrees = 5;
constexpr double bank_limit_degrees = 27.5;
constexpr double degrees_per_radian = 57.29577951;
constexpr double glideslope_deviation_limit = 18;
constexpr double trim_integrator_scale = 18;

constexpr double monitor_trip_level = 16000;
constexpr double monitor_low_level = 100;

double limit_error(double error) {
    if (error < -error_limit_degrees) return -error_limit_degrees;
    if (error > error_limit_degrees) return error_limit_degrees;
    return error;
}

void send(EventId event) { trigger_key_event(event, 0); }

}  // namespace

bool glideslope_coupled() {
    const double glideslope = read_token(glideslope_mode);
    const double approach = read_token(approach_armed);
    const double deviation = read_token(glideslope_deviation);
    const double received = read_token(glideslope_received);
    return approach != 0 && glideslope != 0 && std::fabs(deviation) <= glideslope_deviation_limit &&
           received != 0;
}

void engage_manual_pitch() {
    manual_pitch_engaged = 1;
    send(mode_off_114);
    send(mode_off_118);
    if (glideslope_coupled()) send(mode_off_116);
}

void engage_manual_roll() {
    manual_roll_engaged = 1;
    for (EventId event : {mode_off_117, mode_off_11B, mode_off_116, mode_off_119, mode_off_11A}) send(event);
}

// Takes the simulator's modes out while the watched value stands at 16000 or
// more, and takes two out when it falls to 100 or below. The gate at exactly 1
// freezes it, previous sample included.
void autopilot_disconnect_monitor() {
    if (read_token(disconnect_gate) == 1.0) return;
    if (read_token(autopilot_engaged) == 0) return;
    const double value = read_token(monitored_value);
    if (value >= monitor_trip_level) {
        for (EventId event : {mode_off_115, mode_off_117, mode_off_119, mode_off_11A, mode_off_11B,
                              mode_off_114, mode_off_118, mode_off_116})
            send(event);
    }
    if (value < monitor_previous && value <= monitor_low_level) {
        send(mode_off_10C);
        send(mode_off_119);
    }
    monitor_previous = value;
}

// While altitude hold, the glideslope or the further pitch mode flies, the
// pitch command steers the attitude to the simulator's pitch target.
void vertical_mode_pitch_drive() {
    if (read_token(autopilot_engaged) == 0) return;
    const double altitude = read_token(altitude_mode);
    read_token(roll_couple_mode);  // read with the others; it plays no part here
    const double further_pitch = read_token(pitch_mode);
    if (altitude == 1.0 || glideslope_coupled() || further_pitch == 1.0) {
        const double target = read_token(pitch_target_degrees);
        const double attitude = read_token(pitch_attitude_degrees);
        trigger_key_event_value(pitch_command,
                                (target - attitude) * -pitch_gain * pitch_units_per_20_degrees / 20);
    }
}

void roll_channel_update() {
    const double autopilot = read_token(autopilot_engaged);
    const double pitch_couple = read_token(pitch_couple_mode);
    const double vertical = read_token(vertical_mode);
    const double heading = read_token(heading_mode);
    const double approach = read_token(approach_armed);
    const double reverse = read_token(reverse_course_mode);
    const double bank = read_token(bank_attitude_degrees);

    if (autopilot != 1.0 || pitch_couple == 1.0 || vertical == 1.0 || heading == 1.0 || approach == 1.0 ||
        reverse == 1.0 || manual_roll_engaged == 0) {
        manual_roll_engaged = 0;
        return;
    }
    if (bank_command < -bank_limit_degrees) bank_command = -bank_limit_degrees;
    if (bank_command > bank_limit_degrees) bank_command = bank_limit_degrees;
    const double error = limit_error(bank_command + bank);
    trigger_key_event_value(roll_command, roll_gain * error * roll_units_per_30_degrees / 30);
}

// Disengaged, the reference follows the attitude and the integrator the trim
// position, so that the first command after engagement is bumpless.
void pitch_channel_update() {
    const double autopilot = read_token(autopilot_engaged);
    const double altitude = read_token(altitude_mode);
    const double roll_couple = read_token(roll_couple_mode);
    const double further_pitch = read_token(pitch_mode);
    const double trim_degrees = read_token(trim_position_radians) * degrees_per_radian;
    const double attitude = read_token(pitch_attitude_degrees);

    if (autopilot != 1.0 || roll_couple == 1.0 || altitude == 1.0 || glideslope_coupled() ||
        further_pitch == 1.0 || manual_pitch_engaged == 0) {
        trim_integrator = trim_integrator_scale * trim_degrees / trim_gain;
        pitch_reference = -attitude;
        manual_pitch_engaged = 0;
        return;
    }
    const double error = limit_error(pitch_reference + attitude);
    trim_integrator += error;
    trigger_key_event_value(pitch_command, pitch_gain * error * pitch_units_per_20_degrees / 20);
    trigger_key_event_value(pitch_trim_command,
                            trim_gain * trim_integrator * pitch_units_per_20_degrees / 20 / trim_integrator_scale);
}

}  // namespace pelmar
