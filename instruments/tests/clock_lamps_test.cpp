// Marker lamps with their test, the outside air temperature gauge, the clock
// with chronograph and bezel, and the annunciator's lamp rules, run through
// the panel host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using Tokens = std::vector<std::pair<host::TokenId, double>>;
using Image = std::optional<std::uint32_t>;

using ClockLampsTest = panelhost::testing::GaugeTest;

// ---------------------------------------------------------------------------
// Marker lamps

constexpr host::TokenId marker_beacon = 354;

// Element indices in tree order, as state() takes them; the background is element 0.
enum : std::size_t { marker_background, test_lamps, outer_lamp, middle_lamp, inner_lamp };

// A point inside the mouse area that starts the lamp test.
constexpr int test_area_x = 15, test_area_y = 15;

TEST_F(ClockLampsTest, MarkerLampFollowsTheBeacon) {
    panelhost::GaugeInstance& lamps = place("Pelmar_Instr!Marker_Lights");
    struct Case {
        double beacon;
        Image outer, middle, inner;
    };
    // Beacon values 1, 2 and 3 each light one lamp; 0 and 4, just outside that range, light none.
    // An empty image means nothing was drawn.
    const Case cases[] = {
        {0, {}, {}, {}}, {1, 440, {}, {}}, {2, {}, 450, {}}, {3, {}, {}, 460}, {4, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beacon);
        set(marker_beacon, c.beacon);
        frames(1);
        EXPECT_EQ(lamps.state(outer_lamp).image_drawn, c.outer);
        EXPECT_EQ(lamps.state(middle_lamp).image_drawn, c.middle);
        EXPECT_EQ(lamps.state(inner_lamp).image_drawn, c.inner);
        // The test image is an element of its own and stays dark whatever the beacon says.
        EXPECT_EQ(lamps.state(test_lamps).image_drawn, Image{});
    }
    EXPECT_EQ(host().hover(lamps, 15, 60).help_id, 0xAB48u);
    EXPECT_EQ(host().hover(lamps, 15, 100).help_id, 0xAB49u);
}

// The test image shows for 17 updates after the last call, and a release is
// a call of its own.
TEST_F(ClockLampsTest, MarkerTestShowsAllLampsFor17Updates) {
    panelhost::GaugeInstance& lamps = place("Pelmar_Instr!Marker_Lights");
    set(marker_beacon, 2);
    // With the beacon at 2 the middle lamp is lit before the test, so the loop below can show that
    // the test image leaves it alone.
    frames(1);
    EXPECT_EQ(lamps.state(test_lamps).values.at(0), -1);

    EXPECT_TRUE(click(lamps, test_area_x, test_area_y).called_function);
    for (int update = 1; update <= 17; ++update) {
        frames(1);
        EXPECT_EQ(lamps.state(test_lamps).image_drawn, Image(470)) << update;
        EXPECT_EQ(lamps.state(middle_lamp).image_drawn, Image(450)) << update;
    }
    frames(1);
    EXPECT_EQ(lamps.state(test_lamps).values.at(0), -1);
    EXPECT_EQ(lamps.state(test_lamps).image_drawn, Image{});

    click(lamps, test_area_x, test_area_y);
    // Ten of the 17 updates pass before the release. Had the release not restarted the count, the
    // image would go dark after seven more; instead it is still drawn after 17.
    frames(10);
    click(lamps, test_area_x, test_area_y, host::mouse_flags::left_release);
    frames(17);
    EXPECT_EQ(lamps.state(test_lamps).image_drawn, Image(470));
    frames(1);
    EXPECT_EQ(lamps.state(test_lamps).image_drawn, Image{});
}

// ---------------------------------------------------------------------------
// Outside air temperature

// Direction from the needle's position to a dial point, 0 up, clockwise.
double direction(double from_x, double from_y, double to_x, double to_y) {
    // Screen y grows downwards, so the y difference is taken the other way round and atan2 gets x
    // first. From 100, 129 to 36, 76 that is atan2(-64, 53), about -50.4, which becomes 309.6.
    double degrees = std::atan2(to_x - from_x, from_y - to_y) * 180 / M_PI;
    return degrees < 0 ? degrees + 360 : degrees;
}

