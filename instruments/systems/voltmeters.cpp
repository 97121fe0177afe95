// The DC voltmeter, the AC voltmeter and the five-position selector that
// chooses what the AC voltmeter reads.
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/systems/click_switch.h"

namespace pelmar {
namespace {

using namespace host;

// The DC needle reads this token, and so does the AC needle at selector position 0, so both dials
// then work from the same source.
constexpr TokenId dc_bus_volts = 753;
constexpr TokenId converter_bus_volts = 755;
constexpr TokenId left_alternator_volts = 761;
constexpr TokenId right_alternator_volts = 763;

// Positions run from 0 to 4. The cases in ac_voltmeter_source and the image_count of selector_icon
// depend on this range, so a new position means changing all three.
constexpr std::int32_t highest_selector_position = 4;

// The alternator positions show the alternator's voltage on the AC scale.
constexpr double alternator_scale = 4.0;

// Both needles point at this one list, so an edit here affects the DC and the AC dial together.
const FailureRecord voltmeter_failures[] = {{2, 0}, {20, 2}, {0, 0}};

// ---------------------------------------------------------------------------
// DC voltmeter: the needle stops at 0 and 30 V.

NeedleRow dc_table[] = {
    {{19, 36}, -1}, {{19, 36}, 0}, {{55, 23}, 15}, {{90, 38}, 30}, {{90, 38}, 40},
};

StaticElement dc_cover{.header = {.kind = ElementKind::static_image, .image_id = 5490, .image_flags = 0x3}};

// With no callback, this needle follows the token value as the host read it. row_count is taken
// from dc_table, so rows can be added there without a second edit.
NeedleElement dc_needle{
    .header = {.kind = ElementKind::needle, .image_id = 5480, .position = {55, 72},
               .image_flags = 0x4083, .failures = voltmeter_failures},
    .pivot = {0, 1},
    .source = {.id = dc_bus_volts},
    .table = dc_table,
    .row_count = std::size(dc_table),
};

ElementHeader* dc_dial_children[] = {&dc_needle.header, &dc_cover.header, nullptr};

StaticElement dc_dial{.header = {.kind = ElementKind::static_image, .image_id = 5470,
                                 .image_flags = 0x4003, .children = dc_dial_children}};

MouseRect dc_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// AC voltmeter: the needle stops at 0 and 150 V.

NeedleRow ac_table[] = {
    {{21, 37}, -1},  {{21, 37}, 0},    {{31, 30}, 30},   {{50, 24}, 60},
    {{68, 25}, 90},  {{80, 29}, 120},  {{90, 37}, 150},  {{90, 37}, 200},
};

// The selector picks the token the needle reads from the next update on, and
// what this update shows of the value the host read. The converter positions
// show nothing while their converter is switched off.
double ac_voltmeter_source(ElementHeader* element) {
    // The cast holds only because this callback is attached to a NeedleElement. It also writes to
    // that element, so the source id stored by one call carries over to the next.
    NeedleElement* needle = element_as<NeedleElement>(element);
    // The value was read under the id that the previous call left behind. After a turn from
    // position 0 to 2 with 28 V on the DC bus, the first update returns 28 * 4 = 112, and the
    // alternator token counts from the update after.
    const double volts = needle->source.value;
    switch (voltmeter_selector) {
    case 0:
        needle->source.id = dc_bus_volts;
        return volts;
    case 1:
        needle->source.id = converter_bus_volts;
        // Positions 1 and 4 read the same token and differ only in the converter flag they test.
        // Any flag value other than 1 gives 0 V.
        return converter_right_on == 1 ? volts : 0.0;
    case 2:
        needle->source.id = right_alternator_volts;
        // An alternator token of 28 gives 112, which falls between the 90 and 120 rows of
        // ac_table.
        return volts * alternator_scale;
    case 3:
        needle->source.id = left_alternator_volts;
        return volts * alternator_scale;
    case 4:
        needle->source.id = converter_bus_volts;
        return converter_left_on == 1 ? volts : 0.0;
    // A selector value outside 0 to 4 rests the needle at the 0 V row and keeps a valid token id
    // in the source.
    default:
        needle->source.id = dc_bus_volts;
        return 0.0;
    }
}

StaticElement ac_cover{.header = {.kind = ElementKind::static_image, .image_id = 5490, .image_flags = 0x3}};

// The id set here serves until the first call of ac_voltmeter_source, which stores the id for the
// current selector position.
NeedleElement ac_needle{
    .header = {.kind = ElementKind::needle, .image_id = 5480, .position = {55, 72},
               .image_flags = 0x4083, .failures = voltmeter_failures},
    .pivot = {0, 1},
    .source = {.id = dc_bus_volts},
    .callback = ac_voltmeter_source,
    .table = ac_table,
    .row_count = std::size(ac_table),
};

ElementHeader* ac_dial_children[] = {&ac_needle.header, &ac_cover.header, nullptr};

StaticElement ac_dial{.header = {.kind = ElementKind::static_image, .image_id = 5460,
                                 .image_flags = 0x4003, .children = ac_dial_children}};

MouseRect ac_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB0B},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Selector: the left half steps down, the right half up, each wrapping round
// through the five positions.

SoundSlot selector_sound{};

// The selector number serves directly as the image index, so the five images must stand in the
// order of the positions.
double selector_position(ElementHeader*) { return voltmeter_selector; }

std::int32_t selector_step_down(MousePoint*, std::uint32_t) {
    // From 0 the step goes to 4. A value below 0 would also land on 4, which brings it back into
    // range.
    voltmeter_selector = voltmeter_selector > 0 ? voltmeter_selector - 1 : highest_selector_position;
    sound_slot_click(selector_sound);
    return 0;
}

std::int32_t selector_step_up(MousePoint*, std::uint32_t) {
    // From 4 the step goes to 0. The >= test sends a larger value to 0 as well instead of counting
    // further up.
    voltmeter_selector = voltmeter_selector >= highest_selector_position ? 0 : voltmeter_selector + 1;
    sound_slot_click(selector_sound);
    return 0;
}

IconElement selector_icon{
    .header = {.kind = ElementKind::icon, .image_id = 6010, .position = {0, 0}, .image_flags = 0x3},
    .callback = selector_position,
    .image_count = 5,
};

ElementHeader* selector_children[] = {&selector_icon.header, nullptr};

StaticElement selector_plate{.header = {.kind = ElementKind::static_image, .image_id = 6000,
                                        .image_flags = 0x3, .children = selector_children}};

// The two children split a 68 by 68 square at x = 34 without overlap, so a click falls in one half
// only.
MouseRect selector_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = {0, 0, 34, 68}, .cursor = cursor::down_arrow,
     .flags = mouse_flags::left_click, .function = selector_step_down},
    {.kind = MouseRectKind::child, .box = {34, 0, 34, 68}, .cursor = cursor::up_arrow,
     .flags = mouse_flags::left_click, .function = selector_step_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader voltmeter_dc_gauge{
    .version = header_version_800,
    .name = "Voltmeter_DC",
    .root = &dc_dial.header,
    .size_mm = 100,
    .mouse_rects = dc_mouse,
};

GaugeHeader voltmeter_ac_gauge{
    .version = header_version_800,
    .name = "Voltmeter_AC",
    .root = &ac_dial.header,
    .size_mm = 100,
    .mouse_rects = ac_mouse,
};

// The service is instantiated with the same slot that both step functions click. All three must
// name selector_sound, or the clicks would go to a slot this gauge does not service.
GaugeHeader voltmeter_switch_gauge{
    .version = header_version_800,
    .name = "Voltmeter_Switch",
    .root = &selector_plate.header,
    .size_mm = 30,
    .mouse_rects = selector_mouse,
    .callback = click_sound_service<selector_sound>,
};

}  // namespace pelmar
