// The transponder head (IFF panel, MODE 3/A): an ON/OFF switch with its lamp
// and four code thumbwheels stepped by clicks above (up) and below (down).
// The IDENT switch is carried for its look only. The code's digit wrap is the
// simulator's; the head sends step events and reads the code back.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/radio/radio_common.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {
namespace {

using namespace host;

// The four wheels share this one token and take their digits from it. In packed BCD each decimal
// digit fills four bits, so the code 7700 is held as 0x7700 and decodes to the number 7700.
constexpr TokenId transponder_code = 38;

// First is the thousands digit at the left and fourth the units digit at the right, in the events,
// the drums and the click areas alike.
constexpr EventId first_digit_up = 0x10073;
constexpr EventId first_digit_down = 0x10397;
constexpr EventId second_digit_up = 0x10074;
constexpr EventId second_digit_down = 0x10398;
constexpr EventId third_digit_up = 0x10075;
constexpr EventId third_digit_down = 0x10399;
constexpr EventId fourth_digit_up = 0x10076;
constexpr EventId fourth_digit_down = 0x1039A;

// Holds only 0 or 1. The lamp, the switch image, the wheels' lighting and the step clicks read it,
// so they change together.
std::int32_t xpdr_power = 1;  // 0 from install on
double xpdr_code = 0;         // the code as a decimal number (7700)

SoundSlot xpdr_sound{};

// The list is handed over as a bare pointer, so the zero record has to stay last to mark its end.
const FailureRecord xpdr_failures[] = {{20, 3}, {0, 0}};

constexpr std::uint32_t drum_image = 4120;  // eleven cells of 17 pixels
constexpr std::uint32_t step_click = mouse_flags::left_click | mouse_flags::left_release;

// ---------------------------------------------------------------------------
// Element callbacks: each thumbwheel reads the code afresh.

template <double (*digit)(double)>
double thumbwheel(ElementHeader* element) {
    // The element's own source value is not read here, so what a wheel shows depends on this token
    // alone. Each wheel is a separate instance of the template because the digit function must be
    // fixed at compile time to leave a plain callback pointer.
    xpdr_code = decode_bcd4(transponder_code);
    light_with_power(element, xpdr_power);
    // With 7700 the thousands and hundreds wheels return 7, and the tens and units wheels return
    // 0.
    return digit(xpdr_code);
}

// The lamp has a single image, index 0. When the head is off, -1 lies outside that range and
// leaves the lamp undrawn.
double power_lamp(ElementHeader*) {
    return xpdr_power != 0 ? 0 : -1;
}

// Image 4130 shows OFF, 4131 ON.
double power_switch(ElementHeader*) {
    return xpdr_power != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Elements, each list holding the next one

constexpr MovingImageElement drum(Point position, TokenId source, ElementHeader** next,
                                  ElementCallback digit) {
    // The drums differ only in position, source, successor and digit function. The range 0 to 10
    // gives ten steps between the eleven cells of the strip, and the mask is the image numbered
    // one above it, 4121.
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = drum_image, .position = position,
                   .image_flags = 0x83, .failures = xpdr_failures, .children = next},
        .mask_id = drum_image + 1,
        .source_y = {.id = source},
        .y = {0, 10},
        .callback_y = digit,
    };
}

// Declared ahead of its definition because the references run both ways: each element points to a
// row of this table, and each row points to an element.
extern ElementHeader* next[7][2];

StaticElement background{
    .header = {.kind = ElementKind::static_image, .image_id = 4110, .image_flags = 0x3,
               .children = next[0]},
};

// The drums stand 23 pixels apart, from x = 118 for the thousands to x = 187 for the units, and
// are chained from right to left.
MovingImageElement fourth = drum({187, 59}, transponder_code, next[1], thumbwheel<units_digit>);
MovingImageElement third = drum({164, 59}, 0, next[2], thumbwheel<tens_digit>);
MovingImageElement second = drum({141, 59}, transponder_code, next[3], thumbwheel<hundreds_digit>);
MovingImageElement first = drum({118, 59}, transponder_code, next[4], thumbwheel<thousands_digit>);

// Always image 4150: the IDENT switch never moves.
IconElement ident{
    .header = {.kind = ElementKind::icon, .image_id = 4150, .position = {209, 29}, .image_flags = 0x3,
               .failures = xpdr_failures, .children = next[5]},
    .image_count = 2,
};

