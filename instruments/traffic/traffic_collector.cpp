/*
 * Collects the aircraft that the host's traffic interface reports and works out how each one moves
 * relative to the user. An update asks for object ids, fills a fresh record for each id, sorts the
 * previous list by id, and then derives geometry and motion, looking up each aircraft's earlier
 * record by binary search. The two lists then swap, so the new records become the history for the
 * next update. The constructor looks up the interface and its variable and unit ids once; without
 * an interface, update returns 0 and the list stays empty.
 */
#include "instruments/traffic/traffic_collector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "host/module.h"

namespace pelmar {
namespace {

constexpr host::TokenId running_seconds = 604;

// In the order of the collector's Variable and Unit enumerations.
constexpr const char* variable_names[] = {
    "PLANE LATITUDE", "PLANE LONGITUDE", "PLANE ALTITUDE", "INDICATED ALTITUDE", "VELOCITY WORLD Z",
    "VELOCITY WORLD X", "PLANE HEADING DEGREES TRUE", "ATC ID", "ENG COMBUSTION",
};
constexpr const char* unit_names[] = {"FEET", "BOOL", "DEGREES", "KNOTS"};

// Closer than this (feet) the aircraft is the user's own.
constexpr double own_aircraft_range = 3.0;

// Dividing closure rate by slant range gives the inverse of the time to reach the user. At 7000 ft
// an advisory therefore starts near 200 ft/s and a warning near 350 ft/s.
constexpr double advisory_rate = 0.02857142857142857;  // 1/35 of the slant range per second
constexpr double warning_rate = 0.05;                  // 1/20

double radians(double degrees) { return degrees / degrees_per_radian; }

double squared(double value) { return value * value; }

// Rounding can carry the argument of acos a hair past 1 (two points on one
// meridian); fmin and fmax also turn a NaN into an end of the range, so the
// course is always a number.
double clamped_acos(double value) { return std::acos(std::fmax(-1.0, std::fmin(1.0, value))); }

// The sort in update and the binary search in trend must share this ordering, or earlier records
// would be missed.
bool by_object_id(const TrafficRecord& a, const TrafficRecord& b) { return a.object_id < b.object_id; }

}  // namespace

// Haversine distance, then the course from the spherical law of cosines. With the first point at 0
// N 0 E and the second at 0 N 1 E, the distance is 60 nm and the course 270, since the first lies
// due west of the second.
GreatCircle great_circle(double latitude1, double longitude1, double latitude2, double longitude2) {
    const double phi1 = radians(latitude1);
    const double phi2 = radians(latitude2);
    const double delta_lambda = radians(longitude2 - longitude1);
    const double a = squared(std::sin((phi2 - phi1) * 0.5)) +
                     std::cos(phi1) * std::cos(phi2) * squared(std::sin(delta_lambda * 0.5));
    // Kept for coincident points, where no course exists, and for a NaN coordinate, because a NaN
    // fails the test on a as well.
    GreatCircle result{0.0, 180.0};
    if (a > 0.0) {
        const double s = std::sqrt(a);
        // Rounding can bring s to 1 for opposite points; half the globe is then 180 degrees of 60
        // nm each.
        result.distance = s < 1.0 ? 2.0 * std::asin(s) * earth_radius_nm : 10800.0;
        const double angle = result.distance / earth_radius_nm;
        result.course = clamped_acos((std::sin(phi1) - std::cos(angle) * std::sin(phi2)) /
                                     (std::sin(angle) * std::cos(phi2))) *
                        degrees_per_radian;
    }
    // acos yields only 0 to 180, so a first point lying to the west needs the mirrored course. The
    // sine keeps this right across the date line: from 179 to -179 the difference is 358 degrees,
    // its sine is negative, and the course stays easterly.
    if (std::sin(2.0 * delta_lambda * 0.5) > 0.0) result.course = 360.0 - result.course;
    return result;
}

// Zero range is how derive marks the user's own aircraft, and it must not reach the division. An
// opening aircraft has a negative quotient and so poses no threat.
std::int32_t threat_from_closure(double closure_rate, double slant_range) {
    if (slant_range == 0.0) return threat_none;
    const double q = closure_rate / slant_range;
    if (q >= warning_rate) return threat_warning;
    if (q >= advisory_rate) return threat_advisory;
    return threat_none;
}

TrafficCollector::TrafficCollector() {
    time_ = previous_time_ = host::read_token(running_seconds);
    provider_ = static_cast<host::TrafficProvider*>(host::get_host_interface(host::traffic_interface_name));
    if (provider_ == nullptr) return;
    traffic_ = static_cast<host::TrafficInterface*>(provider_->query_interface(host::traffic_interface_name));
    if (traffic_ == nullptr) return;
    for (int i = 0; i < variable_count; ++i) variable_ids_[i] = traffic_->variable_id(variable_names[i]);
    for (int i = 0; i < unit_count; ++i) unit_ids_[i] = traffic_->unit_id(unit_names[i]);
}

TrafficCollector::~TrafficCollector() = default;

double TrafficCollector::read_number(std::uint32_t object_id, Variable variable, Unit unit) {
    // Stays 0 if the interface writes nothing.
    double value = 0.0;
    traffic_->read_number(object_id, variable_ids_[variable], unit_ids_[unit], &value, 1);
    return value;
}

void TrafficCollector::fill(TrafficRecord& record, std::uint32_t object_id) {
    // The record may still hold an aircraft from two refreshes ago, because the lists are swapped.
    // Clearing it also supplies the zeros that remain when trend returns early or the label is
    // null.
    std::memset(&record, 0, sizeof record);
    record.object_id = object_id;
    if (traffic_ == nullptr || object_id == 0) return;
    record.latitude = read_number(object_id, latitude, degrees);
    record.longitude = read_number(object_id, longitude, degrees);
    if (traffic_->reading_mode() == 0) {
        record.altitude = read_number(object_id, indicated_altitude, feet);
        traffic_->read_text(object_id, variable_ids_[atc_id], record.callsign, callsign_length, 0);
        record.engine_running = read_number(object_id, engine_combustion, boolean);
        record.velocity_north = read_number(object_id, velocity_z, knots);
        record.velocity_east = read_number(object_id, velocity_x, knots);
    } else {
        record.altitude = read_number(object_id, true_altitude, feet);
        if (const char* label = traffic_->aircraft_label(object_id))
            std::memcpy(record.callsign, label, strnlen(label, callsign_length));
        record.engine_running = 1.0;
        record.track = read_number(object_id, heading_true, degrees);
    }
    // Whatever the interface wrote, the callsign ends within its 10 characters.
    record.callsign[callsign_length] = '\0';
}

bool TrafficCollector::reserve(std::uint32_t max_count) {
    // At least one id, so the interface is always handed a list.
    if (max_count == 0) max_count = 1;
    if (max_count <= capacity_) return true;
    std::unique_ptr<std::uint32_t[]> ids(new (std::nothrow) std::uint32_t[max_count]);
    std::unique_ptr<TrafficRecord[]> records(new (std::nothrow) TrafficRecord[max_count]);
    std::unique_ptr<TrafficRecord[]> fresh(new (std::nothrow) TrafficRecord[max_count]);
    // No member changes until all three allocations have succeeded, so a failure leaves the
    // current list and capacity usable.
    if (ids == nullptr || records == nullptr || fresh == nullptr) return false;
    if (count_ > 0) std::memcpy(records.get(), records_.get(), count_ * sizeof(TrafficRecord));
    ids_ = std::move(ids);
    records_ = std::move(records);
    fresh_ = std::move(fresh);
    capacity_ = max_count;
    return true;
}

std::uint32_t TrafficCollector::update(std::uint32_t max_count, double radius_nm) {
    if (traffic_ == nullptr) return 0;
    if (!reserve(max_count)) return 0;
    // An id the interface leaves unwritten stays 0, which fill turns into an empty record.
    std::fill_n(ids_.get(), max_count, 0u);
    // An interface that claims more than it was allowed to write gets the maximum.
    const std::uint32_t found =
        std::min(traffic_->aircraft_within(radius_nm * metres_per_nautical_mile, max_count, ids_.get()), max_count);
    // Leaves previous_time_ alone along with the list. With lists at 10 s and 12 s and nothing
    // found at 11 s, the next dt is 2 s, matching the age of the kept positions.
    if (found == 0) return 0;
    for (std::uint32_t i = 0; i < found; ++i) fill(fresh_[i], ids_[i]);

    time_ = host::read_token(running_seconds);
    // Must come before derive, whose call to trend searches this list. Published records stay in
    // the interface's order until this sort.
    std::sort(records_.get(), records_.get() + count_, by_object_id);
    const UserPosition user{
        host::read_aircraft_variable(variable_ids_[latitude], unit_ids_[degrees], 0),
        host::read_aircraft_variable(variable_ids_[longitude], unit_ids_[degrees], 0),
        host::read_aircraft_variable(variable_ids_[indicated_altitude], unit_ids_[feet], 0),
    };
    const bool mode_1 = traffic_->reading_mode() != 0;
    const double dt = time_ - previous_time_;
    for (std::uint32_t i = 0; i < found; ++i) derive(fresh_[i], user, mode_1, dt);

    previous_time_ = time_;
    std::swap(records_, fresh_);
    // Changed only after the derive loop, because trend uses count_ as the length of the previous
    // list.
    count_ = found;
    return found;
}

void TrafficCollector::derive(TrafficRecord& record, const UserPosition& user, bool mode_1, double dt) const {
    const GreatCircle path = great_circle(record.latitude, record.longitude, user.latitude, user.longitude);
    record.distance = path.distance;
    record.bearing = path.course;
    record.relative_altitude = record.altitude - user.indicated_altitude;
    const double horizontal = record.distance * metres_per_nautical_mile * feet_per_metre;
    // One nautical mile is about 6076 ft here, so an aircraft 1 nm away and 1000 ft higher has a
    // slant range of about 6157 ft.
    record.slant_range = std::sqrt(squared(record.relative_altitude) + squared(horizontal));
    if (record.slant_range < own_aircraft_range) {
        record.slant_range = 0.0;
        record.distance = 0.0;
    }
    if (!mode_1) {
        // atan2 with east first measures clockwise from north, from -180 to 180. Pure westward
        // motion gives -90, which becomes 270.
        record.track = std::fmod(std::atan2(record.velocity_east, record.velocity_north) * degrees_per_radian + 360.0,
                                 360.0);
        record.ground_speed = std::sqrt(squared(record.velocity_north) + squared(record.velocity_east));
    }
    // Comes last because the closure rate needs the slant range computed above.
    trend(record, mode_1, dt);
}

void TrafficCollector::trend(TrafficRecord& record, bool mode_1, double dt) const {
    // Without history or elapsed time there is no rate to compute. The negated test also rejects a
    // NaN dt.
    if (count_ == 0 || !(dt > 0.0)) return;
    const TrafficRecord* first = records_.get();
    const TrafficRecord* last = first + count_;
    const TrafficRecord* previous = std::lower_bound(first, last, record, by_object_id);
    if (previous == last || previous->object_id != record.object_id) return;
    if (mode_1) {
        // Nautical miles per second times 3600 gives knots: 0.1 nm in 2 s is 180 knots. The result
        // is kept at 1 knot or more.
        const double speed =
            great_circle(record.latitude, record.longitude, previous->latitude, previous->longitude).distance *
            3600.0 / dt;
        record.ground_speed = speed < 1.0 ? 1.0 : speed;
    }
    record.closure_rate = (previous->slant_range - record.slant_range) / dt;
    record.threat_level = threat_none;
    // Engine state overrides the threat from closure, though the closure rate itself is kept.
    if (record.engine_running == 0.0) {
        record.threat_level = threat_engine_off;
        return;
    }
    record.threat_level = threat_from_closure(record.closure_rate, record.slant_range);
}

}  // namespace pelmar
