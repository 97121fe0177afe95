// What the engine indicators show through the host: needle limits and
// conversions, readout texts, lamps, the fuel-used counter and its reset,
// and the panel-lighting switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

constexpr host::TokenId lights_switch = 753;  // panel lights lit above 20
constexpr host::TokenId light_level = 10;

// Exact comparison that also matches NaN with NaN.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Tests set source tokens, run frames, and then compare what the elements at chosen depths show
// with tables of expected results.
class EngineReadingsTest : public panelhost::testing::GaugeTest {
protected:
    // Resets the host before placing the gauge, so state the module keeps, such as the fuel-used
    // reference, cannot leak from one table row into the next. Tests that need several gauges at
    // once call place() directly, because a second fresh() would reset the host under the first
    // gauge.
    panelhost::GaugeInstance& fresh(const std::string& gauge) {
        reset_host(options());
        return place("Orlen.Tavish!" + gauge);
    }
    static double value(const panelhost::GaugeInstance& g, std::size_t depth) { return g.state(depth).values.at(0); }
};

// ---- ITT ---------------------------------------------------------------------------------

TEST_F(EngineReadingsTest, IttNeedleIsLimitedBeforeItIsConvertedAndTheReadoutIsNot) {
    // The reading is the raw source value; needle and readout are converted, reading * 0.475 -
    // 230. The needle's limits apply to the reading, 500 to 3200, which puts its stops at 7.5 and
    // 1290.
    struct Case {
        double reading;
        double needle;
        double readout;
        const char* text;
    };
    // The text drops the fraction, pads with zeros to four characters and keeps the first four.
    // 1e7 converts to 4749770 and shows 4749; 1e12 saturates at 2147483647 and shows 2147.
    const Case cases[] = {
        {1000, 245, 245, "0245"},
        {500, 7.5, 7.5, "0007"},
        {400, 7.5, -40, "-040"},  // below the needle's stop: the readout goes negative
        {0, 7.5, -230, "-230"},
        {3200, 1290, 1290, "1290"},
        {3500, 1290, 1432.5, "1432"},
        {1e7, 1290, 1e7 * 0.475 - 230, "4749"},  // cut to four characters
        {-1e7, 7.5, -1e7 * 0.475 - 230, "-475"},
        // Beyond the 32-bit range the shown number saturates; NaN shows zero.
        {1e12, 1290, 1e12 * 0.475 - 230, "2147"},
        {-1e12, 7.5, -1e12 * 0.475 - 230, "-214"},
        {inf, 1290, inf, "2147"},
        {-inf, 7.5, -inf, "-214"},
        {nan, nan, nan, "0000"},
    };
    for (const char* gauge : {"itt1", "itt2"}) {
        // The gauge name is a plain character pointer, so it is compared through std::string; ==
        // on two pointers would compare addresses.
        const host::TokenId source = std::string(gauge) == "itt1" ? 631 : 650;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gauge) + " reading " + std::to_string(c.reading));
            panelhost::GaugeInstance& g = fresh(gauge);
            set(source, c.reading);
            frames(1);
            // Depths 4 and 5 are the bright and plain twins listed in lighting_pairs, and both
            // must move because the lighting decides which one is visible. The NaN row would fail
            // an ordinary equality check, hence same().
            EXPECT_TRUE(same(value(g, 4), c.needle)) << value(g, 4);
            EXPECT_TRUE(same(value(g, 5), c.needle)) << value(g, 5);
            EXPECT_TRUE(same(value(g, 3), c.readout)) << value(g, 3);
            EXPECT_EQ(g.state(3).text, c.text);
        }
    }
}

// ---- NH ----------------------------------------------------------------------------------

