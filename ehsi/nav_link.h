// Module-wide state of the EHSI and its link to the navigation add-on.
//
// The add-on publishes its guidance under the named variable
// "FSNAVIGATOR_HSI_DATA"; another gauge asks for the link by writing 1 to
// "FSNAV_ON", which this module registers. While the link is active the
// display takes course, deviation, TO/FROM, distance and waypoint texts from
// the add-on's record instead of the simulator's tokens.
#pragma once

#include <cstdint>

#include "host/gauge.h"

namespace ehsi {

inline constexpr int default_host_version = 80;   // until the host program's file says otherwise
inline constexpr int oldest_host_version = 70;    // the wind readout doubles its speed there

inline constexpr const char* fsnav_on_name = "FSNAV_ON";
inline constexpr std::uint32_t fsnav_on_type = 0x13;
inline constexpr const char* nav_record_name = "FSNAVIGATOR_HSI_DATA";

extern int host_version;               // major x 10 + minor / 10
extern std::int32_t fsnav_on;          // the storage behind "FSNAV_ON"
extern host::ModuleVar nav_link;       // filled by initialize_var_by_name; pointer null while unlinked
extern const void* nav_link_data;      // the add-on's record, once resolved
extern int nav_link_active;            // 1 while "FSNAV_ON" equals 1
extern int nav_source_gps;             // token 848: the display is driven by the GPS

// Reads the host program's file version into host_version; keeps it on any failure.
void check_host_version();

// Resolves the link when asked for and not yet resolved, and sets nav_link_active.
void update_nav_link();

// The add-on's record, field by field as the display reads it. `nav_linked`:
// the record is resolved; `nav_valid`: resolved and its valid word is non-zero.
// The other readers may only be called while nav_valid().
bool nav_linked();
bool nav_valid();
double nav_deviation();
std::int32_t nav_to_from();
double nav_desired_track();
double nav_distance();
inline constexpr std::size_t nav_waypoint_size = 6;     // five characters and the terminating zero
inline constexpr std::size_t nav_second_text_size = 7;  // six characters and the terminating zero
// Copies the text field and ends it inside its field, whatever the record holds.
void nav_waypoint(char (&text)[nav_waypoint_size]);
void nav_second_text(char (&text)[nav_second_text_size]);

// The low 32 bits of a token's value truncated toward zero; NaN and values
// beyond 64 bits give 0.
std::uint32_t low_word(double value);

}  // namespace ehsi
