#include "panelhost/core/parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "panelhost/core/panel_host.h"

namespace panelhost {

double parse_number(const std::string& word, const std::string& what) {
    if (word == "nan" || word == "NaN") return NAN;
    if (word == "inf" || word == "+inf") return INFINITY;
    if (word == "-inf") return -INFINITY;
    errno = 0;
    char* end = nullptr;
    double value;
    if (word.starts_with("0x") || word.starts_with("0X") || word.starts_with("-0x")) {
        const long long integer = std::strtoll(word.c_str(), &end, 16);
        value = static_cast<double>(integer);
    } else {
        value = std::strtod(word.c_str(), &end);
    }
    if (word.empty() || end == nullptr || *end != '\0' || errno == ERANGE)
        throw HostError(what + ": '" + word + "' is not a number");
    return value;
}

long parse_integer(const std::string& word, const std::string& what, long low, long high) {
    const double value = parse_number(word, what);
    if (std::isnan(value) || value != std::floor(value) || value < low || value > high)
        throw HostError(what + " '" + word + "' out of range " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<long>(value);
}

}  // namespace panelhost