TEST_F(EngineReadingsTest, NhShowsItsSourceAndThreeDigits) {
    struct Case {
        double percent;
        const char* text;
    };
    // The number is cut toward zero, so 104.99 shows 104 and -3.5 becomes -3, padded to -03.
    // Longer results keep their first three characters: 5e10 saturates at 2147483647 and shows
    // 214.
    const Case cases[] = {{0, "000"}, {7.9, "007"}, {85.7, "085"}, {100, "100"}, {104.99, "104"},
                          {-3.5, "-03"}, {1234, "123"}, {5e10, "214"}, {nan, "000"}};
    for (const char* gauge : {"nh1", "nh2"}) {
        const host::TokenId source = std::string(gauge) == "nh1" ? 624 : 643;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gauge) + " " + std::to_string(c.percent));
            panelhost::GaugeInstance& g = fresh(gauge);
            set(source, c.percent);
            frames(1);
            // Nothing is converted or limited here: the readout and both needles carry the source
            // value unchanged, even for 5e10 and NaN.
            EXPECT_TRUE(same(value(g, 3), c.percent));
            EXPECT_TRUE(same(value(g, 4), c.percent));
            EXPECT_TRUE(same(value(g, 5), c.percent));
            EXPECT_EQ(g.state(3).text, c.text);
        }
    }
}

// ---- fuel flow and fuel used -------------------------------------------------------------

TEST_F(EngineReadingsTest, FuelFlowIsConvertedThenLimited) {
    struct Case {
        double flow;
        double needle;
    };
    // The limit applies to the converted flow: 1543.5 * 0.45349331 is about 699.97 and passes,
    // while 1543.6 gives about 700.01 and stops. Limiting the raw flow to 700 first would leave
    // the needle near 317.4.
    const Case cases[] = {{0, 0},
                          {900, 900 * 0.45349331},
                          {1543.5, 1543.5 * 0.45349331},  // just under 700 after the conversion
                          {1543.6, 700},                   // just over: stops at 700
                          {1e9, 700},
                          {-10, 0}};
    for (const char* gauge : {"ff1", "ff2"}) {
        const host::TokenId source = std::string(gauge) == "ff1" ? 638 : 657;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gauge) + " " + std::to_string(c.flow));
            panelhost::GaugeInstance& g = fresh(gauge);
            set(source, c.flow);
            frames(1);
            EXPECT_DOUBLE_EQ(value(g, 4), c.needle);
            EXPECT_DOUBLE_EQ(value(g, 5), c.needle);
        }
    }
}

constexpr double litres_per_gallon = 3.7854;
// This is 2 to the 23rd, so the fractions used below, such as 0.75, scale it without rounding.
constexpr double full_level = 8388608;  // the level token at a full tank

TEST_F(EngineReadingsTest, FuelUsedBeforeAnyResetCountsFromAFullTank) {
    // Fuel used is the capacity in litres less the quantity now in the tank. 300 gallons are
    // 1135.62 litres; at half level 567.81 are gone, and the text drops the fraction.
    struct Case {
        double capacity_gallons;
        double level_fraction;
        const char* text;
    };
    const Case cases[] = {
        {300, 1, "0000"},      // full: nothing used
        {300, 0.5, "0567"},    // half of 1135.62 litres
        {300, 0, "1135"},
        {0, 0.5, "0000"},
        {300, 1.5, "-567"},    // a level above full reads negative, cut to four characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity_gallons) + " gal at " + std::to_string(c.level_fraction));
        panelhost::GaugeInstance& g = fresh("ff1");
        set(292, c.capacity_gallons);
        set(291, c.level_fraction * full_level);
        frames(1);
        const double capacity = c.capacity_gallons * litres_per_gallon;
        EXPECT_DOUBLE_EQ(value(g, 3), capacity - c.level_fraction * capacity);
        EXPECT_EQ(g.state(3).text, c.text);
    }
}

