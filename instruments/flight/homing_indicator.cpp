// Homing indicator: a compass card with NAV 1 and NAV 2 bearing pointers, a
// heading marker and its knob, a four-drum distance counter and flags. It also
// keeps the simulator's distance-measuring source on the receiver that the
// ILS/TACAN switch chooses, checked on every frame the indicator is drawn.
#include <iterator>

#include "host/module.h"
#include "instruments/flight/compass_shared.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

// Describes one gauge as static tables: background_children lists the elements, each names the
// token it reads, and most also name a callback that turns that token into an angle, a drum
// position or a flag image. The callbacks share the module's power and switch variables with the
// rest of the panel, and receivers_failed gives the three flags one common failure test. In the
// flags, 0 selects the single image and -1 leaves it undrawn. Only homing_distance_flag acts on
// the simulator: it sends the key event that moves the distance source to the receiver the switch
// asks for.
constexpr TokenId heading_degrees = 84;
constexpr TokenId selected_heading = 855;
constexpr TokenId dme_distance = 372;
constexpr TokenId nav1_bearing = 550;
constexpr TokenId nav2_bearing = 59;
constexpr TokenId nav1_station_flags = 46;
constexpr TokenId nav2_station_flags = 55;
constexpr TokenId nav1_signal = 49;
constexpr TokenId nav2_signal = 58;
constexpr TokenId dme1_distance = 32;
constexpr TokenId dme2_distance = 36;
constexpr TokenId selected_dme = 355;
constexpr TokenId failure_279 = 279;
constexpr TokenId failure_285 = 285;
constexpr TokenId nav_gps_switch = 848;
constexpr TokenId bus_voltage = 755;

constexpr EventId select_dme1 = 0x100FB;
constexpr EventId select_dme2 = 0x100FC;
constexpr EventId heading_marker_up = 0x10157;
constexpr EventId heading_marker_down = 0x10158;

// Angle in degrees on the scale of bearing_table, where 0 is up and 180 is down, so a parked
// pointer lies level.
constexpr double parked = 90;
constexpr double lowest_working_voltage = 20;
constexpr double weakest_signal = 256;
constexpr std::int32_t localizer_tuned = 0x80;
// The strip's mask is taken as the next image id, 2081, so the two resources must stay numbered
// together.
constexpr std::uint32_t drum_strip = 2080;

const FailureRecord card_failures[] = {{20, 1}, {0, 0}};
const FailureRecord counter_failures[] = {{21, 3}, {0, 0}};

// Hands the whole drum element over with its value, because place, band and cycle are stored in
// the element. That lets one callback serve all four drums.
double homing_distance_drum(ElementHeader* element) {
    const auto* drum = element_as<MovingImageElement>(element);
    return drum_counter(*drum, drum->source_y.value);
}

// True if either failure token is set or the bus is below 20 V; exactly 20 V still counts as
// working. The flags test this first, so a failure outranks GPS mode and the signal tests.
bool receivers_failed() {
    return is_set(read_token(failure_279)) || read_token(bus_voltage) < lowest_working_voltage ||
           is_set(read_token(failure_285));
}

// Picks receiver 1 when ils_tacan_switch is nonzero and receiver 2 when it is 0. While
// receivers_failed holds, the function returns before the source check, so the selected source
// stays as it was.
double homing_distance_flag(ElementHeader*) {
    if (receivers_failed()) return 0;
    if (ils_tacan_switch != 0) {
        // The event is sent only while the source reads 2, so it stops once the simulator reports
        // the change. Sending it without the test would fire a key event on each draw.
        if (read_token(selected_dme) == 2) trigger_key_event(select_dme1, 0);
        // In GPS mode the flag is hidden whatever receiver 1 reports. This stands after the source
        // check so that the source is still corrected, and it applies to receiver 1 alone.
        if (read_token(nav_gps_switch) != 0) return -1;
        // A negative distance means no usable reading and shows the flag; a distance of 0 is
        // valid.
        return read_token(dme1_distance) < 0 || nav1_power == 0 ? 0 : -1;
    }
    if (read_token(selected_dme) == 1) trigger_key_event(select_dme2, 0);
    return read_token(dme2_distance) < 0 || nav2_power == 0 ? 0 : -1;
}

double homing_nav2_flag(ElementHeader* element) {
    if (receivers_failed()) return 0;
    const double signal = element_as<IconElement>(element)->source.value;
    // A signal of exactly 256 is enough to hide the flag, 255 is not, and an unpowered receiver
    // shows it at any signal.
    return signal < weakest_signal || nav2_power == 0 ? 0 : -1;
}

double homing_nav1_flag(ElementHeader* element) {
    if (receivers_failed()) return 0;
    // GPS mode hides the flag before power and signal are looked at, as in the distance flag; the
    // NAV 2 flag has no such exception.
    if (read_token(nav_gps_switch) != 0) return -1;
    const double signal = element_as<IconElement>(element)->source.value;
    return signal < weakest_signal || nav1_power == 0 ? 0 : -1;
}

// Shared by both pointers, which pass in their receiver's power and station-flags token. The
// bearing itself comes from the element's own source, so each pointer must keep its source on the
// same receiver as the two arguments.
double bearing_pointer(ElementHeader* element, std::int32_t power, TokenId station_flags) {
    if (power == 0) return parked;
    // A localizer marks a course and gives no bearing to point at. With flags 0x81 the masked
    // result is 0x80 and the pointer parks; with 0x01 it is 0 and the bearing is used.
    if (to_int32(read_token(station_flags)) & localizer_tuned) return parked;
    return element_as<NeedleElement>(element)->source.value;
}

double homing_nav2_pointer(ElementHeader* element) {
    return bearing_pointer(element, nav2_power, nav2_station_flags);
}

