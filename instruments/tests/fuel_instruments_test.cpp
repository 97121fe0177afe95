// The fuel instruments through the panel host: the fuel flow index pointer,
// the smoothed quantity needles, the low-fuel lamps, the fuel temperature
// needles and the fuel-used counters with their integrator and drums.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

constexpr host::TokenId running_seconds = 604;
constexpr host::TokenId left_fuel_flow = 638;
constexpr host::TokenId right_fuel_flow = 657;
constexpr host::TokenId left_tank = 291;
constexpr host::TokenId right_tank = 297;
constexpr host::TokenId fuel_temperature_base = 800;
constexpr host::TokenId left_oil_rankine = 561;
constexpr host::TokenId right_oil_rankine = 571;
constexpr host::TokenId dc_bus_volts = 753;

constexpr double full_tank = 8388608.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Element indexes in tree order.
constexpr std::size_t flow_index_needle = 1;
constexpr std::size_t flow_needle = 2;
constexpr std::size_t flow_knob = 4;
constexpr std::size_t quantity_needle = 1;
constexpr std::size_t lamp_icon = 1;
constexpr std::size_t right_temperature_needle = 1;
constexpr std::size_t left_temperature_needle = 2;
// The four drums are consecutive elements with the units first. drums() loops from one constant to
// the other, and the counter tests add 0 to 3 to units_drum.
constexpr std::size_t units_drum = 1;
constexpr std::size_t thousands_drum = 4;

// Points inside the click areas, in gauge pixels.
constexpr int index_down_x = 255, index_up_x = 280, index_y = 270;
constexpr int reset_x = 150, reset_y = 160;

