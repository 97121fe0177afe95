// "torque1", "torque2", "proprpm1" and "proprpm2" through the panel host:
// needles and their limits, readouts, the panel lighting decided by the
// torque-1 readout, the torque index arrows and the propeller governor.
#include <cmath>
#include <string>
#include <vector>

#include "power/tests/power_gauge_test.h"

namespace {

using host::ElementKind;
using power_test::Sent;

// Depths (= element indices) of the chains.
constexpr std::size_t bright_overlay = 1, plain_overlay = 2, readout = 3;
// The bright and plain elements of a pair sit next to each other, and only one of the two is shown
// at a time. A torque chain has ten elements, so these indices run from 4 to 9.
constexpr std::size_t bright_target = 4, plain_target = 5, bright_index = 6, plain_index = 7, bright_torque = 8,
                      plain_torque = 9;
// A propeller chain has six elements, with no target or index pointers, so its speed needles take
// the indices that the target pointers have on a torque gauge.
constexpr std::size_t bright_needle = 4, plain_needle = 5;  // propeller gauges

// These are the second and third source tokens of the torque1 readout. The lighting decision reads
// both, so a test that wants the panel lit has to set both.
constexpr host::TokenId light_level = 753, panel_lights = 10;
constexpr host::EventId propeller_1_set = 0x10183, propeller_2_set = 0x10184;

struct Spot {
    int x, y;
};
// On the torque gauges the first spot lies in the left-arrow rectangle and lowers the index by
// 0.01; the second lies in the right-arrow rectangle and raises it by 0.01.
constexpr Spot index_down{300, 360}, index_up{360, 360};

class IndicatorsTest : public power_test::PowerGaugeTest {
protected:
    // Collects the hidden flags in tree order, so a position in the result is an element index and
    // a whole lighting pattern can be compared at once.
    static std::vector<bool> hidden(const panelhost::GaugeInstance& gauge) {
        std::vector<bool> result;
        for (const panelhost::ElementState& state : gauge.states()) result.push_back(state.hidden);
        return result;
    }
};

// Checks the element data right after placing, before a frame has run. The two gauges share one
// layout and differ in their images, their torque token and the second source of the readout.
TEST_F(IndicatorsTest, TorqueElementTreesAsBuilt) {
    struct Gauge {
        const char* name;
        std::uint32_t dial, overlay, target, index, torque;
        host::TokenId torque_token, light;
    };
    // The last column is the token that differs between the readouts: 753 for torque1, 5 for
    // torque2. The lighting tests depend on it.
    const Gauge gauges[] = {{"torque1", 10496, 10512, 10544, 10560, 10528, 629, 753},
                            {"torque2", 12288, 12304, 12336, 12352, 12320, 648, 5}};
    for (const Gauge& g : gauges) {
        SCOPED_TRACE(g.name);
        reset_host(options());
        panelhost::GaugeInstance& gauge = place_power(g.name);
        using E = power_test::ExpectedElement;
        // The depth rises by one from row to row, so the elements form a chain with each one the
        // child of the row before. That puts the readout at index 3 ahead of the needles. The
        // target and index pointers have source 0, meaning no token; their values come from the
        // module's own state.
        expect_elements(gauge, {
            E{0, ElementKind::static_image, g.dial, {9, 0}, 0x1, {}, {0, 0}},
            E{1, ElementKind::static_image, g.overlay, {9, 0}, 0x40000005, {}, {0, 0}},
            E{2, ElementKind::static_image, g.overlay, {9, 0}, 0x40000001, {}, {0, 0}},
            E{3, ElementKind::string, 0, {140, 278}, 0x6, {g.torque_token, g.light, 10}, {20, 3}},
            E{4, ElementKind::needle, g.target, {210, 200}, 0x40000007, {0}, {20, 2}},
            E{5, ElementKind::needle, g.target, {210, 200}, 0x40000003, {0}, {20, 2}},
            E{6, ElementKind::needle, g.index, {210, 200}, 0x40000007, {0}, {0, 0}},
            E{7, ElementKind::needle, g.index, {210, 200}, 0x40000003, {0}, {0, 0}},
            E{8, ElementKind::needle, g.torque, {210, 200}, 0x40000007, {g.torque_token}, {20, 2}},
            E{9, ElementKind::needle, g.torque, {210, 200}, 0x40000003, {g.torque_token}, {20, 2}},
        });
        // All six pointers share one pivot and one two-row table from 0 to 1. Torque, target and
        // index are therefore fractions, with 1 standing for the 100 percent that the readout
        // shows.
        for (std::size_t i = bright_target; i <= plain_torque; ++i) {
            const auto& needle = gauge.element<host::NeedleElement>(i);
            EXPECT_EQ(needle.pivot.x, 0);
            EXPECT_EQ(needle.pivot.y, 22);
            EXPECT_EQ(needle.max_degrees_per_tick, 6);
            ASSERT_EQ(needle.row_count, 2u);
            EXPECT_EQ(needle.table[0].point.x, 104);
            EXPECT_EQ(needle.table[0].point.y, 244);
            EXPECT_EQ(needle.table[0].value, 0);
            EXPECT_EQ(needle.table[1].point.x, 331);
            EXPECT_EQ(needle.table[1].point.y, 151);
            EXPECT_EQ(needle.table[1].value, 1);
        }
        // The maximum length of 3 matters to the readout tests: it is what turns 1350 percent into
        // "135".
        const auto& text = gauge.element<host::StringElement>(readout);
        EXPECT_EQ(text.size.width, 143);
        EXPECT_EQ(text.size.height, 53);
        EXPECT_EQ(text.text_colour, 0x0D71F5u);
        EXPECT_EQ(text.background_colour, 0x0A0A0Au);
        EXPECT_EQ(text.highlight_colour, 0x5C5C5Cu);
        EXPECT_STREQ(text.font, "Quartz");
        EXPECT_EQ(text.draw_flags, 0x25u);
        EXPECT_EQ(text.max_length, 3u);
        EXPECT_NE(gauge.header().callback, nullptr);
        EXPECT_EQ(host().hover(gauge, index_down.x, index_down.y).cursor, host::cursor::left_arrow);
        EXPECT_EQ(host().hover(gauge, index_up.x, index_up.y).cursor, host::cursor::right_arrow);
        // This point lies outside both arrow rectangles, so the help id has to come from the area
        // around them.
        EXPECT_EQ(host().hover(gauge, 5, 5).help_id, 0xAB70u);
    }
}

TEST_F(IndicatorsTest, PropellerElementTreesAsBuilt) {
    struct Gauge {
        const char* name;
        host::TokenId speed, lever;
        std::uint32_t plain_needle_image;
    };
    // Both gauges use image 12576 for the bright needle; only the plain needle of proprpm2 has an
    // image of its own. The dial and overlay images are shared as well.
    for (const Gauge& g : {Gauge{"proprpm1", 700, 559, 12576}, Gauge{"proprpm2", 708, 569, 12832}}) {
        SCOPED_TRACE(g.name);
        reset_host(options());
        panelhost::GaugeInstance& gauge = place_power(g.name);
        using E = power_test::ExpectedElement;
        // Unlike the torque needles, these needles carry an empty failure list; the readout is the
        // one element here with a failure record.
        expect_elements(gauge, {
            E{0, ElementKind::static_image, 12544, {9, 0}, 0x1, {}, {0, 0}},
            E{1, ElementKind::static_image, 12560, {9, 0}, 0x40000005, {}, {0, 0}},
            E{2, ElementKind::static_image, 12560, {9, 0}, 0x40000001, {}, {0, 0}},
            E{3, ElementKind::string, 0, {140, 278}, 0x6, {g.speed, 61, g.lever}, {20, 3}},
            E{4, ElementKind::needle, 12576, {210, 200}, 0x40000007, {g.speed}, {0, 0}},
            E{5, ElementKind::needle, g.plain_needle_image, {210, 200}, 0x40000003, {g.speed}, {0, 0}},
        });
        // The end of the scale is 1200 rpm, the speed the readout shows as 100 percent, because it
        // divides the speed by 12.
        for (std::size_t i : {bright_needle, plain_needle}) {
            const auto& needle = gauge.element<host::NeedleElement>(i);
            ASSERT_EQ(needle.row_count, 2u);
            EXPECT_EQ(needle.table[1].point.x, 329);
            EXPECT_EQ(needle.table[1].point.y, 152);
            EXPECT_EQ(needle.table[1].value, 1200);
        }
        EXPECT_EQ(host().hover(gauge, 300, 360).help_id, 0xAB58u);
        // A propeller gauge has no index to move, so the spot that lowers the index on a torque
        // gauge must not reach a mouse function here.
        EXPECT_FALSE(click(gauge, index_down.x, index_down.y).called_function);
    }
}

// The torque-1 readout lights the panel; every indicator swaps its pairs on
// its next pre-update.
TEST_F(IndicatorsTest, LightingSwitchesJustAbove20) {
    struct Case {
        double level;
        double lights;
        bool lit;
    };
    // The level must be strictly above 20 and the panel light value above 0. A level of 20 stays
    // dark while 20.001 lights, and with a high enough level a light value of 0.5 is enough, but 0
    // and -1 are not.
    const Case cases[] = {{20, 1, false}, {20.001, 1, true}, {100, 0, false}, {21, 0.5, true}, {0, 1, false},
                          {25, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", lights " + std::to_string(c.lights));
        reset_host(options());
        // The order of placing is part of the test, since gauges run in that order within a frame.
        // With torque2 placed ahead of torque1, it would still show the old pattern after frame 0
        // and the lit cases would fail.
        panelhost::GaugeInstance& propeller = place_power("proprpm1");
        panelhost::GaugeInstance& torque_1 = place_power("torque1");
        panelhost::GaugeInstance& torque_2 = place_power("torque2");
        set(light_level, c.level);
        set(panel_lights, c.lights);
        frames(1);
        // torque1's readout decides on frame 0: torque2, after it, swaps at once;
        // torque1 and proprpm1 swapped before it and follow on frame 1.
        const bool l = c.lit;
        // The dial at 0 and the readout at 3 are never hidden. In the other pairs the bright
        // element comes first and is hidden when unlit, so a lit panel gives false, false, true,
        // false, false, true and so on.
        const std::vector<bool> torque_hidden = {false, !l, l, false, !l, l, !l, l, !l, l};
        // After frame 0 this is the unlit pattern in every case, lit ones included, because this
        // gauge's overlays ran before its own readout had decided.
        EXPECT_EQ(hidden(torque_1), (std::vector<bool>{false, true, false, false, true, false, true, false, true, false}));
        EXPECT_EQ(hidden(propeller), (std::vector<bool>{false, true, false, false, true, false}));
        EXPECT_EQ(hidden(torque_2), torque_hidden);
        frames(1);
        EXPECT_EQ(hidden(torque_1), torque_hidden);
        EXPECT_EQ(hidden(torque_2), torque_hidden);
        EXPECT_EQ(hidden(propeller), (std::vector<bool>{false, !l, l, false, !l, l}));
        // The lit flag is expected to be the same in lit and unlit cases, so it belongs to the
        // element and does not tell whether the element is shown; the hidden flag does that.
        EXPECT_EQ(torque_1.state(bright_torque).lit, true);
        EXPECT_EQ(torque_1.state(plain_torque).lit, false);
    }
}

TEST_F(IndicatorsTest, OnlyTheTorque1ReadoutSetsTheLighting) {
    panelhost::GaugeInstance& torque_2 = place_power("torque2");
    set(light_level, 90);
    set(5, 90);  // torque2's second readout source
    set(panel_lights, 1);
    // Without torque1 nothing decides the lighting, however high the levels are. Three frames
    // leave room for a swap that would come one frame late.
    frames(3);
    EXPECT_FALSE(torque_2.state(plain_overlay).hidden);
    EXPECT_TRUE(torque_2.state(bright_overlay).hidden);
}

TEST_F(IndicatorsTest, TorqueReadoutsAndNeedles) {
    struct Case {
        double torque;
        double readout;
        const char* text;
        double needle;
    };
    // The readout is the torque times 100, with negative values raised to 0 and no upper limit,
    // then cut to whole percent and padded with spaces: 0.072 gives 7.2 and "  7". The needle
    // value is limited separately, to 0 to 14000, in torque units and not in percent.
    const Case cases[] = {
        {0.5, 50, " 50", 0.5},
        {0.072, 7.2, "  7", 0.072},
        {-0.3, 0, "  0", 0},  // a negative torque reads 0, right-aligned
        {1.0, 100, "100", 1.0},
        {13.5, 1350, "135", 13.5},        // four digits cut to three; the needle rests past the end
        {20000, 2000000, "200", 14000},   // needle limited to 14000
    };
    for (const char* name : {"torque1", "torque2"}) {
        reset_host(options());
        panelhost::GaugeInstance& gauge = place_power(name);
        const host::TokenId torque = std::string(name) == "torque1" ? 629 : 648;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(c.torque));
            set(torque, c.torque);
            // The cases follow one another on the same gauge, and one frame is enough for each
            // because the readout and needles read the token directly. The turning limit slows a
            // needle's angle, not the value compared here.
            frames(1);
            EXPECT_DOUBLE_EQ(gauge.state(readout).values.at(0), c.readout);
            EXPECT_EQ(gauge.state(readout).text, c.text);
            EXPECT_DOUBLE_EQ(gauge.state(bright_torque).values.at(0), c.needle);
            EXPECT_DOUBLE_EQ(gauge.state(plain_torque).values.at(0), c.needle);
        }
    }
}

