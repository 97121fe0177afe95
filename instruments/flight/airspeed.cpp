// Airspeed indicator: a needle over a knots dial, drawn by the host from
// token 61 through the needle table. No code of its own.
#include "host/gauge.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId airspeed_knots = 61;

const FailureRecord airspeed_failures[] = {{6, 1}, {0, 0}};

// Below 0 the needle rests at the 0 mark; above 300 kt it stops at the 300 mark.
NeedleRow airspeed_table[] = {
    {{101, 256}, -1}, {{101, 256}, 0},   {{44, 206}, 50},   {{76, 47}, 100},
    {{206, 44}, 150}, {{206, 233}, 250}, {{120, 254}, 300}, {{120, 254}, 400},
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 1020, .image_flags = 0x3}};

NeedleElement needle{
    .header = {.kind = ElementKind::needle, .image_id = 1010, .position = {140, 140},
               .image_flags = 0x4083, .failures = airspeed_failures},
    .pivot = {40, 27},
    .source = {.id = airspeed_knots},
    .table = airspeed_table,
    .row_count = std::size(airspeed_table),
    .max_degrees_per_tick = 0,
};

ElementHeader* dial_children[] = {&needle.header, &glass.header, nullptr};

StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 1000,
                              .image_flags = 0x4003, .children = dial_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB02},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader airspeed_gauge{
    .version = header_version_800,
    .name = "Airspeed",
    .root = &dial.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
