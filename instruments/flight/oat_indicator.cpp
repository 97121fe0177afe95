// Outside air temperature: a needle over a -50..+50 °C dial, drawn by the host
// from token 341. No code of its own.
#include <iterator>

#include "host/gauge.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId outside_air_temperature = 341;

const FailureRecord needle_failures[] = {{20, 2}, {0, 0}};

// The repeated end rows stop the needle at -50 and +50.
NeedleRow temperature_table[] = {
    {{36, 76}, -60}, {{36, 76}, -50}, {{100, 37}, 0}, {{167, 73}, 50}, {{167, 73}, 60},
};

NeedleElement needle{
    .header = {.kind = ElementKind::needle, .image_id = 2250, .position = {100, 129},
               .image_flags = 0x4083, .failures = needle_failures},
    .pivot = {0, 3},
    .source = {.id = outside_air_temperature},
    .table = temperature_table,
    .row_count = std::size(temperature_table),
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 2260, .image_flags = 0x3}};

ElementHeader* dial_children[] = {&needle.header, &glass.header, nullptr};

StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 2240,
                              .image_flags = 0x4003, .children = dial_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB39},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader oat_indicator_gauge{
    .version = header_version_800,
    .name = "OAT_Indicator",
    .root = &dial.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
