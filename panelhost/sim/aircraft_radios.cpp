// The radios: COM, NAV, ADF and transponder step events change the
// binary-coded-decimal registers the radio heads read back, with the
// simulator's wraps; the NAV/GPS lever toggles which source drives the NAV
// instruments. The identifier events only mute or unmute Morse tones, which no
// gauge reads.
#include <cstdint>

#include "host/module.h"
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

constexpr host::TokenId com1_frequency = 23;
constexpr host::TokenId nav1_frequency = 24;
constexpr host::TokenId nav2_frequency = 27;
constexpr host::TokenId com2_frequency = 870;
constexpr host::TokenId adf_frequency = 16;
constexpr host::TokenId adf_extension = 18;  // 256 from 1000 kHz up, plus the tenths
constexpr host::TokenId transponder_code = 38;
constexpr host::TokenId gps_drives_nav = 848;

constexpr host::EventId toggle_gps_drives_nav = 0x10347;
constexpr host::EventId identifier_events[] = {0x10128, 0x10129, 0x1012C, 0x10131};

enum class Radio { com, nav };
enum class Part { whole, fraction };

// One click of a frequency knob: the radio picks the band limits and channel spacing, the part
// picks which half of the register moves, and direction is +1 or -1.
struct FrequencyStep {
    host::EventId event;
    host::TokenId token;
    Radio radio;
    Part part;
    int direction;
};

constexpr FrequencyStep frequency_steps[] = {
    {0x10064, com1_frequency, Radio::com, Part::whole, -1},
    {0x10065, com1_frequency, Radio::com, Part::whole, +1},
    {0x10066, com1_frequency, Radio::com, Part::fraction, -1},
    {0x10067, com1_frequency, Radio::com, Part::fraction, +1},
    {0x10384, com2_frequency, Radio::com, Part::whole, -1},
    {0x10385, com2_frequency, Radio::com, Part::whole, +1},
    {0x10386, com2_frequency, Radio::com, Part::fraction, -1},
    {0x10388, com2_frequency, Radio::com, Part::fraction, +1},
    {0x10068, nav1_frequency, Radio::nav, Part::whole, -1},
    {0x10069, nav1_frequency, Radio::nav, Part::whole, +1},
    {0x1006A, nav1_frequency, Radio::nav, Part::fraction, -1},
    {0x1006B, nav1_frequency, Radio::nav, Part::fraction, +1},
    {0x1006C, nav2_frequency, Radio::nav, Part::whole, -1},
    {0x1006D, nav2_frequency, Radio::nav, Part::whole, +1},
    {0x1006E, nav2_frequency, Radio::nav, Part::fraction, -1},
    {0x1006F, nav2_frequency, Radio::nav, Part::fraction, +1},
};

enum class AdfDigit { hundreds, tens, units, tenths };

// All ADF steps act on the same pair of registers, so a row needs no token of its own.
struct AdfStep {
    host::EventId event;
    AdfDigit digit;
    int direction;
};

constexpr AdfStep adf_steps[] = {
    {0x10070, AdfDigit::hundreds, +1}, {0x10082, AdfDigit::hundreds, -1},
    {0x10071, AdfDigit::tens, +1},     {0x10083, AdfDigit::tens, -1},
    {0x10072, AdfDigit::units, +1},    {0x10084, AdfDigit::units, -1},
    {0x10396, AdfDigit::tenths, +1},   {0x10395, AdfDigit::tenths, -1},
};

struct CodeStep {
    host::EventId event;
    int digit;  // 0 for the first (thousands) digit
    int direction;
};

constexpr CodeStep code_steps[] = {
    {0x10073, 0, +1}, {0x10397, 0, -1}, {0x10074, 1, +1}, {0x10398, 1, -1},
    {0x10075, 2, +1}, {0x10399, 2, -1}, {0x10076, 3, +1}, {0x1039A, 3, -1},
};

// COM 118.00 to 136.975 MHz in 25 kHz channels, NAV 108.00 to 117.95 MHz in
// 50 kHz channels. The whole megahertz wrap at the ends of the band, the
// fraction within its megahertz (no carry).
constexpr int lowest_com_whole = 118;
constexpr int highest_com_whole = 136;
constexpr int lowest_nav_whole = 108;
constexpr int highest_nav_whole = 117;

// The ADF tunes 100 to 1799 kHz; the hundreds wrap at the ends, the other
// digits within themselves.
constexpr int lowest_adf_khz = 100;
constexpr int highest_adf_khz = 1799;
constexpr std::uint32_t adf_thousands_flag = 256;

// The value goes through a signed 32-bit integer to unsigned, so that the shifts and masks below
// work on plain bits.
std::uint32_t register_value(const Variables& variables, host::TokenId token) {
    return static_cast<std::uint32_t>(host::to_int32(variables.get(token)));
}

// Reads four decimal digits, highest first: 0x1850 gives 1850. A digit above 9 is not rejected but
// carries into the sum, 0x1A giving 20, which is why step_frequency limits what it gets back.
int from_bcd(std::uint32_t digits) {
    int result = 0;
    for (int shift = 12; shift >= 0; shift -= 4) result = result * 10 + static_cast<int>((digits >> shift) & 0xF);
    return result;
}

// The reverse of from_bcd, lowest digit first: 1850 gives 0x1850. It expects a value from 0 up;
// digits beyond the fourth are dropped.
std::uint32_t to_bcd(int value) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 12; shift += 4) {
        result |= static_cast<std::uint32_t>(value % 10) << shift;
        value /= 10;
    }
    return result;
}

