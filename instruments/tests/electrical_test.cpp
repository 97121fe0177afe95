// The electrical panel through the panel host: converter synchronisation,
// warning lamps, voltmeters and the voltmeter selector, the alternator and
// battery switches.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/core/sound_system.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

// Most tests write these tokens by hand with set() before running updates. The aircraft model test
// is the exception: there the bus voltages are read back after switch clicks, so nothing may be
// set by hand.
constexpr host::TokenId battery_master_state = 364;
constexpr host::TokenId dc_bus_volts = 753;
constexpr host::TokenId converter_bus_volts = 755;
constexpr host::TokenId lamp_supply_volts = 759;
constexpr host::TokenId left_alternator_volts = 761;
constexpr host::TokenId right_alternator_volts = 763;

// The tests compare either the number of these events or the exact list of id and value pairs. A
// switch toggle is expected to carry the value 0.
constexpr host::EventId toggle_battery_master = 66241;
constexpr host::EventId toggle_left_alternator = 66363;
constexpr host::EventId toggle_right_alternator = 66364;
constexpr host::EventId toggle_converter_bus = 66293;

// The same number is checked twice: as the wave id in the host's sound log and as the label of the
// play calls on the sound system.
constexpr std::uint32_t click_wave = 10;

// Element indexes in tree order: background, then the icon or needle.
constexpr std::size_t switch_icon = 1;
constexpr std::size_t lamp_icon = 1;
constexpr std::size_t voltmeter_needle = 1;
constexpr std::size_t selector_icon = 1;

// A point inside the click area of the 47 x 70 switches.
constexpr int switch_x = 20;
// With x at 20 this point lies well inside the active area, which
// SwitchesActOnlyInsideTheirClickArea pins to x 3 to 43 and y 3 to 66.
constexpr int switch_y = 30;

enum class Side { left, right };

// The two gauges differ in which switch they own, so tests written for one side can be run for the
// other by passing a different Side.
const char* converter_gauge(Side side) {
    return side == Side::left ? "Pelmar_Instr!Left_Converter_Switch" : "Pelmar_Instr!Right_Converter_Switch";
}

// A test places gauges, sets tokens, runs updates with frames() and then reads element state or
// the host's logs. Switch positions belong to the loaded module and not to a gauge, so
// table-driven tests call reset_host for each row to keep one row's clicks out of the next.
class ElectricalTest : public GaugeTest {
protected:
    // Counts matching entries in the log as it stands, whatever their value, so the result is
    // cumulative until the logs are cleared. A test that wants a count for one stretch of updates
    // must call clear_logs before it.
    std::size_t count_events(host::EventId id) {
        const auto& events = host().key_events();
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [id](const auto& e) { return e.id == id; }));
    }

    // Reads the value the element's callback last produced. For switches it is 0 or 1, for the
    // selector the position 0 to 4, and for lamps 0 when lit and -1 when dark. A missing value
    // makes at() throw, which fails the test.
    double icon_value(GaugeInstance& gauge, std::size_t index) { return gauge.state(index).values.at(0); }

    // Moves a converter switch to `on` through a temporarily placed switch
    // gauge, so that its synchronisation never runs.
    void set_converter(Side side, bool on) {
        // The click below toggles and does not set, so this must be called at most once per side
        // after a reset: a second call with `on` true would switch the converter off again.
        if (!on) return;  // every test starts with a freshly loaded module: both off
        GaugeInstance& gauge = place(converter_gauge(side));
        click(gauge, switch_x, switch_y);
        // Removing the gauge before any call to frames() is what keeps its synchronisation from
        // running. The switch position outlives the gauge because the module's instances share it.
        host().remove(gauge);
        // Drops what the setup click logged, so that the test's own checks start from empty logs.
        host().clear_logs();
    }
};

// ---------------------------------------------------------------------------
// Help ids and failure records

