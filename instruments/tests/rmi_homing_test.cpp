// The radio magnetic indicator and the homing indicator, run through the
// panel host: selectors that switch the pointers' source tokens, pointer
// parking, the four-drum counter, flags and the distance-source keeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using Events = std::vector<std::pair<host::EventId, std::int32_t>>;
using Tokens = std::vector<std::pair<host::TokenId, double>>;

// Bearings and headings are in degrees. The heading marker's value is the selected heading minus
// this one.
constexpr host::TokenId heading = 84;
constexpr host::TokenId selected_heading = 855;
constexpr host::TokenId distance = 372;
constexpr host::TokenId nav1_bearing = 550;
constexpr host::TokenId nav2_bearing = 59;
constexpr host::TokenId adf_bearing = 39;
// A localizer is recognised from this value: the tests use 0 for a VOR and 0x80 or 0xFF for a
// localizer.
constexpr host::TokenId nav1_station = 46;
constexpr host::TokenId nav2_station = 55;
// A signal of 256 is enough to hide the NAV flag and 255 is not.
constexpr host::TokenId nav1_signal = 49;
constexpr host::TokenId nav2_signal = 58;
// A distance of -1 stands for no distance received.
constexpr host::TokenId dme1_distance = 32;
constexpr host::TokenId dme2_distance = 36;
// Reports which receiver supplies the distance, 1 or 2. The homing indicator compares it with the
// lever and sends a select event when they differ.
constexpr host::TokenId selected_dme = 355;
constexpr host::TokenId failure_279 = 279;
constexpr host::TokenId failure_285 = 285;
constexpr host::TokenId gps_drives_nav = 848;
constexpr host::TokenId bus_voltage = 755;

constexpr host::EventId select_dme1 = 0x100FB;
constexpr host::EventId select_dme2 = 0x100FC;
constexpr host::EventId heading_marker_up = 0x10157;
constexpr host::EventId heading_marker_down = 0x10158;

// The value a parked pointer reads. The test bearings 10, 45 and 200 differ from it, so a parked
// pointer cannot pass for a live one.
constexpr double parked = 90;
// The drums move vertically, so their reading is in the second channel of the element's values.
constexpr std::size_t channel_y = 1;

class CompassTest : public panelhost::testing::GaugeTest {
protected:
    // Places the gauge that owns a power flag; it switches its receiver off
    // when installed. False when the module does not carry that gauge.
    bool switch_off_with(const std::string& gauge) {
        // Looks the gauge up before placing it, so a module that lacks it leads to a skipped test
        // and not to a failure.
        if (host().load_module("Pelmar_Instr").find_gauge(gauge) == nullptr) return false;
        place("Pelmar_Instr!" + gauge);
        return true;
    }
    // Sets the pairs in order, so a second call with a few tokens overrides part of a full
    // baseline.
    void set_all(const Tokens& tokens) {
        for (auto [token, value] : tokens) set(token, value);
    }
};

// ---------------------------------------------------------------------------
// RMI

enum : std::size_t { rmi_background, rmi_card, right_pointer, left_pointer, rmi_glass, right_selector, left_selector };

// Both points lie well inside the click areas whose edges EachSelectorTurnsOnlyInsideItsArea
// checks.
constexpr int left_selector_x = 30, left_selector_y = 230;
constexpr int right_selector_x = 240, right_selector_y = 230;

// Places an RMI before each test. The selector positions belong to the module and not to the
// gauge, so a test that needs them back at the VORs calls restart().
class RmiTest : public CompassTest {
protected:
    void SetUp() override { rmi_ = &place("Pelmar_Instr!RMI"); }
    panelhost::GaugeInstance& rmi() { return *rmi_; }
    double value(std::size_t element) { return rmi().state(element).values.at(0); }
    // The token the last drawn frame read, which can lag behind the source now set on the element.
    host::TokenId source(std::size_t element) { return rmi().state(element).source_ids.at(0); }

