// "starters" through the panel host: the start selector, the start logic of
// each engine by selector position, and the engine-2 propeller hold with the
// speed "proprpm2" shows while it engages and releases.
#include <cmath>
#include <string>
#include <vector>

#include "power/tests/power_gauge_test.h"

namespace {

using host::ElementKind;
using power_test::Sent;

constexpr host::EventId throttle_2_set = 0x1011D;
constexpr host::EventId propeller_2_set = 0x10184;
constexpr host::TokenId propeller_2_rpm = 708;

// Element indices in tree order.
constexpr std::size_t selector = 1, button_1 = 2, button_2 = 3, hold_button = 4, engaged_lamp = 5,
                      transition_lamp = 6, condition_lamp = 7;
// "proprpm2": the two needles, each running one hold display step per frame.
constexpr std::size_t bright_needle = 4, plain_needle = 5;

struct Spot {
    int x, y;
};
constexpr Spot start_1{33, 96}, start_2{263, 96}, selector_left{131, 101}, selector_right{181, 101},
    hold{162, 164};

// What differs between the engines' start logic.
struct Engine {
    const char* name;
    Spot button;
    std::size_t element;
    host::TokenId starter_engaged;
    host::TokenId reading;
    host::EventId starter;
    host::EventId propeller_lever;
    host::TokenId propeller_rpm;
    const char* propeller_gauge;
};
const Engine engines[] = {
    {"engine 1", start_1, button_1, 563, 567, 0x1018C, 0x10183, 700, "proprpm1"},
    {"engine 2", start_2, button_2, 573, 577, 0x10192, 0x10184, 708, "proprpm2"},
};

class StartersTest : public power_test::PowerGaugeTest {
protected:
    panelhost::GaugeInstance& starters() {
        if (starters_ == nullptr) starters_ = &place_power("starters");
        return *starters_;
    }
    void press(Spot spot, int times = 1) {
        for (int i = 0; i < times; ++i) click(starters(), spot.x, spot.y);
    }
    // From the start position 4.
    void turn_selector_to(int position) {
        press(position < 4 ? selector_left : selector_right, std::abs(position - 4));
    }
    void fresh() {
        reset_host(options());
        starters_ = nullptr;
    }

private:
    panelhost::GaugeInstance* starters_ = nullptr;
};

TEST_F(StartersTest, ElementTreeAndMouseAsBuilt) {
    using E = power_test::ExpectedElement;
    expect_elements(starters(), {
        E{0, ElementKind::static_image, 9472, {0, 0}, 0x1, {}, {0, 0}},
        E{1, ElementKind::icon, 9728, {106, 51}, 0x3, {0}, {20, 0}},
        E{1, ElementKind::icon, 9984, {11, 71}, 0x7, {563}, {20, 0}},
        E{1, ElementKind::icon, 9984, {241, 71}, 0x7, {573}, {20, 0}},
        E{1, ElementKind::icon, 10256, {142, 144}, 0x3, {643}, {20, 0}},
        E{1, ElementKind::icon, 10272, {30, 154}, 0x7, {0}, {20, 3}},
        E{1, ElementKind::icon, 10304, {225, 172}, 0x7, {0}, {20, 3}},
        E{1, ElementKind::icon, 10288, {225, 154}, 0x7, {0}, {20, 3}},
    });
    struct Icon {
        std::size_t index;
        std::uint32_t count;
        double scale;
    };
    for (Icon icon : {Icon{selector, 6, 0}, Icon{button_1, 3, 0}, Icon{button_2, 3, 0}, Icon{hold_button, 3, 0.5},
                      Icon{engaged_lamp, 2, 0.5}, Icon{transition_lamp, 2, 0.5}, Icon{condition_lamp, 2, 0.5}}) {
        const auto& element = starters().element<host::IconElement>(icon.index);
        EXPECT_EQ(element.switch_type, 3u) << icon.index;
        EXPECT_EQ(element.image_count, icon.count) << icon.index;
        EXPECT_EQ(element.scale, icon.scale) << icon.index;
    }
    EXPECT_EQ(starters().header().callback, nullptr);

    struct Under {
        Spot spot;
        std::uint32_t help_id;
        std::int32_t cursor;
    };
    const Under under[] = {
        {{3, 3}, 0, host::cursor::none},
        {{8, 71}, 0xAB63, host::cursor::hand},           {{57, 120}, 0xAB63, host::cursor::hand},
        {{238, 71}, 0xAB64, host::cursor::hand},         {{155, 143}, 0xAB65, host::cursor::left_arrow},
        {{156, 51}, 0xAB65, host::cursor::right_arrow},  {{205, 150}, 0xAB65, host::cursor::right_arrow},
        {{181, 183}, 0xAB58, host::cursor::hand},
    };
    for (const Under& u : under) {
        const panelhost::MouseResult result = host().hover(starters(), u.spot.x, u.spot.y);
        EXPECT_EQ(result.help_id, u.help_id) << u.spot.x << "," << u.spot.y;
        EXPECT_EQ(result.cursor, u.cursor) << u.spot.x << "," << u.spot.y;
    }
    EXPECT_FALSE(click(starters(), start_1.x, start_1.y, host::mouse_flags::left_release).called_function);
}

TEST_F(StartersTest, SelectorStepsWithinItsSixPositions) {
    struct Case {
        int right;
        int left;
        int position;
    };
    const Case cases[] = {{0, 0, 4}, {1, 0, 5}, {3, 0, 5}, {0, 4, 0}, {0, 7, 0}, {3, 2, 3}, {0, 5, 0}};
    for (const Case& c : cases) {
        fresh();
        starters();
        press(selector_right, c.right);
        press(selector_left, c.left);
        frames(1);
        EXPECT_EQ(starters().state(selector).values.at(0), c.position) << c.right << " right, " << c.left << " left";
        EXPECT_EQ(starters().state(selector).image_drawn, 9728u + c.position);
    }
}

struct StartCase {
    const char* what;
    int position;
    bool after_first_start;  // a completed start (reading above 700) before the press
    double reading;          // start reading while the frames run
    int starter_events;      // in the three frames after one press
    double image;            // button image after them
};

const StartCase start_cases[] = {
    {"off position 4 sends nothing", 4, false, 0, 0, 0},
    {"off position 5 sends nothing", 5, false, 0, 0, 0},
    {"position 3 sends once per press", 3, false, 0, 1, 0},
    {"position 3 after a start: once", 3, true, 0, 1, 0},
    {"position 2, first start: one shot shown as a cycle", 2, false, 0, 1, 2},
    {"position 1, first start: one shot shown as a cycle", 1, false, 0, 1, 2},
    {"position 2 after a start: on every update", 2, true, 0, 3, 0},
    {"position 1 after a start: on every update", 1, true, 0, 3, 0},
    {"position 0: on every update", 0, false, 0, 3, 0},
    {"position 0, reading 699.9 still sends", 0, false, 699.9, 3, 0},
    {"position 0, reading exactly 700 sends nothing", 0, false, 700, 0, 0},
    {"position 0, reading above 700 sends nothing", 0, false, 700.1, 0, 0},
    {"position 2, reading exactly 700: the cycle still shows", 2, false, 700, 0, 2},
};

TEST_F(StartersTest, StartLogicBySelectorPosition) {
    for (const Engine& engine : engines) {
        for (const StartCase& c : start_cases) {
            SCOPED_TRACE(std::string(engine.name) + ": " + c.what);
            fresh();
            if (c.after_first_start) {
                set(engine.reading, 800);
                starters();
                frames(1);
            }
            turn_selector_to(c.position);
            set(engine.reading, c.reading);
            host().clear_logs();
            press(engine.button);
            frames(3);
            EXPECT_EQ(events({engine.starter}).size(), static_cast<std::size_t>(c.starter_events));
            EXPECT_EQ(starters().state(engine.element).values.at(0), c.image);
            // The other engine's starter stays quiet.
            const host::EventId other = engine.starter == 0x1018C ? 0x10192 : 0x1018C;
            EXPECT_TRUE(events({other}).empty());
        }
    }
}

TEST_F(StartersTest, ReadingAt700NeitherSendsNorClearsTheRequest) {
    for (const Engine& engine : engines) {
        SCOPED_TRACE(engine.name);
        fresh();
        turn_selector_to(0);
        set(engine.reading, 700);
        press(engine.button);
        frames(2);
        EXPECT_TRUE(events({engine.starter}).empty());
        set(engine.reading, 650);  // the request still stands
        frames(2);
        EXPECT_EQ(events({engine.starter}), (std::vector<Sent>{{2, engine.starter, 0}, {3, engine.starter, 0}}));
        set(engine.reading, 701);  // completed: cleared
        frames(1);
        set(engine.reading, 0);
        frames(2);
        EXPECT_EQ(events({engine.starter}).size(), 2u);
    }
}

TEST_F(StartersTest, CycleImageStaysUntilTheSelectorPassesTwo) {
    turn_selector_to(2);
    set(563, 1);  // the starter runs: without the cycle the button would show 1
    press(start_1);
    frames(1);
    EXPECT_EQ(starters().state(button_1).image_drawn, 9986u);
    press(selector_left);  // 1: still shown
    frames(2);
    EXPECT_EQ(starters().state(button_1).values.at(0), 2);
    press(selector_right, 2);  // 3: cleared
    frames(1);
    EXPECT_EQ(starters().state(button_1).image_drawn, 9985u);
    set(563, 0);
    frames(1);
    EXPECT_EQ(starters().state(button_1).image_drawn, 9984u);
    EXPECT_EQ(events({0x1018C}).size(), 1u);
}

TEST_F(StartersTest, StartedEngineWithConditionForwardPulsesItsPropellerLever) {
    struct Case {
        double rpm;
        double reading;
        bool pulses;
    };
    const Case cases[] = {{60, 800, true}, {50, 800, false}, {60, 700, false}, {1200, 700.5, true}};
    for (const Engine& engine : engines) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engine.name) + " at " + std::to_string(c.rpm) + " rpm, reading " +
                         std::to_string(c.reading));
            fresh();
            // The propeller gauge comes first, so the start logic sees this frame's speed;
            // no quadrant: the condition lever is drawn at 0 (fully forward).
            panelhost::GaugeInstance& propeller = place_power(engine.propeller_gauge);
            starters();
            set(engine.propeller_rpm, c.rpm);
            set(engine.reading, c.reading);
            frames(2);
            std::vector<Sent> expected;
            if (c.pulses)
                expected = {{0, engine.propeller_lever, 16000}, {0, engine.propeller_lever, 0},
                            {1, engine.propeller_lever, 16000}, {1, engine.propeller_lever, 0}};
            // The propeller readout's governor uses the same event; keep only the start panel's.
            std::vector<Sent> pulses;
            for (const Sent& sent : events({engine.propeller_lever}))
                if (sent.value == 16000 || sent.value == 0) pulses.push_back(sent);
            EXPECT_EQ(pulses, expected);
            EXPECT_EQ(propeller.gauge_name(), engine.propeller_gauge);
        }
    }
}

