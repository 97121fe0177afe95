// The aircraft model's navigation settings: heading marker, selected course
// and distance-measuring source as the compass instruments' events set them.
#include <gtest/gtest.h>

#include <cstdint>

#include "panelhost/sim/aircraft_model.h"

namespace {

using panelhost::KeyEvent;
using panelhost::Variables;

// Sends the compass instruments' events to a bare Variables and reads the tokens back. Angles set
// directly are brought within 0 to 359 even when the event carries a negative number or several
// turns, and stepped angles wrap at the same limits. The step and distance-source tests send
// several events to one Variables, so their order matters.
constexpr host::TokenId selected_course = 45;
constexpr host::TokenId selected_dme = 355;
constexpr host::TokenId selected_heading = 855;

constexpr host::EventId set_selected_course = 0x100B4;
constexpr host::EventId select_dme1 = 0x100FB;
constexpr host::EventId select_dme2 = 0x100FC;
constexpr host::EventId heading_marker_up = 0x10157;
constexpr host::EventId heading_marker_down = 0x10158;
constexpr host::EventId set_selected_heading = 0x101FA;

bool send(Variables& variables, host::EventId id, std::int32_t value = 0) {
    return panelhost::apply_aircraft_event(KeyEvent{id, value, 0}, variables);
}

TEST(AircraftNavigationTest, SettingsKeepWithinATurn) {
    struct Case {
        host::EventId event;
        std::int32_t value;
        host::TokenId token;
        double expected;
    };
    // Whole turns are added or taken away: -5 + 360 = 355 and 725 - 720 = 5. INT32_MIN is
    // -2147483648, which lies 128 below a multiple of 360, so it gives 360 - 128 = 232.
    const Case cases[] = {
        {set_selected_heading, 359, selected_heading, 359}, {set_selected_heading, 360, selected_heading, 0},
        {set_selected_heading, -5, selected_heading, 355},  {set_selected_heading, 725, selected_heading, 5},
        {set_selected_course, 123, selected_course, 123},   {set_selected_course, -1, selected_course, 359},
        {set_selected_course, INT32_MIN, selected_course, 232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Variables v;
        ASSERT_TRUE(send(v, c.event, c.value));
        EXPECT_DOUBLE_EQ(v.get(c.token), c.expected);
    }
}

TEST(AircraftNavigationTest, HeadingMarkerStepsAndWraps) {
    Variables v;
    // The token has not been set and counts as 0, so one step down lands on 359.
    ASSERT_TRUE(send(v, heading_marker_down));
    EXPECT_DOUBLE_EQ(v.get(selected_heading), 359);
    ASSERT_TRUE(send(v, heading_marker_up));
    EXPECT_DOUBLE_EQ(v.get(selected_heading), 0);
    v.set(selected_heading, 100.6);  // steps from the whole degree
    ASSERT_TRUE(send(v, heading_marker_up));
    EXPECT_DOUBLE_EQ(v.get(selected_heading), 101);
}

TEST(AircraftNavigationTest, DistanceSourceFollowsItsEvents) {
    Variables v;
    ASSERT_TRUE(send(v, select_dme2));
    EXPECT_DOUBLE_EQ(v.get(selected_dme), 2);
    ASSERT_TRUE(send(v, select_dme1));
    EXPECT_DOUBLE_EQ(v.get(selected_dme), 1);
}

}  // namespace