// The direction from a pivot to a dial point, 0 up, clockwise, in [0, 360).
double direction(double from_x, double from_y, double to_x, double to_y) {
    // Pixel y grows downwards, so from_y - to_y is the upward part. Passing the sideways part
    // first makes atan2 measure clockwise from straight up. From (150, 150) to (50, 215) the parts
    // are -100 and -65, which gives about -123.0 degrees.
    const double degrees = std::atan2(to_x - from_x, from_y - to_y) * 180.0 / M_PI;
    // atan2 covers -180 to 180, so points left of the pivot come out negative and get a full turn:
    // -123.0 becomes 237.0.
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double value_of(const GaugeInstance& gauge, std::size_t index) { return gauge.state(index).values.at(0); }

// Fixture for the fuel gauges. A test places gauges, sets tokens, runs frames and then reads the
// element states. The helpers are for the counters, whose total depends on the clock change
// between frames as well as on the current tokens.
class FuelTest : public GaugeTest {
protected:
    // The four drum readings of a counter, units first.
    std::vector<double> drums(const GaugeInstance& counter) {
        std::vector<double> shown;
        // Value 1 is the vertical axis of a moving image, along which the drum travels. Each
        // reading is a digit in its own weight: a total of 1234.5 reads 4, 30, 200, 1000.
        for (std::size_t i = units_drum; i <= thousands_drum; ++i) shown.push_back(counter.state(i).values.at(1));
        return shown;
    }

    // One frame with the clock standing at `seconds` when the gauges read it.
    void frame_at(double seconds) {
        set(running_seconds, seconds);
        // The host moves the clock on by 1/18 s per frame, so a test that needs an exact interval
        // sets the time again before each frame.
        frames();
    }

    // Adds exactly `amount` to the side's fuel used: a flow of 3600 per hour
    // for `amount` seconds, powered, then the flow stops.
    void burn(host::TokenId flow, double amount) {
        set(dc_bus_volts, 28.0);
        set(flow, 0.0);
        // A frame at zero flow makes 0 the last clock reading. Without it the next frame would
        // measure its interval from the install time instead.
        frame_at(0.0);
        set(flow, 3600.0);
        // 3600 per hour is 1 per second, so an amount of 123.95 adds 123.95 in this single step.
        frame_at(amount);
        set(flow, 0.0);
        frames();
    }
};

// ---------------------------------------------------------------------------
// Gauge records

using Failures = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Failures failures_of(const host::ElementHeader* element) {
    Failures failures;
    // The list ends at a record with key 0. An element may also have no list at all, and both
    // cases give an empty result.
    for (const host::FailureRecord* f = element->failures; f != nullptr && f->key != 0; ++f)
        failures.emplace_back(f->key, f->action);
    return failures;
}

struct ElementRecord {
    host::ElementKind kind;
    std::uint32_t image_id;
    std::uint32_t image_flags;
    host::TokenId source;  // the first source token, 0 for none
    Failures failures;
};

TEST_F(FuelTest, EveryGaugeCarriesItsElementsSizeHelpIdAndFailures) {
    using K = host::ElementKind;
    const Failures needle = {{20, 1}, {2, 0}};
    const Failures quantity = {{2, 0}, {20, 2}};
    struct Case {
        const char* gauge;
        std::uint32_t size_mm;
        std::uint32_t help_id;
        bool has_callback;
        std::vector<ElementRecord> elements;
    };
    auto flow = [&](host::TokenId token) {
        return std::vector<ElementRecord>{{K::static_image, 1170, 0x4003, 0, {}},
                                          {K::needle, 1200, 0x4083, 0, {}},
                                          {K::needle, 1180, 0x4083, token, needle},
                                          {K::static_image, 1190, 0x3, 0, {}},
                                          {K::needle, 1210, 0x83, token, {}}};
    };
    auto tank = [&](host::TokenId token) {
        return std::vector<ElementRecord>{{K::static_image, 220, 0x4003, 0, {}},
                                          {K::needle, 230, 0x4083, token, quantity},
                                          {K::icon, 240, 0x4003, 0, {}},
                                          {K::static_image, 250, 0x3, 0, {}}};
    };
    // The failure list is a parameter because the lamps differ: the left one carries the same list
    // as the needles, the right one has none.
    auto lamp = [&](host::TokenId token, Failures failures) {
        return std::vector<ElementRecord>{{K::static_image, 480, 0x3, 0, {}}, {K::icon, 480, 0x7, token, failures}};
    };
    const std::vector<ElementRecord> counter = {
        {K::static_image, 2300, 0x3, 0, {}}, {K::moving_image, 2310, 0x4083, 0, {}},
        {K::moving_image, 2310, 0x4083, 0, {}}, {K::moving_image, 2310, 0x4083, 0, {}},
        {K::moving_image, 2310, 0x4083, 0, {}}, {K::icon, 2320, 0x4003, 0, needle},
    };
    const Case cases[] = {
        {"Pelmar_Instr!Fuel_Flow_Left", 100, 0xAB28, false, flow(left_fuel_flow)},
        {"Pelmar_Instr!Fuel_Flow_Right", 100, 0xAB28, false, flow(right_fuel_flow)},
        {"Pelmar_Instr!Fuel_Qty_Left", 100, 0xAB29, false, tank(left_tank)},
        {"Pelmar_Instr!Fuel_Qty_Right", 100, 0xAB2A, false, tank(right_tank)},
        {"Pelmar_Instr!Low_Fuel_Lamp_Left", 20, 0xAB2B, false, lamp(left_tank, needle)},
        {"Pelmar_Instr!Low_Fuel_Lamp_Right", 20, 0xAB2B, false, lamp(right_tank, {})},
        {"Pelmar_Instr!Fuel_Consumption_Left", 70, 0xAA3F, true, counter},
        {"Pelmar_Instr!Fuel_Consumption_Right", 70, 0xAA3F, true, counter},
        {"Pelmar_Instr!Fuel_Temp", 100, 0, false,
         {{K::static_image, 2370, 0x4003, 0, {}},
          {K::needle, 2380, 0x4083, fuel_temperature_base, needle},
          {K::needle, 2380, 0x4083, fuel_temperature_base, needle},
          {K::static_image, 2390, 0x3, 0, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge);
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        frames();
        EXPECT_EQ(gauge.header().size_mm, c.size_mm);
        EXPECT_EQ(gauge.header().callback != nullptr, c.has_callback);
        EXPECT_EQ(host().hover(gauge, 1, 1).help_id, c.help_id);
        EXPECT_TRUE(gauge.missing_images.empty());
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(gauge.elements().size(), c.elements.size());
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i));
            const ElementRecord& want = c.elements[i];
            const host::ElementHeader* element = gauge.elements()[i];
            EXPECT_EQ(element->kind, want.kind);
            EXPECT_EQ(element->image_id, want.image_id);
            EXPECT_EQ(element->image_flags & ~host::image_flags::on_screen, want.image_flags);
            EXPECT_EQ(failures_of(element), want.failures);
            const auto& sources = gauge.state(i).source_ids;
            EXPECT_EQ(sources.empty() ? 0u : sources.front(), want.source);
        }
    }
}

