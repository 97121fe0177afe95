// A traffic interface and the few host entries the traffic collector uses,
// made in the test, for tests that link the module's code directly.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/module.h"
#include "host/traffic.h"

namespace traffic_testing {

// The order here is tied to the Variable enum: variable_id returns 100 + index and the readers
// switch on the enum's values. "ATC ID" at index 7 gives 107, which is atc_id; inserting a name in
// the middle without the enum would make reads return another field.
inline const std::vector<std::string> variable_names = {
    "PLANE LATITUDE", "PLANE LONGITUDE", "PLANE ALTITUDE", "INDICATED ALTITUDE", "VELOCITY WORLD Z",
    "VELOCITY WORLD X", "PLANE HEADING DEGREES TRUE", "ATC ID", "ENG COMBUSTION",
};
inline const std::vector<std::string> unit_names = {"FEET", "BOOL", "DEGREES", "KNOTS"};

// Ids the fake hands out: 100 + position in the lists above, 200 + for units.
enum Variable : std::uint32_t { latitude = 100, longitude, true_altitude, indicated_altitude, velocity_z,
                                velocity_x, heading_true, atc_id, engine_combustion };

// The velocity fields are named by direction, the variables by world axis: read_number answers
// velocity_z from velocity_north and velocity_x from velocity_east.
struct Aircraft {
    double latitude = 0.0;
    double longitude = 0.0;
    double indicated_altitude = 0.0;
    double true_altitude = 0.0;
    double velocity_north = 0.0;
    double velocity_east = 0.0;
    double heading = 0.0;
    std::string atc_id{};
    // Handed out as a bare pointer by aircraft_label, so the text must outlive the reads; stays
    // null unless a test sets it.
    const char* label = nullptr;
    double engine = 1.0;
};

class FakeTraffic final : public host::TrafficProvider, public host::TrafficInterface {
public:
    // Provider
    void unused_slot_0() override {}
    void unused_slot_1() override {}
    // The cast picks the TrafficInterface base before the pointer becomes void*. With two
    // polymorphic bases the subobjects have different addresses, so a plain this would be wrong
    // for a caller that casts back to TrafficInterface.
    void* query_interface(const char* name) override {
        return has_interface && std::strcmp(name, "ITrafficInfo") == 0 ? static_cast<host::TrafficInterface*>(this)
                                                                       : nullptr;
    }
    // Interface
    void unused_slot_2() override {}
    void unused_slot_3() override {}
    void unused_slot_4() override {}
    void unused_slot_5() override {}
    void unused_slot_6() override {}
    void unused_slot_7() override {}
    // Logs the name before the search, so resolved also holds unknown names, in call order and
    // mixed with those from unit_id. An unknown name yields 0, which no listed name can get.
    std::uint32_t variable_id(const char* name) override {
        resolved.push_back(name);
        for (std::size_t i = 0; i < variable_names.size(); ++i)
            if (variable_names[i] == name) return 100 + static_cast<std::uint32_t>(i);
        return 0;
    }
    std::uint32_t unit_id(const char* name) override {
        resolved.push_back(name);
        for (std::size_t i = 0; i < unit_names.size(); ++i)
            if (unit_names[i] == name) return 200 + static_cast<std::uint32_t>(i);
        return 0;
    }
    // The radius is only recorded, not applied: every aircraft in the map counts as within it. Ids
    // come out in ascending order because the map is sorted.
    std::uint32_t aircraft_within(double radius_metres, std::uint32_t max_count, std::uint32_t* ids) override {
        last_radius = radius_metres;
        std::uint32_t n = 0;
        for (const auto& [id, aircraft] : aircraft)
            if (n < max_count) ids[n++] = id;
        // Lets the count exceed what was written: with two aircraft, room for both and claim_extra
        // 3, the result is 5 but only ids[0] and ids[1] are filled.
        return claim_extra ? n + claim_extra : n;
    }
    void unused_slot_11() override {}
    // The unit is ignored, so tests store values in the unit the reader expects. A variable
    // without a case leaves *value untouched yet still returns 1; an unknown object makes at()
    // throw.
    std::int32_t read_number(std::uint32_t object, std::uint32_t variable, std::uint32_t, double* value,
                             std::int32_t) override {
        const Aircraft& a = aircraft.at(object);
        switch (variable) {
            case latitude: *value = a.latitude; break;
            case longitude: *value = a.longitude; break;
            case true_altitude: *value = a.true_altitude; break;
            case indicated_altitude: *value = a.indicated_altitude; break;
            case velocity_z: *value = a.velocity_north; break;
            case velocity_x: *value = a.velocity_east; break;
            case heading_true: *value = a.heading; break;
            case engine_combustion: *value = a.engine; break;
            default: break;
        }
        return 1;
    }
    // Answers with atc_id whichever variable is asked for.
    std::int32_t read_text(std::uint32_t object, std::uint32_t, char* buffer, std::int32_t length,
                           std::int32_t) override {
        // Up to length characters, terminated only when there is room.
        std::strncpy(buffer, aircraft.at(object).atc_id.c_str(), static_cast<std::size_t>(length));
        return 1;
    }
    void unused_slot_14() override {}
    std::int32_t reading_mode() override { return mode; }
    const char* aircraft_label(std::uint32_t object) override { return aircraft.at(object).label; }

