// The element chains of the engine indicators. Every gauge is one chain of
// first children: depth 0 the dial, 1 its bright overlay, 2 the plain overlay
// of the same image, then the gauge's readout, needles (each a bright and a
// plain twin with the same source, callback and scale) and lamp.
//
// A chain is built in one record whose links point into the record itself:
//   ReadoutDial itt1 = readout_dial(itt1, {...});
#pragma once

#include <cstdint>

#include "family/failures.h"
#include "host/gauge.h"

namespace engine {

namespace flags {
inline constexpr std::uint32_t dial = 0x1;
inline constexpr std::uint32_t bright_overlay = 0x40000005;
inline constexpr std::uint32_t plain_overlay = 0x40000001;
inline constexpr std::uint32_t bright_needle = 0x40000007;
inline constexpr std::uint32_t plain_needle = 0x40000003;
inline constexpr std::uint32_t readout = 0x6;
}  // namespace flags

// The round dials sit at (9, 0) and their needles turn about (210, 200) (the
// oil gauge's about (213, 200)); the tank dials sit at (0, 0).
inline constexpr host::Point round_dial_at{9, 0};
inline constexpr host::Point round_needle_pivot{210, 200};
inline constexpr host::Point oil_needle_pivot{213, 200};
inline constexpr host::Point round_needle_rotation_point{0, 22};
inline constexpr host::Point tank_dial_at{0, 0};
inline constexpr host::Point tank_needle_pivot{49, 103};
inline constexpr host::Point tank_needle_rotation_point{0, 3};
inline constexpr double needle_degrees_per_tick = 6;

// A needle's scale table as a pointer and its row count.
struct Scale {
    host::NeedleRow* rows = nullptr;
    std::uint32_t count = 0;
};
template <std::size_t n>
constexpr Scale scale_of(host::NeedleRow (&rows)[n]) {
    return {rows, static_cast<std::uint32_t>(n)};
}

// What a needle pair shows: its image, source, callback, scale and where it turns.
struct NeedleLayout {
    std::uint32_t image = 0;
    host::TokenId source = 0;
    host::ElementCallback callback = nullptr;
    Scale scale{};
    const host::FailureRecord* bright_failures = family::no_failures;
    const host::FailureRecord* plain_failures = family::no_failures;
    host::Point pivot = round_needle_pivot;
    host::Point rotation_point = round_needle_rotation_point;
};

struct ReadoutLayout {
    host::TokenId sources[3] = {};
    std::uint32_t max_length = 0;
    host::ElementCallback callback = nullptr;
};

struct LampLayout {
    std::uint32_t image = 0;
    host::Point position{};
    std::uint32_t flags = 0;
    host::TokenId source = 0;
    host::ElementCallback callback = nullptr;
};

constexpr host::StaticElement dial_layer(std::uint32_t image, host::Point at, std::uint32_t image_flags,
                                         host::ElementHeader** next) {
    return {.header = {.kind = host::ElementKind::static_image, .image_id = image, .position = at,
                       .image_flags = image_flags, .failures = family::no_failures, .children = next}};
}

constexpr host::NeedleElement needle(const NeedleLayout& layout, bool bright, host::ElementHeader** next) {
    return {
        .header = {.kind = host::ElementKind::needle, .image_id = layout.image, .position = layout.pivot,
                   .image_flags = bright ? flags::bright_needle : flags::plain_needle,
                   .failures = bright ? layout.bright_failures : layout.plain_failures, .children = next},
        .pivot = layout.rotation_point,
        .source = {.id = layout.source},
        .callback = layout.callback,
        .table = layout.scale.rows,
        .row_count = layout.scale.count,
        .max_degrees_per_tick = needle_degrees_per_tick,
    };
}

// The digital readout under a round dial, in the seven-segment face.
constexpr host::StringElement readout(const ReadoutLayout& layout, host::ElementHeader** next) {
    return {
        .header = {.kind = host::ElementKind::string, .position = {140, 278}, .image_flags = flags::readout,
                   .failures = family::failures_20_3, .children = next},
        .sources = {{.id = layout.sources[0]}, {.id = layout.sources[1]}, {.id = layout.sources[2]}},
        .callback = layout.callback,
        .size = {143, 53},
        .text_colour = 0x0D71F5,
        .background_colour = 0x0A0A0A,
        .highlight_colour = 0x5C5C5C,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = 0x25,
        .max_length = layout.max_length,
    };
}

// A warning lamp: image 0 lit, image 1 (which has no bitmap) dark.
constexpr host::IconElement lamp(const LampLayout& layout) {
    return {
        .header = {.kind = host::ElementKind::icon, .image_id = layout.image, .position = layout.position,
                   .image_flags = layout.flags, .failures = family::failures_20_3},
        .source = {.id = layout.source},
        .callback = layout.callback,
        .switch_type = 3,
        .image_count = 2,
        .scale = 0,
    };
}

// ---- "itt", "nh", "ff": dial, overlays, readout (depth 3), needle pair (4, 5) -------------

struct ReadoutDialLayout {
    std::uint32_t dial = 0;
    std::uint32_t overlay = 0;
    ReadoutLayout readout{};
    NeedleLayout needle{};
};

struct ReadoutDial {
    host::StaticElement dial;
    host::StaticElement bright_overlay;
    host::StaticElement plain_overlay;
    host::StringElement readout;
    host::NeedleElement bright_needle;
    host::NeedleElement plain_needle;
    host::ElementHeader* links[5][2];
};

constexpr ReadoutDial readout_dial(ReadoutDial& self, const ReadoutDialLayout& layout) {
    return {
        .dial = dial_layer(layout.dial, round_dial_at, flags::dial, self.links[0]),
        .bright_overlay = dial_layer(layout.overlay, round_dial_at, flags::bright_overlay, self.links[1]),
        .plain_overlay = dial_layer(layout.overlay, round_dial_at, flags::plain_overlay, self.links[2]),
        .readout = readout(layout.readout, self.links[3]),
        .bright_needle = needle(layout.needle, true, self.links[4]),
        .plain_needle = needle(layout.needle, false, nullptr),
        .links = {{&self.bright_overlay.header, nullptr},
                  {&self.plain_overlay.header, nullptr},
                  {&self.readout.header, nullptr},
                  {&self.bright_needle.header, nullptr},
                  {&self.plain_needle.header, nullptr}},
    };
}

// ---- "oil": dial, overlays, temperature pair (3, 4), pressure pair (5, 6), lamp (7) -------

struct OilDialLayout {
    std::uint32_t dial = 0;
    std::uint32_t overlay = 0;
    NeedleLayout temperature{};
    NeedleLayout pressure{};
    LampLayout low_pressure{};
};

struct OilDial {
    host::StaticElement dial;
    host::StaticElement bright_overlay;
    host::StaticElement plain_overlay;
    host::NeedleElement bright_temperature;
    host::NeedleElement plain_temperature;
    host::NeedleElement bright_pressure;
    host::NeedleElement plain_pressure;
    host::IconElement low_pressure;
    host::ElementHeader* links[7][2];
};

constexpr OilDial oil_dial(OilDial& self, const OilDialLayout& layout) {
    return {
        .dial = dial_layer(layout.dial, round_dial_at, flags::dial, self.links[0]),
        .bright_overlay = dial_layer(layout.overlay, round_dial_at, flags::bright_overlay, self.links[1]),
        .plain_overlay = dial_layer(layout.overlay, round_dial_at, flags::plain_overlay, self.links[2]),
        .bright_temperature = needle(layout.temperature, true, self.links[3]),
        .plain_temperature = needle(layout.temperature, false, self.links[4]),
        .bright_pressure = needle(layout.pressure, true, self.links[5]),
        .plain_pressure = needle(layout.pressure, false, self.links[6]),
        .low_pressure = lamp(layout.low_pressure),
        .links = {{&self.bright_overlay.header, nullptr},
                  {&self.plain_overlay.header, nullptr},
                  {&self.bright_temperature.header, nullptr},
                  {&self.plain_temperature.header, nullptr},
                  {&self.bright_pressure.header, nullptr},
                  {&self.plain_pressure.header, nullptr},
                  {&self.low_pressure.header, nullptr}},
    };
}

// ---- "fuel": dial, overlays, needle pair (3, 4), lamp (5) ---------------------------------

struct TankDialLayout {
    std::uint32_t dial = 0;
    std::uint32_t overlay = 0;
    NeedleLayout needle{};
    LampLayout low_fuel{};
};

struct TankDial {
    host::StaticElement dial;
    host::StaticElement bright_overlay;
    host::StaticElement plain_overlay;
    host::NeedleElement bright_needle;
    host::NeedleElement plain_needle;
    host::IconElement low_fuel;
    host::ElementHeader* links[5][2];
};

constexpr TankDial tank_dial(TankDial& self, const TankDialLayout& layout) {
    return {
        .dial = dial_layer(layout.dial, tank_dial_at, flags::dial, self.links[0]),
        .bright_overlay = dial_layer(layout.overlay, tank_dial_at, flags::bright_overlay, self.links[1]),
        .plain_overlay = dial_layer(layout.overlay, tank_dial_at, flags::plain_overlay, self.links[2]),
        .bright_needle = needle(layout.needle, true, self.links[3]),
        .plain_needle = needle(layout.needle, false, self.links[4]),
        .low_fuel = lamp(layout.low_fuel),
        .links = {{&self.bright_overlay.header, nullptr},
                  {&self.plain_overlay.header, nullptr},
                  {&self.bright_needle.header, nullptr},
                  {&self.plain_needle.header, nullptr},
                  {&self.low_fuel.header, nullptr}},
    };
}

// A limit replaces a value only when it lies beyond a bound (a NaN passes).
constexpr double limited(double value, double lowest, double highest) {
    if (value > highest) return highest;
    if (value < lowest) return lowest;
    return value;
}

}  // namespace engine
