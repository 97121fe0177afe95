// The flight values a scenario names, in the units a pilot reads them; each
// becomes the token the gauges read, in that token's own unit.
#include <algorithm>

#include "panelhost/sim/scenario.h"

namespace panelhost {

namespace {

// A foot is exactly 0.3048 metres, so a radio height of 200 feet scales to 60.96. The vertical
// speed factor below builds on it: 1000 feet per minute is 5.08 metres per second, which times 256
// gives 1300.48.
constexpr double feet_to_metres = 0.3048;
// Vertical speed arrives in metres per second x 256.
constexpr double feet_per_minute_to_token = 256.0 * feet_to_metres / 60.0;
// Oil temperature arrives in degrees Rankine.
constexpr double celsius_to_rankine_scale = 1.8;
// Added after the scale, not before: 100 degrees Celsius is 180 + 491.67 = 671.67. The
// celsius_to_rankine conversion in live_feed.cpp uses the same two numbers, so change both
// together or a scenario and a live feed will disagree.
constexpr double celsius_to_rankine_offset = 491.67;

// Names must be unique, because the lookup below stops at the first match. Scale 1 with offset 0
// marks a value whose token already has the pilot's unit; oil pressure needs 144 because its token
// is per square foot, so 50 psi becomes 7200. The compass values heading, course and heading_bug
// are marked angle, since a plain linear blend from 350 to 10 degrees would sweep back through
// 180. Switches, codes and the decision height are marked step, as values between two settings
// would mean nothing.
const std::vector<FlightValue> table = {
    // name                 token  glide          scale  offset  meaning
    {"airspeed",              61, Glide::linear, 1, 0, "indicated airspeed, knots"},
    {"altitude",              74, Glide::linear, 1, 0, "barometric altitude, feet"},
    {"altimeter_setting",     75, Glide::linear, 1, 0, "altimeter setting, millibars"},
    {"vertical_speed",        65, Glide::linear, feet_per_minute_to_token, 0, "vertical speed, feet per minute"},
    {"pitch",                 78, Glide::linear, 1, 0, "pitch attitude, degrees"},
    {"bank",                  80, Glide::linear, 1, 0, "bank, degrees"},
    {"heading",               84, Glide::angle,  1, 0, "heading, degrees"},
    {"turn_rate",             70, Glide::linear, 1, 0, "turn rate (turn needle)"},
    {"ball",                  69, Glide::linear, 1, 0, "slip ball displacement"},
    {"radio_height",         614, Glide::linear, feet_to_metres, 0, "radio height, feet"},
    {"decision_height",      615, Glide::step,   feet_to_metres, 0, "decision height, feet"},
    {"on_ground",             60, Glide::step,   1, 0, "1 on the ground"},
    {"outside_air_temperature", 341, Glide::linear, 1, 0, "outside air temperature, degrees Celsius"},
    {"marker",               354, Glide::step,   1, 0, "marker beacon: 1 outer, 2 middle, 3 inner, 0 none"},
    {"localizer_deviation",  849, Glide::linear, 1, 0, "lateral (localizer) deviation"},
    {"glideslope_deviation", 850, Glide::linear, 1, 0, "vertical (glideslope) deviation"},
    {"glideslope_valid",     852, Glide::step,   1, 0, "1 while a glideslope is received"},
    {"to_from",              853, Glide::step,   1, 0, "1 to, -1 from, 0 none"},
    {"course",               854, Glide::angle,  1, 0, "selected course, degrees"},
    {"heading_bug",          855, Glide::angle,  1, 0, "selected heading, degrees"},
    {"dme_distance",         372, Glide::linear, 1, 0, "distance to the station, nautical miles"},
    {"n2_1",                 625, Glide::linear, 1, 0, "engine 1 N2, percent"},
    {"torque_1",             629, Glide::linear, 1, 0, "engine 1 torque, fraction of its maximum"},
    {"torque_2",             648, Glide::linear, 1, 0, "engine 2 torque, fraction of its maximum"},
    {"propeller_1",          701, Glide::linear, 1, 0, "engine 1 propeller speed, fraction of its maximum"},
    {"oil_temperature_1",    561, Glide::linear, celsius_to_rankine_scale, celsius_to_rankine_offset,
     "engine 1 oil temperature, degrees Celsius"},
    {"oil_temperature_2",    571, Glide::linear, celsius_to_rankine_scale, celsius_to_rankine_offset,
     "engine 2 oil temperature, degrees Celsius"},
    {"oil_pressure_1",       562, Glide::linear, 144, 0, "engine 1 oil pressure, psi"},
    {"fuel_flow_1",          638, Glide::linear, 1, 0, "engine 1 fuel flow (token unit)"},
    {"fuel_flow_2",          657, Glide::linear, 1, 0, "engine 2 fuel flow (token unit)"},
    {"left_tank",            291, Glide::linear, 1, 0, "left tank level (token unit)"},
    {"right_tank",           297, Glide::linear, 1, 0, "right tank level (token unit)"},
    {"flaps",                330, Glide::linear, 1, 0, "flap position (token unit)"},
    {"pitch_trim",           783, Glide::linear, 1, 0, "pitch trim, radians"},
    {"dc_bus",               753, Glide::linear, 1, 0, "DC bus voltage, volts"},
    {"converter_bus",        755, Glide::linear, 1, 0, "converter bus voltage, volts"},
    {"lamp_supply",          759, Glide::linear, 1, 0, "warning lamp supply, volts"},
    {"alternator_1",         761, Glide::linear, 1, 0, "engine 1 alternator voltage, volts"},
    {"alternator_2",         763, Glide::linear, 1, 0, "engine 2 alternator voltage, volts"},
    {"panel_lights",          10, Glide::step,   1, 0, "1 with the instrument lights on"},
    {"battery",              364, Glide::step,   1, 0, "battery master switch, 0 or 1"},
    {"time_of_day",          557, Glide::linear, 1, 0, "time of day, seconds"},
};

}  // namespace

// Hands out the one shared table in the order written above, without a copy. The table is
// constant, so row addresses stay good while the program runs, but it is built at static
// initialisation and must not be read from another file's static initialiser.
const std::vector<FlightValue>& flight_values() { return table; }

// The match is exact and case-sensitive. An unknown name gives a null pointer, which the caller
// has to test; the row belongs to the table and must not be freed.
const FlightValue* find_flight_value(const std::string& name) {
    // The left side is a std::string, so this compares characters and not addresses.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const FlightValue& value) { return name == value.name; });
    // The end test comes first because dereferencing the end iterator is undefined.
    return found == table.end() ? nullptr : &*found;
}

}  // namespace panelhost
