// The traffic collector linked straight into the test, over a host table and a
// traffic interface made here: geometry, trends and threat levels, the
// reading modes, and what a refresh keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instruments/tests/fake_traffic.h"
#include "instruments/traffic/traffic_collector.h"

namespace {

using namespace traffic_testing;
using pelmar::TrafficCollector;
using pelmar::TrafficRecord;

// Gives each test a fresh sky and a fresh host. The collector is left to the test, because
// resolving variables happens on construction and some tests change the fakes before that.
class TrafficCollectorTest : public ::testing::Test {
protected:
    // Another aircraft straight above the user (slant range = height difference).
    void above(std::uint32_t id, double height, double engine = 1.0) {
        // A second call with the same id moves the same aircraft, which is how the trend tests
        // produce a before and an after.
        Aircraft& a = traffic_.aircraft[id];
        a.indicated_altitude = fake_.user_altitude + height;
        a.engine = engine;
    }

    // Looks a record up by object id, so that the tests don't depend on the order in which the
    // collector stores records. Returns nullptr if the id is absent.
    static const TrafficRecord* find(const TrafficCollector& collector, std::uint32_t id) {
        for (std::uint32_t i = 0; i < collector.count(); ++i)
            if (collector.records()[i].object_id == id) return &collector.records()[i];
        return nullptr;
    }

