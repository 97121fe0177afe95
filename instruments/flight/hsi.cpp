// Horizontal situation indicator: compass card, heading marker and knob,
// course pointer with deviation bar, to/from arrow and knob, glideslope
// pointer, NAV 2 and ADF bearing pointers, course and distance drum counters
// and warning flags. Pointers rest at 90 (pointing right) whenever the
// receiver behind them is off, unpowered or without a usable signal.
#include <cmath>
#include <iterator>

#include "host/module.h"
#include "instruments/flight/attitude.h"
#include "instruments/flight/compass_shared.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

// Builds an instrument from static element tables whose callbacks convert tokens to angles,
// offsets, drum readings and flag images. Angles are made relative to the aircraft by subtracting
// the heading token, so the course parts turn together with the card. Callbacks either return a
// resting value when the receiver is unusable or set and clear the hidden bit in their element's
// image flags. The mouse table leads to small knob functions that read the present setting,
// compute the next one and send it back as a key event; the elements then pick the change up from
// the tokens.
constexpr TokenId heading_degrees = 84;
constexpr TokenId course_degrees = 854;
constexpr TokenId lateral_deviation = 849;
constexpr TokenId glideslope_deviation = 850;
constexpr TokenId localizer_flag_source = 851;
constexpr TokenId glideslope_valid = 852;
constexpr TokenId to_from = 853;
constexpr TokenId selected_heading = 855;
constexpr TokenId selected_course = 45;
constexpr TokenId dme_distance = 372;
constexpr TokenId nav2_bearing = 59;
constexpr TokenId adf_bearing = 39;
constexpr TokenId nav2_station_flags = 55;
constexpr TokenId dme1_distance = 32;
constexpr TokenId adf_unusable = 273;
constexpr TokenId failure_279 = 279;
constexpr TokenId heading_failure = 282;
constexpr TokenId failure_285 = 285;
constexpr TokenId nav_gps_switch = 848;
constexpr TokenId bus_voltage = 755;

constexpr EventId set_selected_heading = 0x101FA;
constexpr EventId set_selected_course = 0x100B4;

// In degrees clockwise from the top. The course pointer and the deviation bar both use it when NAV
// 1 is down, so they stay aligned with each other.
constexpr double parked = 90;
constexpr double lowest_working_voltage = 20;
constexpr std::int32_t localizer_tuned = 0x80;
// Both the decimal point and the drum scaling test for strictly more than this value. The two
// tests must agree, or the point would show beside whole miles.
constexpr double distance_in_whole_miles = 100;
// The mask image is taken as this id plus one, 3371.
constexpr std::uint32_t drum_strip = 3370;

const FailureRecord card_failures[] = {{20, 1}, {0, 0}};
const FailureRecord counter_failures[] = {{21, 3}, {0, 0}};

// Gates the course pointer and both deviation bar callbacks with one condition, so that the three
// switch between live and resting values together. Exactly 20 V counts as working.
bool nav1_working() {
    return nav1_power != 0 && read_token(bus_voltage) >= lowest_working_voltage;
}

// ---------------------------------------------------------------------------
// Callbacks, in element order

double hsi_nav2_pointer(ElementHeader* element) {
    // Power and voltage are tested before the station flags, so a receiver that is off parks the
    // pointer whatever its flags still say.
    if (nav2_power == 0 || read_token(bus_voltage) < lowest_working_voltage) return parked;
    // A tuned localizer provides a course and no bearing, so the pointer parks even with a good
    // signal. Only bit 0x80 matters; the other flag bits are masked away.
    if (to_int32(read_token(nav2_station_flags)) & localizer_tuned) return parked;
    return element_as<NeedleElement>(element)->source.value;
}

double hsi_adf_pointer(ElementHeader* element) {
    // The ADF has a power switch of its own but shares the 20 V limit with the NAV receivers.
    if (adf_power == 0 || read_token(bus_voltage) < lowest_working_voltage) return parked;
    if (is_set(read_token(adf_unusable))) return parked;
    return element_as<NeedleElement>(element)->source.value;
}

double course_pointer_angle(ElementHeader* element) {
    if (!nav1_working()) return parked;
    // The difference is not brought into 0 to 360: course 90 on heading 120 gives -30, which is 30
    // degrees left of the top and the same direction as 330.
    return element_as<NeedleElement>(element)->source.value - read_token(heading_degrees);
}