TEST_F(FuelTest, QuantityGaugesCarryTheirHostToolTip) {
    for (const auto& [name, tooltip] : {std::pair{"Pelmar_Instr!Fuel_Qty_Left", 0x3112u},
                                        std::pair{"Pelmar_Instr!Fuel_Qty_Right", 0x3113u}}) {
        GaugeInstance& gauge = place(name);
        const host::MouseRect* rects = gauge.mouse_rects();
        EXPECT_EQ(rects[0].kind, host::MouseRectKind::parent) << name;
        EXPECT_EQ(rects[1].kind, host::MouseRectKind::tool_tip) << name;
        EXPECT_EQ(rects[1].help_id, tooltip) << name;
    }
}

// The drums keep their digit weight, roll window and modulus in the element.
TEST_F(FuelTest, CounterDrumsSitInTheirWindowsWithTheirConstants) {
    struct Drum {
        int x;
        double weight;
        double modulus;
    };
    const Drum expected[] = {{202, 1, 10}, {158, 10, 100}, {114, 100, 1000}, {70, 1000, 10000}};
    GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Left");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& drum = counter.element<host::MovingImageElement>(units_drum + i);
        EXPECT_EQ(drum.header.position.x, expected[i].x);
        EXPECT_EQ(drum.header.position.y, 42);
        // The axis ranges serve as storage here: x.min holds the weight, x.max the roll window of
        // 0.1 and y.max the modulus. For the tens drum that is 10, 0.1 and 100.
        EXPECT_EQ(drum.x.min, expected[i].weight);
        EXPECT_EQ(drum.x.max, 0.1);
        EXPECT_EQ(drum.y.min, 0.0);
        EXPECT_EQ(drum.y.max, expected[i].modulus);
    }
    EXPECT_EQ(counter.elements().at(5)->position.x, 61);
    EXPECT_EQ(counter.elements().at(5)->position.y, 42);
}

// ---------------------------------------------------------------------------
// Fuel flow

TEST_F(FuelTest, IndexPointerStartsAt580AndStepsByTenWithinTheScale) {
    GaugeInstance& flow = place("Pelmar_Instr!Fuel_Flow_Left");
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 580.0);
    EXPECT_EQ(value_of(flow, flow_knob), 580.0) << "the knob shows the setting, not the flow";

    click(flow, index_up_x, index_y);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 590.0);
    click(flow, index_down_x, index_y, host::mouse_flags::left_release);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 580.0) << "a release steps as a click does";

    // From 580 the first 12 clicks reach 700 and the other 8 must leave it there.
    for (int i = 0; i < 20; ++i) click(flow, index_up_x, index_y);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 700.0) << "an up click at 700 does nothing";
    // 70 clicks bring 700 down to 0; the last 10 must not take it below.
    for (int i = 0; i < 80; ++i) click(flow, index_down_x, index_y);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 0.0) << "a down click at 0 does nothing";
    EXPECT_EQ(value_of(flow, flow_knob), 0.0);

    click(flow, index_down_x, index_y, host::mouse_flags::right_click);
    click(flow, 150, 100);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 0.0) << "right clicks and the dial itself do nothing";
    EXPECT_TRUE(host().key_events().empty());
    EXPECT_TRUE(host().sounds().empty());
}

TEST_F(FuelTest, IndexPointerCursorsAndSides) {
    GaugeInstance& left = place("Pelmar_Instr!Fuel_Flow_Left");
    GaugeInstance& second_left = place("Pelmar_Instr!Fuel_Flow_Left");
    GaugeInstance& right = place("Pelmar_Instr!Fuel_Flow_Right");
    EXPECT_EQ(host().hover(left, index_down_x, index_y).cursor, host::cursor::down_arrow);
    EXPECT_EQ(host().hover(left, index_up_x, index_y).cursor, host::cursor::up_arrow);
    click(left, index_down_x, index_y);
    click(left, index_down_x, index_y);
    click(right, index_up_x, index_y);
    frames();
    EXPECT_EQ(value_of(left, flow_index_needle), 560.0);
    EXPECT_EQ(value_of(second_left, flow_index_needle), 560.0) << "one setting per side, shared by instances";
    EXPECT_EQ(value_of(right, flow_index_needle), 590.0);
}

