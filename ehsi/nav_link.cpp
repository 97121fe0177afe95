#include "ehsi/nav_link.h"

#include <cmath>
#include <cstring>

#include "host/module.h"
#include "platform/version.h"

namespace ehsi {

int host_version = default_host_version;
std::int32_t fsnav_on = 0;
host::ModuleVar nav_link{};
const void* nav_link_data = nullptr;
int nav_link_active = 0;
int nav_source_gps = 1;

namespace {

// The add-on's record: its fields follow each other without gaps.
constexpr std::size_t valid_offset = 0;           // 32-bit int
constexpr std::size_t deviation_offset = 4;       // 64-bit float
constexpr std::size_t to_from_offset = 12;        // 32-bit int
constexpr std::size_t desired_track_offset = 16;  // 64-bit float
constexpr std::size_t waypoint_offset = 24;       // 6 bytes of text
constexpr std::size_t second_text_offset = 30;    // 7 bytes of text
constexpr std::size_t distance_offset = 37;       // 64-bit float

// The record is packed: its doubles sit at offsets no double may be read
// from in place, so every field is copied out.
template <typename Field>
Field read_field(std::size_t offset) {
    Field field{};
    std::memcpy(&field, static_cast<const unsigned char*>(nav_link_data) + offset, sizeof field);
    return field;
}

template <std::size_t Size>
void read_text(std::size_t offset, char (&text)[Size]) {
    std::memcpy(text, static_cast<const unsigned char*>(nav_link_data) + offset, Size);
    text[Size - 1] = '\0';
}

}  // namespace

void check_host_version() {
    platform::FileVersion version;
    if (!platform::host_program_version(&version)) return;
    const int major = static_cast<int>(version.most_significant >> 16);
    const int minor = static_cast<int>(version.most_significant & 0xFFFF);
    host_version = major * 10 + minor / 10;
}

void update_nav_link() {
    if (fsnav_on != 1) {
        nav_link_active = 0;  // the link itself stays resolved
        return;
    }
    if (nav_link.pointer == nullptr) {
        host::initialize_var_by_name(&nav_link, nav_record_name);
        if (nav_link.pointer != nullptr) nav_link_data = nav_link.pointer;
    }
    nav_link_active = 1;
}

bool nav_linked() { return nav_link.pointer != nullptr && nav_link_data != nullptr; }

bool nav_valid() { return nav_linked() && read_field<std::int32_t>(valid_offset) != 0; }

double nav_deviation() { return read_field<double>(deviation_offset); }
std::int32_t nav_to_from() { return read_field<std::int32_t>(to_from_offset); }
double nav_desired_track() { return read_field<double>(desired_track_offset); }
double nav_distance() { return read_field<double>(distance_offset); }
void nav_waypoint(char (&text)[nav_waypoint_size]) { read_text(waypoint_offset, text); }
void nav_second_text(char (&text)[nav_second_text_size]) { read_text(second_text_offset, text); }

std::uint32_t low_word(double value) {
    const double truncated = std::trunc(value);
    if (std::isnan(truncated) || truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated)));
}

}  // namespace ehsi
