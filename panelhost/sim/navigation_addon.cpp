/*
 * Keeps one fixed block of bytes filled with guidance fields and offers its address under a name
 * in the host's variables. The constructor registers the block while it is all zero, publish fills
 * it, and withdraw removes the name and zeroes the bytes. The destructor still uses the Variables
 * object, so that object must outlive this one.
 */
#include "panelhost/sim/navigation_addon.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/platform_services.h"

namespace panelhost {

namespace {

template <typename Field>
void write_field(std::span<unsigned char> record, std::size_t offset, Field value) {
    // Fields are packed, so the double at offset 4 may be misaligned; copying bytes avoids storing
    // through a misaligned pointer.
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// A text cut to its field, zero-filled to the field's end.
void write_text(std::span<unsigned char> record, std::size_t offset, std::size_t size, const std::string& text) {
    std::fill_n(record.data() + offset, size, 0);
    // The last byte stays zero as terminator: with size 6, "ABCDEFG" is stored as "ABCDE".
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), size - 1));
}


}  // namespace

NavigationAddon::NavigationAddon(Variables& variables) : variables_(variables) {
    variables_.register_named(record_name, record_.data(), record_type);
}

NavigationAddon::~NavigationAddon() {
    if (published()) variables_.unregister_named(record_name);
}

// Compares addresses, so a different record registered under the same name is not removed by
// withdraw or the destructor.
bool NavigationAddon::published() const {
    const auto named = variables_.find_named(record_name);
    return named && named->address == record_.data();
}

void NavigationAddon::withdraw() {
    if (published()) variables_.unregister_named(record_name);
    record_.fill(0);
}

void NavigationAddon::publish(const NavigationGuidance& guidance) {
    if (!published()) variables_.register_named(record_name, record_.data(), record_type);
    write_field<std::int32_t>(record_, valid_offset, guidance.valid ? 1 : 0);
    write_field<double>(record_, deviation_offset, guidance.deviation);
    write_field<std::int32_t>(record_, to_from_offset, guidance.to_from);
    write_field<double>(record_, desired_track_offset, guidance.desired_track);
    write_text(record_, waypoint_offset, waypoint_size, guidance.waypoint);
    write_text(record_, second_text_offset, second_text_size, guidance.second_text);
    write_field<double>(record_, distance_offset, guidance.distance);
}

}  // namespace panelhost