TEST_F(FuelTest, FlowNeedleAndIndexShareTheScaleAndStopAt700) {
    GaugeInstance& flow = place("Pelmar_Instr!Fuel_Flow_Right");
    // The ends of the scale, taken from dial points: about 237.0 degrees for 0 and 122.7 for 700.
    // Half way between them, clockwise, would be about 359.8, while 350 has to stand at exactly 0,
    // so one straight line between the ends is not enough.
    const double at_zero = direction(150, 150, 50, 215);
    const double at_700 = direction(150, 150, 253, 216);
    struct Case {
        double flow;
        double angle;
    };
    const Case cases[] = {{0, at_zero}, {350, 0.0}, {700, at_700}, {750, at_700}, {1e9, at_700}, {infinity, at_700}};
    for (const Case& c : cases) {
        set(right_fuel_flow, c.flow);
        set(left_fuel_flow, 123.0);
        frames();
        EXPECT_NEAR(flow.state(flow_needle).angle, c.angle, 1e-9) << c.flow;
    }
    // The index pointer at 350 points straight up; the knob turns half a turn per 100.
    for (int i = 0; i < 23; ++i) click(flow, index_down_x, index_y);
    frames();
    EXPECT_EQ(value_of(flow, flow_index_needle), 350.0);
    EXPECT_NEAR(flow.state(flow_index_needle).angle, 0.0, 1e-9);
    // Half a turn per 100 makes 630 degrees at 350; the host reports the angle within one turn, so
    // 270 is expected.
    EXPECT_NEAR(flow.state(flow_knob).angle, 350.0 / 100.0 * 180.0 - 360.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Fuel quantity

// The left needle closes on the tank level with a time constant of three
// updates (its factor is e^(-1/3)), the right one by a quarter per update.
TEST_F(FuelTest, QuantityNeedlesRiseFromEmptyWithTheirOwnLag) {
    GaugeInstance& left = place("Pelmar_Instr!Fuel_Qty_Left");
    GaugeInstance& right = place("Pelmar_Instr!Fuel_Qty_Right");
    set(left_tank, full_tank);
    set(right_tank, full_tank / 2);
    for (int n = 1; n <= 12; ++n) {
        frames();
        // Each update leaves a fixed part of the gap. After one frame the left needle has covered
        // 1 - 0.7165, about 28 percent, and the right one 25 percent; after two frames the right
        // one has covered 1 - 0.5625, or 43.75 percent.
        EXPECT_NEAR(value_of(left, quantity_needle), full_tank * (1 - std::exp(-n / 3.0)), 1e-3) << n;
        EXPECT_NEAR(value_of(right, quantity_needle), full_tank / 2 * (1 - std::pow(0.75, n)), 1e-3) << n;
    }
    frames(200);
    EXPECT_NEAR(value_of(left, quantity_needle), full_tank, 1e-3);
    EXPECT_NEAR(left.state(quantity_needle).angle, direction(150, 150, 274, 166), 1e-6);
    EXPECT_NEAR(right.state(quantity_needle).angle, direction(150, 150, 125, 33), 1e-6);
}

TEST_F(FuelTest, QuantitySmoothingRunsOncePerNeedleUpdateAcrossInstances) {
    GaugeInstance& first = place("Pelmar_Instr!Fuel_Qty_Right");
    GaugeInstance& second = place("Pelmar_Instr!Fuel_Qty_Right");
    set(right_tank, 1000.0);
    // Both instances update one shared value in the same frame. The first moves it from 0 to 250,
    // the second then covers a quarter of the remaining 750 and shows 437.5. Two instances on a
    // panel therefore settle in half as many frames as one.
    frames();
    EXPECT_NEAR(value_of(first, quantity_needle), 250.0, 1e-9);
    EXPECT_NEAR(value_of(second, quantity_needle), 437.5, 1e-9) << "the second needle smooths the first's value";
}

TEST_F(FuelTest, BadTankReadingsAreSkippedAndTheNeedleCarriesOn) {
    GaugeInstance& left = place("Pelmar_Instr!Fuel_Qty_Left");
    set(left_tank, 3000.0);
    frames(100);
    const double settled = value_of(left, quantity_needle);
    EXPECT_NEAR(settled, 3000.0, 1e-6);
    for (double bad : {nan, infinity, -infinity}) {
        set(left_tank, bad);
        frames(3);
        // Compared exactly: a skipped reading must leave the smoothed value untouched, not merely
        // close. A NaN mixed in once would stay in the average for good.
        EXPECT_EQ(value_of(left, quantity_needle), settled) << bad;
    }
    set(left_tank, 6000.0);
    frames();
    // One good reading covers the usual 28 percent of the 3000 gap, giving about 3850.4, so the
    // bad readings left no trace in the smoothing.
    EXPECT_NEAR(value_of(left, quantity_needle), 3000.0 + 3000.0 * (1 - std::exp(-1 / 3.0)), 1e-6);
}

// ---------------------------------------------------------------------------
// Low-fuel lamps

TEST_F(FuelTest, LowFuelLampLightsAtOrBelowItsLevel) {
    struct Case {
        double level;
        bool lit;
    };
    // The level counts as low at exactly 772787, and the lamp stays dark at 772787.5. NaN must
    // light it too, so a plain test for level <= 772787 would not do; the condition has to amount
    // to "not above the limit".
    const Case cases[] = {
        {full_tank, false}, {772787.5, false}, {772788.0, false}, {772787.0, true},
        {772786.9, true},   {0.0, true},       {-5.0, true},      {nan, true},
    };
    GaugeInstance& left = place("Pelmar_Instr!Low_Fuel_Lamp_Left");
    GaugeInstance& right = place("Pelmar_Instr!Low_Fuel_Lamp_Right");
    for (const Case& c : cases) {
        set(left_tank, c.level);
        set(right_tank, full_tank - c.level);  // the right lamp must not follow the left tank
        frames();
        EXPECT_EQ(value_of(left, lamp_icon), c.lit ? 1.0 : 0.0) << c.level;
        EXPECT_EQ(left.state(lamp_icon).image_drawn, c.lit ? 481u : 480u) << c.level;
        set(right_tank, c.level);
        set(left_tank, full_tank - c.level);
        frames();
        EXPECT_EQ(value_of(right, lamp_icon), c.lit ? 1.0 : 0.0) << c.level;
    }
}

// ---------------------------------------------------------------------------
// Fuel temperature

TEST_F(FuelTest, FuelTemperatureFollowsBaseAndEachEnginesOil) {
    constexpr double freezing_rankine = 491.67;
    struct Case {
        double base;
        double left_oil_celsius;
        double right_oil_celsius;
        double left_shown;
        double right_shown;
    };
    // The expected values follow 15 + (base - 15) / 10 + oil / 20, with the oil in Celsius. Base
    // 35 with oil at 80 and -40 gives 15 + 2 + 4 = 21 on the left and 15 + 2 - 2 = 15 on the
    // right. The rows with one engine at 100 show that each needle follows its own side.
    const Case cases[] = {
        {15, 0, 0, 15, 15},
        {25, 0, 0, 16, 16},
        {-25, 0, 0, 11, 11},
        {15, 100, 0, 20, 15},
        {15, 0, 100, 15, 20},
        {35, 80, -40, 21, 15},
    };
    GaugeInstance& gauge = place("Pelmar_Instr!Fuel_Temp");
    for (const Case& c : cases) {
        set(fuel_temperature_base, c.base);
        set(left_oil_rankine, freezing_rankine + c.left_oil_celsius * 1.8);
        set(right_oil_rankine, freezing_rankine + c.right_oil_celsius * 1.8);
        frames();
        EXPECT_NEAR(value_of(gauge, left_temperature_needle), c.left_shown, 1e-9) << c.base;
        EXPECT_NEAR(value_of(gauge, right_temperature_needle), c.right_shown, 1e-9) << c.base;
    }
}

TEST_F(FuelTest, FuelTemperatureNeedlesStopAtMinus30And60) {
    constexpr double freezing_rankine = 491.67;
    struct Case {
        double oil_celsius;  // with base 15 the needle shows 15 + oil / 20
        bool high;
    };
    // 900 gives exactly 60 and -900 exactly -30, the ends of the scale. 1100 would give 70 and
    // -2000 would give -85, and both must rest at the stops.
    const Case cases[] = {{900, true}, {1100, true}, {1e7, true}, {-900, false}, {-2000, false}};
    GaugeInstance& gauge = place("Pelmar_Instr!Fuel_Temp");
    set(fuel_temperature_base, 15);
    for (const Case& c : cases) {
        set(left_oil_rankine, freezing_rankine + c.oil_celsius * 1.8);
        set(right_oil_rankine, freezing_rankine + c.oil_celsius * 1.8);
        frames();
        EXPECT_NEAR(gauge.state(left_temperature_needle).angle,
                    c.high ? direction(60, 150, 114, 71) : direction(60, 150, 123, 225), 1e-9)
            << c.oil_celsius;
        EXPECT_NEAR(gauge.state(right_temperature_needle).angle,
                    c.high ? direction(240, 150, 186, 69) : direction(240, 150, 178, 225), 1e-9)
            << c.oil_celsius;
    }
    // 10 degrees: each needle points straight across the face.
    set(left_oil_rankine, freezing_rankine - 100 * 1.8);
    set(right_oil_rankine, freezing_rankine - 100 * 1.8);
    // Oil at -100 takes 5 off the base of 15. The left needle then points right and the right one
    // left, towards each other.
    frames();
    EXPECT_NEAR(gauge.state(left_temperature_needle).angle, 90.0, 1e-9);
    EXPECT_NEAR(gauge.state(right_temperature_needle).angle, 270.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Fuel-used counters: drums

TEST_F(FuelTest, DrumsShowTheirDigitAndRollInTheLastTenth) {
    struct Case {
        double used;
        double units, tens, hundreds, thousands;
    };
    // Every drum rolls while the total is within the last 0.1 before its digit changes, whatever
    // its weight. At 123.95 the units are half way through that window and read 3.5, while the
    // tens stay at 20. At 19.99 nine tenths of the window is gone: the units read 9.9 and the tens
    // 10 + 0.9 * 10 = 19. At 9999.95 all four are half way. From 10000 on the drums start again at
    // 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {123.95, 3.5, 20, 100, 0},
        {1234.5, 4, 30, 200, 1000},
        {19.99, 9.9, 19, 0, 0},
        {8.9, 8, 0, 0, 0},
        {9999.95, 9.5, 95, 950, 9500},
        {10000, 0, 0, 0, 0},
        {10123.95, 3.5, 20, 100, 0},
    };
    for (const Case& c : cases) {
        // The total is shared by the instances of a side, so a fresh host is needed or each case
        // would add to the one before.
        reset_host(options());
        GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Left");
        burn(left_fuel_flow, c.used);
        const std::vector<double> shown = drums(counter);
        EXPECT_NEAR(shown[0], c.units, 1e-6) << c.used;
        EXPECT_NEAR(shown[1], c.tens, 1e-6) << c.used;
        EXPECT_NEAR(shown[2], c.hundreds, 1e-6) << c.used;
        EXPECT_NEAR(shown[3], c.thousands, 1e-6) << c.used;
        // Each drum travels its value / modulus of the strip less one cell.
        for (std::size_t i = 0; i < 4; ++i) {
            const double modulus = std::pow(10.0, static_cast<double>(i) + 1);
            EXPECT_NEAR(counter.state(units_drum + i).offset_y, shown[i] / modulus * 400.0, 1e-6) << c.used;
        }
    }
}

// ---------------------------------------------------------------------------
// Fuel-used counters: integrator

TEST_F(FuelTest, CounterIntegratesFlowOverTheHostClock) {
    set(running_seconds, 100.0);
    set(dc_bus_volts, 28.0);
    set(left_fuel_flow, 5400.0);  // 1.5 units per second
    set(right_fuel_flow, 7200.0);
    // Placed after the clock is set, since installing takes the clock reading from which the first
    // interval is measured.
    GaugeInstance& left = place("Pelmar_Instr!Fuel_Consumption_Left");
    GaugeInstance& right = place("Pelmar_Instr!Fuel_Consumption_Right");
    // The clock advances 1/18 s per frame; the first frame reads the install time.
    frames(190);  // 10.5 s
    // 190 frames make 189 intervals, or 10.5 s. The left counter gets 15.75 and shows 5 and 10;
    // the right one gets 21 and shows 1 and 20.
    EXPECT_NEAR(drums(left)[0], 5.0, 1e-6);
    EXPECT_NEAR(drums(left)[1], 10.0, 1e-6);
    EXPECT_NEAR(drums(right)[0], 1.0, 1e-6);
    EXPECT_NEAR(drums(right)[1], 20.0, 1e-6);
    EXPECT_TRUE(host().key_events().empty());
}

TEST_F(FuelTest, CounterStopsAtOrBelow20VoltsWithoutAJumpWhenPowerReturns) {
    GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Left");
    set(left_fuel_flow, 3600.0);
    set(dc_bus_volts, 28.0);
    frame_at(0.0);
    frame_at(2.5);
    EXPECT_NEAR(drums(counter)[0], 2.0, 1e-9);
    set(dc_bus_volts, 20.0);
    frame_at(500.0);
    set(dc_bus_volts, 0.0);
    frame_at(900.0);
    EXPECT_NEAR(drums(counter)[0], 2.0, 1e-9) << "no count without power";
    set(dc_bus_volts, 20.001);
    // The total goes from 2.5 to 5.5, for the 3 s since the frame at 900. The last clock reading
    // must therefore be kept up to date without power, or the 900.5 s since 2.5 would be added at
    // once.
    frame_at(903.0);
    EXPECT_NEAR(drums(counter)[0], 5.0, 1e-9) << "only the powered interval counts";
}

// The counter adds flow times the clock's change, so a clock set back
// winds the total back by the same rule; counting then resumes from there.
TEST_F(FuelTest, ClockSetBackwardsWindsTheCounterBack) {
    GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Left");
    set(dc_bus_volts, 28.0);
    frame_at(1000.0);
    set(left_fuel_flow, 3600.0);
    frame_at(1052.5);
    EXPECT_NEAR(drums(counter)[1], 50.0, 1e-9);
    frame_at(1040.0);
    EXPECT_NEAR(drums(counter)[0], 0.0, 1e-9);
    EXPECT_NEAR(drums(counter)[1], 40.0, 1e-9);
    frame_at(1045.5);
    EXPECT_NEAR(drums(counter)[0], 5.0, 1e-9);
    // Set back while unpowered: nothing changes, and nothing jumps later.
    set(dc_bus_volts, 0.0);
    frame_at(10.0);
    set(dc_bus_volts, 28.0);
    // The frame at 10 has moved the last reading along, so this adds 1 s to 45.5. Measured from
    // 1045.5 the count would drop by 1034.5.
    frame_at(11.0);
    EXPECT_NEAR(drums(counter)[0], 6.0, 1e-9);
}

// A bad reading adds nothing; the interval around a bad clock is lost, and
// counting goes on normally afterwards.
TEST_F(FuelTest, BadClockOrFlowNeverPoisonsTheTotal) {
    struct Case {
        const char* what;
        double clock;
        double flow;
    };
    // The last case has a finite flow and a finite clock, but 1e300 times 1e10 is beyond the
    // largest double, about 1.8e308, so the product has to be checked too.
    const Case cases[] = {
        {"clock NaN", nan, 3600.0},
        {"clock infinite", infinity, 3600.0},
        {"clock minus infinite", -infinity, 3600.0},
        {"flow NaN", 10.0, nan},
        {"flow infinite", 20.0, infinity},
        {"product overflows", 1e10, 1e300},
    };
    for (const Case& c : cases) {
        reset_host(options());
        GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Right");
        set(dc_bus_volts, 28.0);
        set(right_fuel_flow, 3600.0);
        frame_at(0.0);
        frame_at(3.5);
        ASSERT_NEAR(drums(counter)[0], 3.0, 1e-9) << c.what;
        set(right_fuel_flow, c.flow);
        frame_at(c.clock);
        EXPECT_NEAR(drums(counter)[0], 3.0, 1e-9) << c.what;
        set(right_fuel_flow, 0.0);
        // Brings a good clock reading back at zero flow, so the interval across the bad one adds
        // nothing. The next frame then measures from 200 to 201 and takes 3.5 to 4.5.
        frame_at(200.0);
        set(right_fuel_flow, 3600.0);
        frame_at(201.0);
        EXPECT_NEAR(drums(counter)[0], 4.0, 1e-9) << c.what;
        EXPECT_NEAR(drums(counter)[1], 0.0, 1e-9) << c.what;
    }
}

TEST_F(FuelTest, HugeTotalsStayFiniteAndResetClearsThem) {
    GaugeInstance& counter = place("Pelmar_Instr!Fuel_Consumption_Left");
    set(dc_bus_volts, 28.0);
    set(left_fuel_flow, 1e290);
    frame_at(0.0);
    // Each step adds 1e290 * 1e8 / 3600, about 2.8e294, so the total is huge yet still finite.
    for (int i = 1; i <= 5; ++i) frame_at(i * 1e8);
    for (double shown : drums(counter)) EXPECT_FALSE(std::isnan(shown));
    set(left_fuel_flow, 0.0);
    // The flow is stopped before the reset, or the next frame would count again before the drums
    // are read.
    click(counter, reset_x, reset_y);
    frames();
    EXPECT_EQ(drums(counter), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(FuelTest, InstallRefreshesTheLastTimeAndInstancesShareTheTotal) {
    set(running_seconds, 50.0);
    GaugeInstance& first = place("Pelmar_Instr!Fuel_Consumption_Left");
    set(dc_bus_volts, 28.0);
    set(left_fuel_flow, 3600.0);
    frame_at(56.5);
    EXPECT_NEAR(drums(first)[0], 6.0, 1e-9);
    // A second placement while the clock has moved on: the gap before its
    // install is not counted, the total stays, and both count it once.
    set(running_seconds, 500.0);
    GaugeInstance& second = place("Pelmar_Instr!Fuel_Consumption_Left");
    // Installing the second counter moved the shared last reading to 500, so this frame has no
    // interval to add.
    frame_at(500.0);
    EXPECT_NEAR(drums(first)[0], 6.0, 1e-9);
    EXPECT_NEAR(drums(second)[0], 6.0, 1e-9);
    // 2.5 s takes the shared 6.5 to 9.0. The first instance to update uses up the interval and the
    // other finds none left; counted twice, the total would be 11.5 and the units 1.
    frame_at(502.5);
    EXPECT_NEAR(drums(first)[0], 9.0, 1e-9);
    EXPECT_NEAR(drums(second)[0], 9.0, 1e-9);
}

TEST_F(FuelTest, ResetClickClearsOnlyItsSide) {
    GaugeInstance& left = place("Pelmar_Instr!Fuel_Consumption_Left");
    GaugeInstance& right = place("Pelmar_Instr!Fuel_Consumption_Right");
    set(dc_bus_volts, 28.0);
    set(left_fuel_flow, 3600.0);
    set(right_fuel_flow, 3600.0);
    frame_at(0.0);
    // 42.5 s at 1 per second puts 40 on the tens drum of both sides. The flows stop afterwards, so
    // the later frames show the effect of the clicks alone.
    frame_at(42.5);
    set(left_fuel_flow, 0.0);
    set(right_fuel_flow, 0.0);

    EXPECT_EQ(host().hover(left, reset_x, reset_y).cursor, host::cursor::hand);
    click(left, reset_x, reset_y, host::mouse_flags::left_release);
    click(left, 20, 20);
    frames();
    EXPECT_NEAR(drums(left)[1], 40.0, 1e-9) << "only a left click on the button resets";

    click(left, reset_x, reset_y);
    frames();
    EXPECT_EQ(drums(left), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_NEAR(drums(right)[1], 40.0, 1e-9);
    click(right, reset_x, reset_y);
    frames();
    EXPECT_EQ(drums(right), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_TRUE(host().key_events().empty());
    EXPECT_TRUE(host().sounds().empty());
}

}  // namespace
