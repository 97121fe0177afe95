// "power.management" through the panel host: rating selector, target torque,
// rating sampler and the torque hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using host::ElementKind;

constexpr host::TokenId tick_count = 1;
constexpr host::TokenId altitude_token = 73;  // metres, read as feet x 0.305
constexpr host::TokenId temperature_token = 341;
constexpr host::TokenId torque_1_token = 629;
constexpr host::TokenId torque_2_token = 648;
constexpr host::EventId throttle_1_set = 0x1011C;
constexpr host::EventId throttle_2_set = 0x1011D;

// Element indices in tree order.
constexpr std::size_t panel = 0, readout = 1, sampler = 2, hold_1 = 3, hold_2 = 4, selector = 5;

// Click points (gauge pixels): the middle of each rectangle.
struct Spot {
    int x, y;
};
constexpr Spot hold_1_button{39, 232}, hold_2_button{116, 232};
constexpr Spot selector_right{100, 76}, selector_left{50, 76};

class PowerManagementTest : public panelhost::testing::GaugeTest {
protected:
    panelhost::GaugeInstance& gauge() {
        if (gauge_ == nullptr) gauge_ = &place("Orlen.TavishB!power.management");
        return *gauge_;
    }
    void click_at(Spot spot, int times = 1) {
        for (int i = 0; i < times; ++i) click(gauge(), spot.x, spot.y);
    }
    // The readout uses the sample the sampler stored on the frame before, so
    // a changed temperature or altitude shows on the second frame.
    void settle() {
        gauge();
        frames(2);
    }
    const panelhost::ElementState& state(std::size_t index) { return gauge().state(index); }

    // The throttle events of the frames run, as (frame, event, value).
    struct Sent {
        std::uint64_t frame;
        host::EventId id;
        std::int32_t value;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> throttle_events() {
        std::vector<Sent> sent;
        for (const panelhost::KeyEvent& event : host().key_events())
            if (event.id == throttle_1_set || event.id == throttle_2_set)
                sent.push_back({event.frame, event.id, event.value});
        return sent;
    }
    std::vector<std::uint64_t> step_frames() {
        std::vector<std::uint64_t> result;
        for (const Sent& sent : throttle_events())
            if (sent.id == throttle_1_set) result.push_back(sent.frame);
        return result;
    }

private:
    panelhost::GaugeInstance* gauge_ = nullptr;
};

// ---- layout ------------------------------------------------------------------------------

TEST_F(PowerManagementTest, ElementTreeAsBuilt) {
    panelhost::GaugeInstance& g = gauge();
    ASSERT_EQ(g.elements().size(), 6u);
    struct Expected {
        ElementKind kind;
        std::uint32_t image;
        host::Point position;
        std::uint32_t flags;
        std::vector<host::TokenId> sources;
        host::FailureRecord failure;
    };
    const Expected expected[] = {
        {ElementKind::static_image, 4096, {0, 0}, 0x1, {}, {0, 0}},
        {ElementKind::string, 0, {37, 157}, 0x6, {629, 1, 648}, {20, 3}},
        {ElementKind::string, 0, {83, 157}, 0x6, {648, 341, 73}, {20, 3}},
        {ElementKind::icon, 8448, {14, 207}, 0x7, {0}, {20, 3}},
        {ElementKind::icon, 8448, {91, 207}, 0x7, {0}, {20, 3}},
        {ElementKind::icon, 8192, {19, 30}, 0x3, {0}, {20, 0}},
    };
    frames(1);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const host::ElementHeader* element = g.elements()[i];
        EXPECT_EQ(element->kind, expected[i].kind);
        EXPECT_EQ(element->image_id, expected[i].image);
        EXPECT_EQ(element->position.x, expected[i].position.x);
        EXPECT_EQ(element->position.y, expected[i].position.y);
        EXPECT_EQ(element->image_flags, expected[i].flags);
        EXPECT_EQ(state(i).depth, i == 0 ? 0u : 1u);  // all children of the root
        if (!expected[i].sources.empty()) {
            EXPECT_EQ(state(i).source_ids, expected[i].sources);
        }
        if (expected[i].failure.key == 0) {
            EXPECT_TRUE(element->failures == nullptr || element->failures[0].key == 0);
        } else {
            ASSERT_NE(element->failures, nullptr);
            EXPECT_EQ(element->failures[0].key, expected[i].failure.key);
            EXPECT_EQ(element->failures[0].action, expected[i].failure.action);
            EXPECT_EQ(element->failures[1].key, 0u);
            EXPECT_EQ(element->failures[1].action, 0u);
        }
    }
    for (std::size_t i : {readout, sampler}) {
        const auto& text = g.element<host::StringElement>(i);
        EXPECT_EQ(text.text_colour, 0x0D71F5u);
        EXPECT_EQ(text.background_colour, 0x0A0A0Au);
        EXPECT_EQ(text.highlight_colour, 0x5C5C5Cu);
        EXPECT_STREQ(text.font, "Quartz");
        EXPECT_EQ(text.weight, 400u);
        EXPECT_EQ(text.charset, 1u);
        EXPECT_EQ(text.draw_flags, 0x25u);
        EXPECT_EQ(text.max_length, 3u);
    }
    EXPECT_EQ(g.element<host::StringElement>(readout).size.width, 80);
    EXPECT_EQ(g.element<host::StringElement>(readout).size.height, 30);
    EXPECT_EQ(g.element<host::StringElement>(sampler).size.width, 0);
    EXPECT_EQ(g.element<host::StringElement>(sampler).size.height, 0);
    for (std::size_t i : {hold_1, hold_2, selector}) {
        const auto& icon = g.element<host::IconElement>(i);
        EXPECT_EQ(icon.switch_type, 3u);
        EXPECT_EQ(icon.image_count, i == selector ? 4u : 2u);
        EXPECT_EQ(icon.scale, 0.0);
    }
    EXPECT_EQ(g.header().version, host::header_version_700);
    EXPECT_EQ(g.header().size_mm, 100u);
    EXPECT_EQ(g.header().callback, nullptr);
    EXPECT_TRUE(g.missing_images.empty());
}