// A reset makes the quantity left at the last frame the new reference, and later readings are that
// reference less the current quantity. The steps build on one another, so both gauges are placed
// once and the host is not reset in between.
TEST_F(EngineReadingsTest, ResetStartsTheCounterAgainFromTheLastReadout) {
    panelhost::GaugeInstance& ff1 = place("Orlen.Tavish!ff1");
    panelhost::GaugeInstance& ff2 = place("Orlen.Tavish!ff2");
    const double capacity = 300 * litres_per_gallon;
    set(292, 300);
    set(298, 300);
    set(291, 0.75 * full_level);
    set(297, 0.75 * full_level);
    frames(1);
    // At level 0.75 a quarter of 1135.62 litres is used, 283.905, which shows as 0283.
    EXPECT_EQ(ff1.state(3).text, "0283");
    EXPECT_EQ(ff2.state(3).text, "0283");

    // The release of the same press resets again to the same reading.
    click(ff1, 360, 330);
    click(ff1, 360, 330, host::mouse_flags::left_release);
    frames(1);
    EXPECT_EQ(ff1.state(3).text, "0000");
    EXPECT_DOUBLE_EQ(value(ff1, 3), 0);
    EXPECT_EQ(ff2.state(3).text, "0283");  // the other engine's counter is its own

    set(291, 0.5 * full_level);
    frames(1);
    // The reference is now 0.75 of the capacity, so a level of 0.5 leaves a difference of 0.25.
    // Counting from a full tank would give 0.5 and show 0567.
    EXPECT_DOUBLE_EQ(value(ff1, 3), 0.25 * capacity);
    EXPECT_EQ(ff1.state(3).text, "0283");

    // After a reset the capacity no longer matters; the tank filling up reads negative.
    set(292, 400);
    set(291, 0.75 * full_level);
    frames(1);
    // The reference stays at the 851.715 litres of the reset, while the current quantity is worked
    // out with the new capacity: 0.75 of 1514.16 is 1135.62, so the counter reads -283.905.
    EXPECT_DOUBLE_EQ(value(ff1, 3), 0.75 * capacity - 0.75 * 400 * litres_per_gallon);

    // A second reset takes the reading of the last frame.
    set(292, 300);
    set(291, 0.5 * full_level);
    // This frame must run before the click; without it the reset would take the 400-gallon
    // quantity of the frame before.
    frames(1);
    click(ff1, 360, 330);
    set(291, 0.25 * full_level);
    frames(1);
    EXPECT_DOUBLE_EQ(value(ff1, 3), 0.25 * capacity);

    // Engine 2 resets on its own button.
    click(ff2, 360, 330);
    frames(1);
    EXPECT_EQ(ff2.state(3).text, "0000");
}

// The reference belongs to the loaded module, not to a gauge instance. The inner block ends the
// use of its gauge references before fresh() resets the host.
TEST_F(EngineReadingsTest, ResetCountersAreModuleWideAndLastUntilUnload) {
    {
        panelhost::GaugeInstance& first = place("Orlen.Tavish!ff1");
        set(292, 300);
        set(291, 0.5 * full_level);
        frames(1);
        click(first, 360, 330);
        // A second placement shares the counter.
        panelhost::GaugeInstance& second = place("Orlen.Tavish!ff1");
        set(291, 0.25 * full_level);
        frames(1);
        EXPECT_EQ(first.state(3).text, second.state(3).text);
        // The reset was at half level, so a drop to a quarter reads 283.905 litres. A second gauge
        // with its own counter would still count from the full tank and read 851.715.
        EXPECT_DOUBLE_EQ(value(second, 3), 0.25 * 300 * litres_per_gallon);
    }
    // A fresh load starts from the full tank again.
    panelhost::GaugeInstance& g = fresh("ff1");
    set(292, 300);
    set(291, 0.25 * full_level);
    frames(1);
    // Three quarters used means the reference is the full tank; had the earlier reset survived,
    // this would be a quarter.
    EXPECT_DOUBLE_EQ(value(g, 3), 0.75 * 300 * litres_per_gallon);
}

// ---- oil ---------------------------------------------------------------------------------

