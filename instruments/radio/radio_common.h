// What the radio heads share: reading the simulator's binary-coded-decimal
// radio registers, splitting a value into the digits its drums show, and
// lighting a digit window with the set's power.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/gauge.h"

namespace pelmar {

// A radio register as the simulator keeps it: the unsigned 32-bit integer in
// the low half of the token's value.
std::uint32_t read_radio_register(host::TokenId token);

// COM whole megahertz from a frequency register without its leading 1
// (0x2345 is 123.45 MHz). Below 0x1000 the unsigned subtraction wraps and the
// drums show whatever digits that gives; nothing is clamped.
double decode_com_whole(host::TokenId token);
// NAV whole megahertz: 0x0850 is 108, 0x1180 is 111.
double decode_nav_whole(host::TokenId token);
// The hundredths of a megahertz: the two BCD digits of the low byte.
double decode_bcd_hundredths(host::TokenId token);
// Whole kilohertz of the ADF: three BCD digits in token 16 (the hundreds are
// the whole high byte) and the thousands flag (256) of token 18.
double decode_adf_khz();
// Tenths of a kilohertz: token 18 without its thousands flag.
double decode_adf_tenths();
// Four BCD digits as a decimal number (0x7700 is 7700).
double decode_bcd4(host::TokenId token);

// The digits a drum shows: units, tens, hundreds of a value.
inline double units_digit(double value) { return value - 10 * std::floor(value / 10); }
inline double tens_digit(double value) { return std::floor((value - 100 * std::floor(value / 100)) / 10); }
inline double hundreds_digit(double value) { return std::floor((value - 1000 * std::floor(value / 1000)) / 100); }
inline double thousands_digit(double value) { return std::floor(value / 1000); }

// A digit window is lit by the panel lights only while its set is switched
// on; either way the host draws it anew, so the digits keep showing the
// frequency, unlit, while the set is off.
inline void light_with_power(host::ElementHeader* element, std::int32_t power) {
    if (power != 0) {
        element->image_flags |= host::image_flags::panel_lit;
    } else {
        element->image_flags &= ~host::image_flags::panel_lit;
    }
    element->image_flags &= ~host::image_flags::on_screen;
}

}  // namespace pelmar