// The remainder of a negative number is negative in C++, so span is added and the remainder taken
// again. One step below COM 118: 117 - 118 = -1, plus 19 is 18, giving 136.
int wrap(int value, int low, int high) {
    const int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A frequency register holds the frequency without its leading 1: 0x1850 is 118.50.
void step_frequency(const FrequencyStep& step, Variables& variables) {
    const std::uint32_t value = register_value(variables, step.token);
    const bool com = step.radio == Radio::com;
    const int low = com ? lowest_com_whole : lowest_nav_whole;
    const int high = com ? highest_com_whole : highest_nav_whole;
    // An empty register reads as 100 MHz, below both bands; the clamp brings it to the band's
    // lowest whole before the step.
    int whole = clamp(100 + from_bcd((value >> 8) & 0xFF), low, high);
    int hundredths = from_bcd(value & 0xFF) % 100;
    if (step.part == Part::whole) {
        whole = wrap(whole + step.direction, low, high);
    } else if (com) {
        // 118.025 shows as 118.02 and 118.075 as 118.07.
        const int thousandths = hundredths * 10 + (hundredths % 5 == 2 ? 5 : 0);
        // The last digit dropped by the register is restored first, since stepping from 020 would
        // lose the channel. Then the value is rounded down to a channel and stepped: 02 becomes
        // 025, then 050, stored as 05. Up from 97, 975 + 25 wraps to 0; down from 00 gives 975,
        // stored as 97.
        hundredths = wrap(thousandths / 25 * 25 + 25 * step.direction, 0, 999) / 10;
    } else {
        // Rounds down to a 50 kHz channel before stepping, so 52 goes up to 55; 95 goes up to 00.
        hundredths = wrap(hundredths / 5 * 5 + 5 * step.direction, 0, 99);
    }
    // Both halves are written back, so the one that was not stepped is also stored in its limited
    // form.
    variables.set(step.token, (to_bcd(whole - 100) << 8) | to_bcd(hundredths));
}

void step_adf(const AdfStep& step, Variables& variables) {
    const std::uint32_t frequency = register_value(variables, adf_frequency) & 0xFFF;
    const std::uint32_t extension = register_value(variables, adf_extension);
    // The frequency register has room for three digits only, so the thousand comes from the
    // extension: 0x050 with 259 is 1050.3 kHz.
    int khz = from_bcd(frequency) + (extension >= adf_thousands_flag ? 1000 : 0);
    int tenths = static_cast<int>(extension >= adf_thousands_flag ? extension - adf_thousands_flag : extension) % 10;
    const int hundreds = khz / 100;
    const int tens = khz / 10 % 10;
    const int units = khz % 10;
    switch (step.digit) {
        case AdfDigit::hundreds:
            // The hundreds count runs 1 to 17 and includes the thousand: 950 steps up to 1050, and
            // 1750 wraps to 150.
            khz = wrap(hundreds + step.direction, lowest_adf_khz / 100, highest_adf_khz / 100) * 100 + tens * 10 + units;
            break;
        case AdfDigit::tens:
            khz = hundreds * 100 + wrap(tens + step.direction, 0, 9) * 10 + units;
            break;
        case AdfDigit::units:
            khz = hundreds * 100 + tens * 10 + wrap(units + step.direction, 0, 9);
            break;
        case AdfDigit::tenths:
            tenths = wrap(tenths + step.direction, 0, 9);
            break;
    }
    // Splits the result again: 1050 kHz is stored as 0x050, with the flag in the extension. Both
    // registers must be set together, or a step across 1000 kHz would read back wrong.
    variables.set(adf_frequency, to_bcd(khz % 1000));
    variables.set(adf_extension, (khz >= 1000 ? adf_thousands_flag : 0) + tenths);
}

// Each code digit runs 0 to 7 and wraps by itself.
void step_code(const CodeStep& step, Variables& variables) {
    // The first digit sits in the highest four bits: digit 0 shifts by 12, digit 3 by 0.
    const int shift = 12 - 4 * step.digit;
    const std::uint32_t code = register_value(variables, transponder_code) & 0xFFFF;
    const int digit = wrap(static_cast<int>((code >> shift) & 0xF) + step.direction, 0, 7);
    // Clears the four bits of this digit and puts the new one in, leaving the others alone: the
    // last digit of 0x1200 stepped down gives 0x1207.
    variables.set(transponder_code, (code & ~(0xFu << shift)) | (static_cast<std::uint32_t>(digit) << shift));
}

}  // namespace

// Looks the event up in the three step tables, then tries the lever and the identifiers. The ids
// in the tables do not overlap, so the order of the searches does not affect the result.
bool apply_radio_event(const KeyEvent& event, Variables& variables) {
    for (const FrequencyStep& step : frequency_steps) {
        if (step.event != event.id) continue;
        step_frequency(step, variables);
        return true;
    }
    for (const AdfStep& step : adf_steps) {
        if (step.event != event.id) continue;
        step_adf(step, variables);
        return true;
    }
    for (const CodeStep& step : code_steps) {
        if (step.event != event.id) continue;
        step_code(step, variables);
        return true;
    }
    if (event.id == toggle_gps_drives_nav) {
        toggle_token(variables, gps_drives_nav);
        return true;
    }
    // These change no token, but returning true marks them as known and keeps apply_aircraft_event
    // from trying the remaining groups.
    for (host::EventId identifier : identifier_events)
        if (identifier == event.id) return true;
    return false;
}

}  // namespace panelhost