TEST_F(IndicatorsTest, TargetAndIndexPointers) {
    // Power management works out the target that both torque gauges show. Placing it first lets a
    // target computed on a frame reach the pointers on that same frame.
    panelhost::GaugeInstance& management = place_power("power.management");
    panelhost::GaugeInstance& torque_1 = place_power("torque1");
    panelhost::GaugeInstance& torque_2 = place_power("torque2");
    set(341, 120);  // K 88.8: a target of 0.888 from the second frame on
    // On the first frame the readout still works with temperature 0 and gives a target of 100
    // percent, while the sampler stores 120. The second frame gives 2 x (114 - 0.58 x 120) = 88.8.
    frames(2);
    for (panelhost::GaugeInstance* gauge : {&torque_1, &torque_2}) {
        EXPECT_NEAR(gauge->state(bright_target).values.at(0), 0.888, 1e-12);
        EXPECT_NEAR(gauge->state(plain_target).values.at(0), 0.888, 1e-12);
        EXPECT_EQ(gauge->state(bright_index).values.at(0), 1);
        EXPECT_EQ(gauge->state(plain_index).values.at(0), 1);
    }
    // The text is cut to whole percent, while the pointers above keep the full 0.888.
    EXPECT_EQ(management.state(1).text, "088");
    // Each gauge moves its own index; a release is a step as much as a click.
    click(torque_1, index_down.x, index_down.y);
    // This is the second step down for torque1, so its index goes from 1 to 0.98. Handling the
    // click alone would leave it at 0.99.
    click(torque_1, index_down.x, index_down.y, host::mouse_flags::left_release);
    click(torque_2, index_up.x, index_up.y);
    frames(1);
    EXPECT_DOUBLE_EQ(torque_1.state(plain_index).values.at(0), 0.98);
    EXPECT_DOUBLE_EQ(torque_2.state(plain_index).values.at(0), 1.01);
}

