/*
 * Keeps the user's position and a list of other aircraft, and answers modules that ask for names,
 * numbers, texts and nearby aircraft. A module gets the provider from the host, asks it for the
 * interface, turns variable and unit names into ids, and then reads by aircraft id; the interface
 * forwards all of this to the Traffic object that owns it. Numbers are stored in degrees, feet and
 * knots and converted only when read. Text commands, from the bench or from a file, are what fill
 * the list, and each is checked completely before it changes anything. The traffic() function
 * creates the object once per host and connects it there.
 */
#include "panelhost/sim/traffic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace panelhost {
namespace {

// A number can be read only when variable and unit have the same dimension. No unit has the
// dimension text, so a text variable can never be read as a number.
enum class Dimension { angle, length, speed, flag, text };

// The id is also a case label in Traffic::read, so a new numeric variable needs a row in the table
// and a case there; with the row alone its reads give nothing.
struct VariableInfo {
    std::uint32_t id;
    const char* name;
    Dimension dimension;
};

// Ids the simulator hands out; variables and units never share one.
constexpr VariableInfo variables[] = {
    {11, "PLANE LATITUDE", Dimension::angle},
    {12, "PLANE LONGITUDE", Dimension::angle},
    {13, "PLANE ALTITUDE", Dimension::length},
    {14, "INDICATED ALTITUDE", Dimension::length},
    {15, "VELOCITY WORLD Z", Dimension::speed},
    {16, "VELOCITY WORLD X", Dimension::speed},
    {17, "PLANE HEADING DEGREES TRUE", Dimension::angle},
    {18, "ATC ID", Dimension::text},
    {19, "ENG COMBUSTION", Dimension::flag},
};

struct UnitInfo {
    std::uint32_t id;
    const char* name;
    Dimension dimension;
    double per_base;  // this unit's count of one base unit (degree, foot, knot, flag)
};

// A stored value is multiplied by the factor: 10000 feet give 10000 * 0.3048 = 3048 metres, and
// 100 knots give about 168.8 feet per second. The base unit of each dimension has 1.0.
constexpr UnitInfo units[] = {
    {101, "FEET", Dimension::length, 1.0},
    {102, "BOOL", Dimension::flag, 1.0},
    {103, "DEGREES", Dimension::angle, 1.0},
    {104, "KNOTS", Dimension::speed, 1.0},
    {105, "METERS", Dimension::length, 0.3048},
    {106, "RADIANS", Dimension::angle, std::numbers::pi / 180.0},
    {107, "FEET PER SECOND", Dimension::speed, 1.6878098571011957},
};

// Null for an id not in the table, including the 0 that a failed name lookup returns. The result
// points into a constant table and never goes stale.
const VariableInfo* variable_info(std::uint32_t id) {
    for (const VariableInfo& v : variables)
        if (v.id == id) return &v;
    return nullptr;
}

const UnitInfo* unit_info(std::uint32_t id) {
    for (const UnitInfo& u : units)
        if (u.id == id) return &u;
    return nullptr;
}

// With this radius one degree of latitude is about 111.2 km.
constexpr double earth_radius_metres = 6371008.8;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// Great-circle distance by the haversine formula, on a sphere and without altitude. The longitudes
// need no wrapping: 179.5 and -179.5 differ by 359, and the squared sine of half of that equals
// the one for 1 degree.
double distance_metres(double latitude1, double longitude1, double latitude2, double longitude2) {
    const double phi1 = radians(latitude1);
    const double phi2 = radians(latitude2);
    const double a = std::pow(std::sin((phi2 - phi1) / 2.0), 2.0) +
                     std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(radians(longitude2 - longitude1) / 2.0), 2.0);
    // Rounding can lift a slightly above 1 for points on opposite sides of the globe, and asin
    // would then return NaN; the clamp prevents that.
    return 2.0 * earth_radius_metres * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

// The traffic interface: operations at the slots the modules call.
class Traffic::Interface final : public host::TrafficInterface {
public:
    explicit Interface(Traffic& traffic) : traffic_(traffic) {}