TEST_F(ElectricalTest, EachGaugeCarriesItsHelpIdAndFailureRecords) {
    using Failures = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Each pair is the key and action of one failure record. The comparison is between vectors, so
    // the order of the records matters as well as their content.
    const Failures lamp = {{20, 2}};
    const Failures voltmeter = {{2, 0}, {20, 2}};
    struct Case {
        const char* gauge;
        std::uint32_t help_id;
        Failures failures;  // of the element over the background
    };
    // An empty list is met both by an element without a failure table and by a table whose first
    // record already has key 0.
    const Case cases[] = {
        {"Pelmar_Instr!Master_Battery_Switch", 0xAB13, {}},
        {"Pelmar_Instr!Switch_Alternator_Left", 0xAB05, {}},
        {"Pelmar_Instr!Switch_Alternator_Right", 0xAB05, {}},
        {"Pelmar_Instr!Left_Converter_Switch", 0, {}},
        {"Pelmar_Instr!Right_Converter_Switch", 0, {}},
        {"Pelmar_Instr!Elec_Light_Alt_1", 0xA52F, lamp},
        {"Pelmar_Instr!Elec_Light_Alt_2", 0xA52F, lamp},
        {"Pelmar_Instr!Elec_Light_Conv_1", 0xA52F, lamp},
        {"Pelmar_Instr!Elec_Light_Conv_2", 0xA52F, lamp},
        {"Pelmar_Instr!Voltmeter_DC", 0, voltmeter},
        {"Pelmar_Instr!Voltmeter_AC", 0xAB0B, voltmeter},
    };
    for (const Case& c : cases) {
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        frames();
        // (1, 1) lies outside every click area: only the parent is there.
        const auto corner = host().hover(gauge, 1, 1);
        EXPECT_EQ(corner.help_id, c.help_id) << c.gauge;
        EXPECT_EQ(corner.cursor, host::cursor::none) << c.gauge;
        Failures failures;
        // The table has no stored length: it ends at the record with key 0, and the pointer may be
        // null when there is none. Both conditions are needed, and null must be tested first.
        for (const host::FailureRecord* f = gauge.elements().at(1)->failures; f != nullptr && f->key != 0; ++f)
            failures.emplace_back(f->key, f->action);
        EXPECT_EQ(failures, c.failures) << c.gauge;
    }
}

// ---------------------------------------------------------------------------
// Converter synchronisation

TEST_F(ElectricalTest, ConverterSynchronisationSendsTheBusToggleOnEveryUpdateItIsOutOfStep) {
    // bus_volts is what the gauge finds on the converter bus, and `sends` tells whether it then
    // sends the toggle. The gauge named here is the only one placed during the updates, so the
    // events counted are its own.
    struct Case {
        bool left_on;
        bool right_on;
        double bus_volts;
        Side gauge;
        bool sends;
    };
    const Case cases[] = {
        // Both off: a live bus (strictly above 20 V) is switched off by either gauge.
        {false, false, 28.0, Side::left, true},
        {false, false, 28.0, Side::right, true},
        {false, false, 20.000001, Side::left, true},
        {false, false, 20.0, Side::left, false},
        {false, false, 0.0, Side::right, false},
        // This converter on: a bus at exactly 0 V is switched on.
        {true, false, 0.0, Side::left, true},
        {false, true, 0.0, Side::right, true},
        {true, true, 0.0, Side::left, true},
        {true, false, 0.001, Side::left, false},
        {true, false, 28.0, Side::left, false},
        // The other converter on: this gauge leaves a dead bus to that one.
        {true, false, 0.0, Side::right, false},
        {false, true, 0.0, Side::left, false},
        {false, true, 28.0, Side::left, false},
    };
    for (const Case& c : cases) {
        reset_host(options());
        // Both converters are set before the gauge under test is placed. set_converter clears the
        // logs and relies on the module being fresh from the reset above.
        set_converter(Side::left, c.left_on);
        set_converter(Side::right, c.right_on);
        GaugeInstance& gauge = place(converter_gauge(c.gauge));
        set(converter_bus_volts, c.bus_volts);
        // Nothing moves the bus token between these updates, so a gauge that is out of step stays
        // so and sends again each time: three updates give three events, not one.
        frames(3);
        const std::string what = std::string(c.gauge == Side::left ? "left" : "right") + " gauge, left " +
                                 std::to_string(c.left_on) + ", right " + std::to_string(c.right_on) +
                                 ", bus " + std::to_string(c.bus_volts) + " V";
        EXPECT_EQ(count_events(toggle_converter_bus), c.sends ? 3u : 0u) << what;
        for (const auto& event : host().key_events()) EXPECT_EQ(event.value, 0) << what;
        // The image follows the gauge's own switch alone. With left off and right on, the left
        // gauge shows 0 although the bus may be live.
        const bool own_on = c.gauge == Side::left ? c.left_on : c.right_on;
        EXPECT_EQ(icon_value(gauge, switch_icon), own_on ? 1.0 : 0.0) << what;
    }
}