// A down click that finds the index already below 0 puts it on 0 instead of stepping; otherwise it
// takes off 0.01, even from exactly 0. An up click does the same around 1.2. This is why the index
// alternates between the limit and one step past it.
TEST_F(IndicatorsTest, IndexStepsPastEachEndOnceThenComesBack) {
    struct Case {
        int downs;
        int ups;
        double index;
    };
    // From 1 in steps of 0.01: 100 steps down end a rounding hair below 0, so
    // the 101st gives exactly 0; 21 steps up give exactly 1.2.
    const Case cases[] = {
        {101, 0, 0},
        {102, 0, -0.01},  // at 0: one step below
        {103, 0, 0},      // and back
        {104, 0, -0.01},
        {0, 21, 1.2},
        {0, 22, 1.21},    // at 1.2: one step above
        {0, 23, 1.2},     // and back
        {3, 1, 0.98},
    };
    // The index lives on in the module between clicks, so each case needs a fresh host to begin at
    // 1 again.
    for (const Case& c : cases) {
        reset_host(options());
        panelhost::GaugeInstance& gauge = place_power("torque2");
        for (int i = 0; i < c.downs; ++i) click(gauge, index_down.x, index_down.y);
        for (int i = 0; i < c.ups; ++i) click(gauge, index_up.x, index_up.y);
        frames(1);
        // The comparison needs a tolerance because repeated steps of 0.01 gather rounding errors,
        // as after three down and one up.
        EXPECT_NEAR(gauge.state(bright_index).values.at(0), c.index, 1e-9) << c.downs << " down, " << c.ups << " up";
    }
}

