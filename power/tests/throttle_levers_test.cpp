// "throttle.levers" through the panel host: the lever stacks and their
// smoothing steps, the lever heads chosen on pre-update, the condition
// detents and power-lever values from the mouse, the gate lever and the
// invisible string.
#include <cmath>
#include <string>
#include <vector>

#include "power/tests/power_gauge_test.h"

namespace {

using host::ElementKind;
using power_test::Sent;

constexpr host::TokenId power_lever_1 = 558, power_lever_2 = 568, mixture_1 = 560, mixture_2 = 570;
constexpr host::TokenId flap_lever = 328, left_lever = 323, gate_token = 165, gate_source = 130;
constexpr host::EventId throttle_1_set = 0x1011C, throttle_2_set = 0x1011D;
constexpr host::EventId propeller_1_set = 0x10183, propeller_2_set = 0x10184;
constexpr host::EventId mixture_1_set = 0x1017F, mixture_2_set = 0x10180;
constexpr host::EventId gate_set = 0x100ED;

// Element index = chain depth; the invisible string comes last.
constexpr std::size_t condition_2_lever = 1, condition_1_lever = 5, power_2_lever = 9, power_1_lever = 13,
                      flap_lever_image = 17, flap_forward = 18, flap_back = 19, small_lever = 20, gate = 21,
                      lever_string = 22;

// Lever rectangles in gauge pixels: x inside, y of their top.
struct Lever {
    const char* name;
    int x;
    int top;
};
constexpr Lever power_1{"power lever 1", 90, 60}, power_2{"power lever 2", 150, 60},
    condition_1{"condition lever 1", 240, 40}, condition_2{"condition lever 2", 285, 60};

class ThrottleLeversTest : public power_test::PowerGaugeTest {
protected:
    panelhost::GaugeInstance& quadrant() {
        if (quadrant_ == nullptr) quadrant_ = &place_power("throttle.levers");
        return *quadrant_;
    }
    void fresh() {
        reset_host(options());
        quadrant_ = nullptr;
    }
    void drag(const Lever& lever, int y) { click(quadrant(), lever.x, lever.top + y, host::mouse_flags::left_drag); }
    double vertical(std::size_t index) { return quadrant().state(index).values.at(1); }
    bool shown(std::size_t depth) { return !quadrant().state(depth).hidden; }
    // Which of a stack's three heads (depths first, first + 1, first + 2) show.
    std::vector<bool> heads(std::size_t first) { return {shown(first), shown(first + 1), shown(first + 2)}; }

private:
    panelhost::GaugeInstance* quadrant_ = nullptr;
};

TEST_F(ThrottleLeversTest, ElementTreeAsBuilt) {
    using E = power_test::ExpectedElement;
    const host::FailureRecord f{20, 0};
    constexpr auto M = ElementKind::moving_image;
    expect_elements(quadrant(), {
        E{0, ElementKind::static_image, 17488, {0, 0}, 0x1, {}, {0, 0}},
        E{1, M, 18480, {265, 100}, 0x3, {0, 0}, f},
        E{2, M, 18464, {265, 35}, 0x40000003, {0, 0}, f},
        E{3, M, 18448, {265, 35}, 0x40000003, {0, 0}, f},
        E{4, M, 18432, {265, 35}, 0x40000003, {0, 0}, f},
        E{5, M, 18304, {231, 100}, 0x3, {0, 0}, f},
        E{6, M, 18288, {221, 35}, 0x40000003, {0, 0}, f},
        E{7, M, 18272, {221, 35}, 0x40000003, {0, 0}, f},
        E{8, M, 18256, {221, 35}, 0x40000003, {0, 0}, f},
        E{9, M, 17968, {151, 90}, 0x3, {0, 0}, f},
        E{10, M, 17952, {136, 35}, 0x40000003, {0, 0}, f},
        E{11, M, 17936, {136, 35}, 0x40000003, {0, 0}, f},
        E{12, M, 17920, {136, 35}, 0x40000003, {0, 0}, f},
        E{13, M, 17712, {87, 90}, 0x3, {0, 0}, f},
        E{14, M, 17696, {67, 35}, 0x40000003, {0, 0}, f},
        E{15, M, 17680, {67, 35}, 0x40000003, {0, 0}, f},
        E{16, M, 17664, {67, 35}, 0x40000003, {0, 0}, f},
        E{17, M, 18560, {333, 75}, 0x3, {0, 0}, f},
        E{18, M, 18544, {310, 40}, 0x40000003, {0, 0}, f},
        E{19, M, 18528, {310, 40}, 0x40000003, {0, 0}, f},
        E{20, M, 18576, {-12, 30}, 0x3, {0, 0}, f},
        E{21, ElementKind::icon, 18688, {105, 335}, 0x3, {130}, f},
        E{1, ElementKind::string, 0, {0, 0}, 0x7, {560, 335, 10}, f},
    });
    struct Travel {
        std::size_t first, last;
        double from, to;
    };
    for (Travel t : {Travel{1, 8, 100, -65}, Travel{9, 16, 100, -23}, Travel{17, 17, 0, 25000},
                     Travel{18, 19, 0, 17000}, Travel{20, 20, 0, 70000}}) {
        for (std::size_t i = t.first; i <= t.last; ++i) {
            const auto& moving = quadrant().element<host::MovingImageElement>(i);
            EXPECT_EQ(moving.y.min, t.from) << i;
            EXPECT_EQ(moving.y.max, t.to) << i;
            EXPECT_EQ(moving.mask_id, moving.header.image_id + 1) << i;
        }
    }
    const auto& gate_icon = quadrant().element<host::IconElement>(gate);
    EXPECT_EQ(gate_icon.switch_type, 3u);
    EXPECT_EQ(gate_icon.image_count, 2u);
    const auto& text = quadrant().element<host::StringElement>(lever_string);
    EXPECT_EQ(text.size.width, 0);
    EXPECT_EQ(text.background_colour, 0u);
    EXPECT_EQ(text.max_length, 3u);
    // Depth addressing runs down the chain and never reaches the string.
    EXPECT_EQ(quadrant().header().root->children[1], quadrant().elements()[lever_string]);
}

TEST_F(ThrottleLeversTest, MouseRectanglesHelpAndCursors) {
    struct Under {
        int x, y;
        std::uint32_t help_id;
        std::int32_t cursor;
    };
    const Under under[] = {
        {67, 60, 0xAB6C, host::cursor::hand},   {126, 329, 0xAB6C, host::cursor::hand},
        {136, 60, 0xAB6C, host::cursor::hand},  {221, 40, 0xAB6A, host::cursor::hand},
        {240, 325, 0xAB6A, host::cursor::none},  // below the condition child, inside its parent
        {126, 339, 0xAB6B, host::cursor::hand},  // the gate's parent overlaps the lever parents: the later wins
        {265, 339, 0xAB6A, host::cursor::hand}, {310, 100, 0xAB7D, host::cursor::left_arrow},
        {310, 230, 0xAB7D, host::cursor::right_arrow}, {340, 150, 0xAB7D, host::cursor::none},
        {30, 150, 0xAB51, host::cursor::hand},  {60, 150, 0xAB51, host::cursor::none},
        {120, 350, 0xAB6B, host::cursor::hand}, {5, 5, 0, host::cursor::none},
    };
    for (const Under& u : under) {
        const panelhost::MouseResult result = host().hover(quadrant(), u.x, u.y);
        EXPECT_EQ(result.help_id, u.help_id) << u.x << "," << u.y;
        EXPECT_EQ(result.cursor, u.cursor) << u.x << "," << u.y;
    }
    // The levers take drags only; the rest left clicks only.
    EXPECT_FALSE(click(quadrant(), power_1.x, 100).called_function);
    EXPECT_TRUE(click(quadrant(), power_1.x, 100, host::mouse_flags::left_drag).called_function);
    EXPECT_FALSE(click(quadrant(), 120, 350, host::mouse_flags::left_drag).called_function);
}

TEST_F(ThrottleLeversTest, PowerLeverValueFromTheMouse) {
    struct Case {
        int y;
        std::int32_t value;
    };
    // 16384 x (100 - y / 1.75) / 100, truncated toward zero.
    const Case cases[] = {{0, 16384}, {35, 13107}, {87, 8238}, {175, 0}, {176, -93}, {279, -9736}};
    for (const Case& c : cases) {
        fresh();
        drag(power_1, c.y);
        drag(power_2, c.y);
        EXPECT_EQ(events({throttle_1_set, throttle_2_set}),
                  (std::vector<Sent>{{0, throttle_1_set, c.value}, {0, throttle_2_set, c.value}}))
            << "y " << c.y;
    }
}

TEST_F(ThrottleLeversTest, ConditionDetentsAtTheirBoundaries) {
    struct Case {
        int y;             // x = 100 - y / 1.75
        double state;      // shown by where the drawn lever settles
        bool propeller;    // -16384 on the propeller lever
        bool mixture_off;  // mixture 0
    };
    const Case cases[] = {
        {0, 0, false, false},   {35, 0, false, false},   // x 80: still detent 0
        {36, 1, false, false},  {122, 1, false, false},  // x 30.29
        {123, 2, true, false},  {192, 2, true, false},   // x -9.71
        {193, 3, false, true},  {279, 3, false, true},
    };
    const double settles_at[] = {100, 50, 0, -65};
    struct Engine {
        Lever lever;
        std::size_t element;
        host::EventId propeller, mixture;
        host::TokenId mixture_token;
    };
    for (Engine engine : {Engine{condition_1, condition_1_lever, propeller_1_set, mixture_1_set, mixture_1},
                          Engine{condition_2, condition_2_lever, propeller_2_set, mixture_2_set, mixture_2}}) {
        for (const Case& c : cases) {
            for (double mixture : {0.0, 0.5}) {
                SCOPED_TRACE(std::string(engine.lever.name) + " at y " + std::to_string(c.y) + ", mixture " +
                             std::to_string(mixture));
                fresh();
                set(mixture_1, mixture);
                set(mixture_2, mixture);
                quadrant();
                frames(1);  // the power stacks read the mixture levers
                host().clear_logs();
                drag(engine.lever, c.y);
                std::vector<Sent> expected;
                if (c.propeller) expected.push_back({1, engine.propeller, -16384});
                if (c.mixture_off)
                    expected.push_back({1, engine.mixture, 0});
                else if (mixture == 0)
                    expected.push_back({1, engine.mixture, 10});
                EXPECT_EQ(events({propeller_1_set, propeller_2_set, mixture_1_set, mixture_2_set}), expected);
                frames(15);
                EXPECT_NEAR(vertical(engine.element), settles_at[static_cast<int>(c.state)], 1e-4);
            }
        }
    }
}

TEST_F(ThrottleLeversTest, EachElementOfAStackTakesOneSmoothingStep) {
    set(power_lever_1, 0.6);
    set(power_lever_2, -0.2);
    set(flap_lever, 20000);
    set(left_lever, 31234.5);
    set(mixture_1, 0.25);
    set(mixture_2, 0.75);
    quadrant();
    frames(1);
    struct Case {
        const char* what;
        std::size_t first;
        std::vector<double> steps;
    };
    const Case cases[] = {
        // Condition levers head for detent 1 (50), closing 30 percent of the gap per call.
        {"condition lever 2", condition_2_lever, {15, 25.5, 32.85, 37.995}},
        {"condition lever 1", condition_1_lever, {15, 25.5, 32.85, 37.995}},
        // Power levers close 10 percent of the gap to the lever position (percent).
        {"power lever 2", power_2_lever, {-2, -3.8, -5.42, -6.878}},
        {"power lever 1", power_1_lever, {6, 11.4, 16.26, 20.634}},
        // The flap lever averages the reading with its last drawn value.
        {"flap lever", flap_lever_image, {10000, 15000, 17500}},
        {"left lever", small_lever, {31234.5}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_NEAR(vertical(c.first + i), c.steps[i], 1e-9) << c.what << ", element " << c.first + i;
            EXPECT_EQ(quadrant().state(c.first + i).values.at(0), 0) << c.what;
        }
    }
    // The next frame carries on from the last step.
    frames(1);
    EXPECT_NEAR(vertical(power_1_lever), 60 - 0.9 * (60 - 20.634), 1e-9);
}

// Each lever image is smaller than the track bitmap after it: the host moves it
// down the track as its value runs from the first bound to the second.
TEST_F(ThrottleLeversTest, LeverImagesMoveDownTheirTracks) {
    struct Case {
        std::size_t element;
        double offset;  // pixels, negative: down the track
    };
    set(power_lever_1, 1);
    set(power_lever_2, -0.23);
    set(flap_lever, 25000);
    set(left_lever, 35000);
    quadrant();
    frames(200);  // the drawn levers have settled
    const Case cases[] = {
        {power_1_lever, 0},           // 100: the top of its 250-pixel track
        {power_2_lever, -(250 - 55)}, // -23: the bottom
        {condition_1_lever, -(210 - 55) * 50.0 / 165},  // detent 1 (50) of 100..-65
        {flap_lever_image, -(200 - 51)},
        {flap_forward, -(200 - 67)},  // its range ends at 17000
        {small_lever, -(210 - 91) * 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(quadrant().state(c.element).offset_y, c.offset, 1e-6) << c.element;
        EXPECT_EQ(quadrant().state(c.element).offset_x, 0) << c.element;
    }
}

TEST_F(ThrottleLeversTest, MixtureReadByTheHorizontalCallbackIsScaledByTheVertical) {
    // A condition lever's mixture test sees the mixture token x 100 after a frame:
    // 0.001 gives 0.1, not 0, so no mixture event.
    set(mixture_1, 0.001);
    quadrant();
    frames(1);
    drag(condition_1, 100);
    EXPECT_TRUE(events({mixture_1_set}).empty());
    set(mixture_1, 0);
    frames(1);
    drag(condition_1, 100);
    EXPECT_EQ(events({mixture_1_set}), (std::vector<Sent>{{2, mixture_1_set, 10}}));
}

TEST_F(ThrottleLeversTest, HeadsFollowTheDrawnLevers) {
    struct Case {
        const char* what;
        double power_1, power_2;      // lever positions, fraction
        int condition_1_y, condition_2_y;  // detents from the mouse (-1: left at 1)
        // shown heads as {forward, middle, back}
        std::vector<bool> power_1_heads, power_2_heads, condition_1_heads, condition_2_heads;
    };
    const std::vector<bool> forward{true, false, false}, middle{false, true, false}, back{false, false, true};
    const Case cases[] = {
        {"lever 1 at 90, lever 2 at 60", 0.9, 0.6, -1, -1, forward, middle, middle, middle},
        {"both idle", 0, 0, 0, 279, back, back, forward, back},
        {"just below 40 and just above 80", 0.3999, 0.8001, 150, 0, back, forward, back, forward},
        {"just above 40 and just below 80", 0.4001, 0.7999, -1, 150, middle, middle, middle, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        set(power_lever_1, c.power_1);
        set(power_lever_2, c.power_2);
        quadrant();
        if (c.condition_1_y >= 0) drag(condition_1, c.condition_1_y);
        if (c.condition_2_y >= 0) drag(condition_2, c.condition_2_y);
        frames(40);
        EXPECT_EQ(heads(14), c.power_1_heads);
        EXPECT_EQ(heads(10), c.power_2_heads);
        EXPECT_EQ(heads(6), c.condition_1_heads);
        EXPECT_EQ(heads(2), c.condition_2_heads);
    }
}

TEST_F(ThrottleLeversTest, HeadsChosenOnPreUpdateFromTheLastFrame) {
    set(power_lever_1, 1);
    quadrant();
    frames(1);  // pre-update saw 0: the back head; the stack then rose to 34.39
    EXPECT_EQ(heads(14), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(shown(flap_forward));  // the flap lever at 0 shows its back head
    EXPECT_TRUE(shown(flap_back));
    frames(1);  // 34.39 is still below 40
    EXPECT_EQ(heads(14), (std::vector<bool>{false, false, true}));
    frames(1);  // 56.95: middle
    EXPECT_EQ(heads(14), (std::vector<bool>{false, true, false}));
}

TEST_F(ThrottleLeversTest, FlapExactly10000KeepsTheHeadShownBefore) {
    struct Case {
        double before;
        bool forward_shown;  // after settling at exactly 10000
    };
    for (Case c : {Case{20000, true}, Case{0, false}}) {
        fresh();
        set(flap_lever, c.before);
        quadrant();
        frames(5);
        set(flap_lever, 10000);
        frames(40);
        ASSERT_EQ(vertical(flap_lever_image), 10000);
        EXPECT_EQ(shown(flap_forward), c.forward_shown) << "from " << c.before;
        EXPECT_EQ(shown(flap_back), !c.forward_shown) << "from " << c.before;
    }
    set(flap_lever, 10000.5);  // just above: forward
    frames(3);
    EXPECT_TRUE(shown(flap_forward));
    EXPECT_FALSE(shown(flap_back));
}

TEST_F(ThrottleLeversTest, GateForcedByItsTokensAndToggledByTheMouse) {
    struct Case {
        double gate, source;
        double before;  // gate state before the frame
        double after;
    };
    const Case cases[] = {
        {6000, 6000, 0, 1}, {5000, 5000, 0, 0}, {5000, 5000, 1, 1}, {5000.5, 5000.5, 0, 1}, {4999, 6000, 1, 0},
        {6000, 4999, 1, 0}, {6000, 5000, 1, 1}, {5000, 6000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gate) + ", " + std::to_string(c.source) + " from " + std::to_string(c.before));
        fresh();
        set(gate_token, 5000);
        set(gate_source, 5000);
        if (c.before == 1) click(quadrant(), 120, 350);
        set(gate_token, c.gate);
        set(gate_source, c.source);
        quadrant();
        frames(1);
        EXPECT_EQ(quadrant().state(gate).values.at(0), c.after);
        EXPECT_EQ(quadrant().state(gate).image_drawn, 18688u + static_cast<std::uint32_t>(c.after));
    }
    // Left at 5000 the tokens leave the mouse in charge.
    fresh();
    set(gate_token, 5000);
    set(gate_source, 5000);
    click(quadrant(), 120, 350);
    frames(1);
    click(quadrant(), 120, 350);
    frames(1);
    EXPECT_EQ(quadrant().state(gate).values.at(0), 0);
    EXPECT_EQ(events({gate_set}), (std::vector<Sent>{{0, gate_set, 16000}, {1, gate_set, 100}}));
}

TEST_F(ThrottleLeversTest, ArrowsAndLeftLeverSendTheirEvents) {
    quadrant();
    click(quadrant(), 330, 80);   // left arrow
    click(quadrant(), 330, 220);  // right arrow
    click(quadrant(), 35, 150);   // small lever
    EXPECT_EQ(take_events(), (std::vector<std::pair<host::EventId, std::int32_t>>{
                                 {0x100DF, 0}, {0x100DE, 0}, {0x100D8, 0}}));
}

TEST_F(ThrottleLeversTest, InvisibleStringShowsToken60AsConditionLever1ReadIt) {
    struct Case {
        double token;
        double value;
        const char* text;
    };
    const Case cases[] = {{123.7, 123, "123"}, {5, 5, "  5"}, {-4.9, -4, " -4"}, {98765, 98765, "987"}};
    quadrant();
    for (const Case& c : cases) {
        set(60, c.token);
        frames(1);
        EXPECT_EQ(quadrant().state(lever_string).values.at(0), c.value) << c.token;
        EXPECT_EQ(quadrant().state(lever_string).text, c.text) << c.token;
    }
}

}  // namespace
