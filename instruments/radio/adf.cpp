// The ADF control head: a mode knob (OFF / ADF), a TONE switch for the
// identifier, drum digits for the whole kilohertz and the tenths, and two ways
// of tuning: a triple concentric knob (hundreds, tens, units) and the click
// areas above and below each digit. The head never writes the frequency; it
// sends step events and reads the frequency back.
#include <cstdint>
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/radio/radio_common.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {
namespace {

using namespace host;

// Declared on the elements for the host; the callbacks decode both tokens themselves.
constexpr TokenId adf_frequency = 16;
constexpr TokenId adf_extension = 18;
constexpr TokenId adf_identifier = 880;

constexpr EventId identifier_off = 0x1012C;
constexpr EventId identifier_on = 0x10131;
constexpr EventId hundreds_up = 0x10070;
constexpr EventId hundreds_down = 0x10082;
constexpr EventId tens_up = 0x10071;
constexpr EventId tens_down = 0x10083;
constexpr EventId units_up = 0x10072;
constexpr EventId units_down = 0x10084;
constexpr EventId tenths_up = 0x10396;
constexpr EventId tenths_down = 0x10395;

// The receiver tunes 100 to 1799 kHz: the hundreds stop stepping up at 1600
// and down below 200.
constexpr double highest_hundreds_up_at_1000 = 6;
constexpr double lowest_hundreds_down_below_1000 = 1;

// Shared by toggle_tone, which flips it, and by tone_switch and mode_knob, which turn it into
// identifier events.
std::int32_t adf_tone = 1;  // the identifier tone; 0 from install on
// Refreshed before each update and again by the digit and knob callbacks; the limits on the
// hundreds steps are judged from it.
double adf_khz = 0;         // whole kilohertz as the digits last decoded them
double adf_tenths = 0;

SoundSlot adf_sound{};

// Attached to the digits, the decimal point and the lamp, but not to the knobs and switches. It is
// handed over without a count, so the zero record has to stay last.
const FailureRecord adf_failures[] = {{20, 3}, {0, 0}};

// The three knob needles use these flags as well, so a change made for the digits reaches them
// too.
constexpr std::uint32_t digit_flags = 0x83;
constexpr std::uint32_t switch_flags = 0x3;
constexpr std::uint32_t lamp_flags = 0x7;
constexpr std::uint32_t drum_image = 1260;  // 0 to 9 and 0 in cells of 25 pixels
constexpr std::uint32_t step_click = mouse_flags::left_click | mouse_flags::left_release;

// ---------------------------------------------------------------------------
// Element callbacks

double tenths_drum(ElementHeader* element) {
    // The power state goes to the element, but the value returned does not depend on it: the drum
    // stays at the tuned frequency while the head is off.
    light_with_power(element, adf_power);
    adf_tenths = decode_adf_tenths();
    return adf_tenths;
}

// The point has a single image and thus a constant value; the callback exists to pass on the power
// state.
double decimal_point(ElementHeader* element) {
    light_with_power(element, adf_power);
    return 0;
}

double units_drum(ElementHeader* element) {
    light_with_power(element, adf_power);
    // Each digit decodes the frequency afresh instead of trusting a neighbour to have done so, so
    // the callbacks work in whatever order they run.
    adf_khz = decode_adf_khz();
    return units_digit(adf_khz);
}

double tens_drum(ElementHeader* element) {
    light_with_power(element, adf_power);
    adf_khz = decode_adf_khz();
    return tens_digit(adf_khz);
}

double hundreds_drum(ElementHeader* element) {
    light_with_power(element, adf_power);
    adf_khz = decode_adf_khz();
    return hundreds_digit(adf_khz);
}

// Image 1270 shows 0, 1271 shows 1.
double thousands_digit_icon(ElementHeader* element) {
    light_with_power(element, adf_power);
    adf_khz = decode_adf_khz();
    return thousands_digit(adf_khz);
}

// The outer ring turns with thousands and hundreds together (13 at 1379 kHz).
double outer_ring(ElementHeader*) {
    adf_khz = decode_adf_khz();
    // Adding the thousands lets the value run on from 9 to 10 between 900 and 1000 kHz, where the
    // hundreds digit alone would fall back to 0.
    return 10 * thousands_digit(adf_khz) + hundreds_digit(adf_khz);
}

// Like the other two knob callbacks, this one ignores adf_power: the knob keeps showing the tuned
// digit with the head switched off.
double middle_ring(ElementHeader*) {
    adf_khz = decode_adf_khz();
    return tens_digit(adf_khz);
}

double inner_knob(ElementHeader*) {
    adf_khz = decode_adf_khz();
    return units_digit(adf_khz);
}

// The TONE switch and the mode knob tell the simulator about the identifier
// on every update, each from its own point of view.
double tone_switch(ElementHeader*) {
    // Returns the position of the switch, not whether the tone is heard. With the tone on but the
    // power off it sends nothing, because mode_knob sends the "off" event in that state; sending
    // "on" here would contradict it.
    if (adf_tone != 0) {
        if (adf_power != 0) trigger_key_event(identifier_on, 0);
        return 1;
    }
    trigger_key_event(identifier_off, 0);
    return 0;
}

double power_lamp(ElementHeader*) {
    // -1 lies outside the lamp's single image, so no lamp is drawn without power.
    return adf_power != 0 ? 0 : -1;
}

// Image 1290 shows OFF, 1291 ADF.
double mode_knob(ElementHeader*) {
    if (adf_power == 0) {
        trigger_key_event(identifier_off, 0);
        return 0;
    }
    // With power on and the tone off nothing is sent here, since tone_switch already sends "off".
    // In each of the four combinations of power and tone the two callbacks therefore send the same
    // event, or just one of them sends.
    if (adf_tone != 0) trigger_key_event(identifier_on, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Elements, each list holding the next one

constexpr MovingImageElement drum(Point position, TokenId source, ElementHeader** next,
                                  ElementCallback digit) {
    // The range 0 to 10 covers ten cells of 25 pixels, so a 7 lies 175 pixels along the strip. The
    // second 0 at the end lets the drum roll on from 9 to 0 without a jump. The mask is the image
    // that follows the strip, 1261.
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = drum_image, .position = position,
                   .image_flags = digit_flags, .failures = adf_failures, .children = next},
        .mask_id = drum_image + 1,
        .source_y = {.id = source},
        .y = {0, 10},
        .callback_y = digit,
    };
}

// Declared ahead of its definition because the two refer to each other: each element stores the
// address of a row, and the rows store the addresses of the elements. Each row is a child list of
// one element closed by null, which makes the tree a single chain from the background to the mode
// knob. A new element needs its own row, and the size must be changed here and at the definition.
extern ElementHeader* next[12][2];

// The points lie 30 pixels above and 30 below the centre (97, 131), so 0 and 5 are half a turn
// apart and one step of the knob is 36 degrees.
NeedleRow outer_ring_rows[] = {{{97, 101}, 0}, {{97, 161}, 5}};
NeedleRow middle_ring_rows[] = {{{97, 108}, 0}, {{97, 154}, 5}};
NeedleRow inner_knob_rows[] = {{{97, 101}, 0}, {{97, 161}, 5}};

StaticElement background{
    .header = {.kind = ElementKind::static_image, .image_id = 1220, .image_flags = switch_flags,
               .children = next[0]},
};

MovingImageElement tenths = drum({121, 45}, adf_extension, next[1], tenths_drum);

IconElement point{
    .header = {.kind = ElementKind::icon, .image_id = 1280, .position = {116, 45},
               .image_flags = digit_flags, .failures = adf_failures, .children = next[2]},
    .callback = decimal_point,
    .image_count = 1,
};

// The digits stand 14 pixels apart, with left edges at 60, 74, 88 and 102. The click areas above
// and below the tunable ones repeat these edges in the mouse list, so a moved drum needs its two
// areas moved with it.
MovingImageElement units = drum({102, 45}, adf_frequency, next[3], units_drum);
MovingImageElement tens = drum({88, 45}, 0, next[4], tens_drum);
MovingImageElement hundreds = drum({74, 45}, adf_frequency, next[5], hundreds_drum);

// An icon with two images is enough here, because the tuning range stops at 1799 kHz and this
// digit is 0 or 1.
IconElement thousands{
    .header = {.kind = ElementKind::icon, .image_id = 1270, .position = {60, 45},
               .image_flags = digit_flags, .failures = adf_failures, .children = next[6]},
    .source = {.id = adf_frequency},
    .callback = thousands_digit_icon,
    .image_count = 2,
};

// The three rings share the centre (97, 131), and their pivots shrink from 30 to 23 to 16. In the
// chain the outer ring comes first and the inner knob last, so that the smaller ones lie on top.
NeedleElement outer{
    .header = {.kind = ElementKind::needle, .image_id = 1250, .position = {97, 131},
               .image_flags = digit_flags, .children = next[7]},
    .pivot = {30, 30},
    .source = {.id = adf_frequency},
    .callback = outer_ring,
    .table = outer_ring_rows,
    .row_count = std::size(outer_ring_rows),
};

NeedleElement middle{
    .header = {.kind = ElementKind::needle, .image_id = 1240, .position = {97, 131},
               .image_flags = digit_flags, .children = next[8]},
    .pivot = {23, 23},
    .source = {.id = adf_frequency},
    .callback = middle_ring,
    .table = middle_ring_rows,
    .row_count = std::size(middle_ring_rows),
};

NeedleElement inner{
    .header = {.kind = ElementKind::needle, .image_id = 1230, .position = {97, 131},
               .image_flags = digit_flags, .children = next[9]},
    .pivot = {16, 16},
    .source = {.id = adf_frequency},
    .callback = inner_knob,
    .table = inner_knob_rows,
    .row_count = std::size(inner_knob_rows),
};

IconElement tone{
    .header = {.kind = ElementKind::icon, .image_id = 1310, .position = {170, 74},
               .image_flags = switch_flags, .children = next[10]},
    .source = {.id = adf_identifier},
    .callback = tone_switch,
    .image_count = 2,
};

IconElement lamp{
    .header = {.kind = ElementKind::icon, .image_id = 1300, .position = {90, 11},
               .image_flags = lamp_flags, .failures = adf_failures, .children = next[11]},
    .callback = power_lamp,
    .image_count = 1,
};

// The last element of the chain, and therefore the one without children.
IconElement mode{
    .header = {.kind = ElementKind::icon, .image_id = 1290, .position = {157, 122},
               .image_flags = switch_flags},
    .callback = mode_knob,
    .image_count = 2,
};

// Row 0 belongs to the background, and each later row to the element named in the row before it:
// the tenths hold row 1, which names the point. Reordering the rows without the indices used in
// the elements would break the chain or close it into a loop.
ElementHeader* next[12][2] = {
    {&tenths.header, nullptr}, {&point.header, nullptr},  {&units.header, nullptr},
    {&tens.header, nullptr},   {&hundreds.header, nullptr}, {&thousands.header, nullptr},
    {&outer.header, nullptr},  {&middle.header, nullptr}, {&inner.header, nullptr},
    {&tone.header, nullptr},   {&lamp.header, nullptr},   {&mode.header, nullptr},
};

// ---------------------------------------------------------------------------
// Mouse functions

std::int32_t switch_off(MousePoint*, std::uint32_t) {
    // A click on the side already selected does nothing, so the click sound is heard just when the
    // knob moves. The identifier is not silenced here; mode_knob does that on the next update,
    // once it sees the power gone.
    if (adf_power == 0) return 0;
    adf_power = 0;
    sound_slot_click(adf_sound);
    return 0;
}

std::int32_t switch_on(MousePoint*, std::uint32_t) {
    if (adf_power != 0) return 0;
    // adf_tone is left alone, so a tone that was on before switching off comes back with the
    // power.
    adf_power = 1;
    sound_slot_click(adf_sound);
    return 0;
}

std::int32_t toggle_tone(MousePoint*, std::uint32_t) {
    // Works without power too: the switch moves, and the identifier stays off until the head is
    // switched on.
    adf_tone = adf_tone != 0 ? 0 : 1;
    sound_slot_click(adf_sound);
    return 0;
}

// The hundreds test the frequency of the last update, not the token.
bool hundreds_may_step_up() {
    const double thousand = thousands_digit(adf_khz);
    // Below 1000 kHz a step up is always allowed. At 1579 the hundreds digit 5 is under 6, so the
    // step to 1679 passes; at 1600 the digit is 6 and the step is refused.
    return thousand == 0 || (thousand == 1 && hundreds_digit(adf_khz) < highest_hundreds_up_at_1000);
}

bool hundreds_may_step_down() {
    const double thousand = thousands_digit(adf_khz);
    // From 1000 kHz up a step down is always allowed. At 250 the digit 2 is above 1, so the step
    // to 150 passes; at 199 the digit is 1 and the step is refused, as it would leave the range.
    return thousand == 1 || (thousand == 0 && hundreds_digit(adf_khz) > lowest_hundreds_down_below_1000);
}

// The event is a template argument because a mouse function receives no data of its own; each
// click area thus gets its own function. Without power the knobs and digit areas do nothing, and
// the two limit tests concern the hundreds alone, while tens, units and tenths are sent on
// unchecked.
template <EventId event>
std::int32_t tune(MousePoint*, std::uint32_t) {
    if (adf_power == 0) return 0;
    if (event == hundreds_up && !hundreds_may_step_up()) return 0;
    if (event == hundreds_down && !hundreds_may_step_down()) return 0;
    trigger_key_event(event, 0);
    return 0;
}

// On the display a click above a digit steps it down and below it steps it
// up; on the knob the left halves step down and the right halves up.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xA709},
    {.kind = MouseRectKind::child, .box = {135, 117, 27, 17}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = switch_off},
    {.kind = MouseRectKind::child, .box = {187, 105, 27, 17}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = switch_on},
    {.kind = MouseRectKind::parent, .box = {60, 45, 75, 33}, .help_id = 0xAA56},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {61, 115, 72, 32}, .help_id = 0xAA55},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::child, .box = {85, 115, 12, 32}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<units_down>},
    {.kind = MouseRectKind::child, .box = {97, 115, 12, 32}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<units_up>},
    {.kind = MouseRectKind::child, .box = {73, 115, 12, 32}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<tens_down>},
    {.kind = MouseRectKind::child, .box = {109, 115, 12, 32}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<tens_up>},
    {.kind = MouseRectKind::child, .box = {61, 115, 12, 32}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<hundreds_down>},
    {.kind = MouseRectKind::child, .box = {121, 115, 12, 32}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<hundreds_up>},
    {.kind = MouseRectKind::parent, .box = {170, 74, 24, 16}, .help_id = 0xAA57},
    {.kind = MouseRectKind::child, .box = {0, 0, 24, 16}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_tone},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::child, .box = {117, 23, 18, 18}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<tenths_down>},
    {.kind = MouseRectKind::child, .box = {117, 74, 18, 18}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<tenths_up>},
    {.kind = MouseRectKind::child, .box = {102, 31, 14, 10}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<units_down>},
    {.kind = MouseRectKind::child, .box = {102, 69, 14, 10}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<units_up>},
    {.kind = MouseRectKind::child, .box = {88, 31, 14, 10}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<tens_down>},
    {.kind = MouseRectKind::child, .box = {88, 69, 14, 10}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<tens_up>},
    {.kind = MouseRectKind::child, .box = {74, 31, 14, 10}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<hundreds_down>},
    {.kind = MouseRectKind::child, .box = {74, 69, 14, 10}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<hundreds_up>},
    {.kind = MouseRectKind::child, .box = {121, 31, 14, 10}, .cursor = cursor::down_arrow,
     .flags = step_click, .function = tune<tenths_down>},
    {.kind = MouseRectKind::child, .box = {121, 69, 14, 10}, .cursor = cursor::up_arrow,
     .flags = step_click, .function = tune<tenths_up>},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Gauge callback: installing the head switches it off with the tone off.