TEST_F(ElectricalTest, EachConverterGaugeSendsItsOwnToggleWhenBothAreOff) {
    place(converter_gauge(Side::left));
    place(converter_gauge(Side::right));
    set(converter_bus_volts, 27.5);
    frames();
    // With 27.5 V on the bus and both switches off, one update makes both gauges send. Neither
    // holds back because the other has already sent, hence two events and not one.
    EXPECT_EQ(count_events(toggle_converter_bus), 2u);
}

// Separates the two halves of a converter switch: the click changes the stored position, and the
// next update compares that position with the bus and sends the toggle if they disagree.
TEST_F(ElectricalTest, ConverterClickMovesOnlyTheSwitchAndTheUpdateSendsTheToggle) {
    GaugeInstance& left = place(converter_gauge(Side::left));
    set(converter_bus_volts, 0.0);
    frames();
    EXPECT_EQ(icon_value(left, switch_icon), 0.0);
    EXPECT_TRUE(host().key_events().empty());

    click(left, switch_x, switch_y);
    EXPECT_TRUE(host().key_events().empty()) << "the click itself sends nothing";
    frames();
    EXPECT_EQ(icon_value(left, switch_icon), 1.0);
    // The switch is now on while the bus still reads 0 V, so this single update sends one toggle.
    EXPECT_EQ(count_events(toggle_converter_bus), 1u);

    click(left, switch_x, switch_y);
    frames();
    EXPECT_EQ(icon_value(left, switch_icon), 0.0);
    // The log was not cleared, so 1 here is still the event from switching on. Switching off at 0
    // V has added none.
    EXPECT_EQ(count_events(toggle_converter_bus), 1u) << "off and dead is in step";
}

TEST_F(ElectricalTest, WithTheAircraftModelTheConverterFedBusFollowsTheSwitches) {
    auto o = options();
    // This option makes the simulated aircraft answer key events by changing the variables.
    // Without it the bus would keep its value and the gauges would go on sending.
    o.aircraft_model = true;
    reset_host(o);
    GaugeInstance& battery = place("Pelmar_Instr!Master_Battery_Switch");
    GaugeInstance& left = place(converter_gauge(Side::left));
    GaugeInstance& right = place(converter_gauge(Side::right));
    click(battery, switch_x, switch_y);
    frames();
    // The battery alone brings up the DC bus. The converter bus must still be dead at this point,
    // otherwise the later checks would not show that the converters feed it.
    EXPECT_GT(host().variables().get(dc_bus_volts), 20.0);
    EXPECT_EQ(host().variables().get(converter_bus_volts), 0.0);

    click(left, switch_x, switch_y);
    // Two updates leave room for the toggle to be sent in one and for its effect on the bus to be
    // seen by the next.
    frames(2);
    EXPECT_GT(host().variables().get(converter_bus_volts), 20.0);
    click(right, switch_x, switch_y);
    frames(2);
    EXPECT_GT(host().variables().get(converter_bus_volts), 20.0) << "a second converter keeps it on";

    // The left gauge is now off with a live bus, but it must not switch the bus off because the
    // right converter is still on. The toggle is due only when both are off.
    click(left, switch_x, switch_y);
    frames(2);
    EXPECT_GT(host().variables().get(converter_bus_volts), 20.0) << "the right converter still feeds it";
    click(right, switch_x, switch_y);
    frames(2);
    EXPECT_EQ(host().variables().get(converter_bus_volts), 0.0);
    // The toggles sent on the way here are dropped, so the count after five more updates shows
    // whether switches and bus have really settled.
    host().clear_logs();
    frames(5);
    EXPECT_EQ(count_events(toggle_converter_bus), 0u) << "in step: nothing more to send";
}

// ---------------------------------------------------------------------------
// Warning lamps

