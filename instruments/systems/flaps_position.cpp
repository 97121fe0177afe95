// Flap position indicator. The needle follows the flap position with a lag:
// each update it closes one eighth of the gap, so it settles from the zero
// mark after the module loads and glides between settings.
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId flap_position = 330;

constexpr double lag_weight = 0.125;

// Shared by every placed indicator: each update of any of them moves it.
double shown_flaps = 0.0;

const FailureRecord flaps_failures[] = {{20, 0}, {0, 0}};

NeedleRow flaps_table[] = {
    {{242, 101}, 0}, {{234, 127}, 3300}, {{209, 185}, 6750}, {{100, 242}, 16380},
};

double flap_smoothing(ElementHeader* element) {
    const double flaps = element_as<NeedleElement>(element)->source.value;
    shown_flaps = lag_weight * flaps + (1.0 - lag_weight) * shown_flaps;
    return shown_flaps;
}

NeedleElement flaps_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2280, .position = {100, 101},
               .image_flags = 0x4083, .failures = flaps_failures},
    .pivot = {0, 4},
    .source = {.id = flap_position},
    .callback = flap_smoothing,
    .table = flaps_table,
    .row_count = std::size(flaps_table),
};

StaticElement flaps_cover{.header = {.kind = ElementKind::static_image, .image_id = 2290, .image_flags = 0x3}};

ElementHeader* flaps_dial_children[] = {&flaps_needle.header, &flaps_cover.header, nullptr};

StaticElement flaps_dial{.header = {.kind = ElementKind::static_image, .image_id = 2270,
                                    .image_flags = 0x4003, .children = flaps_dial_children}};

MouseRect flaps_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB24},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader flaps_position_gauge{
    .version = header_version_800,
    .name = "Flaps_Position",
    .root = &flaps_dial.header,
    .size_mm = 100,
    .mouse_rects = flaps_mouse,
};

}  // namespace pelmar