TEST_F(PowerManagementTest, MouseRectanglesHelpAndCursors) {
    struct Case {
        Spot spot;
        std::int32_t cursor;
    };
    const Case cases[] = {{{5, 5}, host::cursor::none},          {hold_1_button, host::cursor::hand},
                          {hold_2_button, host::cursor::hand},   {selector_right, host::cursor::right_arrow},
                          {selector_left, host::cursor::left_arrow}};
    for (const Case& c : cases) {
        const panelhost::MouseResult under = host().hover(gauge(), c.spot.x, c.spot.y);
        EXPECT_EQ(under.help_id, 0xAD91u) << c.spot.x << "," << c.spot.y;
        EXPECT_EQ(under.cursor, c.cursor) << c.spot.x << "," << c.spot.y;
    }
    // Only a left click acts.
    EXPECT_FALSE(click(gauge(), selector_right.x, selector_right.y, host::mouse_flags::right_click).called_function);
    EXPECT_TRUE(click(gauge(), selector_right.x, selector_right.y).called_function);
}

// ---- selector and hold buttons -----------------------------------------------------------

TEST_F(PowerManagementTest, SelectorStepsAndStopsAtBothEnds) {
    struct Case {
        const char* what;
        int right;
        int left;
        int mode;
    };
    const Case cases[] = {
        {"left at 0 stays 0", 0, 1, 0},   {"one right", 1, 0, 1},          {"three right", 3, 0, 3},
        {"right at 3 stays 3", 5, 0, 3},  {"back one from 3", 3, 1, 2},    {"back past 0", 3, 6, 0},
    };
    for (const Case& c : cases) {
        reset_host(options());
        panelhost::GaugeInstance& g = place("Orlen.TavishB!power.management");
        for (int i = 0; i < c.right; ++i) click(g, selector_right.x, selector_right.y);
        for (int i = 0; i < c.left; ++i) click(g, selector_left.x, selector_left.y);
        frames(1);
        EXPECT_EQ(g.state(selector).values.at(0), c.mode) << c.what;
        EXPECT_EQ(g.state(selector).image_drawn, 8192u + c.mode) << c.what;
    }
}

