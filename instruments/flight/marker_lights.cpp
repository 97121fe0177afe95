// Marker-beacon lamps (outer, middle, inner) with a lamp test: a click on the
// test area lights all three for a short while.
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// Shows one of three lamps according to a beacon token, plus a test image controlled by a
// countdown. A mouse call loads the countdown, and the test element's callback uses it up one draw
// at a time. The three lamps compare the token with their own number and are unaffected by the
// test. For all four, 0 draws the image and -1 draws nothing.
constexpr TokenId marker_beacon = 354;
// One more than the number of lit updates, because the countdown stops at 1.
constexpr std::int32_t test_updates = 18;

const FailureRecord lamp_failures[] = {{21, 3}, {0, 0}};

// Shared by the mouse function, which sets it, and the test lamp's callback, which lowers it.
std::int32_t marker_test_countdown = 0;
std::int32_t marker_test_lamp_state = 0;

// Click and release alike restart the test, so the test image shows for 17
// updates after the last call.
std::int32_t marker_test(MousePoint*, std::uint32_t) {
    marker_test_countdown = test_updates;
    return 0;
}

// From 18 the countdown falls to 1 over 17 calls, each returning 0. It then rests at 1 and the
// image stays hidden until the next click. Time is counted in calls, so the test lasts longer at a
// lower update rate.
double marker_test_lamp(ElementHeader*) {
    marker_test_lamp_state = 0;
    if (marker_test_countdown > 1) {
        marker_test_lamp_state = 1;
        --marker_test_countdown;
    }
    return marker_test_lamp_state == 1 ? 0 : -1;
}

// The exact comparison lets at most one lamp light at a time; a token value other than 1, 2 or 3
// leaves all three dark.
double lamp_for(ElementHeader* element, double beacon) {
    return element_as<IconElement>(element)->source.value == beacon ? 0 : -1;
}

double outer_marker_lamp(ElementHeader* element) { return lamp_for(element, 1); }
double middle_marker_lamp(ElementHeader* element) { return lamp_for(element, 2); }
double inner_marker_lamp(ElementHeader* element) { return lamp_for(element, 3); }

constexpr IconElement lamp(std::uint32_t image, Point position, ElementCallback callback) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position,
                   .image_flags = 0x7, .failures = lamp_failures},
        .source = {.id = marker_beacon},
        .callback = callback,
        .image_count = 1,
    };
}

// One image serves the whole test. It comes first in the child list, so a lamp lit by a real
// beacon is drawn over it.
IconElement test_lamps = lamp(470, {12, 12}, marker_test_lamp);
IconElement outer_lamp = lamp(440, {12, 12}, outer_marker_lamp);
IconElement middle_lamp = lamp(450, {12, 52}, middle_marker_lamp);
IconElement inner_lamp = lamp(460, {12, 91}, inner_marker_lamp);

ElementHeader* background_children[] = {
    &test_lamps.header, &outer_lamp.header, &middle_lamp.header, &inner_lamp.header, nullptr,
};

StaticElement background{.header = {.kind = ElementKind::static_image, .image_id = 430,
                                    .image_flags = 0x3, .children = background_children}};

// Only the box of the top lamp starts the test; the other two boxes just carry help ids.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = {12, 12, 22, 22}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click | mouse_flags::left_release, .function = marker_test},
    {.kind = MouseRectKind::parent, .box = {12, 12, 22, 22}, .help_id = 0xAB47},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {12, 52, 22, 22}, .help_id = 0xAB48},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {12, 91, 22, 22}, .help_id = 0xAB49},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader marker_lights_gauge{
    .version = header_version_800,
    .name = "Marker_Lights",
    .root = &background.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
