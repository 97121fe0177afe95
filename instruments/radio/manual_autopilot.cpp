// The manual autopilot: a pitch wheel (DESCEND above, CLIMB below) and a turn
// knob. Every wheel action engages the pitch channel before it moves the
// reference; a knob action engages the roll channel only while the knob stood
// within 3 degrees of centre before it moved.
#include <cmath>
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/radio/manual_autopilot_state.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId autopilot_engaged = 103;
constexpr TokenId yaw_damper_engaged = 114;

constexpr double wheel_step_degrees = 0.5;
constexpr double pitch_reference_limit = 8;
constexpr double knob_step_degrees = 1;
// Each centring action keeps 80 percent of the command, so 10 goes to 8 and then 6.4, nearing zero
// without jumping there.
constexpr double knob_centring_divisor = 1.25;
constexpr double bank_limit_degrees = 27.5;
constexpr double roll_engage_window_degrees = 3;
constexpr double knob_degrees_at_limit = 90;
constexpr double wheel_pictures_per_turn = 3;  // wheel steps of 0.5: six pictures

const FailureRecord engage_lamp_failures[] = {{20, 2}, {0, 0}};

// The result is a picture index, 0 or 1. It follows the simulator's two tokens and not the manual
// engage flags, so a lit lamp does not mean that a manual channel is flying.
double engage_lamp(ElementHeader*) {
    const double autopilot = read_token(autopilot_engaged);
    const double yaw_damper = read_token(yaw_damper_engaged);
    return autopilot > 0 && yaw_damper > 0 ? 1 : 0;
}

// Scales the bank command so that the 27.5 limit stands at 90 degrees; a command of 11 turns the
// knob to 36.
double knob_angle(ElementHeader*) { return bank_command / bank_limit_degrees * knob_degrees_at_limit; }

double wheel_picture(ElementHeader*) {
    // Rounding down keeps the remainder from going negative when the wheel has turned below zero:
    // position -0.5 gives a floor of -1, a remainder of 2.5 and picture 5, while 3.5 gives picture
    // 1.
    const double turn = pitch_wheel_position / wheel_pictures_per_turn;
    return (pitch_wheel_position - wheel_pictures_per_turn * std::floor(turn)) / wheel_step_degrees;
}

IconElement engage_lamp_icon{
    .header = {.kind = ElementKind::icon, .image_id = 5340, .position = {97, 81}, .image_flags = 0x7,
               .failures = engage_lamp_failures},
    .callback = engage_lamp,
    .image_count = 2,
};

NeedleElement turn_knob{
    .header = {.kind = ElementKind::needle, .image_id = 5330, .position = {161, 55}, .image_flags = 0x83},
    .pivot = {32, 32},
    .callback = knob_angle,
};

// The six images must match wheel_pictures_per_turn divided by wheel_step_degrees, or
// wheel_picture would return indexes that do not fit the set.
IconElement pitch_wheel{
    .header = {.kind = ElementKind::icon, .image_id = 5320, .position = {33, 31}, .image_flags = 0x3},
    .callback = wheel_picture,
    .image_count = 6,
};

ElementHeader* background_children[] = {&engage_lamp_icon.header, &turn_knob.header, &pitch_wheel.header,
                                        nullptr};

StaticElement background{
    .header = {.kind = ElementKind::static_image, .image_id = 5310, .position = {0, 0}, .image_flags = 0x3,
               .children = background_children},
};

// ---------------------------------------------------------------------------
// Mouse functions: each engages first, then moves the wheel or the knob.

std::int32_t descend(MousePoint*, std::uint32_t) {
    // Without the engage flag the next pitch_channel_update would overwrite the reference with the
    // negated attitude. Since it did so until now, the first step starts from the present
    // attitude: at 2 the reference goes from -2 to -2.5, and the channel then holds 2.5.
    engage_manual_pitch();
    pitch_reference -= wheel_step_degrees;
    if (pitch_reference < -pitch_reference_limit) pitch_reference = -pitch_reference_limit;
    // The wheel position has no limit, so the picture keeps turning after the reference has
    // reached its end.
    pitch_wheel_position -= wheel_step_degrees;
    return 0;
}

std::int32_t climb(MousePoint*, std::uint32_t) {
    engage_manual_pitch();
    pitch_reference += wheel_step_degrees;
    if (pitch_reference > pitch_reference_limit) pitch_reference = pitch_reference_limit;
    pitch_wheel_position += wheel_step_degrees;
    return 0;
}

// The channel keeps bank_command when it drops out, so a knob left far over does not engage it
// again. From 10, six centring actions reach about 2.6 and the seventh engages; exactly 3 is still
// outside.
void engage_roll_near_centre() {
    if (std::fabs(bank_command) < roll_engage_window_degrees) engage_manual_roll();
}

std::int32_t turn_left(MousePoint*, std::uint32_t) {
    // The test has to see the knob before it moves: from 2.5 to the left of centre this action
    // still engages, although the step ends at 3.5.
    engage_roll_near_centre();
    bank_command -= knob_step_degrees;
    if (bank_command < -bank_limit_degrees) bank_command = -bank_limit_degrees;
    return 0;
}

std::int32_t centre_knob(MousePoint*, std::uint32_t) {
    engage_roll_near_centre();
    bank_command /= knob_centring_divisor;
    return 0;
}

std::int32_t turn_right(MousePoint*, std::uint32_t) {
    engage_roll_near_centre();
    bank_command += knob_step_degrees;
    if (bank_command > bank_limit_degrees) bank_command = bank_limit_degrees;
    return 0;
}

// With both flags a full click runs the function twice, moving the wheel by 1 degree in all or the
// knob by 2.
constexpr std::uint32_t press_and_release = mouse_flags::left_click | mouse_flags::left_release;

// Child boxes count from their parent's corner: the wheel's upper half descends and its lower half
// climbs, and the knob strip splits into three parts 21 wide. Each parent needs its own end entry,
// the last one closing the outer parent.
MouseRect manual_autopilot_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB3B},
    {.kind = MouseRectKind::parent, .box = {33, 31, 24, 53}},
    {.kind = MouseRectKind::child, .box = {0, 0, 24, 26}, .cursor = cursor::down_arrow,
     .flags = press_and_release, .function = descend},
    {.kind = MouseRectKind::child, .box = {0, 26, 24, 26}, .cursor = cursor::up_arrow,
     .flags = press_and_release, .function = climb},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {129, 23, 64, 30}},
    {.kind = MouseRectKind::child, .box = {0, 0, 21, 30}, .cursor = cursor::down_arrow,
     .flags = press_and_release, .function = turn_left},
    {.kind = MouseRectKind::child, .box = {21, 0, 21, 30}, .cursor = cursor::hand,
     .flags = press_and_release, .function = centre_knob},
    {.kind = MouseRectKind::child, .box = {42, 0, 21, 30}, .cursor = cursor::up_arrow,
     .flags = press_and_release, .function = turn_right},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader manual_autopilot_gauge{
    .version = header_version_800,
    .name = "Manual_Autopilot",
    .root = &background.header,
    .size_mm = 150,
    .mouse_rects = manual_autopilot_mouse,
};

}  // namespace pelmar