TEST_F(PowerManagementTest, HoldButtonsToggleTheirOwnEngine) {
    gauge();
    frames(1);
    EXPECT_EQ(state(hold_1).image_drawn, 8448u);
    EXPECT_EQ(state(hold_2).image_drawn, 8448u);
    click_at(hold_1_button);
    frames(1);
    EXPECT_EQ(state(hold_1).image_drawn, 8449u);
    EXPECT_EQ(state(hold_2).image_drawn, 8448u);
    click_at(hold_2_button);
    click_at(hold_1_button);
    frames(1);
    EXPECT_EQ(state(hold_1).image_drawn, 8448u);
    EXPECT_EQ(state(hold_2).image_drawn, 8449u);
}

// ---- target torque -----------------------------------------------------------------------

struct TargetCase {
    const char* what;
    int mode;
    double altitude_token;
    double temperature;
    int shown;          // target torque in percent, truncated
    const char* text;
};

// With both propellers at 0 rpm (nothing feeds them yet) the common term is
// K = 2 x (114 - 0.0023 x altitude - 0.58 x temperature).
const TargetCase target_cases[] = {
    // Rating 0: each limit is raised to K, the second never above 100.
    // K 210.6 above both: the second limit stops at 100.
    {"rating 0, K above both limits", 0, 0, 15, 100, "100"},
    // K 98.08 above 33.36 and 91.78: both limits become K.
    {"rating 0, K between 91.78 and 100", 0, 0, 112, 98, "098"},
    // K 88.8 above 27.6, below 91.78: target K.
    {"rating 0, K above the first limit only", 0, 0, 120, 88, "088"},
    // K 54 above 6, below 91.78.
    {"rating 0, K low", 0, 0, 150, 54, "054"},
    // 98360.66 ft: K -224.46 below both; the first limit -217.48 is the smaller.
    // The readout holds three characters.
    {"rating 0, K below both limits", 0, 30000, 0, -217, "-21"},
    // Ratings 1 to 3: K, 0.95 K, 0.85 K against 90.
    {"rating 1, K 95.0002 gives 90", 1, 0, 114.655, 90, "090"},
    {"rating 3, K 100.0000001 gives 85", 3, 0, 110.3448275, 85, "085"},
    {"rating 1, K 88.8 below 90", 1, 0, 120, 88, "088"},
    {"rating 2, 0.95 x 88.8", 2, 0, 120, 84, "084"},
    {"rating 3, 0.85 x 88.8", 3, 0, 120, 75, "075"},
    {"rating 2, 0.95 x 228 above 90", 2, 0, 0, 90, "090"},
    {"rating 3, 0.85 x 8.76 shows leading zeros", 3, 0, 189, 7, "007"},
};

TEST_F(PowerManagementTest, TargetTorqueByRating) {
    for (const TargetCase& c : target_cases) {
        SCOPED_TRACE(c.what);
        reset_host(options());
        panelhost::GaugeInstance& g = place("Orlen.TavishB!power.management");
        for (int i = 0; i < c.mode; ++i) click(g, selector_right.x, selector_right.y);
        set(altitude_token, c.altitude_token);
        set(temperature_token, c.temperature);
        frames(2);
        EXPECT_EQ(g.state(readout).values.at(0), c.shown);
        EXPECT_EQ(g.state(readout).text, c.text);
    }
}

TEST_F(PowerManagementTest, ReadoutUsesTheSampleOfTheFrameBefore) {
    set(temperature_token, 120);
    gauge();
    frames(1);
    // Nothing sampled yet: temperature 0, K 228, rating 0 caps the target at 100.
    EXPECT_EQ(state(readout).text, "100");
    frames(1);
    EXPECT_EQ(state(readout).text, "088");
    set(temperature_token, 150);
    frames(1);
    EXPECT_EQ(state(readout).text, "088");
    frames(1);
    EXPECT_EQ(state(readout).text, "054");
}