// ---- propeller hold ------------------------------------------------------------------------

class PropellerHoldTest : public StartersTest {
protected:
    void SetUp() override {
        propeller_ = &place_power("proprpm2");
        starters();
    }
    panelhost::GaugeInstance& propeller() { return *propeller_; }
    // The speed each hold display step showed, two steps a frame.
    std::vector<double> shown_per_step(int frame_count) {
        std::vector<double> steps;
        for (int i = 0; i < frame_count; ++i) {
            frames(1);
            steps.push_back(propeller().state(bright_needle).values.at(0));
            steps.push_back(propeller().state(plain_needle).values.at(0));
        }
        return steps;
    }
    double lamp(std::size_t index) { return starters().state(index).values.at(0); }

private:
    panelhost::GaugeInstance* propeller_ = nullptr;
};

TEST_F(PropellerHoldTest, EngagingAt1200RunsDownOver237StepsThenHoldsTheThrottle) {
    set(propeller_2_rpm, 1200);
    frames(1);
    EXPECT_EQ(propeller().state(plain_needle).values.at(0), 1200);
    press(hold);
    host().clear_logs();
    const std::vector<double> steps = shown_per_step(120);
    // Each step lets the shown speed fall by 2 percent until it is below 10.
    EXPECT_DOUBLE_EQ(steps[0], 1176);
    EXPECT_DOUBLE_EQ(steps[1], 1200 * 0.98 * 0.98);
    EXPECT_NEAR(steps[235], 1200 * std::pow(0.98, 236), 1e-9);
    EXPECT_GT(steps[235], 10);
    EXPECT_EQ(steps[236], 0);  // step 237 snaps to 0
    EXPECT_EQ(steps[239], 0);
    // The throttle is held at 0 from the frame the speed reached 0 (the 119th, frame 119), every frame.
    const std::vector<Sent> held = events({throttle_2_set});
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0], (Sent{119, throttle_2_set, 0}));
    EXPECT_EQ(held[1], (Sent{120, throttle_2_set, 0}));
    EXPECT_EQ(lamp(engaged_lamp), 0);
    EXPECT_EQ(lamp(transition_lamp), 1);
    // Held: the shown speed stays 0 whatever the propeller does, and the
    // governor asks for 8 lever units per percent below 100 on every call.
    set(propeller_2_rpm, 900);
    set(569, 0.5);
    host().clear_logs();
    frames(3);
    EXPECT_EQ(propeller().state(plain_needle).values.at(0), 0);
    EXPECT_EQ(events({throttle_2_set}).size(), 3u);
    EXPECT_EQ(events({propeller_2_set}),
              (std::vector<Sent>{{121, propeller_2_set, 8990}, {122, propeller_2_set, 8990}, {123, propeller_2_set, 8990}}));
}

