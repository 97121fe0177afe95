// The radio altimeter's callouts and its needle-table interpolation, shared by
// the gauge file and its tests.
#pragma once

#include <cstdint>

#include "host/gauge.h"
#include "platform/sound.h"

namespace pelmar {

// One spoken height: it sounds when the height passes `height` going down
// faster than `rate` feet per minute.
struct CalloutEntry {
    double height = 0;  // metres
    double rate = 0;    // feet per minute
    platform::SoundBuffer* buffer = nullptr;
    std::uint32_t wave_id = 0;
    std::int32_t volume = 0;  // hundredths of a decibel
};

inline constexpr std::int32_t fixed_callout_count = 12;

extern std::int32_t callouts_enabled;
extern double previous_radio_height;
extern double smoothed_vertical_speed;
extern std::int32_t callout_count;
extern CalloutEntry callouts[fixed_callout_count];
extern CalloutEntry minimums_callout;

// Plays the entry when the height went from `previous_height` down to `height`
// through its height, faster than its rate, and it is not already playing.
bool try_callout(CalloutEntry& entry, double previous_height, double height, double vertical_speed);

// The gauge callback of Radio_Altimeter.
void radalt_service(host::GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra);

// The angle of `value` in a needle table whose row angles the host filled,
// interpolated linearly; outside the table, the end segment nearer the value
// is continued.
double needle_table_angle(const host::NeedleRow* table, std::uint32_t row_count, double value);

}  // namespace pelmar
