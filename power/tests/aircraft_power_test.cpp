// The aircraft model's throttle-set events, alone and driven by the torque hold.
#include <gtest/gtest.h>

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

}  // namespace