TEST_F(ClockLampsTest, TemperatureNeedleStopsAtTheEndsOfTheScale) {
    panelhost::GaugeInstance& oat = place("Pelmar_Instr!OAT_Indicator");
    constexpr host::TokenId temperature = 341;
    // The expected angles come from the end marks on the dial, about 309.6 and 50.1 degrees. The
    // values -60 and 80 lie past the scale and must give the same angles as -50 and 50.
    const std::pair<double, double> cases[] = {
        {-60, direction(100, 129, 36, 76)}, {-50, direction(100, 129, 36, 76)}, {0, 0},
        {50, direction(100, 129, 167, 73)}, {80, direction(100, 129, 167, 73)},
    };
    for (auto [celsius, angle] : cases) {
        SCOPED_TRACE(celsius);
        set(temperature, celsius);
        frames(1);
        EXPECT_NEAR(oat.state(1).angle, angle, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Clock

constexpr host::TokenId time_of_day = 557;
// The chronograph counts by this token, the hands by time_of_day; the tests set the two
// separately.
constexpr host::TokenId running_time = 604;

enum : std::size_t { face, bezel, hour_hand, minute_hand, minute_counter, seconds_hand, clock_glass };

constexpr int start_stop_x = 120, start_stop_y = 310;
constexpr int reset_x = 210, reset_y = 320;
constexpr int bezel_up_x = 20, bezel_down_x = 230, bezel_y = 120;

// Brings an angle into 0 up to but not including 360, negative ones too: 366 gives 6 and -6 gives
// 354.
double turn(double degrees) { return std::fmod(std::fmod(degrees, 360) + 360, 360); }

TEST_F(ClockLampsTest, HandsShowTheTimeOfDay) {
    panelhost::GaugeInstance& clock = place("Pelmar_Instr!Breguet_Timer");
    set(time_of_day, 3 * 3600 + 1800);  // 3:30
    frames(1);
    // 12600 s of a 43200 s turn is 105 degrees, so the hour hand moves on between the hours
    // instead of staying at 90.
    EXPECT_NEAR(clock.state(hour_hand).angle, 105, 1e-6);
    EXPECT_NEAR(clock.state(minute_hand).angle, 180, 1e-6);
}

TEST_F(ClockLampsTest, ChronographHoldsTheTimeItRan) {
    panelhost::GaugeInstance& clock = place("Pelmar_Instr!Breguet_Timer");
    set(running_time, 100);
    // A running time of 100 while stopped must not show; the later start counts from there.
    frames(1);
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 0);

    EXPECT_TRUE(click(clock, start_stop_x, start_stop_y).called_function);
    set(running_time, 161.7);
    frames(1);
    // 161.7 - 100 is 61.7 s, shown as whole seconds.
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 61);
    EXPECT_EQ(clock.state(minute_counter).values.at(0), 61);

    // Stopped: time goes on, the chronograph holds 61 s.
    click(clock, start_stop_x, start_stop_y);
    set(running_time, 500);
    frames(5);
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 61);
    EXPECT_EQ(clock.state(minute_counter).values.at(0), 61);
    EXPECT_NEAR(clock.state(seconds_hand).angle, turn(61 * 6), 1e-6);      // a second past the top
    // The counter makes one turn in 900 s, so 61 s is 24.4 degrees.
    EXPECT_NEAR(clock.state(minute_counter).angle, 61.0 / 900 * 360, 1e-6);

    // Started again, it goes on from 61 s.
    click(clock, start_stop_x, start_stop_y);
    set(running_time, 510);
    frames(1);
    // Only the 10 s from 500 to 510 are added; the time spent stopped does not count.
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 71);

    // Reset while running sets it to 0 and it runs on from there.
    click(clock, reset_x, reset_y);
    frames(1);
    EXPECT_LT(clock.state(seconds_hand).values.at(0), 1);
    set(running_time, 520.5);
    frames(1);
    // 520.5 - 510 is 10.5 s since the reset, again cut to whole seconds.
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 10);

    // Reset while stopped, release included.
    click(clock, start_stop_x, start_stop_y);
    click(clock, reset_x, reset_y);
    click(clock, reset_x, reset_y, host::mouse_flags::left_release);
    frames(1);
    EXPECT_EQ(clock.state(seconds_hand).values.at(0), 0);
    EXPECT_EQ(clock.state(minute_counter).values.at(0), 0);
}

TEST_F(ClockLampsTest, BezelStepsOncePerCallAndWrapsBySign) {
    panelhost::GaugeInstance& clock = place("Pelmar_Instr!Breguet_Timer");
    // Runs a frame before reading, since the clicks show in the element only after an update.
    auto rotation = [&] {
        frames(1);
        return clock.state(bezel).rotation;
    };
    click(clock, bezel_down_x, bezel_y);
    EXPECT_DOUBLE_EQ(rotation(), -6);
    click(clock, bezel_down_x, bezel_y, host::mouse_flags::left_release);
    // The release is a call of its own and steps again, so a full press and release turns the
    // bezel by 12 degrees.
    EXPECT_DOUBLE_EQ(rotation(), -12);
    for (int i = 0; i < 57; ++i) click(clock, bezel_down_x, bezel_y);
    // 2 + 57 = 59 steps of 6 degrees, the furthest it goes before wrapping. The next step gives 0,
    // not -360.
    EXPECT_DOUBLE_EQ(rotation(), -59 * 6);
    click(clock, bezel_down_x, bezel_y);
    EXPECT_DOUBLE_EQ(rotation(), 0);

    for (int i = 0; i < 59; ++i) click(clock, bezel_up_x, bezel_y);
    EXPECT_DOUBLE_EQ(rotation(), 59 * 6);
    click(clock, bezel_up_x, bezel_y);
    EXPECT_DOUBLE_EQ(rotation(), 0);
    // From below zero an up step goes towards zero, not round.
    click(clock, bezel_down_x, bezel_y);
    click(clock, bezel_down_x, bezel_y);
    click(clock, bezel_up_x, bezel_y);
    // Two steps down and one up leave -1 step; the negative sign is kept and not turned into 354.
    EXPECT_DOUBLE_EQ(rotation(), -6);
}