// Does two jobs in one callback: it hides the arrow when there is no direction to show, and it
// returns the angle of the course line, turned round for the opposite direction.
double to_from_arrow(ElementHeader* element) {
    const double direction = element_as<NeedleElement>(element)->source.value;
    // The hidden bit stays in the element between draws, so both branches have to write it.
    // Without the clearing branch the arrow would never return after its first disappearance.
    if (nav1_power == 0 || direction == 0)
        element->image_flags |= image_flags::hidden;
    else
        element->image_flags &= ~image_flags::hidden;
    // The element's source already holds the direction value, so course and heading are read here
    // directly.
    const double angle = read_token(course_degrees) - read_token(heading_degrees);
    // With course 90 and heading 30 the angle is 60, and a direction of -1 turns it to 240.
    return direction == -1 ? angle + 180 : angle;
}

// Returns the raw deviation; the element's scale of -45 turns it into an offset, so a value of 1
// shifts by -45. The resting value 0 leaves the bar centred.
double deviation_bar(ElementHeader* element) {
    if (!nav1_working()) return 0;
    return element_as<SpriteElement>(element)->x.source.value;
}

double deviation_bar_rotation(ElementHeader* element) {
    if (!nav1_working()) return parked;
    // Gives the same angle as the course pointer, but the element's scale of -1 reverses it. The
    // card turns by plus the heading, so a sprite has to turn by the negative angle to follow a
    // needle: course 90 on heading 30 gives 60, applied as -60.
    return element_as<SpriteElement>(element)->rotation.source.value - read_token(heading_degrees);
}

// Works as the callback of y but decides visibility from the value bound to x, so x must keep
// glideslope_valid as its source.
double hsi_glideslope_pointer(ElementHeader* element) {
    const auto* slider = element_as<SliderElement>(element);
    // The validity token is a yes or no value held in a double, and 0.5 splits the two without an
    // exact comparison. The hidden bit is written both ways because it persists between draws.
    if (nav1_power == 0 || slider->x.source.value < 0.5)
        element->image_flags |= image_flags::hidden;
    else
        element->image_flags &= ~image_flags::hidden;
    // The deviation is returned even while the pointer is hidden, so there is no separate resting
    // position.
    return slider->y.source.value;
}

double course_drum(ElementHeader* element) {
    const auto* drum = element_as<MovingImageElement>(element);
    // A setting of 360 becomes 0 and the counter reads 000; 275 passes unchanged. The reduction
    // has to come before drum_counter because the hundreds drum has a cycle of 1000 and would
    // otherwise show the 3.
    return drum_counter(*drum, std::fmod(drum->source_y.value, 360.0));
}

double dme_decimal_point(ElementHeader* element) {
    // Hidden above 100 miles, where hsi_distance_drum moves the digits one place and the last drum
    // no longer shows tenths.
    return element_as<IconElement>(element)->source.value > distance_in_whole_miles ? -1 : 0;
}

// Above 100 nm the three drums show whole miles.
double hsi_distance_drum(ElementHeader* element) {
    const auto* drum = element_as<MovingImageElement>(element);
    double distance = drum->source_y.value;
    // A distance of 123.4 becomes 12.34, so the tens, units and tenths drums show 1, 2 and 3,
    // which reads as 123. All three drums run through this line and therefore change scale
    // together.
    if (distance > distance_in_whole_miles) distance *= 0.1;
    return drum_counter(*drum, distance);
}

// Only the distance flag uses this test; the glideslope flag checks the same three conditions
// itself because GPS mode lifts two of them.
bool distance_failed() {
    return is_set(read_token(failure_279)) || read_token(bus_voltage) < lowest_working_voltage ||
           is_set(read_token(failure_285));
}

// The tests run in order of rank: a failure shows the flag even in GPS mode, and GPS mode hides it
// even when receiver 1 is off or has no distance. A distance of 0 is valid; only a negative one
// raises the flag.
double hsi_distance_flag(ElementHeader*) {
    if (distance_failed()) return 0;
    if (read_token(nav_gps_switch) != 0) return -1;
    if (read_token(dme1_distance) < 0 || nav1_power == 0) return 0;
    return -1;
}

