// The aircraft model's autopilot: mode toggles, the settings the autopilot
// panel sets and steps, and its heading and course bugs.
#include <gtest/gtest.h>

#include <cstdint>

#include "panelhost/sim/aircraft_model.h"

namespace {

using panelhost::KeyEvent;
using panelhost::Variables;

// Sends key events to the model on a fresh Variables and reads the result back from the tokens.
// Every table row writes one token, sends one event and compares that same token, so no row
// depends on another. The rows cover toggles, direct sets, and steps that either stop at a limit
// or wrap round the compass. The last test checks an event that moves two tokens at once.
constexpr host::TokenId selected_course = 45;
constexpr host::TokenId autopilot_master = 103;
constexpr host::TokenId heading_mode = 106;
constexpr host::TokenId autopilot_heading = 107;
constexpr host::TokenId altitude_hold = 108;
constexpr host::TokenId autopilot_altitude = 109;
constexpr host::TokenId back_course = 113;
constexpr host::TokenId yaw_damper = 114;
constexpr host::TokenId autopilot_airspeed = 116;
constexpr host::TokenId autopilot_vertical_speed = 120;
constexpr host::TokenId selected_heading = 855;

// Hands the event straight to the model, with no host or gauge between. True means the model acted
// on it.
bool send(Variables& variables, host::EventId id, std::int32_t value = 0) {
    return panelhost::apply_aircraft_event(KeyEvent{id, value, 0}, variables);
}

TEST(AircraftAutopilotTest, PanelEventsActOnTheTokensTheAutopilotGaugesRead) {
    struct Case {
        const char* name;
        host::EventId event;
        std::int32_t value;
        host::TokenId token;
        double before;
        double after;
    };
    // Altitude and vertical speed step by 100; airspeed, heading and course step by 1. A step past
    // a limit lands on it: 50 - 100 gives 0. Angles wrap instead, from the whole degree: 359.5
    // counts as 359, plus 1 is 360, which becomes 0.
    const Case cases[] = {
        {"altitude hold toggles on", 0x10107, 0, altitude_hold, 0, 1},
        {"altitude hold toggles off", 0x10107, 0, altitude_hold, 1, 0},
        {"heading mode toggles", 0x10106, 0, heading_mode, 0, 1},
        {"back course toggles", 0x10112, 0, back_course, 1, 0},
        {"autopilot altitude set", 0x1024C, 7000, autopilot_altitude, 5000, 7000},
        {"autopilot altitude set below zero", 0x1024C, -20, autopilot_altitude, 5000, -20},
        {"autopilot airspeed set", 0x101F5, 163, autopilot_airspeed, 180, 163},
        {"yaw damper engaged", 0x10215, 0, yaw_damper, 0, 1},
        {"yaw damper engaged stays engaged", 0x10215, 0, yaw_damper, 1, 1},
        {"autopilot released", 0x100FF, 0, autopilot_master, 1, 0},
        {"autopilot released stays released", 0x100FF, 0, autopilot_master, 0, 0},
        {"altitude up", 0x10164, 0, autopilot_altitude, 5000, 5100},
        {"altitude down", 0x10165, 0, autopilot_altitude, 5000, 4900},
        {"altitude down stops at 0", 0x10165, 0, autopilot_altitude, 50, 0},
        {"altitude up stops at 99900", 0x10164, 0, autopilot_altitude, 99900, 99900},
        {"vertical speed up", 0x10166, 0, autopilot_vertical_speed, 0, 100},
        {"vertical speed down", 0x10167, 0, autopilot_vertical_speed, 0, -100},
        {"vertical speed stops at 9900", 0x10166, 0, autopilot_vertical_speed, 9900, 9900},
        {"vertical speed stops at -9900", 0x10167, 0, autopilot_vertical_speed, -9900, -9900},
        {"airspeed up", 0x10168, 0, autopilot_airspeed, 160, 161},
        {"airspeed down", 0x10169, 0, autopilot_airspeed, 160, 159},
        {"airspeed down stops at 0", 0x10169, 0, autopilot_airspeed, 0, 0},
        {"heading bug up", 0x10157, 0, autopilot_heading, 90, 91},
        {"heading bug up wraps", 0x10157, 0, autopilot_heading, 359.5, 0},
        {"heading bug down wraps", 0x10158, 0, autopilot_heading, 0, 359},
        {"course up", 0x1007F, 0, selected_course, 90, 91},
        {"course up wraps", 0x1007F, 0, selected_course, 359, 0},
        {"course down wraps", 0x1007E, 0, selected_course, 0, 359},
    };
    for (const Case& c : cases) {
        Variables v;
        v.set(c.token, c.before);
        // Rows such as 99900 to 99900 would also pass if the event did nothing, so the return
        // value has to be checked too.
        ASSERT_TRUE(send(v, c.event, c.value)) << c.name;
        EXPECT_DOUBLE_EQ(v.get(c.token), c.after) << c.name;
    }
}

TEST(AircraftAutopilotTest, HeadingBugMovesTheMarkerAndTheAutopilotHeadingEachFromItsOwnDegree) {
    Variables v;
    v.set(selected_heading, 10);
    // The fraction is dropped before the step: 200.7 becomes 200 and then 201, while the marker
    // goes from 10 to 11. Copying one token to the other would fail one of the two checks.
    v.set(autopilot_heading, 200.7);
    ASSERT_TRUE(send(v, 0x10157));
    EXPECT_DOUBLE_EQ(v.get(selected_heading), 11);
    EXPECT_DOUBLE_EQ(v.get(autopilot_heading), 201);
}

}  // namespace
