// The knob gauges of the autopilot panel: the vertical-speed wheel and the
// altitude, heading and course knobs. Each call of a knob's rectangle is one
// step: one event, and one frame of the knob's image or 100 ft of the
// selected altitude.
#include "autopilot/gauges.h"
#include "autopilot/module_state.h"
#include "family/failures.h"
#include "host/module.h"

namespace autopilot {
namespace {

using namespace host;

// Turns mouse calls on four knob gauges into autopilot key events and keeps the knobs' pictures
// moving. A mouse table routes a click to a handler, which sends an event and then changes module
// state: a frame number, or alt_select for the altitude knob. The icon callbacks later hand the
// frame number to the host, which picks the picture. ias_mode and alt_hold are only read here, to
// choose or hold back an event, and alt_select is the value the display's altitude readout shows.
constexpr TokenId autopilot_on = 103;

constexpr EventId vertical_speed_up = 0x10166;
constexpr EventId vertical_speed_down = 0x10167;
constexpr EventId airspeed_up = 0x10168;
constexpr EventId airspeed_down = 0x10169;
constexpr EventId altitude_up = 0x10164;
constexpr EventId altitude_down = 0x10165;
constexpr EventId heading_up = 0x10157;
constexpr EventId heading_down = 0x10158;
constexpr EventId course_up = 0x1007F;
constexpr EventId course_down = 0x1007E;

constexpr double altitude_step_ft = 100;
constexpr std::int32_t wheel_frames = 2;
constexpr std::int32_t knob_frames = 6;
// Asks for calls on both the press and the release of the left button. The handlers ignore their
// arguments and cannot tell the two apart, so each makes a step: a full click moves the selected
// altitude by 200 ft.
constexpr std::uint32_t step_flags = mouse_flags::left_click | mouse_flags::left_release;

// These callbacks ignore the element and its token. The picture depends only on the frame number
// that the mouse handlers keep in module state.
double wheel_image(ElementHeader*) { return wheel_frame; }
double hdg_knob_image(ElementHeader*) { return hdg_knob_frame; }
double crs_knob_image(ElementHeader*) { return crs_knob_frame; }

constexpr IconElement knob_image(std::uint32_t image, std::uint32_t image_count, const FailureRecord* failures,
                                 ElementCallback callback) {
    // The image count given here and the frame count used by the step functions must be the same,
    // or the callback could return a frame without a picture. Both come from wheel_frames or
    // knob_frames.
    return IconElement{
        .header = {.kind = ElementKind::icon, .image_id = image, .image_flags = 0x3, .failures = failures},
        .source = {.id = autopilot_on},
        .callback = callback,
        .switch_type = 3,
        .image_count = image_count,
        .scale = 0,
    };
}

// Pass nullptr as children for a gauge without a moving picture, as the altitude knob does.
constexpr StaticElement background(std::uint32_t image, ElementHeader** children) {
    return StaticElement{
        .header = {.kind = ElementKind::static_image, .image_id = image, .image_flags = 0x1, .children = children}};
}

// Changes the caller's variable through the reference and keeps it within 0 to frames - 1. With
// six frames, 4 becomes 5, and 5 becomes 6 and then wraps to 0.
void step_frame_up(std::int32_t& frame, std::int32_t frames) {
    frame += 1;
    if (frame > frames - 1) frame = 0;
}

void step_frame_down(std::int32_t& frame, std::int32_t frames) {
    // The wrap has to come before the subtraction: 0 is first set to 6 and then lowered to 5. In
    // the other order the frame would reach -1.
    if (frame == 0) frame = frames;
    frame -= 1;
}

// ---- "vs_wheel": NOSE DN at the top, NOSE UP at the bottom ----------------------------------

// While IAS holds the airspeed the wheel sets the reference speed instead.
std::int32_t wheel_up(MousePoint*, std::uint32_t) {
    // The upper half is nose down, so it lowers the vertical speed. In IAS mode the same half
    // raises the reference speed, since lowering the nose goes with flying faster.
    trigger_key_event(ias_mode > 0 ? airspeed_up : vertical_speed_down, 0);
    step_frame_up(wheel_frame, wheel_frames);
    return 0;
}

std::int32_t wheel_down(MousePoint*, std::uint32_t) {
    trigger_key_event(ias_mode > 0 ? airspeed_down : vertical_speed_up, 0);
    // Steps up here as well as in wheel_up. With only two frames both directions give the same
    // alternation of 0 and 1; with more frames this would have to become step_frame_down.
    step_frame_up(wheel_frame, wheel_frames);
    return 0;
}

IconElement wheel_icon = knob_image(9232, wheel_frames, family::failures_20_3, wheel_image);
ElementHeader* wheel_children[] = {&wheel_icon.header, nullptr};
StaticElement wheel_background = background(9216, wheel_children);

// Boxes are left, top, width and height: the second child starts at y 64, where the first one
// ends, so the halves meet without overlapping.
MouseRect wheel_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAD94},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 64}, .cursor = cursor::up_arrow, .flags = step_flags,
     .function = wheel_up},
    {.kind = MouseRectKind::child, .box = {0, 64, 50, 64}, .cursor = cursor::down_arrow, .flags = step_flags,
     .function = wheel_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---- "alt_knob": the selected altitude ---------------------------------------------------

// While ALT holds, only the module's selection moves.
std::int32_t altitude_knob_up(MousePoint*, std::uint32_t) {
    // The event is held back in altitude hold but the selection still moves. With alt_hold set and
    // alt_select at 5000, one step gives 5100 on the display and sends the simulator nothing.
    if (alt_hold == 0) trigger_key_event(altitude_up, 0);
    alt_select += altitude_step_ft;
    return 0;
}

std::int32_t altitude_knob_down(MousePoint*, std::uint32_t) {
    if (alt_hold == 0) trigger_key_event(altitude_down, 0);
    // No lower limit is applied here, so the selection can go below 0; the display's readout
    // clamps what it shows.
    alt_select -= altitude_step_ft;
    return 0;
}

// Has no icon child, so turning this knob changes only the altitude readout and not the knob's
// picture.
StaticElement altitude_knob_background = background(9472, nullptr);

MouseRect altitude_knob_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAD8D},
    {.kind = MouseRectKind::child, .box = {0, 0, 60, 30}, .cursor = cursor::up_arrow, .flags = step_flags,
     .function = altitude_knob_up},
    {.kind = MouseRectKind::child, .box = {0, 30, 60, 30}, .cursor = cursor::down_arrow, .flags = step_flags,
     .function = altitude_knob_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---- "hdg_knob" and "crs_knob": the right half turns up, the left half down -----------------

std::int32_t heading_knob_up(MousePoint*, std::uint32_t) {
    // The event's parameter is 0, so it carries no heading; the size of the change is up to the
    // simulator. The frame only animates the knob and is not tied to the heading value.
    trigger_key_event(heading_up, 0);
    step_frame_up(hdg_knob_frame, knob_frames);
    return 0;
}

std::int32_t heading_knob_down(MousePoint*, std::uint32_t) {
    trigger_key_event(heading_down, 0);
    step_frame_down(hdg_knob_frame, knob_frames);
    return 0;
}

std::int32_t course_knob_up(MousePoint*, std::uint32_t) {
    trigger_key_event(course_up, 0);
    step_frame_up(crs_knob_frame, knob_frames);
    return 0;
}

std::int32_t course_knob_down(MousePoint*, std::uint32_t) {
    trigger_key_event(course_down, 0);
    step_frame_down(crs_knob_frame, knob_frames);
    return 0;
}

// The icon, its child list and the background refer to each other by address, so all three are
// objects with static storage.
IconElement heading_knob_icon = knob_image(9744, knob_frames, family::no_failures, hdg_knob_image);
ElementHeader* heading_knob_children[] = {&heading_knob_icon.header, nullptr};
StaticElement heading_knob_background = background(9728, heading_knob_children);

// The split is left and right here, not top and bottom as on the wheel and the altitude knob: x 30
// to 60 turns up, x 0 to 30 turns down.
MouseRect heading_knob_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAD8D},
    {.kind = MouseRectKind::child, .box = {30, 0, 30, 60}, .cursor = cursor::up_arrow, .flags = step_flags,
     .function = heading_knob_up},
    {.kind = MouseRectKind::child, .box = {0, 0, 30, 60}, .cursor = cursor::down_arrow, .flags = step_flags,
     .function = heading_knob_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

IconElement course_knob_icon = knob_image(10000, knob_frames, family::no_failures, crs_knob_image);
ElementHeader* course_knob_children[] = {&course_knob_icon.header, nullptr};
StaticElement course_knob_background = background(9984, course_knob_children);

// Same halves as the heading knob, but with the course handlers, which keep their own frame in
// crs_knob_frame, so the two knobs turn independently.
MouseRect course_knob_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAD86},
    {.kind = MouseRectKind::child, .box = {30, 0, 30, 60}, .cursor = cursor::up_arrow, .flags = step_flags,
     .function = course_knob_up},
    {.kind = MouseRectKind::child, .box = {0, 0, 30, 60}, .cursor = cursor::down_arrow, .flags = step_flags,
     .function = course_knob_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Each header ties one background to one mouse table. The pair must belong to the same knob,
// because the boxes are laid out for that picture.
GaugeHeader vs_wheel_gauge = autopilot_gauge_header("vs_wheel", &wheel_background.header, wheel_mouse, knob_size_mm);
GaugeHeader alt_knob_gauge =
    autopilot_gauge_header("alt_knob", &altitude_knob_background.header, altitude_knob_mouse, knob_size_mm);
GaugeHeader hdg_knob_gauge =
    autopilot_gauge_header("hdg_knob", &heading_knob_background.header, heading_knob_mouse, knob_size_mm);
GaugeHeader crs_knob_gauge =
    autopilot_gauge_header("crs_knob", &course_knob_background.header, course_knob_mouse, knob_size_mm);

}  // namespace autopilot