    // A call to an unused slot does nothing. The positions come from the order in the base class,
    // so rearranging the overrides here moves no slot.
    void unused_slot_0() override {}
    void unused_slot_1() override {}
    void unused_slot_2() override {}
    void unused_slot_3() override {}
    void unused_slot_4() override {}
    void unused_slot_5() override {}
    void unused_slot_6() override {}
    void unused_slot_7() override {}
    // The Traffic:: prefix is essential: a bare variable_id would find this override and call
    // itself without end. The same goes for unit_id.
    std::uint32_t variable_id(const char* name) override { return Traffic::variable_id(name); }
    std::uint32_t unit_id(const char* name) override { return Traffic::unit_id(name); }
    // Returns how many ids were written, in list order, not how many aircraft are in range. The
    // call is counted even when it is refused for a null list.
    std::uint32_t aircraft_within(double radius_metres, std::uint32_t max_count, std::uint32_t* ids) override {
        ++traffic_.calls_.aircraft_within;
        if (ids == nullptr) return 0;
        // Straight into the caller's list: a refresh allocates nothing here.
        std::uint32_t written = 0;
        for (const TrafficAircraft& aircraft : traffic_.aircraft_) {
            // Tested before each write, so the list is never overrun and a maximum of 0 writes
            // nothing.
            if (written >= max_count) break;
            if (traffic_.lies_within(aircraft, radius_metres)) ids[written++] = aircraft.id;
        }
        return written;
    }
    void unused_slot_11() override {}
    // Returns 1 with *value set, or 0 with *value left as it was. The last argument is ignored.
    std::int32_t read_number(std::uint32_t object, std::uint32_t variable, std::uint32_t unit, double* value,
                             std::int32_t) override {
        ++traffic_.calls_.read_number;
        const TrafficAircraft* aircraft = traffic_.find(object);
        // This check has to come before read(), which takes a null aircraft to mean the user's
        // own; an unknown id would otherwise return the user's position.
        if (aircraft == nullptr || value == nullptr) return 0;
        const std::optional<double> result = traffic_.read(aircraft, variable, unit);
        if (!result) return 0;
        *value = *result;
        return 1;
    }
    // A callsign shorter than length is followed by zeros up to length, so the buffer must really
    // hold that many bytes. On a 0 result nothing is written.
    std::int32_t read_text(std::uint32_t object, std::uint32_t variable, char* buffer, std::int32_t length,
                           std::int32_t) override {
        ++traffic_.calls_.read_text;
        const TrafficAircraft* aircraft = traffic_.find(object);
        const VariableInfo* info = variable_info(variable);
        // The length must be positive before the cast below, where a negative one would turn into
        // a huge size.
        if (aircraft == nullptr || buffer == nullptr || length <= 0 || info == nullptr ||
            info->dimension != Dimension::text)
            return 0;
        // Up to length characters; terminated only when the callsign is shorter.
        std::strncpy(buffer, aircraft->callsign.c_str(), static_cast<std::size_t>(length));
        return 1;
    }
    void unused_slot_14() override {}
    // Handed out as it was set; the readings here do not depend on it.
    std::int32_t reading_mode() override { return traffic_.reading_mode_; }
    // Null both for an unknown aircraft and for one without a label. The pointer leads into the
    // stored text, so a caller must use or copy it before the list next changes.
    const char* aircraft_label(std::uint32_t object) override {
        const TrafficAircraft* aircraft = traffic_.find(object);
        return aircraft != nullptr && aircraft->label ? aircraft->label->c_str() : nullptr;
    }

private:
    Traffic& traffic_;
};

class Traffic::Provider final : public host::TrafficProvider {
public:
    explicit Provider(Interface& traffic) : traffic_(traffic) {}
    void unused_slot_0() override {}
    void unused_slot_1() override {}
    // The name must match exactly, including case, unlike variable and unit names. The conversion
    // to host::TrafficInterface happens before the pointer becomes void, because that is the type
    // callers cast it back to.
    void* query_interface(const char* name) override {
        return name != nullptr && std::strcmp(name, host::traffic_interface_name) == 0
                   ? static_cast<host::TrafficInterface*>(&traffic_)
                   : nullptr;
    }

private:
    Interface& traffic_;
};

// The provider is built from *interface_, so interface_ must be declared before provider_ in the
// class: members are initialised in declaration order, whatever the order written here.
Traffic::Traffic() : interface_(std::make_unique<Interface>(*this)), provider_(std::make_unique<Provider>(*interface_)) {}

// Defined here, where Interface and Provider are complete types, as the unique_ptr members need in
// order to delete them.
Traffic::~Traffic() = default;

// Traffic keeps ownership; the pointer is valid for as long as the Traffic object exists.
host::TrafficProvider* Traffic::provider() { return provider_.get(); }

// One entry per id. A known aircraft is overwritten in its place and a new one goes to the end, so
// a move does not alter the order in which aircraft_within reports.
void Traffic::put(const TrafficAircraft& aircraft) {
    if (TrafficAircraft* existing = find(aircraft.id)) *existing = aircraft;
    else aircraft_.push_back(aircraft);
}

// The result points into the list and should not be kept across an add, remove or clear.
TrafficAircraft* Traffic::find(std::uint32_t id) {
    for (TrafficAircraft& aircraft : aircraft_)
        if (aircraft.id == id) return &aircraft;
    return nullptr;
}

bool Traffic::remove(std::uint32_t id) {
    const auto found = std::find_if(aircraft_.begin(), aircraft_.end(), [id](const auto& a) { return a.id == id; });
    if (found == aircraft_.end()) return false;
    aircraft_.erase(found);
    return true;
}

// Case does not matter, so "plane latitude" gives 11 too. A null or unknown name gives 0, which no
// entry uses.
std::uint32_t Traffic::variable_id(const char* name) {
    if (name == nullptr) return 0;
    for (const VariableInfo& v : variables)
        if (strcasecmp(v.name, name) == 0) return v.id;
    return 0;
}

std::uint32_t Traffic::unit_id(const char* name) {
    if (name == nullptr) return 0;
    for (const UnitInfo& u : units)
        if (strcasecmp(u.name, name) == 0) return u.id;
    return 0;
}

// A null aircraft means the user's own. The result is empty when either id is unknown or the two
// dimensions differ, for instance altitude (13) in knots (104).
std::optional<double> Traffic::read(const TrafficAircraft* aircraft, std::uint32_t variable, std::uint32_t unit) const {
    const VariableInfo* v = variable_info(variable);
    const UnitInfo* u = unit_info(unit);
    if (v == nullptr || u == nullptr || v->dimension != u->dimension) return std::nullopt;
    double base = 0.0;
    switch (v->id) {
        case 11: base = aircraft ? aircraft->latitude : user_.latitude; break;
        case 12: base = aircraft ? aircraft->longitude : user_.longitude; break;
        case 13: base = aircraft ? aircraft->altitude : user_.altitude; break;
        // Without an indicated altitude of its own the aircraft reports its true one, so a plain
        // add at 10000 feet reads 10000 for both.
        case 14: base = aircraft ? aircraft->indicated_altitude.value_or(aircraft->altitude) : user_.altitude; break;
        // Only position and altitude are kept for the user's aircraft. Its velocities and heading
        // read as 0 and its engine as running.
        case 15: base = aircraft ? aircraft->velocity_north : 0.0; break;
        case 16: base = aircraft ? aircraft->velocity_east : 0.0; break;
        case 17: base = aircraft ? aircraft->heading : 0.0; break;
        case 19: base = aircraft ? (aircraft->engine_running ? 1.0 : 0.0) : 1.0; break;
        // Reached only by a variable that has a table row and a matching unit but no case above.
        default: return std::nullopt;
    }
    return base * u->per_base;
}

// An unreadable variable gives 0, which the caller cannot tell from a real reading of 0.
double Traffic::read_user(std::uint32_t variable, std::uint32_t unit) const {
    return read(nullptr, variable, unit).value_or(0.0);
}

// An aircraft exactly on the radius counts as within. Altitude plays no part.
bool Traffic::lies_within(const TrafficAircraft& aircraft, double radius_metres) const {
    // Positions that are not numbers are never within any radius.
    return distance_metres(user_.latitude, user_.longitude, aircraft.latitude, aircraft.longitude) <= radius_metres;
}

// The same test and order as the interface's aircraft_within, but without a maximum and without
// counting a call.
std::vector<std::uint32_t> Traffic::within(double radius_metres) const {
    std::vector<std::uint32_t> ids;
    for (const TrafficAircraft& aircraft : aircraft_)
        if (lies_within(aircraft, radius_metres)) ids.push_back(aircraft.id);
    return ids;
}

}  // namespace panelhost