struct GovernorCase {
    const char* what;
    int rating;             // power-management selector position
    double condition_state; // set by dragging the quadrant's condition lever
    double rpm;
    double lever;
    // When this is false, the value below is not looked at.
    bool sends;
    std::int32_t value;
};

// Condition lever positions by detent: y in the lever rectangle.
int condition_y(double state) { return state == 0 ? 10 : state == 1 ? 100 : state == 2 ? 150 : 279; }

// The command is 16380 x lever + 8 x (target - percent), cut to a whole number, where percent is
// rpm / 12. At 1206.12 rpm this is 8190 + 8 x (100 - 100.51) = 8185.92, sent as 8185. Nothing is
// sent while the percent is within 0.5 of the target, both ends included.
const GovernorCase governor_cases[] = {
    {"1230 rpm, detent 1, rating 0: 102.5 percent", 0, 1, 1230, 0.5, true, 8190 - 20},
    {"1206 rpm is exactly 0.5 above: no event", 0, 1, 1206, 0.5, false, 0},
    {"1194 rpm is exactly 0.5 below: no event", 0, 1, 1194, 0.5, false, 0},
    {"1206.12 rpm is just outside", 0, 1, 1206.12, 0.5, true, 8185},    // 8190 - 4.08
    {"1193.88 rpm is just outside below", 0, 1, 1193.88, 0.5, true, 8194},  // 8190 + 4.08
    {"rating 2, detent 1: target 82.5", 2, 1, 1200, 0.25, true, 4095 - 140},
    {"rating 1, detent 1: target 100", 1, 1, 1200, 0.25, false, 0},
    {"rating 2, detent 0: target stays 100", 2, 0, 1140, 0.25, true, 4095 + 40},
    {"rating 3, detent 1, within 82.5 +- 0.5", 3, 1, 993, 0.25, false, 0},
    {"detent 2 does not govern", 0, 2, 600, 0.5, false, 0},
    {"detent 3 does not govern", 0, 3, 600, 0.5, false, 0},
};