TEST_F(PowerManagementTest, SamplerFormatsEngine2TorqueAndReturnsItInPercent) {
    struct Case {
        double torque;
        double value;
        const char* text;
    };
    const Case cases[] = {{0.734, 73.4, "073"}, {0.07, 7.0, "007"}, {1.0, 100, "100"}, {0.0, 0, "000"},
                          {12.5, 1250, "125"}};  // four digits cut to three
    gauge();
    for (const Case& c : cases) {
        set(torque_2_token, c.torque);
        frames(1);
        EXPECT_DOUBLE_EQ(state(sampler).values.at(0), c.value) << c.torque;
        EXPECT_EQ(state(sampler).text, c.text) << c.torque;
    }
}

// ---- torque hold -------------------------------------------------------------------------
// With altitude and temperature 0 the target stays at 100 percent (1.0).

TEST_F(PowerManagementTest, HoldStepsAtTickZeroThenWhenTheCountPassesTheNextTick) {
    set(torque_1_token, 0.5);
    click_at(hold_1_button);
    frames(15);  // ticks 0 to 14
    EXPECT_EQ(step_frames(), (std::vector<std::uint64_t>{0, 7, 14}));
}

TEST_F(PowerManagementTest, HoldStepsFollowTheTickCountNotTheFrames) {
    set(torque_1_token, 0.5);
    set(tick_count, 100);
    click_at(hold_1_button);
    frames(1);  // tick 100: step, next after 106
    set(tick_count, 90);
    frames(1);  // the count went back: no step
    set(tick_count, 106);
    frames(1);  // not past 106
    frames(1);  // 107
    EXPECT_EQ(step_frames(), (std::vector<std::uint64_t>{0, 3}));
}

TEST_F(PowerManagementTest, NextHoldTickTakenRoundNearTheWrap) {
    struct Case {
        double first_tick;
        std::vector<std::uint64_t> frames_with_steps;  // within the 30 frames run
    };
    const Case cases[] = {
        // 65530: the next step is due after 65530 + 12 - 65532 = 10, so the
        // counts up to 65535 (all above 10 but not yet wrapped) run no step;
        // tick 11 (frame 17) does, and 17 (frame 24) after it.
        {65530, {0, 17, 24}},
        // 65526 + 6 = 65532 is not beyond 65532: the next step comes at 65533,
        // whose next tick 13 is taken round and reached at tick 14 (frame 24).
        {65526, {0, 7, 24}},
    };
    for (const Case& c : cases) {
        reset_host(options());
        panelhost::GaugeInstance& g = place("Orlen.TavishB!power.management");
        set(torque_1_token, 0.5);
        set(tick_count, c.first_tick);
        click(g, hold_1_button.x, hold_1_button.y);
        frames(30);
        EXPECT_EQ(step_frames(), c.frames_with_steps) << "from tick " << c.first_tick;
    }
}

TEST_F(PowerManagementTest, HoldTakenRoundWaitsForTheCountToWrap) {
    set(torque_1_token, 0.5);
    set(tick_count, 65530);
    click_at(hold_1_button);
    frames(1);  // step; next after 10
    set(tick_count, 65530);
    frames(1);  // the count held at 65530: not wrapped, no step
    set(tick_count, 65535);
    frames(1);  // 65535 is above 10 but the count has not wrapped
    set(tick_count, 30000);
    frames(1);  // the count was set back below 65530: past 10, a step
    EXPECT_EQ(step_frames(), (std::vector<std::uint64_t>{0, 3}));
}

TEST_F(PowerManagementTest, HoldCommandsAreLimitedAndTruncated) {
    struct Case {
        double torque;
        std::int32_t first_command;
    };
    const Case cases[] = {
        // 800 x (1 - 0.3004) + 1600 x (0 - 0.3004) = 79.04
        {0.3004, 79},
        // 800 x (1 - 5) + 1600 x (0 - 5) is below 0
        {5, 0},
        // 800 x 21 + 1600 x 20 is above 16380
        {-20, 16380},
    };
    for (const Case& c : cases) {
        for (int engine = 1; engine <= 2; ++engine) {
            reset_host(options());
            panelhost::GaugeInstance& g = place("Orlen.TavishB!power.management");
            set(engine == 1 ? torque_1_token : torque_2_token, c.torque);
            const Spot button = engine == 1 ? hold_1_button : hold_2_button;
            click(g, button.x, button.y);
            frames(1);
            const std::vector<Sent> expected = {{0, engine == 1 ? throttle_1_set : throttle_2_set, c.first_command}};
            EXPECT_EQ(throttle_events(), expected) << "engine " << engine << ", torque " << c.torque;
        }
    }
}