    FakeTraffic traffic_;
    FakeHost fake_;
    // Declared last because it refers to the two fakes: it is built after them and destroyed
    // before them.
    FakeHostScope scope_{fake_, traffic_};
};

// The other aircraft's position comes first and the user's second. Swapping the pairs leaves the
// distance unchanged but turns the course round.
TEST(GreatCircle, DistanceAndBearingFromTheUser) {
    struct Case {
        const char* what;
        double other_latitude, other_longitude, user_latitude, user_longitude;
        double distance, course;
    };
    // Half a degree of longitude at 45 north is 30 nm times cos 45, or 21.21 nm. The course there
    // is 89.82 and not 90, because a great circle towards the east sets off slightly to the north.
    // For identical positions there is no real direction, and 180 is the value to expect.
    const Case cases[] = {
        {"one degree north on a meridian", 1.0, 0.0, 0.0, 0.0, 60.0, 0.0},
        {"one degree south on a meridian", 50.0, 7.0, 51.0, 7.0, 60.0, 180.0},
        {"due east on the equator", 0.0, 1.0, 0.0, 0.0, 60.0, 90.0},
        {"due west on the equator", 0.0, -1.0, 0.0, 0.0, 60.0, 270.0},
        {"due east at 45 north", 45.0, 10.5, 45.0, 10.0, 21.21, 89.82},
        {"due west at 45 north", 45.0, 9.5, 45.0, 10.0, 21.21, 270.18},
        {"identical positions", 47.5, 8.5, 47.5, 8.5, 0.0, 180.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pelmar::GreatCircle result =
            pelmar::great_circle(c.other_latitude, c.other_longitude, c.user_latitude, c.user_longitude);
        EXPECT_NEAR(result.distance, c.distance, 0.01);
        EXPECT_NEAR(result.course, c.course, 0.01);
    }
}

// Constructing the collector is enough to resolve the names, as no update is made here. The order
// is compared too, variables before units.
TEST_F(TrafficCollectorTest, ResolvesTheNineVariablesThenTheFourUnitsInOrder) {
    TrafficCollector collector;
    std::vector<std::string> expected = variable_names;
    expected.insert(expected.end(), unit_names.begin(), unit_names.end());
    EXPECT_EQ(traffic_.resolved, expected);
}

TEST_F(TrafficCollectorTest, WithoutProviderOrInterfaceNothingIsCollected) {
    // An aircraft is present, so a result of zero can't come from an empty sky.
    above(7, 1000.0);
    traffic_.has_interface = false;
    TrafficCollector without_interface;
    EXPECT_EQ(without_interface.update(100, 144.0), 0u);
    // Without an interface there is nothing to resolve names with, and none may have been asked
    // for.
    EXPECT_TRUE(traffic_.resolved.empty());
    fake_.provider = nullptr;
    TrafficCollector without_provider;
    EXPECT_EQ(without_provider.update(100, 144.0), 0u);
    EXPECT_EQ(without_provider.count(), 0u);
}

// Five aircraft are offered and three are allowed. The inflated claim checks that the count is
// limited by the maximum passed in and not by what the interface reports, which would run past the
// records.
TEST_F(TrafficCollectorTest, AsksForTheRadiusInMetresAndKeepsAtMostTheMaximum) {
    for (std::uint32_t id = 1; id <= 5; ++id) above(id, 1000.0 * id);
    traffic_.claim_extra = 1000;  // an interface that reports more than it may write
    TrafficCollector collector;
    EXPECT_EQ(collector.update(3, 144.0), 3u);
    EXPECT_EQ(collector.count(), 3u);
    // 144 nm becomes about 266,666.7 m. The factor is 1851.85 m per mile, not the 1852 m of the
    // international nautical mile, and the tolerance is tight enough to tell them apart.
    EXPECT_NEAR(traffic_.last_radius, 144.0 * 1851.8518518518517, 1e-6);
}

TEST_F(TrafficCollectorTest, ModeZeroReadsIndicatedAltitudeCallsignEngineAndVelocities) {
    fake_.user_latitude = 10.0;
    Aircraft& a = traffic_.aircraft[42];
    // The true altitude, heading and label hold values that would show up in the record if mode 0
    // read the wrong variable.
    a = {.latitude = 10.0, .longitude = 0.0, .indicated_altitude = 10450.0, .true_altitude = 99999.0,
         .velocity_north = -100.0, .velocity_east = 100.0, .heading = 12.0, .atc_id = "ABCDEFGHIJKLMNOP",
         .label = "label", .engine = 0.0};
    TrafficCollector collector;
    ASSERT_EQ(collector.update(100, 144.0), 1u);
    const TrafficRecord& r = collector.records()[0];
    EXPECT_EQ(r.object_id, 42u);
    EXPECT_DOUBLE_EQ(r.altitude, 10450.0);
    // The difference to the user's altitude: 10450 ft against 10000 ft gives 450.
    EXPECT_DOUBLE_EQ(r.relative_altitude, 450.0);
    // The sixteen-letter id is cut to ten characters and still ends in a terminator.
    EXPECT_STREQ(r.callsign, "ABCDEFGHIJ");
    EXPECT_DOUBLE_EQ(r.engine_running, 0.0);
    // South and east in equal parts points to 135 degrees, and the speed is the length of the
    // vector, the square root of 100² + 100².
    EXPECT_NEAR(r.track, 135.0, 1e-9);
    EXPECT_NEAR(r.ground_speed, 141.4213562, 1e-6);
    EXPECT_EQ(r.threat_level, 0);  // no previous record: no trend, whatever the engine
}

// The four main directions check both the argument order of the arctangent and that negative
// angles are brought into 0 to 360: pure west must give 270, not -90.
TEST_F(TrafficCollectorTest, TrackComesFromTheVelocities) {
    struct Case {
        double north, east, track;
    };
    const Case cases[] = {{100.0, 0.0, 0.0}, {0.0, 100.0, 90.0}, {-100.0, 0.0, 180.0}, {0.0, -100.0, 270.0}};
    for (const Case& c : cases) {
        traffic_.aircraft[1] = {.velocity_north = c.north, .velocity_east = c.east};
        // A new collector for each case, so that no earlier record of aircraft 1 can influence the
        // result.
        TrafficCollector collector;
        ASSERT_EQ(collector.update(100, 144.0), 1u);
        EXPECT_NEAR(collector.records()[0].track, c.track, 1e-9) << c.north << ", " << c.east;
    }
}

TEST_F(TrafficCollectorTest, ModeOneReadsTrueAltitudeLabelAndHeadingAndTakesSpeedFromMovement) {
    traffic_.mode = 1;
    // The indicated altitude, velocities, id and engine state are all set to values that mode 1
    // must not pick up. The long label shows the same ten-character limit as in mode 0.
    traffic_.aircraft[5] = {.latitude = 0.0, .indicated_altitude = 1.0, .true_altitude = 12000.0,
                            .velocity_north = 300.0, .velocity_east = 300.0, .heading = 275.0,
                            .atc_id = "ATC", .label = "A very long aircraft title", .engine = 0.0};
    traffic_.aircraft[6] = {.latitude = 0.5, .true_altitude = 8000.0, .label = nullptr};
    TrafficCollector collector;
    ASSERT_EQ(collector.update(100, 144.0), 2u);
    const TrafficRecord* first = find(collector, 5);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->altitude, 12000.0);
    EXPECT_STREQ(first->callsign, "A very lon");
    EXPECT_DOUBLE_EQ(first->engine_running, 1.0);
    EXPECT_DOUBLE_EQ(first->velocity_north, 0.0);
    EXPECT_DOUBLE_EQ(first->track, 275.0);
    EXPECT_DOUBLE_EQ(first->ground_speed, 0.0);  // no previous position yet
    // A label that is null gives an empty callsign.
    EXPECT_STREQ(find(collector, 6)->callsign, "");

    // One nautical mile (a minute of latitude) in ten seconds: 360 knots;
    // standing still: 1 knot.
    traffic_.aircraft[5].latitude = 1.0 / 60.0;
    // Speed is distance over elapsed time, so the clock has to move: 1 nm in 10 s times 3600 gives
    // 360 knots.
    fake_.seconds = 10.0;
    ASSERT_EQ(collector.update(100, 144.0), 2u);
    EXPECT_NEAR(find(collector, 5)->ground_speed, 360.0, 0.01);
    EXPECT_DOUBLE_EQ(find(collector, 6)->ground_speed, 1.0);
    // There is a previous record now, so an engine read as 0 would give -1. The level 0 shows that
    // the 0.0 set above was not used.
    EXPECT_EQ(find(collector, 5)->threat_level, 0);  // mode 1 engines always run
}

// Closure rate is the loss of slant range per second, and slant range divided by it is the time
// left. From 3000 ft at 100 ft/s that is 30 s, an advisory; from 1900 ft it is 19 s, a warning.
// Both limits, 35 s and 20 s, belong to the more serious level.
TEST_F(TrafficCollectorTest, ThreatLevelsFollowClosureRateOverSlantRange) {
    struct Case {
        const char* what;
        double before, after;  // height above the user at the two refreshes
        double engine;
        double closure;
        std::int32_t level;
    };
    const Case cases[] = {
        {"100 ft/s from 3000 ft: advisory", 3100.0, 3000.0, 1.0, 100.0, 1},
        {"100 ft/s from 1900 ft: warning", 2000.0, 1900.0, 1.0, 100.0, 2},
        {"at 35 s exactly: advisory", 3600.0, 3500.0, 1.0, 100.0, 1},
        {"at 36 s: none", 3700.0, 3600.0, 1.0, 100.0, 0},
        {"at 20 s exactly: warning", 2100.0, 2000.0, 1.0, 100.0, 2},
        {"going away", 1000.0, 1100.0, 1.0, -100.0, 0},
        {"below, closing fast", -3000.0, -1000.0, 1.0, 2000.0, 2},
        {"engine off, however fast", 5000.0, 1000.0, 0.0, 4000.0, -1},
    };
    // Ids follow the case order, and each later loop restarts at 1, so every case meets its own
    // aircraft again.
    std::uint32_t id = 1;
    for (const Case& c : cases) above(id++, c.before, c.engine);
    fake_.seconds = 100.0;
    TrafficCollector collector;
    collector.update(100, 144.0);
    id = 1;
    for (const Case& c : cases) above(id++, c.after, c.engine);
    above(99, 500.0);  // a newcomer close by: no trend yet
    // Exactly one second after the first refresh, so the closure in ft/s equals the change in
    // height.
    fake_.seconds = 101.0;
    ASSERT_EQ(collector.update(100, 144.0), std::size(cases) + 1);
    id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrafficRecord* r = find(collector, id++);
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->slant_range, std::fabs(c.after), 1e-9);
        EXPECT_NEAR(r->closure_rate, c.closure, 1e-9);
        EXPECT_EQ(r->threat_level, c.level);
    }
    EXPECT_EQ(find(collector, 99)->closure_rate, 0.0);
    EXPECT_EQ(find(collector, 99)->threat_level, 0);
}

