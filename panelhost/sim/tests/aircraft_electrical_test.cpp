// The aircraft model's electrical system and lights: what the battery,
// alternator, converter-bus and light events do to the tokens.
#include <gtest/gtest.h>

#include "panelhost/sim/aircraft_model.h"

namespace {

using panelhost::KeyEvent;
using panelhost::Variables;

// Sends battery, alternator, converter and light events to a bare Variables and reads back the
// volts and states. The bus tests are sequences: each step builds on the tokens left by the one
// before, so the sends cannot be reordered. Voltages are compared with each other, with 0 or with
// a floor of 20, not with exact supply figures. The light test starts afresh for each light.
constexpr host::TokenId battery_master_state = 364;
constexpr host::TokenId dc_bus_volts = 753;
constexpr host::TokenId converter_bus_volts = 755;
constexpr host::TokenId lamp_supply_volts = 759;
constexpr host::TokenId left_alternator_volts = 761;
constexpr host::TokenId right_alternator_volts = 763;

constexpr host::EventId toggle_battery_master = 66241;
constexpr host::EventId toggle_left_alternator = 66363;
constexpr host::EventId toggle_right_alternator = 66364;
constexpr host::EventId toggle_converter_bus = 66293;

bool send(Variables& variables, host::EventId id) {
    return panelhost::apply_aircraft_event(KeyEvent{id, 0, 0}, variables);
}

TEST(AircraftElectricalTest, BusesFollowTheBatteryAlternatorsAndConverterSwitch) {
    Variables v;
    ASSERT_TRUE(send(v, toggle_battery_master));
    EXPECT_EQ(v.get(battery_master_state), 1.0);
    // Kept as the yardstick for the later steps, while the battery is the only source.
    const double battery = v.get(dc_bus_volts);
    EXPECT_GT(battery, 20.0);
    EXPECT_EQ(v.get(lamp_supply_volts), battery);
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);

    ASSERT_TRUE(send(v, toggle_converter_bus));
    EXPECT_EQ(v.get(converter_bus_volts), battery);

    ASSERT_TRUE(send(v, toggle_left_alternator));
    EXPECT_GT(v.get(left_alternator_volts), battery) << "a charging alternator lifts the bus";
    EXPECT_EQ(v.get(right_alternator_volts), 0.0);
    EXPECT_EQ(v.get(dc_bus_volts), v.get(left_alternator_volts));
    // The converter bus was switched on at battery volts and must follow the main bus up without
    // another event.
    EXPECT_EQ(v.get(converter_bus_volts), v.get(dc_bus_volts));

    // Battery off: the alternator still feeds everything.
    ASSERT_TRUE(send(v, toggle_battery_master));
    EXPECT_EQ(v.get(dc_bus_volts), v.get(left_alternator_volts));
    EXPECT_EQ(v.get(converter_bus_volts), v.get(dc_bus_volts));

    // Alternator off too: everything is dead and the converter bus drops out.
    ASSERT_TRUE(send(v, toggle_left_alternator));
    EXPECT_EQ(v.get(left_alternator_volts), 0.0);
    EXPECT_EQ(v.get(dc_bus_volts), 0.0);
    EXPECT_EQ(v.get(lamp_supply_volts), 0.0);
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);

    // Power back: the converter bus stays off until it is switched on again.
    ASSERT_TRUE(send(v, toggle_right_alternator));
    // With the battery and the left alternator off, the right alternator has to raise the bus
    // alone.
    EXPECT_GT(v.get(dc_bus_volts), 20.0);
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);
}

TEST(AircraftElectricalTest, ConverterBusCannotComeOnWithoutPower) {
    Variables v;
    ASSERT_TRUE(send(v, toggle_converter_bus));
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);
    // The toggle sent without power must not be remembered: the battery coming on leaves the
    // converter bus at 0, and it takes a new toggle to switch it on.
    ASSERT_TRUE(send(v, toggle_battery_master));
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);
    ASSERT_TRUE(send(v, toggle_converter_bus));
    EXPECT_GT(v.get(converter_bus_volts), 20.0);
    ASSERT_TRUE(send(v, toggle_converter_bus));
    EXPECT_EQ(v.get(converter_bus_volts), 0.0);
}

TEST(AircraftElectricalTest, EachLightEventTogglesOnlyItsLights) {
    const struct {
        host::EventId event;
        host::TokenId state;
    } lights[] = {{65751, 14}, {66379, 619}, {65560, 11}, {66239, 368}, {66378, 621}, {65750, 10}};
    for (const auto& light : lights) {
        Variables v;
        ASSERT_TRUE(send(v, light.event)) << light.event;
        // Checks every listed state after each event, so an event that also switches a second
        // light is caught as well as one that misses its own.
        for (const auto& other : lights)
            EXPECT_EQ(v.get(other.state), other.state == light.state ? 1.0 : 0.0) << light.event;
        ASSERT_TRUE(send(v, light.event));
        EXPECT_EQ(v.get(light.state), 0.0) << light.event;
        // is_set tells a token never written from one written with 0, which get would not.
        EXPECT_FALSE(v.is_set(dc_bus_volts)) << "lights do not touch the buses";
    }
}

}  // namespace
