// Radio magnetic indicator: a compass card with two bearing pointers, each
// showing a VOR or the ADF as its selector knob chooses. A pointer rests at 90
// (pointing right) when its receiver is off or, for a VOR, when a localizer is
// tuned.
#include <iterator>

#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId heading_degrees = 84;
constexpr TokenId nav1_bearing = 550;
constexpr TokenId nav2_bearing = 59;
constexpr TokenId adf_bearing = 39;
constexpr TokenId nav1_station_flags = 46;
constexpr TokenId nav2_station_flags = 55;

constexpr double parked = 90;
constexpr std::int32_t localizer_tuned = 0x80;

const FailureRecord card_failures[] = {{20, 1}, {0, 0}};

// The selectors: 0 shows the VOR, 1 the ADF.
std::int32_t rmi_left_adf = 0;
std::int32_t rmi_right_adf = 0;

// Points the needle at the ADF or at its VOR. The host reads the new source
// token from the next frame on, so in the frame of a change the value still
// belongs to the previous token.
double bearing_pointer(ElementHeader* element, std::int32_t shows_adf, TokenId vor_bearing,
                       std::int32_t vor_power, TokenId vor_station_flags) {
    auto* needle = element_as<NeedleElement>(element);
    if (shows_adf == 1) {
        needle->source.id = adf_bearing;
        if (adf_power == 0) return parked;
        return needle->source.value;
    }
    needle->source.id = vor_bearing;
    if (vor_power == 0) return parked;
    if (to_int32(read_token(vor_station_flags)) & localizer_tuned) return parked;
    return needle->source.value;
}

double rmi_right_pointer(ElementHeader* element) {
    return bearing_pointer(element, rmi_right_adf, nav2_bearing, nav2_power, nav2_station_flags);
}

double rmi_left_pointer(ElementHeader* element) {
    return bearing_pointer(element, rmi_left_adf, nav1_bearing, nav1_power, nav1_station_flags);
}

double right_selector_position(ElementHeader*) { return rmi_right_adf; }
double left_selector_position(ElementHeader*) { return rmi_left_adf; }

std::int32_t toggle_left_selector(MousePoint*, std::uint32_t) {
    rmi_left_adf = 1 - rmi_left_adf;
    return 0;
}

std::int32_t toggle_right_selector(MousePoint*, std::uint32_t) {
    rmi_right_adf = 1 - rmi_right_adf;
    return 0;
}

// ---------------------------------------------------------------------------
// Elements, in drawing order

SpriteElement card{
    .header = {.kind = ElementKind::sprite, .image_id = 1040, .position = {18, 10},
               .image_flags = 0x4083, .failures = card_failures},
    .texture_centre = {148, 140},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.scale = 1},
    .y = {.scale = 1},
    .rotation = {.source = {.id = heading_degrees}, .scale = 1},
};

// The pointers point up at 0 and down at 180.
NeedleRow bearing_table[] = {{{148, 40}, 0}, {{148, 240}, 180}};

NeedleElement double_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 1060, .position = {148, 140},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {110, 18},
    .source = {.id = nav2_bearing},
    .callback = rmi_right_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

NeedleElement single_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 1050, .position = {148, 140},
               .image_flags = 0x4083, .failures = card_failures},
    .pivot = {110, 7},
    .source = {.id = nav1_bearing},
    .callback = rmi_left_pointer,
    .table = bearing_table,
    .row_count = std::size(bearing_table),
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 1070, .image_flags = 0x3}};

IconElement right_selector{
    .header = {.kind = ElementKind::icon, .image_id = 1090, .position = {216, 216}, .image_flags = 0x3},
    .callback = right_selector_position,
    .image_count = 2,
};

IconElement left_selector{
    .header = {.kind = ElementKind::icon, .image_id = 1080, .position = {13, 211}, .image_flags = 0x3},
    .callback = left_selector_position,
    .image_count = 2,
};

ElementHeader* background_children[] = {
    &card.header,  &double_pointer.header, &single_pointer.header,
    &glass.header, &right_selector.header, &left_selector.header, nullptr,
};

StaticElement background{.header = {.kind = ElementKind::static_image, .image_id = 1030,
                                    .image_flags = 0x4003, .children = background_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB5A},
    {.kind = MouseRectKind::child, .box = {13, 211, 70, 65}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_left_selector},
    {.kind = MouseRectKind::child, .box = {216, 204, 65, 70}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_right_selector},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader rmi_gauge{
    .version = header_version_800,
    .name = "RMI",
    .root = &background.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