    bool has_interface = true;
    std::int32_t mode = 0;
    std::uint32_t claim_extra = 0;
    std::map<std::uint32_t, Aircraft> aircraft;
    std::vector<std::string> resolved;
    double last_radius = 0.0;
};

// The host as the collector sees it.
struct FakeHost {
    FakeTraffic* provider = nullptr;
    double seconds = 0.0;
    double user_latitude = 0.0;
    double user_longitude = 0.0;
    double user_altitude = 10000.0;
    std::map<host::TokenId, double> tokens;  // besides 604
};
inline FakeHost* fake_host = nullptr;

inline void lookup_var(host::ModuleVar* var) {
    const auto found = fake_host->tokens.find(var->id);
    // Token 604 is tested first, so an entry for it in tokens has no effect. Tokens not in the map
    // read 0.0.
    var->value = var->id == 604 ? fake_host->seconds : found != fake_host->tokens.end() ? found->second : 0.0;
}

inline double read_aircraft_variable(std::uint32_t variable, std::uint32_t, std::uint32_t) {
    switch (variable) {
        case latitude: return fake_host->user_latitude;
        case longitude: return fake_host->user_longitude;
        case indicated_altitude: return fake_host->user_altitude;
        default: return 0.0;
    }
}

// Converts to TrafficProvider before void*, for the same reason as in query_interface; a null
// provider stays null.
inline void* get_host_interface(const char* name) {
    return std::strcmp(name, "ITrafficInfo") == 0 ? static_cast<host::TrafficProvider*>(fake_host->provider)
                                                  : nullptr;
}

template <typename Fn>
inline host::HostEntry as_entry(Fn fn) {
    // The cast drops the signature, so an entry must be called through its original function type.
    return reinterpret_cast<host::HostEntry>(fn);
}

// Installs a host table over the fake for the life of the object.
class FakeHostScope {
public:
    // Keeps only pointers to both arguments, so they must outlive the scope.
    FakeHostScope(FakeHost& fake, FakeTraffic& traffic) {
        table_.entries[host::entry::lookup_var] = as_entry(&lookup_var);
        table_.entries[host::entry::read_aircraft_variable] = as_entry(&read_aircraft_variable);
        table_.entries[host::entry::get_host_interface] = as_entry(&get_host_interface);
        ImportTable.host.table = &table_;
        fake.provider = &traffic;
        fake_host = &fake;
    }
    // Resets to null rather than to earlier values, so scopes must not overlap: the end of one
    // would unhook the other.
    ~FakeHostScope() {
        ImportTable.host.table = nullptr;
        fake_host = nullptr;
    }
    // A copy's destructor would clear the globals while the original is still in use.
    FakeHostScope(const FakeHostScope&) = delete;
    FakeHostScope& operator=(const FakeHostScope&) = delete;

private:
    // ImportTable points into this member, so the table lasts exactly as long as the scope object.
    host::HostFunctionTable table_{};
};

}  // namespace traffic_testing