    // A fresh host and module, so the selectors start at the VORs again.
    void restart() {
        // Cleared first, because the old gauge does not outlive its host.
        rmi_ = nullptr;
        reset_host(options());
        rmi_ = &place("Pelmar_Instr!RMI");
    }
    // Gives each source its own bearing, so a pointer's value alone tells which one it follows.
    void set_bearings() {
        set_all({{nav1_bearing, 10}, {nav2_bearing, 45}, {adf_bearing, 200}, {nav1_station, 0},
                 {nav2_station, 0}, {bus_voltage, 28}, {heading, 0}});
    }

private:
    // Refers to a gauge that the host owns; it is valid until the next reset.
    panelhost::GaugeInstance* rmi_ = nullptr;
};

TEST_F(RmiTest, SelectorSwitchesTheSourceTokenFromTheNextFrame) {
    set_bearings();
    frames(1);
    EXPECT_EQ(source(left_pointer), nav1_bearing);
    EXPECT_DOUBLE_EQ(value(left_pointer), 10);
    EXPECT_EQ(value(left_selector), 0);
    EXPECT_EQ(rmi().state(left_selector).image_drawn, std::optional<std::uint32_t>(1080));

    EXPECT_TRUE(click(rmi(), left_selector_x, left_selector_y).called_function);
    // The frame of the change still reads the VOR.
    frames(1);
    // The selector shows its new position in the very frame in which the pointer still reads the
    // old source.
    EXPECT_EQ(value(left_selector), 1);
    EXPECT_EQ(rmi().state(left_selector).image_drawn, std::optional<std::uint32_t>(1081));
    EXPECT_EQ(source(left_pointer), nav1_bearing);
    EXPECT_DOUBLE_EQ(value(left_pointer), 10);
    // The element already points at the ADF, although the frame just drawn used NAV 1. This is why
    // the tests that turn a selector and read a pointer run two frames.
    EXPECT_EQ(rmi().element<host::NeedleElement>(left_pointer).source.id, adf_bearing);
    frames(1);
    EXPECT_EQ(source(left_pointer), adf_bearing);
    EXPECT_DOUBLE_EQ(value(left_pointer), 200);

    // Back to the VOR, again one frame late.
    click(rmi(), left_selector_x, left_selector_y);
    frames(1);
    EXPECT_DOUBLE_EQ(value(left_pointer), 200);
    frames(1);
    EXPECT_EQ(source(left_pointer), nav1_bearing);
    EXPECT_DOUBLE_EQ(value(left_pointer), 10);

    // The right selector works the same on NAV 2, and the left stays.
    click(rmi(), right_selector_x, right_selector_y);
    frames(2);
    EXPECT_EQ(source(right_pointer), adf_bearing);
    EXPECT_DOUBLE_EQ(value(right_pointer), 200);
    EXPECT_EQ(rmi().state(right_selector).image_drawn, std::optional<std::uint32_t>(1091));
    EXPECT_EQ(source(left_pointer), nav1_bearing);
}

TEST_F(RmiTest, SelectorsAreModuleWideAndOnlyLeftClicksTurnThem) {
    set_bearings();
    panelhost::GaugeInstance& first = rmi();
    panelhost::GaugeInstance& second = place("Pelmar_Instr!RMI");
    // A release must not count, or a normal click would turn the selector and straight back again.
    EXPECT_FALSE(click(first, left_selector_x, left_selector_y, host::mouse_flags::left_release).called_function);
    click(first, left_selector_x, left_selector_y);
    frames(2);
    // The click was on the first gauge, yet the second one's selector and pointer follow.
    EXPECT_EQ(second.state(left_selector).values.at(0), 1);
    EXPECT_EQ(second.state(left_pointer).source_ids.at(0), adf_bearing);
}

// A click position and the two selector values expected after it, 0 for the VOR and 1 for the ADF.
struct SelectorClickCase {
    int x, y;
    double left, right;  // the selectors after the click
};

// The left knob's area is (13, 211) 70 x 65; the right one's (216, 204)
// 65 x 70 reaches above its image.
TEST_F(RmiTest, EachSelectorTurnsOnlyInsideItsArea) {
    // The far edges are exclusive. The left area starts at x 13 and is 70 wide, so 82 is its last
    // column; it starts at y 211 and is 65 high, so 275 turns the knob and 276 does not.
    const SelectorClickCase cases[] = {
        {13, 211, 1, 0},  {82, 275, 1, 0},  {12, 230, 0, 0},  {40, 276, 0, 0},  {40, 210, 0, 0},
        {216, 204, 0, 1}, {280, 273, 0, 1}, {240, 203, 0, 0}, {281, 230, 0, 0}, {215, 230, 0, 0},
        {240, 274, 0, 0},
    };
    for (const SelectorClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Needed for each case: a selector left at the ADF by one click would be turned back by
        // the next.
        restart();
        click(rmi(), c.x, c.y);
        frames(1);
        EXPECT_EQ(value(left_selector), c.left);
        EXPECT_EQ(value(right_selector), c.right);
    }
}

