// The aircraft around the user's aircraft, gathered through the simulator's
// traffic interface for the traffic display: position, altitude, callsign and
// motion of each, and, relative to the user's aircraft, bearing, distance,
// slant range, relative altitude, closure rate and a threat level. The list of
// the previous refresh, sorted by object id, gives the closure rates (and in
// mode 1 the ground speeds) from the change between two refreshes.
// The lists are made once for the most aircraft asked for and kept: a refresh
// fills one while the other holds the previous refresh, then they swap, so
// refreshing allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "host/traffic.h"

namespace pelmar {

inline constexpr double metres_per_nautical_mile = 1851.8518518518517;
inline constexpr double feet_per_metre = 3.28084;
inline constexpr double degrees_per_radian = 57.29577951308232;
inline constexpr double earth_radius_nm = 3437.7467707849396;

inline constexpr std::int32_t threat_engine_off = -1;
inline constexpr std::int32_t threat_none = 0;
inline constexpr std::int32_t threat_advisory = 1;
inline constexpr std::int32_t threat_warning = 2;

inline constexpr std::size_t callsign_capacity = 16;
inline constexpr std::int32_t callsign_length = 10;

// Zero-filled before use; fields in this order.
struct TrafficRecord {
    std::uint32_t object_id;
    double latitude;          // degrees
    double longitude;         // degrees
    double altitude;          // feet: indicated in mode 0, true in mode 1
    double velocity_north;    // knots; 0 in mode 1
    double velocity_east;     // knots; 0 in mode 1
    char callsign[callsign_capacity];
    double engine_running;    // 0 or 1; always 1 in mode 1
    double bearing;           // degrees true, from the user's aircraft
    double distance;          // nautical miles, great circle
    double slant_range;       // feet
    double closure_rate;      // feet per second, positive when closing
    double relative_altitude; // feet, this aircraft's less the user's indicated altitude
    double track;             // degrees true
    double ground_speed;      // knots
    std::int32_t threat_level;
};

struct GreatCircle {
    double distance;  // nautical miles
    double course;    // degrees true: the bearing of the first point seen from the second
};

// From the second point (the user's aircraft) to the first (another aircraft).
GreatCircle great_circle(double latitude1, double longitude1, double latitude2, double longitude2);

// The threat of a closure rate at a slant range: warning within 20 s of
// reaching the user, advisory within 35 s.
std::int32_t threat_from_closure(double closure_rate, double slant_range);

class TrafficCollector {
public:
    TrafficCollector();
    virtual ~TrafficCollector();
    TrafficCollector(const TrafficCollector&) = delete;
    TrafficCollector& operator=(const TrafficCollector&) = delete;

    // Refreshes the list with up to max_count aircraft within radius_nm;
    // returns how many the interface reported. A refresh that finds none
    // leaves the previous list in place. The records stay where they are
    // until the next refresh.
    std::uint32_t update(std::uint32_t max_count, double radius_nm);

    std::uint32_t count() const { return count_; }
    const TrafficRecord* records() const { return records_.get(); }
    bool has_interface() const { return traffic_ != nullptr; }

private:
    enum Variable { latitude, longitude, true_altitude, indicated_altitude, velocity_z, velocity_x,
                    heading_true, atc_id, engine_combustion, variable_count };
    enum Unit { feet, boolean, degrees, knots, unit_count };

    struct UserPosition {
        double latitude;
        double longitude;
        double indicated_altitude;
    };

    void fill(TrafficRecord& record, std::uint32_t object_id);
    void derive(TrafficRecord& record, const UserPosition& user, bool mode_1, double dt) const;
    void trend(TrafficRecord& record, bool mode_1, double dt) const;
    double read_number(std::uint32_t object_id, Variable variable, Unit unit);
    // Room for max_count aircraft in every list (the current one kept); false
    // when it cannot be had.
    bool reserve(std::uint32_t max_count);

    host::TrafficProvider* provider_ = nullptr;
    host::TrafficInterface* traffic_ = nullptr;
    std::uint32_t variable_ids_[variable_count] = {};
    std::uint32_t unit_ids_[unit_count] = {};
    std::unique_ptr<std::uint32_t[]> ids_;         // what the interface reports
    std::unique_ptr<TrafficRecord[]> records_;     // the list of the last refresh
    std::unique_ptr<TrafficRecord[]> fresh_;       // the one being filled
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
    double time_ = 0.0;
    double previous_time_ = 0.0;
};

}  // namespace pelmar