TEST_F(PowerManagementTest, StoredCommandKeepsItsFractionAndItsValueWhileDisengaged) {
    set(torque_1_token, 0.3004);
    click_at(hold_1_button);
    frames(15);  // steps at ticks 0, 7, 14
    // Each later step adds 800 x 0.6996 = 559.68 (no torque change): 79.04,
    // 638.72, 1198.4. Truncating the stored value would give 1197.
    std::vector<std::int32_t> values;
    for (const Sent& sent : throttle_events()) values.push_back(sent.value);
    EXPECT_EQ(values, (std::vector<std::int32_t>{79, 638, 1198}));

    host().clear_logs();
    click_at(hold_1_button);  // off: the command stays at 1198.4
    frames(7);                // a step at tick 21 sends nothing
    EXPECT_TRUE(throttle_events().empty());
    click_at(hold_1_button);  // on again: continues from 1198.4
    frames(7);                // step at tick 28
    EXPECT_EQ(throttle_events(), (std::vector<Sent>{{28, throttle_1_set, 1758}}));
}

TEST_F(PowerManagementTest, PreviousTorqueIsTakenEvenWhileDisengaged) {
    set(torque_1_token, 0.5);
    gauge();
    frames(1);  // tick 0: a step without hold stores the torque 0.5
    click_at(hold_1_button);
    frames(7);  // tick 7: 800 x 0.5 + 1600 x (0.5 - 0.5) = 400
    EXPECT_EQ(throttle_events(), (std::vector<Sent>{{7, throttle_1_set, 400}}));
}

TEST_F(PowerManagementTest, DampingActsOnTheTorqueChangeSinceTheLastStep) {
    set(torque_1_token, 0.5);
    set(torque_2_token, 0.5);
    click_at(hold_1_button);
    click_at(hold_2_button);
    frames(7);  // tick 0: 800 x 0.5 + 1600 x (0 - 0.5) < 0, both 0
    set(torque_1_token, 0.375);
    set(torque_2_token, 0.625);
    // tick 7: 0 + 800 x 0.625 + 1600 x 0.125 = 700; 0 + 800 x 0.375 - 1600 x 0.125 = 100
    frames(1);
    const std::vector<Sent> expected = {{0, throttle_1_set, 0},
                                        {0, throttle_2_set, 0},
                                        {7, throttle_1_set, 700},
                                        {7, throttle_2_set, 100}};
    EXPECT_EQ(throttle_events(), expected);
}

// ---- lifetime ----------------------------------------------------------------------------

TEST_F(PowerManagementTest, ReloadedModuleStartsFresh) {
    set(torque_1_token, 0.3004);
    click_at(selector_right, 2);
    click_at(hold_1_button);
    frames(8);
    ASSERT_EQ(throttle_events().size(), 2u);

    reset_host(options());  // the old host unloads the module
    panelhost::GaugeInstance& g = place("Orlen.TavishB!power.management");
    set(torque_1_token, 0.3004);
    click(g, hold_1_button.x, hold_1_button.y);  // engages: the hold was off again
    frames(1);
    EXPECT_EQ(g.state(selector).image_drawn, 8192u);
    EXPECT_EQ(g.state(hold_1).image_drawn, 8449u);
    EXPECT_EQ(g.state(readout).text, "100");  // rating 0 again
    // A step at tick 0 (next tick -1 again) from command 0 and previous torque 0.
    EXPECT_EQ(throttle_events(), (std::vector<Sent>{{0, throttle_1_set, 79}}));
}

}  // namespace