// Any failed condition returns 0 and shows the flag; it disappears only when the validity token is
// exactly 1.
double hsi_glideslope_flag(ElementHeader* element) {
    if (nav1_power == 0) return 0;
    if (is_set(read_token(failure_279))) return 0;
    // In GPS mode the second failure token and the bus voltage are not consulted, while NAV 1
    // power and the first failure token still are, because they are tested above.
    if (read_token(nav_gps_switch) == 0) {
        if (is_set(read_token(failure_285))) return 0;
        if (read_token(bus_voltage) < lowest_working_voltage) return 0;
    }
    return element_as<IconElement>(element)->source.value == 1 ? -1 : 0;
}

// Image 1 of a one-image flag: the host draws nothing for it.
double heading_flag(ElementHeader* element) {
    const bool failure = is_set(read_token(failure_279));
    return is_set(element_as<IconElement>(element)->source.value) || failure ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Knobs: a left click steps one degree, a right click ten, wrapping within
// 0..359; the release does nothing.

std::int32_t knob_down(TokenId token, EventId event, std::uint32_t flags) {
    // The new setting is computed from the token and sent as an absolute value, so nothing is
    // remembered between clicks. Left click: 0 goes to 359. Right click: 10 goes to 0 and 5 goes
    // to 355. A reading of 360 behaves like 0, giving 359 or 350.
    const std::int32_t value = to_int32(read_token(token));
    if (flags & mouse_flags::left_click)
        trigger_key_event(event, value > 0 ? value - 1 : 359);
    else if (flags & mouse_flags::right_click)
        trigger_key_event(event, value >= 10 ? value - 10 : value + 350);
    return 0;
}

std::int32_t knob_up(TokenId token, EventId event, std::uint32_t flags) {
    // The mirror of knob_down. Left click: 359 goes to 0. Right click: 349 goes to 359, 350 goes
    // to 0 and 355 goes to 5. A reading of 360 gives 0 with the left button and 10 with the right,
    // so the result is back in range.
    const std::int32_t value = to_int32(read_token(token));
    if (flags & mouse_flags::left_click)
        trigger_key_event(event, value < 359 ? value + 1 : 0);
    else if (flags & mouse_flags::right_click)
        trigger_key_event(event, value <= 349 ? value + 10 : value - 350);
    return 0;
}

// A mouse function receives no hint of which setting it belongs to, so each of the four wrappers
// ties one token to the event that sets it. The two must match, since the step is computed from
// the first and sent to the second.
std::int32_t heading_knob_down(MousePoint*, std::uint32_t flags) {
    return knob_down(selected_heading, set_selected_heading, flags);
}
std::int32_t heading_knob_up(MousePoint*, std::uint32_t flags) {
    return knob_up(selected_heading, set_selected_heading, flags);
}
// The course knob steps selected_course, the token the course drums read too, whereas the course
// pointer and the deviation bar follow course_degrees.
std::int32_t course_knob_down(MousePoint*, std::uint32_t flags) {
    return knob_down(selected_course, set_selected_course, flags);
}
std::int32_t course_knob_up(MousePoint*, std::uint32_t flags) {
    return knob_up(selected_course, set_selected_course, flags);
}

// ---------------------------------------------------------------------------
// Elements, in drawing order

SpriteElement compass_card{
    .header = {.kind = ElementKind::sprite, .image_id = 3220, .position = {55, 45},
               .image_flags = 0x4083, .failures = card_failures},
    .texture_centre = {155, 145},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.scale = 1},
    .y = {.scale = 1},
    .rotation = {.source = {.id = heading_degrees}, .scale = 1},
};

// There is no table here, so the callback's relative angle is used without conversion.
NeedleElement heading_marker{
    .header = {.kind = ElementKind::needle, .image_id = 3240, .position = {155, 145},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {11, 103},
    .source = {.id = selected_heading},
    .callback = heading_marker_angle,
};

// The bearing pointers point up at 0 and down at 180.
NeedleRow bearing_table[] = {{{155, 45}, 0}, {{155, 245}, 180}};

// The position (155, 145) lies midway between the two table points and is also the card's centre,
// so the pointer turns about the middle of the card.
NeedleElement nav2_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3340, .position = {155, 145},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {105, 12},
    .source = {.id = nav2_bearing},
    .callback = hsi_nav2_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

NeedleElement adf_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3330, .position = {155, 145},
               .image_flags = 0x4083},
    .pivot = {84, 13},
    .source = {.id = adf_bearing},
    .callback = hsi_adf_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