TEST_F(ElectricalTest, LampsLightByTheirRulesAndBoundaries) {
    // The enumerators serve as indexes into `names` below, so both must keep the same order.
    enum class Lamp { alt_1, alt_2, conv_1, conv_2 };
    struct Case {
        Lamp lamp;
        double supply;
        double left_alternator;
        double right_alternator;
        bool left_converter_on;
        bool right_converter_on;
        bool lit;
    };
    const Case cases[] = {
        // Alternator lamps: lit with 20 V of supply or more while their alternator is below 20 V.
        {Lamp::alt_1, 20.0, 0.0, 28.0, false, false, true},
        {Lamp::alt_1, 19.999, 0.0, 0.0, false, false, false},
        {Lamp::alt_1, 0.0, 0.0, 0.0, false, false, false},
        {Lamp::alt_1, 28.0, 19.999, 0.0, false, false, true},
        {Lamp::alt_1, 28.0, 20.0, 0.0, false, false, false},
        {Lamp::alt_1, 28.0, 28.5, 0.0, false, false, false},
        {Lamp::alt_2, 20.0, 28.0, 0.0, false, false, true},
        {Lamp::alt_2, 28.0, 0.0, 28.0, false, false, false},
        {Lamp::alt_2, 19.0, 0.0, 0.0, false, false, false},
        // Converter lamps: lit with more than 20 V of supply while their converter is off.
        {Lamp::conv_1, 20.0, 0.0, 0.0, false, false, false},
        {Lamp::conv_1, 20.001, 0.0, 0.0, false, false, true},
        {Lamp::conv_1, 28.0, 0.0, 0.0, true, false, false},
        {Lamp::conv_1, 28.0, 0.0, 0.0, false, true, true},
        {Lamp::conv_2, 20.0, 0.0, 0.0, false, false, false},
        {Lamp::conv_2, 28.0, 0.0, 0.0, false, false, true},
        {Lamp::conv_2, 28.0, 0.0, 0.0, false, true, false},
        {Lamp::conv_2, 28.0, 0.0, 0.0, true, false, true},
    };
    // Indexed by the Lamp enumerator's integer value: alt_1 is 0 and picks the first name, conv_2
    // is 3 and picks the last.
    const char* const names[] = {"Pelmar_Instr!Elec_Light_Alt_1", "Pelmar_Instr!Elec_Light_Alt_2",
                                 "Pelmar_Instr!Elec_Light_Conv_1", "Pelmar_Instr!Elec_Light_Conv_2"};
    for (const Case& c : cases) {
        reset_host(options());
        set_converter(Side::left, c.left_converter_on);
        set_converter(Side::right, c.right_converter_on);
        GaugeInstance& lamp = place(names[static_cast<int>(c.lamp)]);
        set(lamp_supply_volts, c.supply);
        set(left_alternator_volts, c.left_alternator);
        set(right_alternator_volts, c.right_alternator);
        frames();
        const std::string what = std::string(names[static_cast<int>(c.lamp)]) + " supply " +
                                 std::to_string(c.supply) + ", alternators " +
                                 std::to_string(c.left_alternator) + "/" + std::to_string(c.right_alternator) +
                                 ", converters " + std::to_string(c.left_converter_on) + "/" +
                                 std::to_string(c.right_converter_on);
        // A lit lamp has the value 0, which selects its image, and a dark one has -1, which draws
        // none. The image itself is checked below as well, so that a right value with a wrong
        // picture still fails.
        EXPECT_EQ(icon_value(lamp, lamp_icon), c.lit ? 0.0 : -1.0) << what;
        if (c.lit) {
            EXPECT_EQ(lamp.state(lamp_icon).image_drawn, std::optional<std::uint32_t>(5450)) << what;
        } else {
            EXPECT_FALSE(lamp.state(lamp_icon).image_drawn.has_value()) << what;
        }
    }
}

TEST_F(ElectricalTest, ExactlyTwentyVoltsOfSupplyLightsTheAlternatorLampsButNotTheConverterLamps) {
    // All four lamps share one supply reading, which brings out the different comparisons: 20 V
    // passes "20 or more" but not "more than 20". Neither alternator voltage is set, and the
    // converters are off as in any fresh module.
    std::vector<GaugeInstance*> lamps;
    for (const char* name : {"Pelmar_Instr!Elec_Light_Alt_1", "Pelmar_Instr!Elec_Light_Alt_2",
                             "Pelmar_Instr!Elec_Light_Conv_1", "Pelmar_Instr!Elec_Light_Conv_2"})
        lamps.push_back(&place(name));
    set(lamp_supply_volts, 20.0);
    frames();
    EXPECT_EQ(icon_value(*lamps[0], lamp_icon), 0.0);
    EXPECT_EQ(icon_value(*lamps[1], lamp_icon), 0.0);
    EXPECT_EQ(icon_value(*lamps[2], lamp_icon), -1.0);
    EXPECT_EQ(icon_value(*lamps[3], lamp_icon), -1.0);
}

// ---------------------------------------------------------------------------
// Voltmeters and the selector

class VoltmeterTest : public ElectricalTest {
protected:
    // Steps the selector up from 0 to `position` with clicks on its right half.
    void select(GaugeInstance& selector, int position) {
        // Counts on the selector standing at 0, and on `position` being at most 4, since a fifth
        // click wraps round to 0. The clicks run no updates, so callers must call frames() before
        // reading a gauge.
        for (int i = 0; i < position; ++i) click(selector, 50, 30);
    }
};

