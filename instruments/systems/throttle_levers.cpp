// The lever quadrant: two pairs of throttle levers (both pairs move the same
// two engines), the two centre levers and the four-position flap selector.
//
// Dragging a lever sets it to where the pointer stands in its strip: the top
// of the strip is full forward, the bottom idle. A right click on a throttle
// at idle sends the engine's idle event.
#include <algorithm>
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {

std::int32_t flap_detent = 0;  // 0..3, the flap selector detent shown

namespace {

using namespace host;

constexpr TokenId throttle_1_position = 558;  // fraction, 0 idle, 1 full; negative in reverse
constexpr TokenId throttle_2_position = 568;
constexpr TokenId centre_lever_1_position = 559;
constexpr TokenId centre_lever_2_position = 569;
constexpr TokenId flap_lever_position = 328;  // 0 to about 16383

constexpr EventId throttle_1_set = 0x1011C;
constexpr EventId throttle_2_set = 0x1011D;
constexpr EventId throttle_1_idle = 0x101AE;
constexpr EventId throttle_2_idle = 0x101B3;
constexpr EventId centre_lever_1_set = 0x10183;
constexpr EventId centre_lever_2_set = 0x10184;
constexpr EventId flaps_up_one = 0x100DF;
constexpr EventId flaps_down_one = 0x100DE;

constexpr double event_full_travel = 16384;
// A right click idles a throttle only when it is at (or within 5 % of) idle.
constexpr double idle_reach = 0.05;

constexpr std::int32_t highest_detent = 3;

// The lever token bands of the flap detents; between bands the selector keeps
// the detent it last showed.
constexpr double detent_0_top = 100.0;
constexpr double detent_1_low = 5350.0;
constexpr double detent_1_high = 5550.0;
constexpr double detent_2_low = 10800.0;
constexpr double detent_2_high = 11000.0;
constexpr double detent_3_above = 16300.0;

// ---------------------------------------------------------------------------
// Element callbacks

// The throttle sliders stop at idle: reverse is not shown.
double forward_travel(ElementHeader* element) {
    const double value = element_as<SliderElement>(element)->y.source.value;
    return value < 0 ? 0 : value;
}

double flap_selector(ElementHeader* element) {
    const double lever = element_as<IconElement>(element)->source.value;
    if (lever <= detent_0_top) {
        flap_detent = 0;
    } else if (lever >= detent_1_low && lever <= detent_1_high) {
        flap_detent = 1;
    } else if (lever >= detent_2_low && lever <= detent_2_high) {
        flap_detent = 2;
    } else if (lever > detent_3_above) {
        flap_detent = highest_detent;
    }
    return flap_detent;
}

// ---------------------------------------------------------------------------
// Mouse functions

// Where the pointer stands in its rectangle: 1 at the top, 0 at the bottom.
double lever_position(const MousePoint* point) {
    const double height = point->rect->box.height;
    return std::clamp(1.0 - point->y / height, 0.0, 1.0);
}

struct Throttle {
    TokenId position;
    EventId set;
    EventId idle;
};

constexpr Throttle throttle_1{throttle_1_position, throttle_1_set, throttle_1_idle};
constexpr Throttle throttle_2{throttle_2_position, throttle_2_set, throttle_2_idle};

template <const Throttle& throttle>
std::int32_t throttle_lever(MousePoint* point, std::uint32_t flags) {
    if ((flags & mouse_flags::left_drag) != 0) {
        const double position = read_token(throttle.position) < 0 ? 0 : lever_position(point);
        trigger_key_event_value(throttle.set, position * event_full_travel);
    }
    if ((flags & mouse_flags::right_click) != 0 && read_token(throttle.position) <= idle_reach)
        trigger_key_event(throttle.idle, 0);
    return 0;
}

// A lever in reverse is brought to idle, and so is its partner.
std::int32_t both_throttle_levers(MousePoint* point, std::uint32_t flags) {
    if ((flags & mouse_flags::left_drag) == 0) return 0;
    const bool in_reverse = read_token(throttle_1_position) < 0 || read_token(throttle_2_position) < 0;
    const double value = (in_reverse ? 0 : lever_position(point)) * event_full_travel;
    trigger_key_event_value(throttle_1_set, value);
    trigger_key_event_value(throttle_2_set, value);
    return 0;
}

template <EventId set>
std::int32_t centre_lever(MousePoint* point, std::uint32_t) {
    trigger_key_event_value(set, lever_position(point) * event_full_travel);
    return 0;
}

std::int32_t both_centre_levers(MousePoint* point, std::uint32_t) {
    const double value = lever_position(point) * event_full_travel;
    trigger_key_event_value(centre_lever_1_set, value);
    trigger_key_event_value(centre_lever_2_set, value);
    return 0;
}

std::int32_t flap_selector_up(MousePoint*, std::uint32_t) {
    if (flap_detent > 0) {
        --flap_detent;
        trigger_key_event(flaps_up_one, 0);
    }
    return 0;
}

std::int32_t flap_selector_down(MousePoint*, std::uint32_t) {
    if (flap_detent < highest_detent) {
        ++flap_detent;
        trigger_key_event(flaps_down_one, 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Elements

// A lever moves up as its value grows: the y offset is the value times a
// negative scale.
constexpr SliderElement lever_slider(std::uint32_t image, Point position, TokenId token, double scale,
                                     ElementCallback callback) {
    return {
        .header = {.kind = ElementKind::slider, .image_id = image, .position = position, .image_flags = 0x3},
        .y = {.source = {.id = token}, .scale = scale, .callback = callback},
    };
}

constexpr double centre_lever_scale = -134.0;
constexpr double throttle_scale = -156.0;

SliderElement centre_lever_2_slider =
    lever_slider(4210, {157, 142}, centre_lever_2_position, centre_lever_scale, nullptr);
SliderElement centre_lever_1_slider =
    lever_slider(4210, {115, 142}, centre_lever_1_position, centre_lever_scale, nullptr);
SliderElement right_pair_throttle_2 =
    lever_slider(4200, {352, 158}, throttle_2_position, throttle_scale, forward_travel);
SliderElement right_pair_throttle_1 =
    lever_slider(4190, {306, 158}, throttle_1_position, throttle_scale, forward_travel);
SliderElement left_pair_throttle_2 =
    lever_slider(4180, {66, 158}, throttle_2_position, throttle_scale, forward_travel);
SliderElement left_pair_throttle_1 =
    lever_slider(4170, {20, 158}, throttle_1_position, throttle_scale, forward_travel);

IconElement flap_selector_icon{
    .header = {.kind = ElementKind::icon, .image_id = 4220, .position = {218, 82}, .image_flags = 0x3},
    .source = {.id = flap_lever_position},
    .callback = flap_selector,
    .image_count = 4,
};

ElementHeader* quadrant_children[] = {
    &centre_lever_2_slider.header, &centre_lever_1_slider.header, &right_pair_throttle_2.header,
    &right_pair_throttle_1.header, &left_pair_throttle_2.header,  &left_pair_throttle_1.header,
    &flap_selector_icon.header,    nullptr,
};

StaticElement quadrant{.header = {.kind = ElementKind::static_image, .image_id = 4160, .image_flags = 0x3,
                                  .children = quadrant_children}};

// ---------------------------------------------------------------------------
// Mouse rectangles

constexpr std::uint32_t throttle_flags =
    mouse_flags::right_click | mouse_flags::left_click | mouse_flags::left_drag | mouse_flags::left_release;
constexpr std::uint32_t centre_lever_flags = mouse_flags::left_click | mouse_flags::left_drag;

constexpr MouseRect lever_strip(Box box, std::uint32_t flags, MouseFunction function) {
    return {.kind = MouseRectKind::child, .box = box, .cursor = cursor::hand, .flags = flags,
            .function = function};
}

constexpr MouseRect help_area(Box box, std::uint32_t help_id) {
    return {.kind = MouseRectKind::parent, .box = box, .help_id = help_id};
}

constexpr MouseRect end_of_parent{.kind = MouseRectKind::end_of_parent};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    help_area({20, 2, 85, 199}, 0xAB6E),
    end_of_parent,
    help_area({306, 2, 85, 199}, 0xAB6E),
    end_of_parent,
    help_area({115, 8, 68, 188}, 0xAD04),
    end_of_parent,
    help_area({218, 82, 32, 88}, 0xAB25),
    end_of_parent,
    lever_strip({20, 2, 39, 199}, throttle_flags, throttle_lever<throttle_1>),
    lever_strip({306, 2, 39, 199}, throttle_flags, throttle_lever<throttle_1>),
    lever_strip({66, 2, 39, 199}, throttle_flags, throttle_lever<throttle_2>),
    lever_strip({352, 2, 39, 199}, throttle_flags, throttle_lever<throttle_2>),
    lever_strip({59, 2, 7, 199}, throttle_flags, both_throttle_levers),
    lever_strip({345, 2, 7, 199}, throttle_flags, both_throttle_levers),
    lever_strip({115, 8, 26, 188}, centre_lever_flags, centre_lever<centre_lever_1_set>),
    lever_strip({157, 8, 26, 188}, centre_lever_flags, centre_lever<centre_lever_2_set>),
    lever_strip({141, 8, 16, 188}, centre_lever_flags, both_centre_levers),
    {.kind = MouseRectKind::child, .box = {218, 82, 32, 44}, .cursor = cursor::up_arrow,
     .flags = mouse_flags::left_click, .function = flap_selector_up},
    {.kind = MouseRectKind::child, .box = {218, 126, 32, 44}, .cursor = cursor::down_arrow,
     .flags = mouse_flags::left_click, .function = flap_selector_down},
    end_of_parent,
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader throttle_levers_gauge{
    .version = header_version_800,
    .name = "Throttle_Levers",
    .root = &quadrant.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