TEST_F(EngineReadingsTest, OilNeedlesStopAtTheirLimitsAndTheLampLightsBelow5000) {
    // The lamp value picks an image rather than a brightness: 0 draws the lamp image and 1 draws
    // none.
    struct Case {
        double temperature;
        double pressure;
        double temperature_needle;
        double pressure_needle;
        double lamp;
    };
    // The lamp needs a pressure strictly below 5000, so NaN, which compares below nothing, leaves
    // it dark. NaN also passes through both needle limits unchanged.
    const Case cases[] = {
        {500, -1, 507, 0, 0},
        {507, 0, 507, 0, 0},
        {560, 4999.99, 560, 4999.99, 0},
        {620, 5000, 620, 5000, 1},  // exactly at the threshold: dark
        {650, 28000, 620, 28000, 1},
        {600, 100000, 600, 100000, 1},
        {600, 150000, 600, 100000, 1},
        {nan, nan, nan, nan, 1},
    };
    struct Engine {
        const char* gauge;
        host::TokenId temperature, pressure;
        std::uint32_t lamp_image;
    };
    for (const Engine& e : {Engine{"oil1", 561, 562, 8741}, Engine{"oil2", 571, 572, 9509}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.gauge) + " " + std::to_string(c.temperature) + ", " +
                         std::to_string(c.pressure));
            panelhost::GaugeInstance& g = fresh(e.gauge);
            set(e.temperature, c.temperature);
            set(e.pressure, c.pressure);
            frames(1);
            // Each needle again has a bright and a plain twin: depths 3 and 4 for temperature, 5
            // and 6 for pressure.
            for (std::size_t depth : {3u, 4u}) EXPECT_TRUE(same(value(g, depth), c.temperature_needle));
            for (std::size_t depth : {5u, 6u}) EXPECT_TRUE(same(value(g, depth), c.pressure_needle));
            EXPECT_EQ(value(g, 7), c.lamp);
            EXPECT_EQ(g.state(7).image_drawn, c.lamp == 0 ? std::optional<std::uint32_t>(e.lamp_image) : std::nullopt);
        }
    }
}

// ---- tanks -------------------------------------------------------------------------------

TEST_F(EngineReadingsTest, TankNeedleAndLowFuelLamp) {
    // Two more than full_level, so a full tank puts the needle just under 1, at about 0.9999998.
    constexpr double divisor = 8388610;
    struct Case {
        double level;
        double needle;
        double lamp;
    };
    // The level is limited to 0 to 10003200 before the division, so 2e7 stops at about 1.192. As
    // with oil, lamp 0 means the image is drawn.
    const Case cases[] = {
        {0, 0, 0},
        {830472, 830472 / divisor, 0},  // 9.9 percent
        {838860, 838860 / divisor, 0},  // just below a tenth
        {838861, 838861 / divisor, 1},  // exactly a tenth: dark
        {full_level, full_level / divisor, 1},
        {10003200, 10003200 / divisor, 1},
        {2e7, 10003200 / divisor, 1},
        {-5, 0, 0},
    };
    struct Engine {
        const char* gauge;
        host::TokenId level;
        std::uint32_t lamp_image;
    };
    for (const Engine& e : {Engine{"fuel1", 291, 9600}, Engine{"fuel2", 297, 9776}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.gauge) + " " + std::to_string(c.level));
            panelhost::GaugeInstance& g = fresh(e.gauge);
            set(e.level, c.level);
            frames(1);
            EXPECT_DOUBLE_EQ(value(g, 3), c.needle);
            EXPECT_DOUBLE_EQ(value(g, 4), c.needle);
            EXPECT_EQ(value(g, 5), c.lamp);
            EXPECT_EQ(g.state(5).image_drawn, c.lamp == 0 ? std::optional<std::uint32_t>(e.lamp_image) : std::nullopt);
        }
    }
}

// ---- panel lighting ----------------------------------------------------------------------

struct Lit {
    std::string gauge;
    // Depths of the images visible when the panel is lit; the plain list holds their twins in the
    // same order.
    std::vector<std::size_t> bright;
    std::vector<std::size_t> plain;
};
// Order matters: gauges are placed in this order and matched to their entries by index, and the
// last test relies on "itt1" being first.
const std::vector<Lit> lighting_pairs = {
    {"itt1", {1, 4}, {2, 5}},  {"nh1", {1, 4}, {2, 5}},    {"ff1", {1, 4}, {2, 5}},
    {"oil1", {1, 3, 5}, {2, 4, 6}}, {"itt2", {1, 4}, {2, 5}},  {"nh2", {1, 4}, {2, 5}},
    {"ff2", {1, 4}, {2, 5}},   {"oil2", {1, 3, 5}, {2, 4, 6}}, {"fuel1", {1, 3}, {2, 4}},
    {"fuel2", {1, 3}, {2, 4}},
};