TEST_F(VoltmeterTest, AcVoltmeterReadsTheSelectedSourceFromTheNextUpdate) {
    // `volts` is the raw reading of the selected source and `shown` what the meter makes of it.
    // Alternator readings are multiplied by four, so 28 becomes 112. Positions 1 and 4 read the
    // same converter bus, but 1 shows it only with the right converter on and 4 only with the
    // left; otherwise they show 0.
    struct Case {
        int selector;
        bool left_converter_on;
        bool right_converter_on;
        host::TokenId source;
        double volts;
        double shown;
    };
    const Case cases[] = {
        {0, false, false, dc_bus_volts, 27.25, 27.25},
        {1, false, true, converter_bus_volts, 26.5, 26.5},
        {1, false, false, converter_bus_volts, 26.5, 0.0},
        {1, true, false, converter_bus_volts, 26.5, 0.0},
        {2, false, false, right_alternator_volts, 28.0, 112.0},
        {3, false, false, left_alternator_volts, 27.5, 110.0},
        {4, true, false, converter_bus_volts, 25.0, 25.0},
        {4, false, false, converter_bus_volts, 25.0, 0.0},
        {4, false, true, converter_bus_volts, 25.0, 0.0},
    };
    for (const Case& c : cases) {
        reset_host(options());
        set_converter(Side::left, c.left_converter_on);
        set_converter(Side::right, c.right_converter_on);
        GaugeInstance& meter = place("Pelmar_Instr!Voltmeter_AC");
        GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
        // Distinct values on every candidate token, so a wrong source shows.
        set(dc_bus_volts, 11.0);
        set(converter_bus_volts, 13.0);
        set(left_alternator_volts, 17.0);
        set(right_alternator_volts, 19.0);
        set(c.source, c.volts);
        select(selector, c.selector);
        // The first update still reads the source chosen earlier and moves the meter to the new
        // one; the second reads the new source. A single update would check the transition
        // instead.
        frames(2);
        const std::string what = "selector " + std::to_string(c.selector);
        EXPECT_EQ(meter.state(voltmeter_needle).source_ids.at(0), c.source) << what;
        // source_values holds what the host read and values what the callback returned. Checking
        // both tells a wrong source from a wrong conversion.
        EXPECT_EQ(meter.state(voltmeter_needle).source_values.at(0), c.volts) << what;
        EXPECT_EQ(meter.state(voltmeter_needle).values.at(0), c.shown) << what;
    }
}

TEST_F(VoltmeterTest, AcVoltmeterScalesTheOldSourceForOneUpdateAfterTheSelectorMoves) {
    GaugeInstance& meter = place("Pelmar_Instr!Voltmeter_AC");
    GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
    set(dc_bus_volts, 25.0);
    set(right_alternator_volts, 28.0);
    frames();
    EXPECT_EQ(meter.state(voltmeter_needle).values.at(0), 25.0);
    select(selector, 2);
    frames();
    // The host read the DC bus for this update; the callback already treats it as an alternator.
    EXPECT_EQ(meter.state(voltmeter_needle).source_ids.at(0), dc_bus_volts);
    // The DC bus's 25 V is multiplied by the alternator factor of four, giving 100. One update
    // later the source has caught up and 28 V gives 112.
    EXPECT_EQ(meter.state(voltmeter_needle).values.at(0), 100.0);
    frames();
    EXPECT_EQ(meter.state(voltmeter_needle).source_ids.at(0), right_alternator_volts);
    EXPECT_EQ(meter.state(voltmeter_needle).values.at(0), 112.0);
}

TEST_F(VoltmeterTest, TwoAcVoltmetersEachSwitchTheirOwnSource) {
    GaugeInstance& first = place("Pelmar_Instr!Voltmeter_AC");
    GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
    set(dc_bus_volts, 24.0);
    set(left_alternator_volts, 28.0);
    select(selector, 3);
    // Lets the first meter settle on the left alternator before the second one exists, so that any
    // lag seen afterwards belongs to the second.
    frames(2);
    GaugeInstance& second = place("Pelmar_Instr!Voltmeter_AC");
    frames();
    // The later instance starts from its own copy of the element, reading the DC bus.
    EXPECT_EQ(first.state(voltmeter_needle).values.at(0), 112.0);
    // The selector position is shared but the chosen source is not. The new meter therefore
    // applies the factor for position 3 to the DC bus, 24 times 4, and reaches 28 times 4 an
    // update later.
    EXPECT_EQ(second.state(voltmeter_needle).values.at(0), 96.0);
    frames();
    EXPECT_EQ(second.state(voltmeter_needle).values.at(0), 112.0);
}

