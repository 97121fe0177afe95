// Three-pointer altimeter with a millibar setting card and its setting knob.
#include "host/gauge.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId altitude_feet = 74;
constexpr TokenId altimeter_setting_mb = 75;
constexpr EventId setting_increase = 0x1015B;
constexpr EventId setting_decrease = 0x1015C;

// The list is passed on without a length, so the {0, 0} record has to stay last.
const FailureRecord pointer_failures[] = {{3, 1}, {0, 0}};

// The card travels from 952 to 1074 mb, 1013 at rest; the host turns the
// result by 2.95 units per millibar.
double altimeter_setting_angle(ElementHeader* element) {
    // The cast is unchecked, so this callback may serve only a SpriteElement. Between the two
    // limits the result runs from -61 to 61, which the scale of 2.95 makes -179.95 to 179.95, just
    // under half a turn either way. A setting of 1023 gives 10, then 29.5.
    double setting = reinterpret_cast<SpriteElement*>(element)->rotation.source.value;
    if (setting < 952) setting = 952;
    if (setting >= 1074) setting = 1074;
    return setting - 1013;
}

// Each pointer turns half a dial per table span and continues past it, so one
// turn is 1000, 10000 and 100000 ft.
NeedleRow ten_thousands_table[] = {{{135, 77}, 0}, {{135, 177}, 50000}};
// At 12500 ft the three pointers stand at 0.125, 1.25 and 12.5 turns. The points in the rows lie
// 50 pixels above and below the shared centre {135, 127}.
NeedleRow thousands_table[] = {{{135, 77}, 0}, {{135, 177}, 5000}};
NeedleRow hundreds_table[] = {{{135, 77}, 0}, {{135, 177}, 500}};
// The index goes from the right of its centre {33, 223} at 1013 mb to the left of it at 1070, half
// a turn for 57 mb. It has no callback, so the card's limits do not apply to it.
NeedleRow setting_index_table[] = {{{53, 223}, 1013}, {{13, 223}, 1070}};

SpriteElement millibar_card{
    .header = {.kind = ElementKind::sprite, .image_id = 340, .position = {201, 100},
               .image_flags = 0x4083},
    .texture_centre = {131, 127},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.scale = 1},
    .y = {.scale = 1},
    .rotation = {.source = {.id = altimeter_setting_mb}, .scale = 2.95,
                 .callback = altimeter_setting_angle},
};

// The position has to stay at the centre the tables are drawn around, while the pivot belongs to
// the image and changes with it.
NeedleElement ten_thousands_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 370, .position = {135, 127},
               .image_flags = 0x4083, .failures = pointer_failures},
    .pivot = {0, 6},
    .source = {.id = altitude_feet},
    .table = ten_thousands_table,
    .row_count = std::size(ten_thousands_table),
};

NeedleElement thousands_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 360, .position = {135, 127},
               .image_flags = 0x4083, .failures = pointer_failures},
    .pivot = {33, 14},
    .source = {.id = altitude_feet},
    .table = thousands_table,
    .row_count = std::size(thousands_table),
};

NeedleElement hundreds_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 350, .position = {135, 127},
               .image_flags = 0x4083, .failures = pointer_failures},
    .pivot = {35, 13},
    .source = {.id = altitude_feet},
    .table = hundreds_table,
    .row_count = std::size(hundreds_table),
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 380, .image_flags = 0x3}};

NeedleElement setting_index{
    .header = {.kind = ElementKind::needle, .image_id = 390, .position = {33, 223},
               .image_flags = 0x83},
    .pivot = {20, 20},
    .source = {.id = altimeter_setting_mb},
    .table = setting_index_table,
    .row_count = std::size(setting_index_table),
};

// The order is the drawing order: the pointers cross over the card, the glass covers both, and the
// index comes after the glass. The nullptr ends the list.
ElementHeader* dial_children[] = {
    &millibar_card.header, &ten_thousands_pointer.header, &thousands_pointer.header,
    &hundreds_pointer.header, &glass.header, &setting_index.header, nullptr,
};

StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 330,
                              .image_flags = 0x4003, .children = dial_children}};

constexpr std::uint32_t knob_flags = mouse_flags::left_click | mouse_flags::left_release;

// The children's boxes count from the knob's corner {13, 203} and split its 40 pixels into a
// decreasing left half and an increasing right half. They send events to the host and store
// nothing here; the card and index move once token 75 has changed.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB07},
    {.kind = MouseRectKind::parent, .box = {13, 203, 40, 40}, .help_id = 0xAB3A},
    {.kind = MouseRectKind::child, .box = {0, 0, 20, 40}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .event = setting_decrease},
    {.kind = MouseRectKind::child, .box = {20, 0, 20, 40}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .event = setting_increase},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader altimeter_mb_gauge{
    .version = header_version_800,
    .name = "Altimeter_Mb",
    .root = &dial.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
