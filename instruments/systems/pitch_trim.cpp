// The two pitch trim wheels. Each shows the wheel's ribs turning with the
// trim (three frames, one per 0.2 degrees of trim) and sends the trim events
// straight from its rectangles, on press and on release: the upper half
// rolls the wheel forward, the lower half back.
#include <cmath>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId pitch_trim_radians = 783;

constexpr EventId trim_upper_half = 0x10047;
constexpr EventId trim_lower_half = 0x1004F;

// The offset keeps the frame count positive over the trim's travel; the wheel
// repeats its three frames every 0.6 degrees.
constexpr double trim_offset_radians = 1.1459155902616465;
constexpr double wheel_cycle_radians = 0.010471975511965978;
constexpr double frame_radians = 0.003490658503988659;

double trim_wheel_frame(ElementHeader* element) {
    const double trim = element_as<IconElement>(element)->source.value;
    return std::fmod(trim + trim_offset_radians, wheel_cycle_radians) / frame_radians;
}

template <std::uint32_t background_id, std::uint32_t wheel_id>
struct TrimWheel {
    static inline IconElement wheel{
        .header = {.kind = ElementKind::icon, .image_id = wheel_id, .position = {0, 0}, .image_flags = 0x3},
        .source = {.id = pitch_trim_radians},
        .callback = trim_wheel_frame,
        .image_count = 3,
    };

    static inline ElementHeader* background_children[] = {&wheel.header, nullptr};

    static inline StaticElement background{
        .header = {.kind = ElementKind::static_image, .image_id = background_id, .image_flags = 0x3,
                   .children = background_children},
    };

    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB53},
        {.kind = MouseRectKind::child, .box = {0, 0, 56, 174}, .cursor = cursor::up_arrow,
         .flags = mouse_flags::left_click | mouse_flags::left_release, .event = trim_upper_half},
        {.kind = MouseRectKind::child, .box = {0, 174, 56, 174}, .cursor = cursor::down_arrow,
         .flags = mouse_flags::left_click | mouse_flags::left_release, .event = trim_lower_half},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &background.header,
            .size_mm = 40,
            .mouse_rects = mouse,
        };
    }
};

}  // namespace

GaugeHeader pitch_trim_wheel_left_gauge = TrimWheel<4270, 4280>::header("Pitch_Trim_Wheel_Left");
GaugeHeader pitch_trim_wheel_right_gauge = TrimWheel<4290, 4300>::header("Pitch_Trim_Wheel_Right");

}  // namespace pelmar
