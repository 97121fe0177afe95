// The aircraft model's engines and lever quadrant: what the start, fuel
// valve, pump, lever and flap events do to the tokens, and how an engine
// runs over time once the model has taken it over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "panelhost/sim/aircraft_model.h"

namespace {

using panelhost::EngineSpool;
using panelhost::KeyEvent;
using panelhost::Variables;

// Drives two engines through their key events and then lets time pass in fixed frames. An event
// goes both to the EngineSpool, which notes it, and to apply_aircraft_event, which changes the
// tokens; N2, exhaust and oil then move as spool.advance runs. A start or fuel valve event makes
// the spool take that engine over, and until then its tokens are left alone. The rows hold each
// engine's token and event numbers, so one test body can serve both. All steps of a test share the
// fixture's Variables and EngineSpool.
struct Engine {
    const char* name;
    host::TokenId throttle, centre_lever, pump, starter, n2, valve, exhaust, oil;
    host::EventId start, valve_toggle, pump_set, throttle_back, centre_lever_set;
};

const Engine engines[] = {
    {"engine 1", 558, 559, 560, 563, 625, 895, 567, 562, 66300, 66494, 65919, 65966, 65923},
    {"engine 2", 568, 569, 570, 573, 644, 896, 577, 572, 66301, 66495, 65920, 65971, 65924},
};

constexpr host::TokenId flap_lever = 328;
constexpr host::TokenId flap_position = 330;
constexpr host::EventId flaps_up_one = 65759;
constexpr host::EventId flaps_down_one = 65758;

constexpr double frame_s = 1.0 / 18.0;
constexpr double ambient_rankine = 518.67;

class AircraftEnginesTest : public ::testing::Test {
protected:
    bool send(host::EventId id, std::int32_t value = 0) {
        const KeyEvent event{id, value, 0};
        // Without this the spool would not learn of start and valve events, and advance would
        // leave the engine alone.
        spool.note(event);
        return panelhost::apply_aircraft_event(event, v);
    }
    void run(double seconds) {
        // At 18 frames a second, run(5) makes 90 calls. The count is rounded because the division
        // may come out just under a whole number, and truncation would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / frame_s)); ++i) spool.advance(v, frame_s);
    }
    // Runs until N2 first reaches `n2` (at most `limit` s); the time it took.
    double run_until(const Engine& e, double n2, double limit = 120) {
        double t = 0;
        // If the engine never gets there, the loop ends and the caller sees a time of about the
        // limit.
        while (v.get(e.n2) < n2 && t < limit) {
            spool.advance(v, frame_s);
            t += frame_s;
        }
        return t;
    }

    Variables v;
    EngineSpool spool;
};

TEST_F(AircraftEnginesTest, AnEngineNeverStartedKeepsItsScenarioTokens) {
    for (const Engine& e : engines) {
        v.set(e.n2, 95);
        v.set(e.exhaust, 1400);
        v.set(e.oil, 8000);
    }
    ASSERT_TRUE(send(65820, 8192));  // a throttle event alone takes over nothing
    ASSERT_TRUE(send(engines[0].pump_set, 16384));
    run(5);
    for (const Engine& e : engines) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(v.get(e.n2), 95);
        EXPECT_EQ(v.get(e.exhaust), 1400);
        EXPECT_EQ(v.get(e.oil), 8000);
    }
    // The valve token starts at 0, so this toggle opens it. With the lever at 0 idle is 62, so an
    // engine put at 95 has to fall.
    ASSERT_TRUE(send(engines[1].valve_toggle));
    run(1);
    EXPECT_EQ(v.get(engines[0].n2), 95) << "the other engine";
    EXPECT_LT(v.get(engines[1].n2), 95) << "taken over: it burns and settles towards idle";
}

TEST_F(AircraftEnginesTest, AStartWithFuelLightsAcceleratesToIdleAndTheStarterDropsOut) {
    for (const Engine& e : engines) {
        SCOPED_TRACE(e.name);
        // The second engine needs the same blank start, in the tokens and in what the spool has
        // noted.
        v = Variables{};
        spool = EngineSpool{};
        v.set(e.throttle, 0.25);
        ASSERT_TRUE(send(e.valve_toggle));
        EXPECT_EQ(v.get(e.valve), 1.0);
        run(2);
        EXPECT_EQ(v.get(e.n2), 0.0) << "fuel alone does not start an engine";

        ASSERT_TRUE(send(e.start));
        EXPECT_EQ(v.get(e.starter), 1.0);
        // The starter adds 2 % a second, so 12 % takes 6 s.
        EXPECT_NEAR(run_until(e, 12), 6.0, 0.1) << "the starter turns it up to light-off";
        EXPECT_NEAR(v.get(e.exhaust), ambient_rankine, 1e-9) << "not lit yet";
        run(1);
        EXPECT_GT(v.get(e.exhaust), ambient_rankine + 10) << "lit";
        EXPECT_GT(v.get(e.n2), 12 + 2.0) << "faster than the starter alone";

        run_until(e, 45);
        EXPECT_EQ(v.get(e.starter), 1.0);
        run_until(e, 50);
        EXPECT_EQ(v.get(e.starter), 0.0) << "cut out at 50 %";

        run(20);
        // 62 + 42 * 0.25 = 72.5, and the oil token is then 72.5 * 0.7 * 144 = 7308.
        EXPECT_DOUBLE_EQ(v.get(e.n2), 62 + 42 * 0.25) << "idle with the lever at a quarter";
        EXPECT_NEAR(v.get(e.oil), v.get(e.n2) * 0.7 * 144, 1e-9);
        v.set(e.throttle, 1.0);
        run(5);
        EXPECT_DOUBLE_EQ(v.get(e.n2), 104);
    }
}