IconElement lamp{
    .header = {.kind = ElementKind::icon, .image_id = 4140, .position = {53, 79}, .image_flags = 0x7,
               .failures = xpdr_failures, .children = next[6]},
    .callback = power_lamp,
    .image_count = 1,
};

// Has no children, so the chain ends here. An element added after it needs a row of its own in the
// table and a larger row count in both declarations.
IconElement on_off{
    .header = {.kind = ElementKind::icon, .image_id = 4130, .position = {28, 9}, .image_flags = 0x3},
    .callback = power_switch,
    .image_count = 2,
};

// Row 0 belongs to the background and row n to the nth element after it. Each row holds one
// element and the null that closes the list.
ElementHeader* next[7][2] = {
    {&fourth.header, nullptr}, {&third.header, nullptr}, {&second.header, nullptr},
    {&first.header, nullptr},  {&ident.header, nullptr}, {&lamp.header, nullptr},
    {&on_off.header, nullptr},
};

// ---------------------------------------------------------------------------
// Mouse functions

std::int32_t toggle_power(MousePoint*, std::uint32_t) {
    // The state changes before the sound is tried, so a silent module still switches the head.
    xpdr_power = xpdr_power != 0 ? 0 : 1;
    sound_slot_click(xpdr_sound);
    return 0;
}

// The event is a template argument because the mouse function's parameters carry no word on which
// wheel was clicked.
template <EventId event>
std::int32_t step_digit(MousePoint*, std::uint32_t) {
    // With the power off, a click sends nothing. With it on, no digit is changed here: the drum
    // moves once the simulator's new code is read back.
    if (xpdr_power != 0) trigger_key_event(event, 0);
    return 0;
}

std::int32_t ident_press(MousePoint*, std::uint32_t) {
    return 0;
}

// Child boxes count from the corner of their enclosing parent: the IDENT area starts at 0, 0
// inside a parent placed at 209, 29. The step areas follow the end of the drum window's parent, so
// they count from the whole gauge. The drums cover y 59 to 76; the up areas end at 44 + 15 = 59
// and the down areas begin at 76.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xA70A},
    {.kind = MouseRectKind::child, .box = {30, 13, 24, 60}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_power},
    {.kind = MouseRectKind::parent, .box = {118, 59, 78, 17}, .help_id = 0xAA62},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::child, .box = {111, 76, 23, 15}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = step_digit<first_digit_down>},
    {.kind = MouseRectKind::child, .box = {111, 44, 23, 15}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = step_digit<first_digit_up>},
    {.kind = MouseRectKind::child, .box = {134, 76, 23, 15}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = step_digit<second_digit_down>},
    {.kind = MouseRectKind::child, .box = {134, 44, 23, 15}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = step_digit<second_digit_up>},
    {.kind = MouseRectKind::child, .box = {157, 76, 23, 15}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = step_digit<third_digit_down>},
    {.kind = MouseRectKind::child, .box = {157, 44, 23, 15}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = step_digit<third_digit_up>},
    {.kind = MouseRectKind::child, .box = {180, 76, 23, 15}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = step_digit<fourth_digit_down>},
    {.kind = MouseRectKind::child, .box = {180, 44, 23, 15}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = step_digit<fourth_digit_up>},
    {.kind = MouseRectKind::parent, .box = {209, 29, 26, 32}, .help_id = 0xAA65},
    {.kind = MouseRectKind::child, .box = {0, 0, 26, 32}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = ident_press},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Gauge callback: installing the head switches it off.

void xpdr_service(GaugeHeader*, std::uint32_t message, std::uintptr_t extra) {
    switch (message) {
        case message::pre_install:
            xpdr_power = 0;
            sound_slot_install(xpdr_sound, click_wave, extra);
            break;
        case message::pre_update:
            // Refreshes the shared number ahead of the drawing; each wheel still decodes it again
            // for itself.
            xpdr_code = decode_bcd4(transponder_code);
            break;
        case message::pre_kill:
            sound_slot_release(xpdr_sound);
            break;
        default:
            break;
    }
}

}  // namespace

GaugeHeader xpdr_gauge{
    .version = header_version_800,
    .name = "Pelmar_XPDR",
    .root = &background.header,
    .size_mm = 100,
    .mouse_rects = mouse,
    .callback = xpdr_service,
};

}  // namespace pelmar
