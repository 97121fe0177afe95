// Vertical speed indicator. Token 65 is in metres per second x 256; the table
// values are 500 to 3000 ft/min in that unit, and the needle stops at the
// 2500 ft/min marks.
#include "host/gauge.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// 500 ft/min x 0.3048 / 60 is 2.54 m/s, and 2.54 x 256 gives the 650.24 of the table.
constexpr TokenId vertical_speed_m_per_s_256 = 65;

const FailureRecord needle_failures[] = {{19, 1}, {0, 0}};

// Values must rise from row to row. The two rows at each end share a point, which holds the needle
// still from 2500 to 3000 ft/min. Zero has no row: it falls midway between the 500 ft/min marks,
// where the needle points left.
NeedleRow vertical_speed_table[] = {
    {{266, 157}, -3901.439875}, {{266, 157}, -3251.199896}, {{253, 208}, -2600.959917},
    {{208, 253}, -1950.719938}, {{136, 269}, -1300.479958}, {{60, 233}, -650.2399792},
    {{64, 64}, 650.2399792},    {{136, 31}, 1300.479958},   {{205, 45}, 1950.719938},
    {{248, 89}, 2600.959917},   {{263, 137}, 3251.199896},  {{263, 137}, 3901.439875},
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 420, .image_flags = 0x3}};

NeedleElement needle{
    .header = {.kind = ElementKind::needle, .image_id = 410, .position = {145, 147},
               .image_flags = 0x4083, .failures = needle_failures},
    .pivot = {66, 10},
    .source = {.id = vertical_speed_m_per_s_256},
    .table = vertical_speed_table,
    .row_count = std::size(vertical_speed_table),
};

// The glass comes after the needle so that it is drawn over it; the nullptr ends the list.
ElementHeader* dial_children[] = {&needle.header, &glass.header, nullptr};

StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 400,
                              .image_flags = 0x4003, .children = dial_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB76},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader vertical_speed_gauge{
    .version = header_version_800,
    .name = "Vertical_Speed",
    .root = &dial.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