// The clock stands still between the two refreshes. The aircraft is 2100 ft nearer, but a rate
// would need a division by zero seconds, so both trend values stay 0.
TEST_F(TrafficCollectorTest, NoTrendWhenTimeHasNotAdvanced) {
    above(1, 3100.0);
    TrafficCollector collector;
    collector.update(100, 144.0);
    above(1, 1000.0);
    collector.update(100, 144.0);
    EXPECT_EQ(collector.records()[0].closure_rate, 0.0);
    EXPECT_EQ(collector.records()[0].threat_level, 0);
}

// The cut lies between 2 and 4 ft. The radar skips records with a slant range of 3 or less, so the
// zero keeps the user's own aircraft off the screen.
TEST_F(TrafficCollectorTest, TheUsersOwnAircraftHasNoSlantRangeOrDistance) {
    traffic_.aircraft[1] = {.latitude = 0.0, .longitude = 0.0, .indicated_altitude = 10002.0};  // 2 ft away
    traffic_.aircraft[2] = {.latitude = 0.0, .longitude = 0.0, .indicated_altitude = 10004.0};
    TrafficCollector collector;
    collector.update(100, 144.0);
    EXPECT_EQ(find(collector, 1)->slant_range, 0.0);
    EXPECT_DOUBLE_EQ(find(collector, 2)->slant_range, 4.0);
}

TEST_F(TrafficCollectorTest, ARefreshThatFindsNobodyKeepsThePreviousList) {
    above(3, 1000.0);
    above(4, 2000.0);
    TrafficCollector collector;
    ASSERT_EQ(collector.update(100, 144.0), 2u);
    traffic_.aircraft.clear();
    fake_.seconds = 1.0;
    // The return value tells how many were found this time, while count() tells how many records
    // are held. After an empty refresh they differ: 0 against 2.
    EXPECT_EQ(collector.update(100, 144.0), 0u);
    ASSERT_EQ(collector.count(), 2u);
    EXPECT_NE(find(collector, 3), nullptr);
    EXPECT_NE(find(collector, 4), nullptr);
}

}  // namespace