// The governor takes its rating from power management and its detent from the throttle quadrant,
// so all three gauges are placed in one host and work through the state they share in the module.
TEST_F(IndicatorsTest, GovernorByConditionDetentAndRating) {
    struct Engine {
        const char* gauge;
        host::TokenId speed, lever;
        host::EventId event;
        int condition_x;
    };
    for (Engine engine : {Engine{"proprpm1", 700, 559, propeller_1_set, 241},
                          Engine{"proprpm2", 708, 569, propeller_2_set, 285}}) {
        for (const GovernorCase& c : governor_cases) {
            SCOPED_TRACE(std::string(engine.gauge) + ": " + c.what);
            reset_host(options());
            panelhost::GaugeInstance& management = place_power("power.management");
            panelhost::GaugeInstance& quadrant = place_power("throttle.levers");
            panelhost::GaugeInstance& propeller = place_power(engine.gauge);
            for (int i = 0; i < c.rating; ++i) click(management, 100, 76);
            // The condition lever rectangles start at y 40 (engine 1) and 60 (engine 2).
            click(quadrant, engine.condition_x, condition_y(c.condition_state) + (engine.event == propeller_1_set ? 40 : 60),
                  host::mouse_flags::left_drag);
            set(engine.speed, c.rpm);
            set(engine.lever, c.lever);
            frames(2);  // proprpm2 shows the live speed from its needle's first step on
            // Drops what the first two frames sent, such as the command proprpm2 gives while its
            // stored speed is still 0. Clearing does not restart the frame count, so the frame
            // under test is number 2.
            host().clear_logs();
            frames(1);
            const std::vector<Sent> sent = events({engine.event});
            if (c.sends) {
                EXPECT_EQ(sent, (std::vector<Sent>{{2, engine.event, c.value}}));
            } else {
                EXPECT_TRUE(sent.empty());
            }
            // The readout shows the speed whether or not the governor acts, so this check also
            // covers detents 2 and 3.
            EXPECT_DOUBLE_EQ(propeller.state(readout).values.at(0), c.rpm / 12);
        }
    }
}