NeedleElement course_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3250, .position = {155, 145},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {100, 100},
    .source = {.id = course_degrees},
    .callback = course_pointer_angle,
};

NeedleElement to_from_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3230, .position = {155, 145},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {20, 35},
    .source = {.id = to_from},
    .callback = to_from_arrow,
};

// Shares the card's position and texture centre, so the bar rotates about the card's centre. The x
// callback shifts it sideways and the rotation callback aligns it with the course.
SpriteElement deviation{
    .header = {.kind = ElementKind::sprite, .image_id = 3260, .position = {55, 45},
               .image_flags = 0x4083, .failures = card_failures},
    .texture_centre = {155, 145},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.source = {.id = lateral_deviation}, .scale = -45, .callback = deviation_bar},
    .y = {.scale = 1},
    .rotation = {.source = {.id = course_degrees}, .scale = -1, .callback = deviation_bar_rotation},
};

// A deviation of 1 moves the pointer 38 units along y.
SliderElement glideslope_pointer{
    .header = {.kind = ElementKind::slider, .image_id = 3310, .position = {20, 139},
               .image_flags = 0x4083, .failures = counter_failures},
    .x = {.source = {.id = glideslope_valid}, .scale = 1},
    .y = {.source = {.id = glideslope_deviation}, .scale = 38, .callback = hsi_glideslope_pointer},
};

// A drum of a counter: place value and roll band in x, cycle in y.
constexpr MovingImageElement drum(Point position, TokenId source, double place, double band, double cycle,
                        ElementCallback callback) {
    // Source and callback are parameters because the course and distance counters use the same
    // strip, mask and failure list but differ in their reading.
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = drum_strip, .position = position,
                   .image_flags = 0x4083, .failures = counter_failures},
        .mask_id = drum_strip + 1,
        .source_y = {.id = source},
        .x = {place, band},
        .y = {0, cycle},
        .callback_y = callback,
    };
}

// A course of 275 shows 5, 7 and 2 on these drums. The units drum rolls in the last 0.1 of a
// degree, the tens drum between 9 and 10, and the hundreds drum between 99 and 100.
MovingImageElement course_units = drum({277, 42}, selected_course, 1, 0.1, 10, course_drum);
MovingImageElement course_tens = drum({262, 42}, selected_course, 10, 1, 100, course_drum);
MovingImageElement course_hundreds = drum({247, 42}, selected_course, 100, 1, 1000, course_drum);

IconElement decimal_point{
    .header = {.kind = ElementKind::icon, .image_id = 3380, .position = {51, 42}, .image_flags = 0x4003},
    .source = {.id = dme_distance},
    .callback = dme_decimal_point,
    .image_count = 1,
};

// Place values are those of distances up to 100 miles; above that hsi_distance_drum scales the
// reading, so these constants need no second set.
MovingImageElement distance_tenths = drum({54, 42}, dme_distance, 0.1, 0.01, 1, hsi_distance_drum);
MovingImageElement distance_units = drum({38, 42}, dme_distance, 1, 0.01, 10, hsi_distance_drum);
MovingImageElement distance_tens = drum({23, 42}, dme_distance, 10, 0.01, 100, hsi_distance_drum);

IconElement distance_flag{
    .header = {.kind = ElementKind::icon, .image_id = 3350, .position = {23, 53}, .image_flags = 0x4003},
    .source = {.id = localizer_flag_source},
    .callback = hsi_distance_flag,
    .image_count = 1,
};

IconElement localizer_warning{
    .header = {.kind = ElementKind::icon, .image_id = 3290, .position = {270, 100}, .image_flags = 0x4003},
    .source = {.id = localizer_flag_source},
    .callback = localizer_flag,
    .image_count = 1,
};