// Tokens that differ from the baseline, the selectors to turn, and the values the two pointers
// should then show.
struct RmiParkCase {
    const char* name;
    Tokens tokens;  // over set_bearings
    bool left_adf, right_adf;
    double left, right;
};

// The RMI does not look at the bus voltage.
const RmiParkCase rmi_park_cases[] = {
    {"VORs", {}, false, false, 10, 45},
    {"localizer on NAV 1", {{nav1_station, 0x80}}, false, false, parked, 45},
    {"localizer on NAV 2", {{nav2_station, 0xFF}}, false, false, 10, parked},
    {"bus at 19.9 V", {{bus_voltage, 19.9}}, false, false, 10, 45},
    {"ADF on both, localizers tuned", {{nav1_station, 0x80}, {nav2_station, 0x80}}, true, true, 200, 200},
};

TEST_F(RmiTest, PointersParkOnLocalizersNotOnVoltage) {
    for (const RmiParkCase& c : rmi_park_cases) {
        SCOPED_TRACE(c.name);
        // Puts the selectors back to the VORs, so the clicks below always turn them to the ADF.
        restart();
        set_bearings();
        set_all(c.tokens);
        if (c.left_adf) click(rmi(), left_selector_x, left_selector_y);
        if (c.right_adf) click(rmi(), right_selector_x, right_selector_y);
        // The second frame is for the cases set to the ADF, whose pointers change source one frame
        // late. With both on the ADF the localizers no longer matter and both read 200.
        frames(2);
        EXPECT_DOUBLE_EQ(value(left_pointer), c.left);
        EXPECT_DOUBLE_EQ(value(right_pointer), c.right);
    }
}

// The NAV 1 bearing token stays at 10 throughout, so the parking comes from the receiver's power
// flag. Turned to the ADF, the same pointer comes alive again at 200.
TEST_F(RmiTest, Nav1OffParksTheLeftVorPointerButNotTheAdf) {
    set_bearings();
    if (!switch_off_with("Pelmar_NAV_COM_1")) GTEST_SKIP() << "Pelmar_NAV_COM_1 not in the module yet";
    frames(1);
    EXPECT_DOUBLE_EQ(value(left_pointer), parked);
    EXPECT_DOUBLE_EQ(value(right_pointer), 45);
    click(rmi(), left_selector_x, left_selector_y);
    frames(2);
    EXPECT_DOUBLE_EQ(value(left_pointer), 200);
}

TEST_F(RmiTest, Nav2OffParksTheRightVorPointer) {
    set_bearings();
    if (!switch_off_with("Pelmar_NAV_COM_2")) GTEST_SKIP() << "Pelmar_NAV_COM_2 not in the module yet";
    frames(1);
    EXPECT_DOUBLE_EQ(value(right_pointer), parked);
    EXPECT_DOUBLE_EQ(value(left_pointer), 10);
}

// The mirror case: the left pointer is turned to the unpowered ADF and parks, while the right one
// stays on NAV 2 and keeps its 45.
TEST_F(RmiTest, AdfOffParksAPointerSetToTheAdf) {
    set_bearings();
    if (!switch_off_with("Pelmar_ADF")) GTEST_SKIP() << "Pelmar_ADF not in the module yet";
    click(rmi(), left_selector_x, left_selector_y);
    frames(2);
    EXPECT_DOUBLE_EQ(value(left_pointer), parked);
    EXPECT_DOUBLE_EQ(value(right_pointer), 45);
}

// ---------------------------------------------------------------------------
// Homing indicator

enum : std::size_t {
    homing_background, homing_card, tenths_drum, units_drum, tens_drum, hundreds_drum, distance_flag,
    nav2_flag, nav1_flag, nav2_pointer, nav1_pointer, heading_marker, homing_glass, heading_knob,
};

