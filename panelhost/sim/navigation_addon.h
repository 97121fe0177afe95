// A stand-in for the navigation add-on that guides the EHSI: it publishes its
// guidance record under the named variable "FSNAVIGATOR_HSI_DATA" (the
// variable holds the record's address), and the bench drives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "panelhost/core/variables.h"

namespace panelhost {

class PanelHost;

// What the add-on reports. Texts longer than their fields are cut.
struct NavigationGuidance {
    bool valid = false;
    double deviation = 0.0;      // in the units of token 849
    std::int32_t to_from = 0;    // 0 none, 1 TO, other FROM
    double desired_track = 0.0;  // degrees
    std::string waypoint;        // at most 5 characters
    std::string second_text;     // at most 6 characters
    double distance = 0.0;
};

class NavigationAddon {
public:
    static constexpr const char* record_name = "FSNAVIGATOR_HSI_DATA";
    // The record as readers see it: fields one after the other, no gaps.
    static constexpr std::size_t valid_offset = 0;
    static constexpr std::size_t deviation_offset = 4;
    static constexpr std::size_t to_from_offset = 12;
    static constexpr std::size_t desired_track_offset = 16;
    static constexpr std::size_t waypoint_offset = 24;
    static constexpr std::size_t waypoint_size = 6;
    static constexpr std::size_t second_text_offset = 30;
    static constexpr std::size_t second_text_size = 7;
    static constexpr std::size_t distance_offset = 37;
    static constexpr std::size_t record_size = 64;  // the add-on keeps more than its readers read
    static constexpr std::uint32_t record_type = 0;

    // Registers the record (all zero: not valid) with the host's named variables.
    explicit NavigationAddon(Variables& variables);
    // Unregisters it.
    ~NavigationAddon();
    NavigationAddon(const NavigationAddon&) = delete;
    NavigationAddon& operator=(const NavigationAddon&) = delete;

    // Writes the record, registering it again if it was withdrawn.
    void publish(const NavigationGuidance& guidance);
    // Stops publishing: the name goes and the record says "not valid". The
    // record itself stays for the add-on's life, since a reader that resolved
    // the name keeps its address.
    void withdraw();
    bool published() const;
    // The record's bytes, for tests that write what a careless add-on might.
    std::span<unsigned char, record_size> record() { return record_; }

private:
    Variables& variables_;
    std::array<unsigned char, record_size> record_{};
};

}  // namespace panelhost
