// Hydraulic pressure indicator (the mean of the two systems on the upper
// needle, each system on its own lower needle) and brake pressure indicator
// (each system's pressure as far as its brake pedal lets it through).
// Pressures are in pounds per square foot: 144000 is 1000 psi.
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// Converts pressure readings into needle directions for two dials. A needle's source supplies a
// reading, a callback may replace it with a computed pressure, and the needle's table then maps
// the result to a point on the dial. The two dials read the same pair of system pressures and
// store nothing between updates. Callbacks must therefore return the same unit as the table
// values, pounds per square foot.
constexpr TokenId left_system_pressure = 732;
constexpr TokenId right_system_pressure = 734;
constexpr TokenId left_brake_pedal = 320;
constexpr TokenId right_brake_pedal = 321;
constexpr TokenId no_token = 0;

constexpr double full_pedal = 32768.0;
// A released pedal lets 80 percent of the system pressure through, a full
// pedal all of it.
constexpr double released_pedal_share = 0.8;
// Added to the released share this makes exactly 1, so a full pedal passes the system pressure
// unchanged. Change both shares together.
constexpr double pedal_share = 0.2;

// ---------------------------------------------------------------------------
// Hydraulic pressure indicator: every needle stops at 0 and 5000 psi.

NeedleRow mean_table[] = {
    {{140, 151}, 864000}, {{140, 151}, 720000}, {{110, 157}, 432000}, {{93, 159}, 288000},
    {{77, 156}, 144000},  {{63, 150}, 0},       {{63, 150}, -1},
};

// Rows run clockwise around the dial in all the tables, so the values fall here but rise in
// left_system_table. The doubled end points hold the needle still beyond the scale: 720000 and
// 864000 share one point, as do 0 and -1.
NeedleRow right_system_table[] = {
    {{123, 42}, 864000}, {{123, 42}, 720000}, {{145, 67}, 432000}, {{153, 83}, 288000},
    {{158, 98}, 144000}, {{161, 113}, 0},     {{161, 113}, -1},
};

NeedleRow left_system_table[] = {
    {{39, 113}, -1},    {{39, 113}, 0},     {{42, 98}, 144000}, {{47, 82}, 288000},
    {{57, 67}, 432000}, {{77, 43}, 720000}, {{77, 43}, 864000},
};

double mean_pressure(ElementHeader*) {
    // With one system at 432000 and the other at 0 the needle shows 216000, or 1500 psi, so a
    // single lost system halves the reading rather than zeroing it.
    return (read_token(left_system_pressure) + read_token(right_system_pressure)) / 2.0;
}

// The source is empty because the value comes from two tokens, which the callback reads itself.
NeedleElement mean_needle{
    .header = {.kind = ElementKind::needle, .image_id = 4240, .position = {100, 72}, .image_flags = 0x4083},
    .pivot = {0, 2},
    .source = {.id = no_token},
    .callback = mean_pressure,
    .table = mean_table,
    .row_count = std::size(mean_table),
};

// Without a callback the source reading goes to the table as it is. The pivot lies left of centre
// and the tips at x 123 to 161, so this needle points to the right-hand scale.
NeedleElement right_system_needle{
    .header = {.kind = ElementKind::needle, .image_id = 4240, .position = {72, 116}, .image_flags = 0x4083},
    .pivot = {0, 2},
    .source = {.id = right_system_pressure},
    .table = right_system_table,
    .row_count = std::size(right_system_table),
};

NeedleElement left_system_needle{
    .header = {.kind = ElementKind::needle, .image_id = 4240, .position = {128, 116}, .image_flags = 0x4083},
    .pivot = {0, 2},
    .source = {.id = left_system_pressure},
    .table = left_system_table,
    .row_count = std::size(left_system_table),
};

// The hub plate over the needles' roots; it always shows.
IconElement hydraulic_hub{
    .header = {.kind = ElementKind::icon, .image_id = 4250, .position = {50, 50}, .image_flags = 0x4003},
    .image_count = 1,
};