// Whether each gauge shows its bright variants (and hides the plain ones) or the other way round.
void expect_lit(const std::vector<panelhost::GaugeInstance*>& gauges, bool lit, const std::string& what) {
    // The index picks both the gauge and its depths, so the gauges must follow lighting_pairs from
    // its first entry and not outnumber it.
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const Lit& pairs = lighting_pairs[i];
        for (std::size_t depth : pairs.bright)
            EXPECT_EQ(gauges[i]->state(depth).hidden, !lit) << what << ": " << pairs.gauge << " depth " << depth;
        for (std::size_t depth : pairs.plain)
            EXPECT_EQ(gauges[i]->state(depth).hidden, lit) << what << ": " << pairs.gauge << " depth " << depth;
        // Depth 0 belongs to no pair and has to stay visible in either state.
        EXPECT_FALSE(gauges[i]->state(0).hidden);
    }
}

TEST_F(EngineReadingsTest, LightingFollowsTheItt1ReadoutAtItsThreshold) {
    struct Case {
        // Shares its name with the token constant; in the test body the unqualified name still
        // means the token.
        double lights_switch;
        double level;
        bool lit;
    };
    // Lit takes both a switch above 20 and a level above 0; 0.25 lights the panel as fully as 1
    // does.
    const Case cases[] = {
        {20, 1, false},      // exactly at the threshold: dark whatever the level
        {20.001, 1, true},
        {30, 0.25, true},
        {30, 0, false},      // switched on but the level is 0
        {30, -1, false},
        {0, 1, false},
    };
    for (const Case& c : cases) {
        // All gauges share one host because the "itt1" readout drives the lighting of the others.
        reset_host(options());
        std::vector<panelhost::GaugeInstance*> gauges;
        for (const Lit& pairs : lighting_pairs) gauges.push_back(&place("Orlen.Tavish!" + pairs.gauge));
        set(lights_switch, c.lights_switch);
        set(light_level, c.level);
        frames(2);  // the switch acts on the frame after the readout
        const std::string what = std::to_string(c.lights_switch) + "/" + std::to_string(c.level);
        expect_lit(gauges, c.lit, what);
        // And back.
        set(lights_switch, c.lit ? 0 : 30);
        set(light_level, 1);
        // Flips the state without a reset, so both directions are covered: a lit row gets switch
        // 0, a dark one gets 30 with level 1.
        frames(2);
        expect_lit(gauges, !c.lit, what + " then switched");
    }
}

TEST_F(EngineReadingsTest, WithoutItt1EveryGaugeKeepsItsPlainVariants) {
    std::vector<panelhost::GaugeInstance*> gauges;
    for (const Lit& pairs : lighting_pairs) {
        if (pairs.gauge == "itt1") continue;
        gauges.push_back(&place("Orlen.Tavish!" + pairs.gauge));
    }
    set(lights_switch, 30);
    set(335, 30);  // the other gauges' second readout source decides nothing
    set(light_level, 1);
    // One frame more than the switch needs when "itt1" is present, so a late change would still be
    // caught.
    frames(3);
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const Lit& pairs = lighting_pairs[i + 1];  // the list less "itt1"
        for (std::size_t depth : pairs.bright) EXPECT_TRUE(gauges[i]->state(depth).hidden) << pairs.gauge;
        for (std::size_t depth : pairs.plain) EXPECT_FALSE(gauges[i]->state(depth).hidden) << pairs.gauge;
    }
    // Placing "itt1" lights them all from then on.
    place("Orlen.Tavish!itt1");
    // The tokens still hold 30 and 1, so "itt1" needs no new input: its readout updates in the
    // first frame and the gauges switch in the second.
    frames(2);
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const Lit& pairs = lighting_pairs[i + 1];
        for (std::size_t depth : pairs.bright) EXPECT_FALSE(gauges[i]->state(depth).hidden) << pairs.gauge;
    }
}

}  // namespace