// The heading knob is split into halves: x 250 turns the marker down and x 280 turns it up.
constexpr int knob_down_x = 250, knob_up_x = 280, knob_y = 270;

// Keeps one homing indicator per test. Tests that need key events to change the tokens swap the
// host through restart_with_aircraft_model().
class HomingTest : public CompassTest {
protected:
    void SetUp() override { homing_ = &place("Pelmar_Instr!Homing_Indicator"); }
    panelhost::GaugeInstance& homing() { return *homing_; }
    // A fresh host that applies key events to the tokens, with a fresh indicator.
    void restart_with_aircraft_model() {
        panelhost::HostOptions with_model = options();
        with_model.aircraft_model = true;
        // Cleared before the reset, which destroys the gauge it refers to.
        homing_ = nullptr;
        reset_host(with_model);
        homing_ = &place("Pelmar_Instr!Homing_Indicator");
    }
    // Channel 0 serves the pointers and flags; the drums pass channel_y.
    double value(std::size_t element, std::size_t channel = 0) {
        return homing().state(element).values.at(channel);
    }
    // The baseline on which no flag shows: signals above 256, both distances present, no failure,
    // 28 V, and the distance source matching the lever at rest. Cases change single tokens from
    // here.
    void set_healthy() {
        set_all({{nav1_bearing, 10}, {nav2_bearing, 45}, {nav1_station, 0}, {nav2_station, 0},
                 {nav1_signal, 300}, {nav2_signal, 300}, {dme1_distance, 12}, {dme2_distance, 20},
                 {selected_dme, 1}, {failure_279, 0}, {failure_285, 0}, {gps_drives_nav, 0},
                 {bus_voltage, 28}, {heading, 0}});
    }
    // Clicks the ILS/TACAN lever over to NAV 2.
    void select_nav2_distance() {
        // The lever's position is shared through the module, so placing and clicking this gauge
        // steers the indicator without any link between the two.
        panelhost::GaugeInstance& lever = place("Pelmar_Instr!ILS_TACAN_Switch");
        ASSERT_TRUE(click(lever, 10, 10).called_function);
    }

private:
    panelhost::GaugeInstance* homing_ = nullptr;
};

