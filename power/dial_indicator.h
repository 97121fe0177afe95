// What the four round indicators of Orlen.TavishB ("torque1", "torque2",
// "proprpm1", "proprpm2") have in common: the dial and its bright and plain
// overlays at (9, 0), needles turning about (210, 200) at most 6 degrees a
// tick, and the three-digit readout under the dial.
#pragma once

#include <cstdint>

#include "family/failures.h"
#include "host/gauge.h"

namespace power::dial {

inline constexpr host::Point dial_position{9, 0};
inline constexpr host::Point needle_position{210, 200};
inline constexpr host::Point needle_rotation_point{0, 22};
inline constexpr double needle_degrees_per_tick = 6;

// Overlay and needle variants: the bright twin keeps full brightness at night.
inline constexpr std::uint32_t bright_overlay_flags = 0x40000005;
inline constexpr std::uint32_t plain_overlay_flags = 0x40000001;
inline constexpr std::uint32_t bright_needle_flags = 0x40000007;
inline constexpr std::uint32_t plain_needle_flags = 0x40000003;

constexpr host::StaticElement dial_image(std::uint32_t image, std::uint32_t flags, host::ElementHeader** children) {
    return {.header = {.kind = host::ElementKind::static_image, .image_id = image, .position = dial_position,
                       .image_flags = flags, .failures = family::no_failures, .children = children}};
}

constexpr host::StringElement readout(host::TokenId first, host::TokenId second, host::TokenId third,
                                      host::ElementCallback callback, host::ElementHeader** children) {
    return {
        .header = {.kind = host::ElementKind::string, .position = {140, 278}, .image_flags = 0x6,
                   .failures = family::failures_20_3, .children = children},
        .sources = {{.id = first}, {.id = second}, {.id = third}},
        .callback = callback,
        .size = {143, 53},
        .text_colour = 0x0D71F5,
        .background_colour = 0x0A0A0A,
        .highlight_colour = 0x5C5C5C,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = 0x25,
        .max_length = 3,
    };
}

constexpr host::NeedleElement needle(std::uint32_t image, std::uint32_t flags, const host::FailureRecord* failures,
                                     host::TokenId source, host::ElementCallback callback, host::NeedleRow* table,
                                     std::uint32_t row_count, host::ElementHeader** children) {
    return {
        .header = {.kind = host::ElementKind::needle, .image_id = image, .position = needle_position,
                   .image_flags = flags, .failures = failures, .children = children},
        .pivot = needle_rotation_point,
        .source = {.id = source},
        .callback = callback,
        .table = table,
        .row_count = row_count,
        .max_degrees_per_tick = needle_degrees_per_tick,
    };
}

// A needle or torque value limited to 0..14000.
inline double limited_reading(double value) {
    if (value > 14000) return 14000;
    if (value < 0) return 0;
    return value;
}

}  // namespace power::dial