TEST_F(PropellerHoldTest, LampsDuringATransition) {
    set(propeller_2_rpm, 1200);
    frames(1);
    EXPECT_EQ(lamp(engaged_lamp), 1);
    EXPECT_EQ(lamp(transition_lamp), 1);
    EXPECT_EQ(lamp(hold_button), 0);
    press(hold);
    frames(1);
    EXPECT_EQ(lamp(engaged_lamp), 1);  // engaged but the speed is not down yet
    EXPECT_EQ(lamp(transition_lamp), 0);
    EXPECT_EQ(lamp(hold_button), 1);
    EXPECT_EQ(lamp(condition_lamp), 1);  // lit only when no transition runs
    EXPECT_EQ(starters().state(transition_lamp).image_drawn, 10304u);
    EXPECT_FALSE(starters().state(engaged_lamp).image_drawn.has_value());  // no bitmap for index 1
    EXPECT_TRUE(events({throttle_2_set}).empty());
}

TEST_F(PropellerHoldTest, ReleasingAtZeroRpmFollowsTheLiveSpeedAtOnce) {
    set(propeller_2_rpm, 0);
    press(hold);
    frames(2);  // already below 10: engaged at once
    EXPECT_EQ(lamp(engaged_lamp), 0);
    press(hold);
    frames(1);
    EXPECT_EQ(lamp(transition_lamp), 1);  // the first step ended the transition
    EXPECT_EQ(lamp(hold_button), 0);
    set(propeller_2_rpm, 530);
    frames(1);
    EXPECT_EQ(propeller().state(bright_needle).values.at(0), 530);
    EXPECT_EQ(propeller().state(plain_needle).values.at(0), 530);
}