TEST_F(VoltmeterTest, DcVoltmeterShowsTheDcBusAndStopsAtItsEnds) {
    GaugeInstance& meter = place("Pelmar_Instr!Voltmeter_DC");
    set(dc_bus_volts, 0.0);
    frames();
    // The end angles are measured at 0 and 30 V and not written down as numbers, so the test pins
    // where the needle stops without depending on the dial's geometry.
    const double at_zero = meter.state(voltmeter_needle).angle;
    set(dc_bus_volts, 30.0);
    frames();
    const double at_thirty = meter.state(voltmeter_needle).angle;
    // Without this check a needle that never moved would pass all the comparisons below.
    EXPECT_NE(at_zero, at_thirty);
    const struct {
        double volts;
        double angle;
    } stops[] = {{-5.0, at_zero}, {-1.0, at_zero}, {35.0, at_thirty}, {40.0, at_thirty}, {60.0, at_thirty}};
    for (const auto& stop : stops) {
        set(dc_bus_volts, stop.volts);
        frames();
        // The limit applies to the needle and not to the value: at 60 V the value stays 60 while
        // the angle is that of 30 V.
        EXPECT_EQ(meter.state(voltmeter_needle).values.at(0), stop.volts);
        EXPECT_NEAR(meter.state(voltmeter_needle).angle, stop.angle, 1e-9) << stop.volts << " V";
    }
}

TEST_F(VoltmeterTest, SelectorCyclesThroughFivePositionsBothWays) {
    GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
    frames();
    EXPECT_EQ(icon_value(selector, selector_icon), 0.0);

    // Starts from 0 and wraps from 4 back to 0. It ends at 1, which is where the downward sequence
    // takes over.
    const double up[] = {1, 2, 3, 4, 0, 1};
    for (double expected : up) {
        click(selector, 50, 30);  // right half: up
        frames();
        EXPECT_EQ(icon_value(selector, selector_icon), expected) << "up";
    }
    // Continues from 1, so the first step gives 0 and the second wraps to 4. It ends at 4, the
    // position whose image is checked afterwards.
    const double down[] = {0, 4, 3, 2, 1, 0, 4};
    for (double expected : down) {
        click(selector, 10, 30);  // left half: down
        frames();
        EXPECT_EQ(icon_value(selector, selector_icon), expected) << "down";
    }
    EXPECT_EQ(selector.state(selector_icon).image_drawn, std::optional<std::uint32_t>(6014));
    // The selector changes only what the voltmeter reads; the simulator is told nothing.
    EXPECT_TRUE(host().key_events().empty());
}

TEST_F(VoltmeterTest, SelectorHalvesMeetAtTheMiddle) {
    GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
    // Columns 33 and 34 are neighbours on either side of the boundary. The differing heights, 60
    // and 0, show that the choice of half depends on x.
    auto down = click(selector, 33, 60);
    EXPECT_EQ(down.cursor, host::cursor::down_arrow);
    auto up = click(selector, 34, 0);
    EXPECT_EQ(up.cursor, host::cursor::up_arrow);
    frames();
    // From 0 the step down wraps to 4 and the step up wraps back to 0. Two steps in the same
    // direction would end at 3 or 2.
    EXPECT_EQ(icon_value(selector, selector_icon), 0.0) << "one step down, one step up";
}

// ---------------------------------------------------------------------------
// Alternator and battery switches

TEST_F(ElectricalTest, AlternatorClickAlwaysFlipsTheSwitchAndSendsItsToggle) {
    struct Case {
        const char* gauge;
        host::TokenId alternator;
        host::EventId toggle;
    };
    const Case cases[] = {
        {"Pelmar_Instr!Switch_Alternator_Left", left_alternator_volts, toggle_left_alternator},
        {"Pelmar_Instr!Switch_Alternator_Right", right_alternator_volts, toggle_right_alternator},
    };
    for (const Case& c : cases) {
        // The voltages cover a dead, a barely live and a working alternator, since neither the
        // image nor the event may depend on the reading.
        for (double alternator_volts : {0.0, 1.0, 28.5}) {
            reset_host(options());
            GaugeInstance& gauge = place(c.gauge);
            set(c.alternator, alternator_volts);
            frames();
            const std::string what = std::string(c.gauge) + " at " + std::to_string(alternator_volts) + " V";
            EXPECT_EQ(icon_value(gauge, switch_icon), 0.0) << what << ": the image is the switch, not the token";
            for (double expected : {1.0, 0.0, 1.0}) {
                click(gauge, switch_x, switch_y);
                frames();
                EXPECT_EQ(icon_value(gauge, switch_icon), expected) << what;
            }
            // The whole list is compared, so a missing toggle, an extra event or a value other
            // than 0 all fail.
            const std::vector<std::pair<host::EventId, std::int32_t>> three_toggles(3, {c.toggle, 0});
            EXPECT_EQ(take_events(), three_toggles) << what;
        }
    }
}