// ---------------------------------------------------------------------------
// Annunciator

enum : std::size_t {
    // Also in tree order. The final lamp_count is not a lamp but the number of elements, 9 with
    // the panel, and must stay last.
    annunciator_panel, lamp_868, lamp_576, lamp_566, hydraulic_lamp, lamp_900, lamp_899, fire_lamp_2,
    fire_lamp_1, lamp_count,
};

// Indexed by the enumerators above; entry 0 is the panel's own image.
const std::uint32_t lamp_images[lamp_count] = {6100, 6220, 6200, 6200, 6140, 6120, 6120, 6110, 6110};

// Every input quiet: no lamp lit.
const Tokens quiet = {{868, 0}, {869, 0},   {576, 1},   {566, 1}, {732, 20000},
                      {734, 20000}, {900, 500}, {899, 500}, {888, 0}, {887, 0}};

struct LampCase {
    const char* name;
    Tokens tokens;  // over the quiet panel
    std::size_t lamp;
    double value;  // of that lamp; every other lamp stays dark
};

// The cases sit on both sides of each limit. The limits are strict: 14399.9 lights and 14400 does
// not. Either of 868 and 869 lights the first lamp, and either of 732 and 734 the hydraulic one. A
// fire lamp returns its token less one, so 2 gives 1, an index without an image, and nothing is
// drawn.
const LampCase lamp_cases[] = {
    {"868 just above 0", {{868, 0.001}}, lamp_868, 0},
    {"868 below 0", {{868, -1}}, lamp_868, -1},
    {"869 above 0", {{869, 1}}, lamp_868, 0},
    {"576 at 0", {{576, 0}}, lamp_576, 0},
    {"576 at 0.5", {{576, 0.5}}, lamp_576, -1},
    {"566 at 0", {{566, 0}}, lamp_566, 0},
    {"732 just below 14400", {{732, 14399.9}}, hydraulic_lamp, 0},
    {"732 at 14400", {{732, 14400}}, hydraulic_lamp, -1},
    {"734 just below 14400", {{734, 14399}}, hydraulic_lamp, 0},
    {"900 just below 418", {{900, 417.9}}, lamp_900, 0},
    {"900 at 418", {{900, 418}}, lamp_900, -1},
    {"899 just below 418", {{899, 417.9}}, lamp_899, 0},
    {"899 at 418", {{899, 418}}, lamp_899, -1},
    {"fire 888", {{888, 1}}, fire_lamp_2, 0},
    {"fire 888 at 2 is past the lamp's only image", {{888, 2}}, fire_lamp_2, 1},
    {"fire 887", {{887, 1}}, fire_lamp_1, 0},
};

TEST_F(ClockLampsTest, AnnunciatorLampRules) {
    panelhost::GaugeInstance& panel = place("Pelmar_Instr!Annunciator");
    // Asserted because the next loop and the lamp loops index up to lamp_count.
    ASSERT_EQ(panel.elements().size(), lamp_count);
    for (std::size_t i = 0; i < lamp_count; ++i) EXPECT_EQ(panel.elements()[i]->image_id, lamp_images[i]) << i;

    for (const LampCase& c : lamp_cases) {
        SCOPED_TRACE(c.name);
        // The quiet values go in first for every case, which undoes the previous one; the case's
        // own tokens then override them.
        for (auto [token, value] : quiet) set(token, value);
        for (auto [token, value] : c.tokens) set(token, value);
        frames(1);
        // Goes over all lamps, so a token that also lit a neighbour would be caught.
        for (std::size_t lamp = lamp_868; lamp < lamp_count; ++lamp) {
            const double expected = lamp == c.lamp ? c.value : -1;
            EXPECT_EQ(panel.state(lamp).values.at(0), expected) << lamp;
            EXPECT_EQ(panel.state(lamp).image_drawn, expected == 0 ? Image(lamp_images[lamp]) : Image{}) << lamp;
        }
    }
}

}  // namespace
