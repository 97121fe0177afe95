// The aircraft model's answer to the manual autopilot: pitch and roll
// commands turn the attitude, the trim command moves the trim toward the
// position it names, and the mode-off events take the autopilot modes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "panelhost/sim/aircraft_model.h"

namespace {

using panelhost::KeyEvent;
using panelhost::Variables;

constexpr host::TokenId pitch_attitude = 78;
constexpr host::TokenId bank_attitude = 80;
constexpr host::TokenId trim_radians = 783;

constexpr host::EventId pitch_command = 0x100E2;
constexpr host::EventId trim_command = 0x100AA;
constexpr host::EventId roll_command = 0x100E3;

constexpr double degrees_per_radian = 57.29577951308232;

bool send(Variables& variables, host::EventId id, std::int32_t value = 0) {
    return panelhost::apply_aircraft_event(KeyEvent{id, value, 0}, variables);
}

TEST(AircraftManualAutopilotTest, CommandsTurnTheAttitude) {
    struct Case {
        host::EventId event;
        std::int32_t value;
        host::TokenId token;
        double before;
        double after;
    };
    const Case cases[] = {
        // A quarter of the pitch asked for: 16384 units are 20 degrees.
        {pitch_command, -4096, pitch_attitude, 0, -1.25},
        {pitch_command, 8192, pitch_attitude, -3, -0.5},
        {pitch_command, std::numeric_limits<std::int32_t>::max(), pitch_attitude, 0, 90},
        {pitch_command, std::numeric_limits<std::int32_t>::min(), pitch_attitude, 0, -90},
        // A tenth of the roll asked for: 16384 units are 30 degrees.
        {roll_command, 8192, bank_attitude, 0, 1.5},
        {roll_command, -16384, bank_attitude, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Variables v;
        v.set(c.token, c.before);
        ASSERT_TRUE(send(v, c.event, c.value));
        EXPECT_DOUBLE_EQ(v.get(c.token), c.after);
    }
}

// Each trim command halves the way to the trim it names, within the 20
// degrees of travel.
TEST(AircraftManualAutopilotTest, TrimMovesTowardTheCommand) {
    Variables v;
    v.set(trim_radians, 0);
    const double target = 4096 * 20.0 / 16384 / degrees_per_radian;  // 5 degrees
    const double expected[] = {target / 2, target * 3 / 4, target * 7 / 8};
    for (double trim : expected) {
        ASSERT_TRUE(send(v, trim_command, 4096));
        EXPECT_DOUBLE_EQ(v.get(trim_radians), trim);
    }
    v.set(trim_radians, 0);
    send(v, trim_command, std::numeric_limits<std::int32_t>::max());
    EXPECT_DOUBLE_EQ(v.get(trim_radians), 20 / degrees_per_radian / 2);
}

TEST(AircraftManualAutopilotTest, ModeOffEventsTakeTheirModesOut) {
    struct Case {
        host::EventId event;
        std::vector<host::TokenId> modes;
    };
    const Case cases[] = {
        {0x1010C, {115}}, {0x10114, {108}}, {0x10115, {110}}, {0x10116, {111, 112}}, {0x10117, {106}},
        {0x10118, {119}}, {0x10119, {105}}, {0x1011A, {104}}, {0x1011B, {113}},
    };
    const host::TokenId every_mode[] = {103, 104, 105, 106, 108, 110, 111, 112, 113, 114, 115, 119};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Variables v;
        for (host::TokenId mode : every_mode) v.set(mode, 1);
        ASSERT_TRUE(send(v, c.event));
        ASSERT_TRUE(send(v, c.event)) << "sent again, the mode stays out";
        for (host::TokenId mode : every_mode) {
            const bool out = std::find(c.modes.begin(), c.modes.end(), mode) != c.modes.end();
            EXPECT_EQ(v.get(mode), out ? 0.0 : 1.0) << "token " << mode;
        }
    }
}

}  // namespace
