#include "instruments/radio/radio_common.h"

#include <algorithm>
#include <cmath>

#include "host/module.h"

namespace pelmar {

namespace {
constexpr host::TokenId adf_frequency = 16;
constexpr host::TokenId adf_extension = 18;
constexpr std::uint32_t adf_thousands_flag = 256;
}  // namespace

std::uint32_t read_radio_register(host::TokenId token) {
    const double value = host::read_token(token);
    // A register with its top bit set is still the unsigned word (0x80001180
    // keeps its low byte 0x80): shifted down by 2^32 it becomes the signed
    // number with the same bits. Beyond the word it stays at 0xFFFFFFFF.
    constexpr double word = 4294967296.0;
    if (value >= 2147483648.0) {
        return static_cast<std::uint32_t>(host::to_int32(std::min(std::trunc(value), word - 1) - word));
    }
    // Negative values keep their two's-complement low word, as the register would.
    return static_cast<std::uint32_t>(host::to_int32(value));
}

double decode_com_whole(host::TokenId token) {
    const std::uint32_t v = read_radio_register(token);
    if (v >= 0x3000) return 130.0 + ((v - 0x3000u) >> 8);
    if (v >= 0x2000) return 120.0 + ((v - 0x2000u) >> 8);
    return 110.0 + ((v - 0x1000u) >> 8);
}

double decode_nav_whole(host::TokenId token) {
    const std::uint32_t v = read_radio_register(token);
    if (v >= 0x1000) return 110.0 + ((v - 0x1000u) >> 8);
    return 100.0 + (v >> 8);
}

double decode_bcd_hundredths(host::TokenId token) {
    const std::uint32_t b = read_radio_register(token) % 256;
    if (b >= 16) return (b % 16) + 10.0 * (b / 16);
    return b;
}

double decode_adf_khz() {
    const std::uint32_t a = read_radio_register(adf_frequency);
    const std::uint32_t b = read_radio_register(adf_extension);
    const std::uint32_t thousands = b >= adf_thousands_flag ? 1 : 0;
    const std::uint32_t hundreds = a / 256;
    const std::uint32_t rest = a - 256 * hundreds;
    const std::uint32_t tens = rest / 16;
    const std::uint32_t units = rest - 16 * tens;
    return 1000.0 * thousands + 100.0 * hundreds + 10.0 * tens + units;
}

double decode_adf_tenths() {
    const std::uint32_t v = read_radio_register(adf_extension);
    return v >= adf_thousands_flag ? v - adf_thousands_flag : v;
}

double decode_bcd4(host::TokenId token) {
    std::uint32_t v = read_radio_register(token);
    const std::uint32_t d1 = v / 4096;
    v -= 4096 * d1;
    const std::uint32_t d2 = v / 256;
    v -= 256 * d2;
    const std::uint32_t d3 = v / 16;
    const std::uint32_t d4 = v - 16 * d3;
    return 1000.0 * d1 + 100.0 * d2 + 10.0 * d3 + d4;
}

}  // namespace pelmar
