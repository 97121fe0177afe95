// The aircraft model's engine levers, alone and driven by the power gauges:
// the levers move, and a fuelled engine's torque and propeller speed follow.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "panelhost/sim/aircraft_model.h"
#include "panelhost/testing/gauge_test.h"

namespace {

constexpr host::TokenId throttle_1_position = 558;
constexpr host::TokenId throttle_2_position = 568;
constexpr host::EventId throttle_1_set = 0x1011C;
constexpr host::EventId throttle_2_set = 0x1011D;

TEST(AircraftPowerTest, ThrottleSetMovesItsOwnLever) {
    struct Case {
        host::EventId event;
        std::int32_t value;
        host::TokenId moved;
        host::TokenId unmoved;
        double position;
    };
    const Case cases[] = {
        {throttle_1_set, 8192, throttle_1_position, throttle_2_position, 0.5},
        {throttle_2_set, 16384, throttle_2_position, throttle_1_position, 1.0},
        {throttle_1_set, 0, throttle_1_position, throttle_2_position, 0.0},
        {throttle_2_set, -4096, throttle_2_position, throttle_1_position, -0.25},
        {throttle_1_set, 1 << 20, throttle_1_position, throttle_2_position, 1.0},  // beyond full travel
    };
    for (const Case& c : cases) {
        panelhost::Variables variables;
        variables.set(c.moved, 0.3);
        variables.set(c.unmoved, 0.3);
        ASSERT_TRUE(panelhost::apply_aircraft_event({c.event, c.value, 0}, variables));
        EXPECT_DOUBLE_EQ(variables.get(c.moved), c.position) << c.event << " " << c.value;
        EXPECT_EQ(variables.get(c.unmoved), 0.3);
    }
}

// An engine with fuel settles at what its levers ask for after each lever event.
TEST(AircraftPowerTest, LeverEventsSettleAFuelledEngine) {
    constexpr host::EventId propeller_1_set = 0x10183, mixture_1_set = 0x1017F;
    struct Case {
        const char* what;
        std::vector<std::pair<host::EventId, std::int32_t>> events;
        double torque;
        double rpm;
    };
    const Case cases[] = {
        {"full power, propeller forward", {{propeller_1_set, 16384}, {throttle_1_set, 16384}}, 1.0, 1200},
        // 864 rpm: the torque is 0.05 + 0.95 x 0.5 x 1200 / 864.
        {"half power, propeller back", {{propeller_1_set, 0}, {throttle_1_set, 8192}}, 0.05 + 0.475 * 1200 / 864, 864},
        {"overtorque stops at 1.3", {{propeller_1_set, 0}, {throttle_1_set, 16384}}, 1.3, 864},
        {"half reverse", {{propeller_1_set, 16384}, {throttle_1_set, -8192}}, 0.05 + 0.15, 1200},
        {"feathered: the propeller stands", {{propeller_1_set, -16384}, {throttle_1_set, 8192}}, 0.05, 0},
        {"fuel cut: the engine stops", {{throttle_1_set, 16384}, {mixture_1_set, 0}}, 0, 0},
        {"a fuel lever back to a trickle does not restart it", {{mixture_1_set, 0}, {mixture_1_set, 10}, {throttle_1_set, 16384}}, 0, 0},
    };
    for (const Case& c : cases) {
        panelhost::Variables variables;
        variables.set(560, 1);  // engine-1 fuel lever
        variables.set(559, 1);
        variables.set(648, 0.4);  // engine 2 is left alone
        variables.set(708, 900);
        for (auto [id, value] : c.events) ASSERT_TRUE(panelhost::apply_aircraft_event({id, value, 0}, variables));
        EXPECT_NEAR(variables.get(629), c.torque, 1e-12) << c.what;
        EXPECT_NEAR(variables.get(700), c.rpm, 1e-12) << c.what;
        EXPECT_EQ(variables.get(648), 0.4) << c.what;
        EXPECT_EQ(variables.get(708), 900) << c.what;
    }
}

// Without fuel (as a script that never sets it leaves the engines) the model
// moves the levers and leaves torque and propeller speed as they were set.
TEST(AircraftPowerTest, AnEngineWithoutFuelKeepsItsTorqueAndSpeed) {
    const std::pair<host::EventId, std::int32_t> events[] = {
        {throttle_2_set, 16384}, {0x10184, -16384}, {0x10180, 10}, {0x10180, 0}};
    panelhost::Variables variables;
    variables.set(648, 0.4);
    variables.set(708, 1200);
    for (auto [id, value] : events) ASSERT_TRUE(panelhost::apply_aircraft_event({id, value, 0}, variables));
    EXPECT_EQ(variables.get(648), 0.4);
    EXPECT_EQ(variables.get(708), 1200);
    EXPECT_EQ(variables.get(throttle_2_position), 1.0);
    EXPECT_EQ(variables.get(569), -1.0);
    EXPECT_EQ(variables.get(570), 0.0);
}

class TorqueHoldWithAircraft : public panelhost::testing::GaugeTest {};

TEST_F(TorqueHoldWithAircraft, HoldMovesTheThrottleLever) {
    panelhost::HostOptions with_model = options();
    with_model.aircraft_model = true;
    reset_host(with_model);
    panelhost::GaugeInstance& gauge = place("Orlen.TavishB!power.management");
    set(629, 0.25);  // engine-1 torque; target 100 percent
    click(gauge, 39, 232);
    frames(1);  // 800 x 0.75 + 1600 x (0 - 0.25) = 200
    EXPECT_DOUBLE_EQ(host().variables().get(throttle_1_position), 200.0 / 16384);
}

// The live panel: a power lever dragged to the top moves the torque needle,
// and the propeller governor brings the speed to 100 percent through the model.
TEST_F(TorqueHoldWithAircraft, LeversMoveTheIndicatorsOfAFuelledEngine) {
    panelhost::HostOptions with_model = options();
    with_model.aircraft_model = true;
    reset_host(with_model);
    set(560, 1);
    set(559, 0);
    panelhost::GaugeInstance& quadrant = place("Orlen.TavishB!throttle.levers");
    panelhost::GaugeInstance& torque = place("Orlen.TavishB!torque1");
    panelhost::GaugeInstance& propeller = place("Orlen.TavishB!proprpm1");
    click(quadrant, 90, 60, host::mouse_flags::left_drag);  // power lever 1 to the top
    frames(1);
    EXPECT_EQ(torque.state(3).text, "130");  // 0.05 + 0.95 x 1200 / 864 is beyond the 1.3 stop
    frames(400);
    // The governor in detent 1 has pushed the propeller lever from 72 percent
    // to about 100 (it reads the lever over 16380 units, the model sets it over
    // 16384, so it rests a little below, where its step no longer makes up the
    // difference).
    EXPECT_NEAR(propeller.state(3).values.at(0), 100, 1);
    EXPECT_NEAR(host().variables().get(629), 1.0, 0.02);
}

}  // namespace
