// Landing gear: the two gear levers and the gear position lamps.
//
// A lever shows the simulator's gear handle and sends its events straight from
// its rectangles: the upper half raises the gear, the lower half lowers it.
// The lamps show each leg down and locked in green; the red lamp blinks while
// the legs are neither all down nor all up.
#include <cmath>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// Turns gear readings into picture choices and clicks into gear events, for two lever gauges and
// one lamp panel. A lever or leg lamp gets its reading through its element's source, while the red
// lamp's callback reads the three legs and the clock itself. No gear state is stored here: a click
// only sends an event, and the lever's picture changes when the handle reading does. The headers
// point to static element trees, and those point to the callbacks, so the trees must outlive the
// gauges.
constexpr TokenId gear_handle_position = 331;
constexpr TokenId nose_gear_position = 332;
constexpr TokenId left_gear_position = 333;
constexpr TokenId right_gear_position = 334;
constexpr TokenId running_seconds = 604;
constexpr TokenId no_token = 0;

constexpr EventId gear_up = 0x1021F;
constexpr EventId gear_down = 0x10220;

constexpr double handle_down = 16000.0;
// Compared with a strict greater-than, so a leg at exactly 16350 does not yet count as down.
constexpr double leg_locked_down = 16350.0;
constexpr double leg_up = 50.0;

// The red lamp is lit in the second half of every 0.51 s.
constexpr double blink_period_s = 0.51;
constexpr double blink_dark_part_s = 0.255;

// The lamp icons hold one picture, so 0 selects it; -1 is no valid picture number and leaves the
// lamp unlit.
constexpr double lit = 0;
constexpr double dark = -1;

// ---------------------------------------------------------------------------
// Gear levers

double lever_position(ElementHeader* element) {
    // The threshold is inclusive: 16000 gives picture 1, 15999 gives picture 0. The cast needs an
    // IconElement, so this callback must not be installed on another kind of element.
    return element_as<IconElement>(element)->source.value >= handle_down ? 1.0 : 0.0;
}

// Each pair of image ids makes its own class with its own static elements, so the left and right
// levers share no element object.
template <std::uint32_t background_id, std::uint32_t lever_id>
struct GearLever {
    static inline IconElement lever{
        .header = {.kind = ElementKind::icon, .image_id = lever_id, .position = {0, 0}, .image_flags = 0x3},
        .source = {.id = gear_handle_position},
        .callback = lever_position,
        .image_count = 2,
    };

    static inline ElementHeader* background_children[] = {&lever.header, nullptr};

    static inline StaticElement background{
        .header = {.kind = ElementKind::static_image, .image_id = background_id, .image_flags = 0x3,
                   .children = background_children},
    };

    // The child boxes meet without a gap: the upper covers rows 0 to 81, the lower starts at 82,
    // and 82 + 82 fills the parent's 164. The two end entries must stay last, since the list
    // carries no count.
    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 60, 164}, .help_id = 0xAB30},
        {.kind = MouseRectKind::child, .box = {0, 0, 60, 82}, .cursor = cursor::up_arrow,
         .flags = mouse_flags::left_click, .event = gear_up},
        {.kind = MouseRectKind::child, .box = {0, 82, 60, 82}, .cursor = cursor::down_arrow,
         .flags = mouse_flags::left_click, .event = gear_down},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &background.header,
            .size_mm = 45,
            .mouse_rects = mouse,
        };
    }
};

// ---------------------------------------------------------------------------
// Gear lamps

const FailureRecord lamp_failures[] = {{20, 3}, {21, 3}, {0, 0}};

bool leg_down(TokenId leg) { return read_token(leg) > leg_locked_down; }
bool leg_retracted(TokenId leg) { return read_token(leg) < leg_up; }

double transit_lamp(ElementHeader*) {
    // At 10.0 s the remainder is 10.0 - 19 * 0.51 = 0.31, above 0.255, so the lamp is lit; at 10.3
    // s it is 0.10 and the lamp is dark.
    const double blink = std::fmod(read_token(running_seconds), blink_period_s) > blink_dark_part_s ? lit : dark;
    const bool all_down = leg_down(nose_gear_position) && leg_down(left_gear_position) &&
                          leg_down(right_gear_position);
    const bool all_up = leg_retracted(nose_gear_position) && leg_retracted(left_gear_position) &&
                        leg_retracted(right_gear_position);
    // One lagging leg is enough to blink: readings of 16383, 16383 and 9000 make both all_down and
    // all_up false. The same happens when the legs rest at opposite ends.
    return all_down || all_up ? dark : blink;
}

double down_and_locked_lamp(ElementHeader* element) {
    return element_as<IconElement>(element)->source.value > leg_locked_down ? lit : dark;
}

// It has no source because one token could not describe three legs; the callback fetches what it
// needs.
IconElement transit{
    .header = {.kind = ElementKind::icon, .image_id = 4420, .position = {48, 86}, .image_flags = 0x7,
               .failures = lamp_failures},
    .source = {.id = no_token},
    .callback = transit_lamp,
    .image_count = 1,
};

IconElement right_leg_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 4410, .position = {80, 35}, .image_flags = 0x7,
               .failures = lamp_failures},
    .source = {.id = right_gear_position},
    .callback = down_and_locked_lamp,
    .image_count = 1,
};

IconElement left_leg_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 4410, .position = {10, 35}, .image_flags = 0x7,
               .failures = lamp_failures},
    .source = {.id = left_gear_position},
    .callback = down_and_locked_lamp,
    .image_count = 1,
};

IconElement nose_leg_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 4400, .position = {31, 14}, .image_flags = 0x7,
               .failures = lamp_failures},
    .source = {.id = nose_gear_position},
    .callback = down_and_locked_lamp,
    .image_count = 1,
};

ElementHeader* lamp_panel_children[] = {&transit.header, &right_leg_lamp.header, &left_leg_lamp.header,
                                        &nose_leg_lamp.header, nullptr};

StaticElement lamp_panel{.header = {.kind = ElementKind::static_image, .image_id = 4390, .image_flags = 0x3,
                                    .children = lamp_panel_children}};

MouseRect lamp_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB31},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Both levers read the same handle token and send the same events, so they move together whichever
// one is clicked.
GaugeHeader gear_lever_left_gauge = GearLever<2440, 2450>::header("Gear_Lever_Left");
GaugeHeader gear_lever_right_gauge = GearLever<2460, 2470>::header("Gear_Lever_Right");

GaugeHeader gear_lamps_gauge{
    .version = header_version_800,
    .name = "Gear_Lamps",
    .root = &lamp_panel.header,
    .size_mm = 40,
    .mouse_rects = lamp_mouse,
};

}  // namespace pelmar
