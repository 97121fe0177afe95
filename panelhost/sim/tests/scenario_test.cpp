// Scenarios: reading the line format, gliding between keyframes, holding
// what the aircraft model changed, and the messages for bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "panelhost/core/panel_host.h"
#include "panelhost/sim/scenario.h"

namespace {

using panelhost::Glide;
using panelhost::Scenario;

// The name "test.scn" never refers to a real file. It is what the parser puts before the line
// number in error messages and in an action's source, so the tests below can compare those texts
// exactly.
Scenario parse(const std::string& text) {
    std::istringstream in(text);
    return panelhost::parse_scenario(in, "test.scn");
}

// Both lookups throw instead of returning a default: tracks.at() when the token has no track,
// value() when the track has nothing at t yet. A missing value therefore fails the test and is
// never mistaken for 0.
double at(const Scenario& scenario, host::TokenId token, double t) {
    return scenario.tracks.at(token).value_at(t).value();
}

// The tokens given with 'step' and 'angle' at 0 appear without those words at 10, and still jump
// or turn: how a token moves is settled by its first keyframe. Token 900 going from 10 to 350
// passes 0 at t=5; plain interpolation would give 180 there.
TEST(Scenario, ValuesGlideBetweenKeyframesAndHoldAfterTheLast) {
    const Scenario scenario = parse(
        "title glide\n"
        "at 0\n  airspeed 100\n  heading 350\n  step 331 0\n  angle 900 10\n"
        "at 10\n  airspeed 200\n  heading 10\n  331 1\n  900 350\n"
        "at 20\n  airspeed 150\n");
    EXPECT_EQ(scenario.title, "glide");
    // No duration line is given, so the last keyframe sets the length.
    EXPECT_DOUBLE_EQ(scenario.duration, 20.0);
    struct Case {
        host::TokenId token;
        double t;
        double expected;
    } cases[] = {
        {61, 0, 100},   {61, 5, 150},  {61, 10, 200}, {61, 15, 175}, {61, 99, 150},  // linear, held after the last
        {84, 5, 0},     {84, 2.5, 355}, {84, 7.5, 5},                                 // the short way over north
        {900, 5, 0},    {900, 7.5, 355},                                              // and back the other way
        {331, 9.99, 0}, {331, 10, 1},   {331, 30, 1},                                 // a step jumps at its keyframe
    };
    // At t=2.5 the heading is a quarter of the way through a 20 degree turn, 350 + 5 = 355. At 7.5
    // it has turned 15 degrees, and 365 has to come back as 5.
    for (const Case& c : cases) EXPECT_NEAR(at(scenario, c.token, c.t), c.expected, 1e-9) << c.token << " at " << c.t;
    // Before its first keyframe a track has no value at all; it does not hold the first one
    // backwards.
    EXPECT_FALSE(scenario.tracks.at(61).value_at(-1).has_value());
}

// Worked through: 1000 feet per minute is 5.08 metres per second, times 256 gives 1300.48, and 0
// degrees Celsius is 491.67 Rankine. Values given by bare token id in the other tests come back
// unconverted.
TEST(Scenario, NamedValuesBecomeTheTokensUnits) {
    const Scenario scenario = parse("at 0\n  vertical_speed 1000\n  radio_height 1000\n  oil_temperature_1 0\n");
    EXPECT_NEAR(at(scenario, 65, 0), 1000 * 256 * 0.3048 / 60, 1e-9);  // metres per second x 256
    EXPECT_NEAR(at(scenario, 614, 0), 304.8, 1e-9);                     // metres
    EXPECT_NEAR(at(scenario, 561, 0), 491.67, 1e-9);                    // degrees Rankine
}

// The file lists its actions at 5, 1 and 5. Sorting brings the one at 1 to the front, and the two
// that share a time must stay in file order, key before frame.
TEST(Scenario, ActionsKeepTheirTimeOrder) {
    const Scenario scenario = parse("at 5 key 0x10115 0\nat 1 do click sw 3 4\nat 5 do frame\nduration 8\n");
    // ASSERT rather than EXPECT, because the lines below index the list and must not run on a
    // shorter one.
    ASSERT_EQ(scenario.actions.size(), 3u);
    EXPECT_EQ(scenario.actions[0].line, "click sw 3 4");
    EXPECT_EQ(scenario.actions[1].kind, panelhost::ScenarioAction::Kind::key);
    EXPECT_EQ(scenario.actions[1].event, 0x10115u);
    EXPECT_EQ(scenario.actions[2].line, "frame");
    // The source stays the line in the file, 1, although the action is now second in playing
    // order.
    EXPECT_EQ(scenario.actions[1].source, "test.scn:1");
    EXPECT_DOUBLE_EQ(scenario.duration, 8.0);
}

// The number in a message is that of the offending line, counted from 1. The "set twice" case
// mixes the name airspeed with its id 61, so duplicates have to be detected by token and not by
// spelling.
TEST(Scenario, BadLinesNameFileLineAndField) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"fly 3\n", "test.scn:1: fly: unknown line (title, duration, at)"},
        {"  airspeed 3\n", "test.scn:1: airspeed: an indented value belongs under an 'at <seconds>' line"},
        {"at 0\n  speed 3\n", "test.scn:2: speed: no such flight value (see the README's table) and not a token id"},
        {"at 0\n  airspeed fast\n", "test.scn:2: airspeed: 'fast' is not a number (or out of range)"},
        {"at 0\n  airspeed nan\n", "test.scn:2: airspeed: must be a finite number, not 'nan'"},
        {"at 0\n  airspeed 1\n  61 2\n", "test.scn:3: 61: set twice at the same time"},
        {"at -1\n", "test.scn:1: time: must be 0 to 86400 seconds"},
        {"at 0\n  604 3\n", "test.scn:2: 604: the clock is the host's: a scenario's time sets it"},
        {"at 0\n  5000 3\n", "test.scn:2: token: '5000' is not a whole number from 1 to 4095"},
        {"at 1 key 12 0\n", "test.scn:1: key event: '12' is not a whole number from 65536 to 131071"},
        {"at 1 do\n", "test.scn:1: do: needs a bench line"},
        {"at 0\n  step 61 1\nat 1\n  angle 61 2\n", "test.scn:4: 61: glides one way only (it was set before without 'angle')"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            // Reached only when parse() returns normally; without it a wrongly accepted text would
            // pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const panelhost::HostError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.text;
        }
    }
}

// A token the aircraft model moved stays where it was put until the track's
// next keyframe, then the scenario takes it again.
TEST(ScenarioPlayer, HoldsWhatAKeyEventChangedUntilTheNextKeyframe) {
    const Scenario scenario = parse("at 0\n  855 0\nat 10\n  855 100\nat 20\n  855 200\n");
    panelhost::Variables variables;
    panelhost::ScenarioPlayer player(scenario);
    player.apply(0, variables);
    EXPECT_EQ(variables.get(855), 0);
    player.apply(4, variables);
    EXPECT_EQ(variables.get(855), 40);
    // Written behind the player's back, between two apply() calls. The track itself would give 50
    // at t=5 and 99 at t=9.9, so reading 7 afterwards shows that neither call overwrote it.
    variables.set(855, 7);  // the heading knob turned the bug
    player.apply(5, variables);
    player.apply(9.9, variables);
    EXPECT_EQ(variables.get(855), 7);
    player.apply(10, variables);
    EXPECT_EQ(variables.get(855), 100);
    // Halfway from 100 to 200: after the keyframe at 10 the token glides again as if nothing had
    // been changed.
    player.apply(15, variables);
    EXPECT_EQ(variables.get(855), 150);
}

}  // namespace