TEST_F(PropellerHoldTest, ReleasingRisesFromZeroUntilWithin10RpmOfTheLiveSpeed) {
    set(propeller_2_rpm, 1000);
    press(hold);
    frames(150);
    ASSERT_EQ(propeller().state(plain_needle).values.at(0), 0);
    press(hold);
    const std::vector<double> steps = shown_per_step(120);
    EXPECT_DOUBLE_EQ(steps[0], 20);  // 2 percent of the gap from 0
    EXPECT_DOUBLE_EQ(steps[1], 20 + 0.02 * 980);
    // 1000 x (1 - 0.98^n) stays 10 or more below 1000 until n = 228.
    EXPECT_LT(steps[226], 990);
    EXPECT_EQ(steps[227], 1000);
    set(propeller_2_rpm, 1100);
    frames(1);
    EXPECT_EQ(propeller().state(bright_needle).values.at(0), 1100);
}

TEST_F(PropellerHoldTest, AClickDuringATransitionRestartsItTheOtherWay) {
    set(propeller_2_rpm, 1200);
    frames(1);
    press(hold);
    frames(5);  // ten steps down
    EXPECT_NEAR(propeller().state(plain_needle).values.at(0), 1200 * std::pow(0.98, 10), 1e-9);
    press(hold);  // released again: the rise starts from 0
    const std::vector<double> steps = shown_per_step(1);
    EXPECT_DOUBLE_EQ(steps[0], 24);
    press(hold);  // engaged again: the fall starts from the live speed
    const std::vector<double> again = shown_per_step(1);
    EXPECT_DOUBLE_EQ(again[0], 1176);
}

TEST_F(PropellerHoldTest, ConditionLampFollowsTheDrawnConditionLever) {
    frames(1);
    EXPECT_EQ(lamp(condition_lamp), 0);  // drawn at 0 until the quadrant moves it
    place_power("throttle.levers");     // heads for detent 1 (drawn 50)
    frames(2);
    EXPECT_EQ(lamp(condition_lamp), 1);
}

}  // namespace