TEST_F(AircraftEnginesTest, ADryCrankReachesTwentyFivePercentAndStops) {
    const Engine& e = engines[0];
    ASSERT_TRUE(send(e.start));
    EXPECT_NEAR(run_until(e, 25), 12.5, 0.1);
    // An exact match: each frame adds about 0.11 %, and N2 must end on 25 and not step past it.
    EXPECT_EQ(v.get(e.n2), 25.0);
    EXPECT_EQ(v.get(e.starter), 0.0) << "the starter drops out when the engine does not light";
    run(10);
    EXPECT_EQ(v.get(e.n2), 0.0);

    // Fuel opened on a turning engine without the starter does not light it.
    ASSERT_TRUE(send(e.start));
    run(5);
    // Five seconds of cranking give about 10 %, short of light-off at 12. No frame runs between
    // opening the valve and clearing the starter token, so the spool never sees fuel and starter
    // together.
    ASSERT_TRUE(send(e.valve_toggle));
    v.set(e.starter, 0);
    run(10);
    EXPECT_EQ(v.get(e.n2), 0.0);
}

TEST_F(AircraftEnginesTest, FuelCutOffSpoolsARunningEngineDownAndItCools) {
    const Engine& e = engines[1];
    ASSERT_TRUE(send(e.valve_toggle));
    ASSERT_TRUE(send(e.start));
    run(40);
    ASSERT_DOUBLE_EQ(v.get(e.n2), 62);
    const double hot = v.get(e.exhaust);
    ASSERT_GT(hot, ambient_rankine + 500);

    ASSERT_TRUE(send(e.valve_toggle));
    EXPECT_EQ(v.get(e.valve), 0.0);
    run(5);
    // At 4 % a second, 62 falls to 42 in 5 s and reaches 0 after 15.5 s, inside the 20 s that have
    // run by the next check.
    EXPECT_NEAR(v.get(e.n2), 62 - 5 * 4.0, 0.1);
    EXPECT_LT(v.get(e.exhaust), hot);
    run(15);
    EXPECT_EQ(v.get(e.n2), 0.0);
    EXPECT_EQ(v.get(e.oil), 0.0);
    run(60);
    EXPECT_NEAR(v.get(e.exhaust), ambient_rankine, 1.0);
}

TEST_F(AircraftEnginesTest, NonNumbersInTheEngineTokensCountAsZero) {
    const Engine& e = engines[0];
    ASSERT_TRUE(send(e.start));
    // Set after the start event, so the spool already has the engine when it meets these values.
    // NaN taken as 0, plus one second at 2 %, gives 2.
    v.set(e.n2, std::numeric_limits<double>::quiet_NaN());
    v.set(e.exhaust, std::numeric_limits<double>::infinity());
    run(1);
    EXPECT_NEAR(v.get(e.n2), 2.0, 1e-9);
    EXPECT_TRUE(std::isfinite(v.get(e.exhaust)));
}

TEST_F(AircraftEnginesTest, LeverPumpAndFlapEvents) {
    struct Case {
        const char* what;
        host::EventId event;
        std::int32_t value;
        host::TokenId token;
        double before;
        double after;
    };
    // Lever values are divided by 16384: 8192 gives 0.5, and 20000 is held at 1. Throttle-back
    // takes off 0.1 and stops at -0.25, but a lever already at -1 is not pulled up to that stop.
    // The flap steps are 0, 5461, 10922 and 16383; up from 5400 goes to the next step below, 0.
    const Case cases[] = {
        {"pump 1 on", 65919, 16384, 560, 0, 1},
        {"pump 1 off", 65919, 0, 560, 1, 0},
        {"pump 2 on", 65920, 16384, 570, 0, 1},
        {"centre lever 1 half", 65923, 8192, 559, 0, 0.5},
        {"centre lever 2 beyond full", 65924, 20000, 569, 0, 1},
        // Below the forward travel a propeller lever goes into feather.
        {"centre lever 1 negative", 65923, -5, 559, 0.5, -5.0 / 16384},
        {"throttle 1 back from idle into reverse", 65966, 0, 558, 0.0, -0.1},
        {"throttle 2 back, stopped in reverse", 65971, 0, 568, -0.2, -0.25},
        {"throttle 1 back from cruise", 65966, 0, 558, 0.7, 0.6},
        {"throttle beyond the reverse stop stays", 65966, 0, 558, -1.0, -1.0},
        {"flaps down from up", flaps_down_one, 0, flap_lever, 0, 5461},
        {"flaps down from 2", flaps_down_one, 0, flap_lever, 10922, 16383},
        {"flaps down at full", flaps_down_one, 0, flap_lever, 16383, 16383},
        {"flaps up from full", flaps_up_one, 0, flap_lever, 16383, 10922},
        {"flaps up from near 1", flaps_up_one, 0, flap_lever, 5400, 0},
        {"flaps up at up", flaps_up_one, 0, flap_lever, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the tokens are reset. No frame runs in this test, so what the spool has noted does
        // not matter.
        v = Variables{};
        v.set(c.token, c.before);
        ASSERT_TRUE(send(c.event, c.value));
        EXPECT_NEAR(v.get(c.token), c.after, 1e-9);
        if (c.token == flap_lever) {
            EXPECT_EQ(v.get(flap_position), v.get(flap_lever)) << "no travel time";
        }
    }
}

}  // namespace
