// Scenarios: flight values over time and scripted actions, read from a line
// format (scenarios/README in the repository's README, "Scenarios").
//
//   # a comment
//   title ILS approach runway 27
//   duration 150                  seconds flown (default: the last time named)
//   at 0                          a keyframe: the indented lines below set values at t = 0 s
//     airspeed 160                a flight value by name (table in flight_values.cpp) ...
//     614 2500                    ... or a token by id (1..4095)
//     step 331 1                  a token that jumps instead of gliding
//     angle 900 10                a token that is an angle (glides the short way round)
//   at 12.5 do click nav1 30 40   an action: a bench line run at that time
//   at 13 key 0x10115 0           a key event sent at that time
//
// Between two keyframes that set a token, its value glides linearly (angles
// the short way round, steps jump at the later keyframe); before the first it
// is left alone, after the last it holds. A token that a key event changed
// stays as the aircraft model left it until a later keyframe sets it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/variables.h"

namespace panelhost {

enum class Glide { linear, angle, step };

// A named flight value: the token it sets, how it glides, and how a value in
// the scenario's unit becomes the token's (token = value x scale + offset).
struct FlightValue {
    const char* name;
    host::TokenId token;
    Glide glide;
    double scale;
    double offset;
    const char* meaning;
};
// Every named flight value, in the order of the README's table.
const std::vector<FlightValue>& flight_values();
const FlightValue* find_flight_value(const std::string& name);

struct Keypoint {
    double time = 0.0;
    double value = 0.0;
};

// One token's course over time.
struct Track {
    host::TokenId token = 0;
    Glide glide = Glide::linear;
    std::vector<Keypoint> points;  // in time order
    // The value at time t; none before the first point.
    std::optional<double> value_at(double t) const;
};

struct ScenarioAction {
    double time = 0.0;
    enum class Kind { bench, key } kind = Kind::bench;
    std::string line;            // bench: the bench line
    host::EventId event = 0;     // key
    std::int32_t value = 0;
    std::string source;          // "file:line", for messages
};

struct Scenario {
    std::string title;
    double duration = 0.0;                     // seconds
    std::map<host::TokenId, Track> tracks;
    std::vector<ScenarioAction> actions;       // in time order (stable for equal times)
    std::vector<std::string> warnings;         // "file:line: ..." for doubtful but usable lines
};

// Reads a scenario; throws HostError "<source>:<line>: <field>: <what>" at
// the first bad line.
Scenario parse_scenario(std::istream& in, const std::string& source);
Scenario load_scenario(const std::filesystem::path& path);

// Plays a scenario's tracks onto the tokens, frame by frame, leaving alone a
// token that something else (a key event through the aircraft model) changed
// since the player last wrote it, until the next keyframe of that token.
class ScenarioPlayer {
public:
    explicit ScenarioPlayer(const Scenario& scenario) : scenario_(scenario) {}
    // Sets every track's value at time t (seconds); times only move forward.
    void apply(double t, Variables& variables);

private:
    struct Held {
        std::optional<double> written;  // what the player last wrote
        double free_after = -1.0;       // held (changed by others) until a keyframe past this time
        bool held = false;
    };
    const Scenario& scenario_;
    std::map<host::TokenId, Held> state_;
};

// Angles: the value a fraction of the way from a to b the short way round, in [0, 360).
double glide_angle(double a, double b, double fraction);

}  // namespace panelhost