void adf_service(GaugeHeader*, std::uint32_t message, std::uintptr_t extra) {
    switch (message) {
        case message::pre_install:
            // Replaces the module-wide starting value of 1, so the other gauges that read
            // adf_power also see the receiver off until the knob is turned.
            adf_power = 0;
            adf_tone = 0;
            // Sent at once, so that the simulator agrees with the cleared tone before the first
            // update.
            trigger_key_event(identifier_off, 0);
            sound_slot_install(adf_sound, click_wave, extra);
            break;
        case message::pre_update:
            // Done ahead of the update so that the hundreds limits have a current frequency to
            // test, independent of which elements are drawn.
            adf_khz = decode_adf_khz();
            adf_tenths = decode_adf_tenths();
            break;
        case message::pre_kill:
            // Pairs with the install above; the slot serves the mode knob and the TONE switch
            // alike.
            sound_slot_release(adf_sound);
            break;
        default:
            break;
    }
}

}  // namespace

// Stands outside the unnamed namespace so that other sources can refer to it. Its root is the
// background, through which the whole chain of elements is reached.
GaugeHeader adf_gauge{
    .version = header_version_800,
    .name = "Pelmar_ADF",
    .root = &background.header,
    .size_mm = 100,
    .mouse_rects = mouse,
    .callback = adf_service,
};

}  // namespace pelmar