double homing_nav1_pointer(ElementHeader* element) {
    return bearing_pointer(element, nav1_power, nav1_station_flags);
}

// ---------------------------------------------------------------------------
// Elements, in drawing order

SpriteElement card{
    .header = {.kind = ElementKind::sprite, .image_id = 2010, .position = {20, 20},
               .image_flags = 0x4083, .failures = card_failures},
    .texture_centre = {150, 150},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.scale = 1},
    .y = {.scale = 1},
    .rotation = {.source = {.id = heading_degrees}, .scale = 1},
};

// A drum of the counter: place value and roll band in x, cycle in y.
constexpr MovingImageElement drum(Point position, double place, double band, double cycle) {
    // The x and y records carry no source here; their limits only store the drum's constants for
    // drum_counter.
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = drum_strip, .position = position,
                   .image_flags = 0x4083, .failures = counter_failures},
        .mask_id = drum_strip + 1,
        .source_y = {.id = dme_distance},
        .x = {place, band},
        .y = {0, cycle},
        .callback_y = homing_distance_drum,
    };
}

// For a distance of 123.4 the four drums show 4, 3, 2 and 1. The units drum stands still until the
// last 0.01 before a whole number, while the hundreds drum starts turning a full unit early, from
// 99 to 100.
MovingImageElement distance_tenths = drum({170, 92}, 0.1, 0.01, 1);
MovingImageElement distance_units = drum({150, 92}, 1, 0.01, 10);
MovingImageElement distance_tens = drum({131, 92}, 10, 0.01, 100);
MovingImageElement distance_hundreds = drum({112, 92}, 100, 1, 1000);

IconElement distance_flag{
    .header = {.kind = ElementKind::icon, .image_id = 2070, .position = {111, 97}, .image_flags = 0x4003},
    .source = {.id = nav1_signal},
    .callback = homing_distance_flag,
    .image_count = 1,
};

IconElement nav2_flag{
    .header = {.kind = ElementKind::icon, .image_id = 2060, .position = {186, 137}, .image_flags = 0x4003},
    .source = {.id = nav2_signal},
    .callback = homing_nav2_flag,
    .image_count = 1,
};

IconElement nav1_flag{
    .header = {.kind = ElementKind::icon, .image_id = 2060, .position = {81, 137}, .image_flags = 0x4003},
    .source = {.id = nav1_signal},
    .callback = homing_nav1_flag,
    .image_count = 1,
};

// The pointers and the heading marker point up at 0 and down at 180.
NeedleRow bearing_table[] = {{{150, 50}, 0}, {{150, 250}, 180}};

// The source supplies the raw bearing, and the callback either passes it on or replaces it with
// the parked angle before the table is applied.
NeedleElement nav2_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 2050, .position = {150, 150},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {105, 17},
    .source = {.id = nav2_bearing},
    .callback = homing_nav2_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

NeedleElement nav1_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 2040, .position = {150, 150},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {105, 10},
    .source = {.id = nav1_bearing},
    .callback = homing_nav1_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

NeedleElement heading_marker{
    .header = {.kind = ElementKind::needle, .image_id = 2030, .position = {150, 150},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {0, 15},
    .source = {.id = selected_heading},
    .callback = heading_marker_angle,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 2090, .image_flags = 0x83}};

// The knob turns a full turn per 60 degrees of selected heading. Its
// special-instrumentation word (2) has no field in the host's records.
NeedleRow knob_table[] = {{{268, 257}, 0}, {{268, 297}, 30}};

// The second row puts 30 degrees half a turn from 0. Larger headings lie past the last row and
// rely on the needle carrying on along the same line.
NeedleElement heading_knob{
    .header = {.kind = ElementKind::needle, .image_id = 2020, .position = {268, 277},
               .image_flags = 0x83},
    .pivot = {23, 23},
    .source = {.id = selected_heading},
    .table = knob_table,
    .row_count = std::size(knob_table),
};

// Later entries are drawn over earlier ones: the distance flag covers the drums, the glass covers
// the pointers, and the knob lies on top of the glass. The null entry ends the list.
ElementHeader* background_children[] = {
    &card.header,           &distance_tenths.header, &distance_units.header,
    &distance_tens.header,  &distance_hundreds.header, &distance_flag.header,
    &nav2_flag.header,      &nav1_flag.header,       &nav2_pointer.header,
    &nav1_pointer.header,   &heading_marker.header,  &glass.header,
    &heading_knob.header,   nullptr,
};

StaticElement background{.header = {.kind = ElementKind::static_image, .image_id = 2000,
                                    .image_flags = 0x3, .children = background_children}};

constexpr std::uint32_t knob_flags = mouse_flags::left_click | mouse_flags::left_release;

// Child boxes are relative to their parent. The knob's parent starts at x 245, so its right half
// starts at 245 + 23 = 268, the x at which heading_knob turns. Each parent needs its own
// end_of_parent, the outermost one last.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB5B},
    {.kind = MouseRectKind::parent, .box = {245, 254, 46, 46}, .help_id = 0xAB33},
    {.kind = MouseRectKind::child, .box = {0, 0, 23, 46}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .event = heading_marker_down},
    {.kind = MouseRectKind::child, .box = {23, 0, 23, 46}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .event = heading_marker_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {112, 92, 78, 19}, .help_id = 0xA704},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Defined outside the unnamed namespace so that other source files can refer to it; all it points
// to stays private to this one.
GaugeHeader homing_indicator_gauge{
    .version = header_version_800,
    .name = "Homing_Indicator",
    .root = &background.header,
    .size_mm = 120,
    .mouse_rects = mouse,
};

}  // namespace pelmar