TEST_F(IndicatorsTest, PropellerNeedlesAndReadouts) {
    struct Case {
        double rpm;
        double needle_1;   // limited to 0..14000
        double readout_1;  // below 0 reads 0
        const char* text;
    };
    // The readout of engine 1 does not use the limited needle value: at 20000 rpm the needle stops
    // at 14000 while the readout gives 1666.67, cut to "166". At 11 rpm the percent is 0.92 and
    // shows as 0, because it is cut and not rounded.
    const Case cases[] = {{600, 600, 50, " 50"}, {-120, 0, 0, "  0"}, {20000, 14000, 20000.0 / 12, "166"},
                          {11, 11, 11.0 / 12, "  0"}};
    panelhost::GaugeInstance& propeller_1 = place_power("proprpm1");
    // Only the needle of engine 2 is checked here. Its readout lags by a frame and has its own
    // test below.
    panelhost::GaugeInstance& propeller_2 = place_power("proprpm2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        set(700, c.rpm);
        set(708, c.rpm);
        frames(1);
        EXPECT_EQ(propeller_1.state(bright_needle).values.at(0), c.needle_1);
        EXPECT_EQ(propeller_1.state(plain_needle).values.at(0), c.needle_1);
        EXPECT_DOUBLE_EQ(propeller_1.state(readout).values.at(0), c.readout_1);
        EXPECT_EQ(propeller_1.state(readout).text, c.text);
        // Engine 2 shows the speed as read, unlimited, from its needle on.
        EXPECT_EQ(propeller_2.state(plain_needle).values.at(0), c.rpm);
    }
}

// The readout of "proprpm2" comes before its needle in the chain: it governs
// on the speed the needle showed on the frame before.
TEST_F(IndicatorsTest, Propeller2ReadoutUsesTheSpeedShownTheFrameBefore) {
    panelhost::GaugeInstance& propeller = place_power("proprpm2");
    set(708, 1200);
    set(569, 0.5);
    frames(1);
    EXPECT_EQ(propeller.state(readout).values.at(0), 0);
    EXPECT_EQ(propeller.state(bright_needle).values.at(0), 1200);
    // With a stored speed of 0 the percent is 100 below the target, so the command is 16380 x 0.5
    // + 8 x 100 = 8990. No quadrant or power management is placed, so this also shows that the
    // starting detent governs with a target of 100.
    EXPECT_EQ(events({propeller_2_set}), (std::vector<Sent>{{0, propeller_2_set, 8190 + 800}}));
    frames(1);
    EXPECT_EQ(propeller.state(readout).values.at(0), 100);
    // The log was not cleared, so the one event is that of frame 0. On frame 1 the percent is on
    // target and nothing is added.
    EXPECT_EQ(events({propeller_2_set}).size(), 1u);
}

TEST_F(IndicatorsTest, NeedlesTurnAtMost6DegreesATick) {
    panelhost::GaugeInstance& torque = place_power("torque1");
    // Lets the needle take its place for torque 0, so that the angle read next is a settled start.
    frames(1);
    const double start = torque.state(plain_torque).angle;
    set(629, 1);
    frames(1);
    // A torque of 1 is at the far end of the scale, much more than 6 degrees away, so one frame
    // must use the full step. The remainder is needed because the start angle plus 6 can pass 360.
    EXPECT_NEAR(torque.state(plain_torque).angle, std::fmod(start + 6, 360), 1e-9);
}

}  // namespace