// Each drum gets its own part of the distance: 123.4 splits into 0.4, 3, 20 and 100. Digits are
// cut off and not rounded, so 99.99 shows 0.9 on the tenths drum. At 1000 the counter starts again
// from 0.
TEST_F(HomingTest, DrumCounter) {
    struct Case {
        double distance;
        double tenths, units, tens, hundreds;
    };
    // The hundreds drum rolls during the last mile of each hundred.
    const Case cases[] = {
        {123.4, 0.4, 3, 20, 100},
        {99.99, 0.9, 9, 90, 99},
        {0, 0, 0, 0, 0},
        {1000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        set(distance, c.distance);
        frames(1);
        EXPECT_NEAR(value(tenths_drum, channel_y), c.tenths, 1e-6);
        EXPECT_NEAR(value(units_drum, channel_y), c.units, 1e-6);
        EXPECT_NEAR(value(tens_drum, channel_y), c.tens, 1e-6);
        EXPECT_NEAR(value(hundreds_drum, channel_y), c.hundreds, 1e-6);
    }
}

TEST_F(HomingTest, PointersParkOnLocalizersNotOnVoltage) {
    struct Case {
        const char* name;
        Tokens tokens;
        double nav1, nav2;
    };
    const Case cases[] = {
        {"healthy", {}, 10, 45},
        {"localizer on NAV 1", {{nav1_station, 0x80}}, parked, 45},
        {"localizer on NAV 2", {{nav2_station, 0x80}}, 10, parked},
        {"bus at 19.9 V", {{bus_voltage, 19.9}}, 10, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the whole baseline, so a token changed by the previous case does not carry
        // over.
        set_healthy();
        set_all(c.tokens);
        frames(1);
        EXPECT_DOUBLE_EQ(value(nav1_pointer), c.nav1);
        EXPECT_DOUBLE_EQ(value(nav2_pointer), c.nav2);
    }
}

TEST_F(HomingTest, HeadingMarkerAndKnob) {
    set(heading, 350);
    set(selected_heading, 10);
    frames(1);
    // The value is the plain difference, 10 - 350 = -340, and the drawn angle is the same
    // direction brought into one turn: 20.
    EXPECT_DOUBLE_EQ(value(heading_marker), -340);
    EXPECT_NEAR(homing().state(heading_marker).angle, 20, 1e-6);

    // The knob's halves send the host's events, on click and on release.
    take_events();
    EXPECT_TRUE(click(homing(), knob_down_x, knob_y).sent_event);
    click(homing(), knob_down_x, knob_y, host::mouse_flags::left_release);
    click(homing(), knob_up_x, knob_y);
    // Two events down, from the click and its release, and one up from the single click on the
    // other half.
    EXPECT_EQ(take_events(), (Events{{heading_marker_down, 0}, {heading_marker_down, 0}, {heading_marker_up, 0}}));
    EXPECT_EQ(host().hover(homing(), knob_down_x, knob_y).help_id, 0xAB33u);
    EXPECT_EQ(host().hover(homing(), 120, 100).help_id, 0xA704u);
    EXPECT_EQ(host().hover(homing(), 150, 200).help_id, 0xAB5Bu);
}

// One click moves the selected heading by one degree and wraps at north: 0 goes down to 359, and
// two clicks up bring it to 1.
TEST_F(HomingTest, KnobMovesTheMarkerWithTheAircraftModel) {
    restart_with_aircraft_model();
    set(heading, 0);
    set(selected_heading, 0);
    click(homing(), knob_down_x, knob_y);
    frames(1);
    EXPECT_DOUBLE_EQ(value(heading_marker), 359);
    click(homing(), knob_up_x, knob_y);
    click(homing(), knob_up_x, knob_y);
    frames(1);
    EXPECT_DOUBLE_EQ(value(heading_marker), 1);
}

// The three numbers are the flags in the order distance, NAV 2, NAV 1, with 0 for shown and -1 for
// hidden.
struct HomingFlagCase {
    const char* name;
    Tokens tokens;  // over the healthy aircraft
    double distance, nav2, nav1;
};

// Distance follows NAV 1 here (the ILS/TACAN lever at rest).
const HomingFlagCase homing_flag_cases[] = {
    {"healthy", {}, -1, -1, -1},
    {"NAV 1 signal 255", {{nav1_signal, 255}}, -1, -1, 0},
    {"NAV 1 signal 256", {{nav1_signal, 256}}, -1, -1, -1},
    {"NAV 2 signal 255", {{nav2_signal, 255}}, -1, 0, -1},
    {"failure 279", {{failure_279, 1}}, 0, 0, 0},
    {"failure 285", {{failure_285, 1}}, 0, 0, 0},
    {"bus at 19.9 V", {{bus_voltage, 19.9}}, 0, 0, 0},
    {"bus at 20 V", {{bus_voltage, 20}}, -1, -1, -1},
    {"GPS on NAV 1 without signal or distance", {{gps_drives_nav, 1}, {nav1_signal, 0}, {dme1_distance, -1}}, -1, -1, -1},
    {"GPS on NAV 1 with failure 285", {{gps_drives_nav, 1}, {failure_285, 1}}, 0, 0, 0},
    {"no NAV 1 distance", {{dme1_distance, -1}}, 0, -1, -1},
    {"no NAV 2 distance", {{dme2_distance, -1}}, -1, -1, -1},
};

// GPS on NAV 1 stands in for both its signal and its distance, so the flags stay hidden with
// signal 0 and distance -1. It does not override a failure: with failure 285 all three show.
TEST_F(HomingTest, FlagsWithDistanceOnNav1) {
    for (const HomingFlagCase& c : homing_flag_cases) {
        SCOPED_TRACE(c.name);
        set_healthy();
        set_all(c.tokens);
        frames(1);
        EXPECT_EQ(value(distance_flag), c.distance);
        EXPECT_EQ(value(nav2_flag), c.nav2);
        EXPECT_EQ(value(nav1_flag), c.nav1);
        // Ties the value to the picture: the image is drawn at 0 and nothing is drawn at -1. Both
        // NAV flags share image 2060.
        const std::pair<std::size_t, std::uint32_t> flags[] = {{distance_flag, 2070}, {nav2_flag, 2060}, {nav1_flag, 2060}};
        for (auto [element, image] : flags)
            EXPECT_EQ(homing().state(element).image_drawn,
                      value(element) == 0 ? std::optional<std::uint32_t>(image) : std::nullopt)
                << element;
    }
}

TEST_F(HomingTest, DistanceFlagFollowsNav2WhenTheLeverIsOver) {
    const std::pair<Tokens, double> cases[] = {
        {{}, -1},
        {{{dme2_distance, -1}}, 0},
        {{{dme1_distance, -1}}, -1},
        {{{gps_drives_nav, 1}, {dme2_distance, -1}}, 0},  // no GPS step for NAV 2
    };
    // Done once before the loop, because the lever stays over while set_healthy changes tokens
    // only.
    select_nav2_distance();
    for (const auto& [tokens, expected] : cases) {
        // Puts the distance source back to 1, so it has to be set to 2 again to agree with the
        // lever.
        set_healthy();
        set(selected_dme, 2);
        set_all(tokens);
        frames(1);
        EXPECT_EQ(value(distance_flag), expected) << tokens.size();
    }
}

TEST_F(HomingTest, PowerOffShowsTheFlagsAndParksThePointers) {
    set_healthy();
    // Both receivers must be off for the checks below, so the test is skipped if either gauge
    // cannot be placed.
    if (!switch_off_with("Pelmar_NAV_COM_1") || !switch_off_with("Pelmar_NAV_COM_2"))
        GTEST_SKIP() << "the NAV/COM heads are not in the module yet";
    frames(1);
    EXPECT_DOUBLE_EQ(value(nav1_pointer), parked);
    EXPECT_DOUBLE_EQ(value(nav2_pointer), parked);
    EXPECT_EQ(value(nav1_flag), 0);
    EXPECT_EQ(value(nav2_flag), 0);
    EXPECT_EQ(value(distance_flag), 0);
}

// The lever at NAV 1 keeps asking for distance source 1, once per drawn
// frame, until the simulator reports it.
TEST_F(HomingTest, KeepsTheDistanceSourceOnTheChosenReceiver) {
    // Makes every flag condition good first, since the indicator does not ask for a source while a
    // failure is set. The source is then put at 2 against the lever's 1.
    set_healthy();
    set(selected_dme, 2);
    take_events();
    // Without the aircraft model the event does not change the token, so the mismatch lasts and
    // each of the three frames asks again.
    frames(3);
    ASSERT_EQ(host().key_events().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(host().key_events()[i].id, select_dme1);
        EXPECT_EQ(host().key_events()[i].value, 0);
        // Consecutive frame numbers rule out two events in one frame followed by a frame with
        // none.
        EXPECT_EQ(host().key_events()[i].frame, host().key_events()[0].frame + i);
    }
    take_events();
    set(selected_dme, 1);
    // The source now agrees with the lever, so the requests stop.
    frames(2);
    EXPECT_TRUE(take_events().empty());

    // A failure hides the question too.
    set(selected_dme, 2);
    set(failure_279, 1);
    // The source is wrong again, but nothing is sent while failure 279 is set.
    frames(1);
    EXPECT_TRUE(take_events().empty());
    set(failure_279, 0);

    // Lever over to NAV 2: now source 1 is the wrong one.
    select_nav2_distance();
    // The source is still 2 from the failure step, which is right for the lever's new position, so
    // no event is due.
    frames(1);
    EXPECT_TRUE(take_events().empty());
    set(selected_dme, 1);
    frames(2);
    EXPECT_EQ(take_events(), (Events{{select_dme2, 0}, {select_dme2, 0}}));
}

// Here the event does reach the token, so the first frame's request settles the source and the
// other two frames stay quiet. The same holds in the other direction after the lever moves.
TEST_F(HomingTest, WithTheAircraftModelOneEventSettlesTheSource) {
    restart_with_aircraft_model();
    set_healthy();
    set(selected_dme, 2);
    frames(3);
    EXPECT_EQ(take_events(), (Events{{select_dme1, 0}}));
    EXPECT_DOUBLE_EQ(host().variables().get(selected_dme), 1);
    select_nav2_distance();
    frames(3);
    EXPECT_EQ(take_events(), (Events{{select_dme2, 0}}));
    EXPECT_DOUBLE_EQ(host().variables().get(selected_dme), 2);
}

}  // namespace
