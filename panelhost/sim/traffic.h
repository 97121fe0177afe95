// The simulator's traffic as the panel host provides it: the user's aircraft
// and the aircraft around it, reached by the modules through the traffic
// interface ("ITrafficInfo") and read_aircraft_variable. The bench and the
// scenarios place and move the aircraft; they stay where they are put.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/traffic.h"

namespace panelhost {

class PanelHost;

struct TrafficAircraft {
    std::uint32_t id = 0;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // feet, true
    std::optional<double> indicated_altitude{};  // feet; the true altitude when not given
    double velocity_north = 0.0;  // knots
    double velocity_east = 0.0;   // knots
    double heading = 0.0;         // degrees true
    std::string callsign;         // "ATC ID"
    std::optional<std::string> label{};  // the aircraft's title; none reads as a null text
    bool engine_running = true;
};

struct UserAircraft {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;  // feet, true and indicated
};

class Traffic {
public:
    Traffic();
    ~Traffic();
    Traffic(const Traffic&) = delete;
    Traffic& operator=(const Traffic&) = delete;

    // What get_host_interface("ITrafficInfo") returns.
    host::TrafficProvider* provider();

    void set_user(const UserAircraft& user) { user_ = user; }
    const UserAircraft& user() const { return user_; }
    // Adds or replaces the aircraft with this id (ids are never 0).
    void put(const TrafficAircraft& aircraft);
    TrafficAircraft* find(std::uint32_t id);
    bool remove(std::uint32_t id);
    void clear() { aircraft_.clear(); }
    const std::vector<TrafficAircraft>& aircraft() const { return aircraft_; }
    void set_reading_mode(std::int32_t mode) { reading_mode_ = mode; }
    std::int32_t reading_mode() const { return reading_mode_; }

    // The user's aircraft as read_aircraft_variable reads it: a variable and
    // unit resolved by the traffic interface; 0 for anything unknown.
    double read_user(std::uint32_t variable, std::uint32_t unit) const;

    // The ids the interface hands out for names (0 for an unknown name).
    static std::uint32_t variable_id(const char* name);
    static std::uint32_t unit_id(const char* name);
    // One variable of one aircraft (or of the user's, when aircraft is null) in a unit.
    std::optional<double> read(const TrafficAircraft* aircraft, std::uint32_t variable, std::uint32_t unit) const;
    // Ids of the aircraft within radius_metres of the user's aircraft, in the order they were added.
    std::vector<std::uint32_t> within(double radius_metres) const;

    // Calls the modules made: how many times each interface operation ran.
    struct Calls {
        std::uint64_t aircraft_within = 0;
        std::uint64_t read_number = 0;
        std::uint64_t read_text = 0;
    };
    const Calls& calls() const { return calls_; }
    Calls& calls() { return calls_; }

private:
    class Provider;
    class Interface;

    bool lies_within(const TrafficAircraft& aircraft, double radius_metres) const;

    UserAircraft user_;
    std::vector<TrafficAircraft> aircraft_;
    std::int32_t reading_mode_ = 0;
    Calls calls_;
    std::unique_ptr<Interface> interface_;
    std::unique_ptr<Provider> provider_;
};

// Great-circle distance in metres between two positions in degrees.
double distance_metres(double latitude1, double longitude1, double latitude2, double longitude2);

// The host's traffic: made and attached on first use, after which the
// modules find it through get_host_interface("ITrafficInfo") and
// read_aircraft_variable. Attach it before placing a gauge that looks for it.
Traffic& traffic(PanelHost& host);

// One traffic command, its words after "traffic" (the bench's and the
// scenarios' syntax); throws HostError naming what is wrong:
//   user <lat> <lon> <alt>
//   add <id> <lat> <lon> <alt> [north <kt>] [east <kt>] [heading <deg>] [indicated <ft>]
//       [callsign <text>] [label <text>|-] [engine on|off]      ('_' in a text is a blank)
//   move <id> <lat> <lon> <alt> [the same keys]
//   remove <id> | clear | mode <0|1>
void run_traffic_command(Traffic& traffic, const std::vector<std::string>& words);
// Runs the traffic commands of a file, one "traffic ..." line each ('#' comments).
void load_traffic_file(Traffic& traffic, const std::string& path);

}  // namespace panelhost