IconElement glideslope_warning{
    .header = {.kind = ElementKind::icon, .image_id = 3320, .position = {26, 100}, .image_flags = 0x4003},
    .source = {.id = glideslope_valid},
    .callback = hsi_glideslope_flag,
    .image_count = 1,
};

IconElement heading_warning{
    .header = {.kind = ElementKind::icon, .image_id = 3300, .position = {108, 25}, .image_flags = 0x4003},
    .source = {.id = heading_failure},
    .callback = heading_flag,
    .image_count = 1,
};

StaticElement bezel{.header = {.kind = ElementKind::static_image, .image_id = 3360, .image_flags = 0x3}};

// Each knob turns a full turn per 100 degrees of its setting.
NeedleRow course_knob_table[] = {{{252, 226}, 0}, {{252, 266}, 50}};
// The points lie on opposite sides of the knob's centre (53, 246), so a setting of 50 is half a
// turn. Larger settings continue past the last row.
NeedleRow heading_knob_table[] = {{{53, 226}, 0}, {{53, 266}, 50}};

// Has no callback: the setting goes straight through the table, so the knob picture follows the
// value however it was changed.
NeedleElement course_knob{
    .header = {.kind = ElementKind::needle, .image_id = 3280, .position = {252, 246},
               .image_flags = 0x83},
    .pivot = {22, 22},
    .source = {.id = selected_course},
    .table = course_knob_table,
    .row_count = std::size(course_knob_table),
};

// The knob's special-instrumentation word (2) has no field in the host's records.
NeedleElement heading_knob{
    .header = {.kind = ElementKind::needle, .image_id = 3270, .position = {53, 246},
               .image_flags = 0x83},
    .pivot = {22, 22},
    .source = {.id = selected_heading},
    .table = heading_knob_table,
    .row_count = std::size(heading_knob_table),
};

// Drawing order, back to front: the card lies under its pointers, the flags cover the drums, the
// bezel covers the flags' surroundings, and the knobs come last so that the bezel cannot hide
// them. The list must end with null.
ElementHeader* background_children[] = {
    &compass_card.header,     &heading_marker.header,    &nav2_pointer.header,
    &adf_pointer.header,      &course_pointer.header,    &to_from_pointer.header,
    &deviation.header,        &glideslope_pointer.header, &course_units.header,
    &course_tens.header,      &course_hundreds.header,   &decimal_point.header,
    &distance_tenths.header,  &distance_units.header,    &distance_tens.header,
    &distance_flag.header,    &localizer_warning.header, &glideslope_warning.header,
    &heading_warning.header,  &bezel.header,             &course_knob.header,
    &heading_knob.header,     nullptr,
};

StaticElement background{.header = {.kind = ElementKind::static_image, .image_id = 3210,
                                    .image_flags = 0x3, .children = background_children}};

// The right button has to be listed here, or the ten-degree branches of the knob functions would
// never be reached.
constexpr std::uint32_t knob_flags =
    mouse_flags::right_click | mouse_flags::left_click | mouse_flags::left_release;

// Child boxes are measured from their parent, so each knob is split at its centre: 31 + 22 = 53
// for the heading knob and 230 + 22 = 252 for the course knob. The left half steps down and the
// right half up.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB36},
    {.kind = MouseRectKind::tool_tip, .help_id = 0x3094},
    {.kind = MouseRectKind::parent, .box = {31, 224, 44, 44}, .help_id = 0xAB33},
    {.kind = MouseRectKind::child, .box = {0, 0, 22, 44}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .function = heading_knob_down},
    {.kind = MouseRectKind::child, .box = {22, 0, 22, 44}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .function = heading_knob_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {230, 224, 44, 44}, .help_id = 0xAB38},
    {.kind = MouseRectKind::child, .box = {0, 0, 22, 44}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .function = course_knob_down},
    {.kind = MouseRectKind::child, .box = {22, 0, 22, 44}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .function = course_knob_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {23, 42, 44, 33}, .help_id = 0xA704},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Ties the element tree and the mouse table together. There is no service callback, since all
// state lives in tokens and in the elements themselves.
GaugeHeader hsi_gauge{
    .version = header_version_800,
    .name = "HSI",
    .root = &background.header,
    .size_mm = 120,
    .mouse_rects = mouse,
};

}  // namespace pelmar