namespace panelhost {
namespace {

constexpr const char* traffic_usage =
    "traffic user <lat> <lon> <alt> | traffic add|move <id> <lat> <lon> <alt> [north <kt>] [east <kt>] "
    "[heading <deg>] [indicated <ft>] [callsign <text>] [label <text>|-] [engine on|off] | traffic remove <id> | "
    "traffic clear | traffic mode <0|1>";

// The range starts at 1, so 0 is never an aircraft, and ends at the largest 32-bit value, so the
// cast loses nothing.
std::uint32_t parse_id(const std::string& word) {
    return static_cast<std::uint32_t>(parse_integer(word, "traffic aircraft id", 1, 4294967295L));
}

// A text word of the bench: '_' stands for a blank.
std::string bench_text(const std::string& word) {
    std::string text = word;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Reads key and value pairs starting at index from; a key given twice keeps its last value. It can
// throw after some fields are set, so it must be given a working copy and not an aircraft in the
// list.
void apply_keys(TrafficAircraft& aircraft, const std::vector<std::string>& words, std::size_t from) {
    for (std::size_t i = from; i < words.size(); i += 2) {
        const std::string& key = words[i];
        // For "add 3 47 8 0 north" there are 6 words and the key is at index 5, so index 6 is
        // missing and this throws before it is read.
        if (i + 1 >= words.size()) throw HostError("traffic: '" + key + "' needs a value");
        // For a label, a lone "-" means none, and the interface then returns null. For a callsign
        // it is ordinary text.
        const std::string& value = words[i + 1];
        if (key == "north") aircraft.velocity_north = parse_number(value, "traffic north velocity");
        else if (key == "east") aircraft.velocity_east = parse_number(value, "traffic east velocity");
        else if (key == "heading") aircraft.heading = parse_number(value, "traffic heading");
        else if (key == "indicated") aircraft.indicated_altitude = parse_number(value, "traffic indicated altitude");
        else if (key == "callsign") aircraft.callsign = bench_text(value);
        else if (key == "label") aircraft.label = value == "-" ? std::nullopt : std::optional(bench_text(value));
        else if (key == "engine") {
            if (value != "on" && value != "off") throw HostError("traffic: engine is 'on' or 'off', not '" + value + "'");
            aircraft.engine_running = value == "on";
        } else {
            throw HostError("traffic: unknown key '" + key + "' (north, east, heading, indicated, callsign, label, engine)");
        }
    }
}

}  // namespace

// Expects the words after "traffic", the action first. Bad input throws HostError and leaves the
// traffic as it was.
void run_traffic_command(Traffic& traffic, const std::vector<std::string>& words) {
    if (words.empty()) throw HostError(std::string("usage: ") + traffic_usage);
    const std::string& action = words[0];
    if (action == "user") {
        if (words.size() != 4) throw HostError("usage: traffic user <lat> <lon> <alt>");
        // Values inside braces are evaluated from left to right, so with several bad numbers the
        // error names the first.
        traffic.set_user({parse_number(words[1], "user latitude"), parse_number(words[2], "user longitude"),
                          parse_number(words[3], "user altitude")});
    } else if (action == "add" || action == "move") {
        if (words.size() < 5) throw HostError(std::string("usage: ") + traffic_usage);
        const std::uint32_t id = parse_id(words[1]);
        // An add starts from the defaults. A move replaces this with a copy of the stored
        // aircraft, so keys it does not mention keep their values.
        TrafficAircraft aircraft;
        if (action == "move") {
            const TrafficAircraft* existing = traffic.find(id);
            if (existing == nullptr) throw HostError("traffic move: no aircraft " + words[1]);
            aircraft = *existing;
        } else if (traffic.find(id) != nullptr) {
            throw HostError("traffic add: aircraft " + words[1] + " is already there (use move)");
        }
        aircraft.id = id;
        // Has to come before apply_keys, or it would wipe an altitude given with 'indicated' in
        // this same command.
        aircraft.indicated_altitude.reset();  // follows the true altitude unless given again
        aircraft.latitude = parse_number(words[2], "traffic latitude");
        aircraft.longitude = parse_number(words[3], "traffic longitude");
        aircraft.altitude = parse_number(words[4], "traffic altitude");
        apply_keys(aircraft, words, 5);
        // The only change to the list in this branch, made last: if a number or key above throws,
        // the stored aircraft stays as it was.
        traffic.put(aircraft);
    } else if (action == "remove") {
        if (words.size() != 2) throw HostError("usage: traffic remove <id>");
        if (!traffic.remove(parse_id(words[1]))) throw HostError("traffic remove: no aircraft " + words[1]);
    } else if (action == "clear") {
        traffic.clear();
    } else if (action == "mode") {
        if (words.size() != 2) throw HostError("usage: traffic mode <0|1>");
        traffic.set_reading_mode(static_cast<std::int32_t>(parse_integer(words[1], "traffic reading mode", 0, 1)));
    } else {
        throw HostError(std::string("usage: ") + traffic_usage);
    }
}

// The first call for a host creates and connects the traffic; later calls return the same object.
Traffic& traffic(PanelHost& host) {
    // The attachment comes back as a void pointer, so the name "traffic" must be used for nothing
    // but a Traffic object.
    if (void* existing = host.attached("traffic")) return *static_cast<Traffic*>(existing);
    auto made = std::make_shared<Traffic>();
    Traffic* traffic = made.get();
    // The host's share keeps the object alive once made goes out of scope. The provider, the
    // lambda below and the returned reference all depend on it without owning it.
    host.attach("traffic", made);
    host.provide_host_interface(host::traffic_interface_name, traffic->provider());
    host.provide_aircraft_variables([traffic](std::uint32_t variable, std::uint32_t unit, std::uint32_t) {
        return traffic->read_user(variable, unit);
    });
    return *traffic;
}

void load_traffic_file(Traffic& traffic, const std::string& path) {
    // A regular file of bounded size, read a bounded line at a time.
    const std::unique_ptr<std::istream> file = open_text_file(path, "traffic file");
    std::string line;
    // Counts every line, including blank ones and comments, so the number in an error matches the
    // file.
    for (int number = 1;; ++number) {
        try {
            // Reading has its own try block so that a failure to read a line is also reported with
            // path and line number.
            if (!read_bounded_line(*file, line)) break;
        } catch (const HostError& error) {
            throw HostError(path + ":" + std::to_string(number) + ": " + error.what());
        }
        const std::vector<std::string> all = split_words(line);
        // Testing for no words first keeps all[0] valid. Only a '#' that begins the first word
        // makes a comment; later in a line it is ordinary text.
        if (all.empty() || all[0].front() == '#') continue;
        std::vector<std::string> words = all;
        try {
            // The leading word is required and then removed, because run_traffic_command expects
            // the action as its first word.
            if (words[0] != "traffic") throw HostError("expected a 'traffic ...' command, got " + panelhost::quoted(words[0]));
            words.erase(words.begin());
            run_traffic_command(traffic, words);
        } catch (const HostError& error) {
            throw HostError(path + ":" + std::to_string(number) + ": " + error.what());
        }
    }
}

}  // namespace panelhost