TEST_F(ElectricalTest, AlternatorSwitchesAreIndependentAndSharedByEveryInstance) {
    GaugeInstance& left = place("Pelmar_Instr!Switch_Alternator_Left");
    GaugeInstance& right = place("Pelmar_Instr!Switch_Alternator_Right");
    // This instance is never clicked. It must still show 1, because it displays the same
    // module-wide switch as the first left gauge.
    GaugeInstance& left_again = place("Pelmar_Instr!Switch_Alternator_Left");
    click(left, switch_x, switch_y);
    frames();
    EXPECT_EQ(icon_value(left, switch_icon), 1.0);
    EXPECT_EQ(icon_value(left_again, switch_icon), 1.0);
    EXPECT_EQ(icon_value(right, switch_icon), 0.0);
}

TEST_F(ElectricalTest, BatteryMasterMirrorsItsTokenAndClicksSendTheToggle) {
    GaugeInstance& battery = place("Pelmar_Instr!Master_Battery_Switch");
    // Here the image follows the token, unlike the alternator switches, whose image follows their
    // own stored position.
    for (double state : {0.0, 1.0, 0.0}) {
        set(battery_master_state, state);
        frames();
        EXPECT_EQ(icon_value(battery, switch_icon), state);
        EXPECT_EQ(battery.state(switch_icon).image_drawn, std::optional<std::uint32_t>(state == 0.0 ? 5410 : 5411));
    }
    // The loop left the token at 0 and no aircraft model answers the toggles, so two clicks send
    // two events while the image stays at 0.
    click(battery, switch_x, switch_y);
    click(battery, switch_x, switch_y);
    frames();
    EXPECT_EQ(icon_value(battery, switch_icon), 0.0) << "the simulator did not move it";
    const std::vector<std::pair<host::EventId, std::int32_t>> two_toggles(2, {toggle_battery_master, 0});
    EXPECT_EQ(take_events(), two_toggles);
}

TEST_F(ElectricalTest, SwitchesActOnlyInsideTheirClickArea) {
    for (const char* name : {"Pelmar_Instr!Master_Battery_Switch", "Pelmar_Instr!Switch_Alternator_Left"}) {
        reset_host(options());
        GaugeInstance& gauge = place(name);
        // Each point lies one pixel beyond one edge: left, top, right and bottom in turn.
        for (auto [x, y] : {std::pair{2, 30}, std::pair{20, 2}, std::pair{44, 30}, std::pair{20, 67}})
            click(gauge, x, y);
        EXPECT_TRUE(host().key_events().empty()) << name;
        // Opposite corners of the active area, both still inside it, so exactly two events are
        // due.
        for (auto [x, y] : {std::pair{3, 3}, std::pair{43, 66}}) click(gauge, x, y);
        EXPECT_EQ(host().key_events().size(), 2u) << name;
    }
}

TEST_F(ElectricalTest, EverySwitchClicksOncePerClickWhenTheSoundIsReady) {
    struct Case {
        const char* gauge;
        int x;
        int y;
    };
    const Case cases[] = {
        {"Pelmar_Instr!Master_Battery_Switch", switch_x, switch_y},
        {"Pelmar_Instr!Switch_Alternator_Left", switch_x, switch_y},
        {"Pelmar_Instr!Switch_Alternator_Right", switch_x, switch_y},
        {"Pelmar_Instr!Left_Converter_Switch", switch_x, switch_y},
        {"Pelmar_Instr!Right_Converter_Switch", switch_x, switch_y},
        {"Pelmar_Instr!Voltmeter_Switch", 10, 30},
        {"Pelmar_Instr!Voltmeter_Switch", 50, 30},
    };
    for (const Case& c : cases) {
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        frames();
        click(gauge, c.x, c.y);
        // An assertion that stops the test is needed, because the next lines index the first
        // entry.
        ASSERT_EQ(host().sounds().size(), 1u) << c.gauge;
        EXPECT_EQ(host().sounds()[0].wave_id, click_wave) << c.gauge;
        EXPECT_EQ(host().sounds()[0].gauge, gauge.id()) << c.gauge;
        click(gauge, c.x, c.y);
        const auto plays = host().sound_system().calls_of(panelhost::SoundOperation::play);
        // Two clicks must give two plays, so the second click starts the sound again.
        ASSERT_EQ(plays.size(), 2u) << c.gauge;
        for (const auto& play : plays) {
            EXPECT_EQ(play.label, click_wave) << c.gauge;
            EXPECT_EQ(play.argument, 0) << c.gauge << ": played once, not looped";
        }
    }
}