StaticElement hydraulic_cover{.header = {.kind = ElementKind::static_image, .image_id = 4260, .image_flags = 0x3}};

// Later children lie over earlier ones: the hub must follow the needles to hide their roots, and
// the cover comes last. The null pointer ends the list.
ElementHeader* hydraulic_dial_children[] = {&mean_needle.header, &right_system_needle.header,
                                            &left_system_needle.header, &hydraulic_hub.header,
                                            &hydraulic_cover.header, nullptr};

StaticElement hydraulic_dial{.header = {.kind = ElementKind::static_image, .image_id = 4230,
                                        .image_flags = 0x4003, .children = hydraulic_dial_children}};

MouseRect hydraulic_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xA41B},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Brake pressure indicator: the needles stop at 0 and 5000 psi.

template <TokenId pedal>
double brake_pressure(ElementHeader* element) {
    // The system pressure comes from the element's own source, so the needle must carry the token
    // of the system that belongs to this pedal.
    const double system = element_as<NeedleElement>(element)->source.value;
    // At half pedal, 16384, the factor is 0.2 * 0.5 + 0.8 = 0.9, so 432000 becomes 388800, or 2700
    // psi. A released pedal turns 720000 into 576000, which is the 4000 psi row of the brake
    // tables.
    return system * (pedal_share * read_token(pedal) / full_pedal + released_pedal_share);
}

NeedleRow right_brake_table[] = {
    {{118, 146}, -1},    {{118, 146}, 0},     {{113, 131}, 144000}, {{110, 111}, 288000},
    {{110, 85}, 432000}, {{117, 65}, 576000}, {{123, 50}, 720000},  {{123, 50}, 864000},
};

// The scale on the left is read from top to bottom when followed clockwise, so the rows start at
// the high end, the reverse of right_brake_table.
NeedleRow left_brake_table[] = {
    {{77, 54}, 864000},  {{77, 54}, 720000},   {{84, 65}, 576000}, {{87, 86}, 432000},
    {{86, 109}, 288000}, {{81, 129}, 144000},  {{75, 142}, 0},     {{75, 142}, -1},
};

// The right system's pressure is paired with the right pedal here; source and template argument
// must be changed together.
NeedleElement right_brake_needle{
    .header = {.kind = ElementKind::needle, .image_id = 3480, .position = {168, 98}, .image_flags = 0x4083},
    .pivot = {0, 2},
    .source = {.id = right_system_pressure},
    .callback = brake_pressure<right_brake_pedal>,
    .table = right_brake_table,
    .row_count = std::size(right_brake_table),
};

NeedleElement left_brake_needle{
    .header = {.kind = ElementKind::needle, .image_id = 3480, .position = {32, 98}, .image_flags = 0x4083},
    .pivot = {0, 2},
    .source = {.id = left_system_pressure},
    .callback = brake_pressure<left_brake_pedal>,
    .table = left_brake_table,
    .row_count = std::size(left_brake_table),
};

StaticElement brake_cover{.header = {.kind = ElementKind::static_image, .image_id = 3490, .image_flags = 0x3}};

ElementHeader* brake_dial_children[] = {&right_brake_needle.header, &left_brake_needle.header,
                                        &brake_cover.header, nullptr};

StaticElement brake_dial{.header = {.kind = ElementKind::static_image, .image_id = 3470,
                                    .image_flags = 0x4003, .children = brake_dial_children}};

MouseRect brake_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader hydr_press_indicator_gauge{
    .version = header_version_800,
    .name = "Hydr_Press_Indicator",
    .root = &hydraulic_dial.header,
    .size_mm = 100,
    .mouse_rects = hydraulic_mouse,
};

GaugeHeader brake_pressure_gauge{
    .version = header_version_800,
    .name = "Brake_Pressure",
    .root = &brake_dial.header,
    .size_mm = 100,
    .mouse_rects = brake_mouse,
};

}  // namespace pelmar