TEST_F(ElectricalTest, SwitchesReleaseTheirSoundWhenRemoved) {
    for (const char* name : {"Pelmar_Instr!Master_Battery_Switch", "Pelmar_Instr!Switch_Alternator_Right",
                             "Pelmar_Instr!Right_Converter_Switch", "Pelmar_Instr!Voltmeter_Switch"}) {
        reset_host(options());
        GaugeInstance& gauge = place(name);
        // The sound counts are taken after an update and again after removal. One buffer and one
        // device per gauge must both fall to zero, or repeated loading would pile them up.
        frames();
        EXPECT_EQ(host().sound_system().buffer_count(), 1u) << name;
        EXPECT_EQ(host().sound_system().device_count(), 1u) << name;
        host().remove(gauge);
        EXPECT_EQ(host().sound_system().buffer_count(), 0u) << name;
        EXPECT_EQ(host().sound_system().device_count(), 0u) << name;
    }
}

// Whatever step of the sound fails, every switch keeps acting, silently.
TEST_F(ElectricalTest, AFailedClickSoundLeavesEverySwitchWorking) {
    using panelhost::SoundOperation;
    for (SoundOperation failing : {SoundOperation::create_device, SoundOperation::cooperative_level,
                                   SoundOperation::create_buffer, SoundOperation::lock, SoundOperation::play}) {
        reset_host(options());
        // Set before any gauge is placed, so that it covers sound set up on placing as well as the
        // later play.
        host().sound_system().fail(failing);
        const std::string what = panelhost::sound_operation_name(failing);
        GaugeInstance& battery = place("Pelmar_Instr!Master_Battery_Switch");
        GaugeInstance& left_alternator = place("Pelmar_Instr!Switch_Alternator_Left");
        GaugeInstance& right_alternator = place("Pelmar_Instr!Switch_Alternator_Right");
        GaugeInstance& left_converter = place(converter_gauge(Side::left));
        GaugeInstance& right_converter = place(converter_gauge(Side::right));
        GaugeInstance& selector = place("Pelmar_Instr!Voltmeter_Switch");
        set(converter_bus_volts, 28.0);  // live: no synchronisation event while a converter is on
        frames();
        // The update above ran with both converters off and a live bus, which makes their gauges
        // send toggles. Those are dropped here, so that the list below holds just the events of
        // the clicks.
        host().clear_logs();

        click(battery, switch_x, switch_y);
        click(left_alternator, switch_x, switch_y);
        click(right_alternator, switch_x, switch_y);
        click(left_converter, switch_x, switch_y);
        click(right_converter, switch_x, switch_y);
        click(selector, 50, 30);
        click(selector, 50, 30);
        // Both converters were clicked on without an update in between, so this update finds them
        // on with 28 V on the bus and sends nothing.
        frames();

        const std::vector<std::pair<host::EventId, std::int32_t>> expected = {
            {toggle_battery_master, 0}, {toggle_left_alternator, 0}, {toggle_right_alternator, 0}};
        EXPECT_TRUE(host().sounds().empty()) << what;
        EXPECT_EQ(take_events(), expected) << what;
        EXPECT_EQ(icon_value(left_alternator, switch_icon), 1.0) << what;
        EXPECT_EQ(icon_value(right_alternator, switch_icon), 1.0) << what;
        EXPECT_EQ(icon_value(left_converter, switch_icon), 1.0) << what;
        EXPECT_EQ(icon_value(right_converter, switch_icon), 1.0) << what;
        EXPECT_EQ(icon_value(selector, selector_icon), 2.0) << what;
        // Silenced for good: at most the one play that failed was tried.
        EXPECT_LE(host().sound_system().calls_of(SoundOperation::play).size(), 1u) << what;
        // The gauges are removed while the sound failure is still in force, so releasing a sound
        // that was only partly set up is exercised too.
        for (GaugeInstance* gauge : {&battery, &left_alternator, &right_alternator, &left_converter,
                                     &right_converter, &selector})
            host().remove(*gauge);
    }
}

}  // namespace
