// The knob gauges: events by mode, image frames and their wrap, the selected
// altitude, and their rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "autopilot/tests/autopilot_fixture.h"

namespace autopilot_test {
namespace {

// Places the knob gauges in a test host, clicks at fixed spots inside them and checks what comes
// back: the events sent, the icon frame shown and the altitude text on the display gauge. The
// tests walk tables of cases, and a row begins with fresh_host() because frames, modes and the
// selected altitude last from click to click. Within a row the order matters: a frame is run and
// earlier events are taken out before the clicks under test are made.
constexpr const char* vs_wheel = "Orlen.Tavish.ap!vs_wheel";
constexpr const char* alt_knob = "Orlen.Tavish.ap!alt_knob";
constexpr const char* hdg_knob = "Orlen.Tavish.ap!hdg_knob";
constexpr const char* crs_knob = "Orlen.Tavish.ap!crs_knob";

// The spots lie well to either side of a gauge's middle. The wheel is 127 high, so y 30 and y 100
// fall above and below 63.5; the altitude knob is split the same way at 31, while the other two
// knobs are split left and right.
constexpr Spot wheel_top{25, 30}, wheel_bottom{25, 100};
constexpr Spot alt_upper{30, 15}, alt_lower{30, 45};
constexpr Spot knob_right{45, 30}, knob_left{15, 30};

class KnobsTest : public AutopilotTest {
protected:
    // Each step alternates a left click and a left release: each call is one step.
    std::vector<double> turn(panelhost::GaugeInstance& knob, Spot spot, int steps) {
        // The value is read from element 1, so this suits the gauges that have an icon. alt_knob
        // has a background alone, and its test clicks directly instead.
        std::vector<double> images;
        for (int n = 0; n < steps; ++n) {
            click(knob, spot.x, spot.y, n % 2 == 0 ? host::mouse_flags::left_click : host::mouse_flags::left_release);
            // The frame has to run before the value is read, since the element state shows what
            // the last frame worked out.
            frames(1);
            images.push_back(knob.state(1).values.at(0));
        }
        return images;
    }
};

TEST_F(KnobsTest, KnobsAsBuilt) {
    struct Expected {
        const char* gauge;
        std::uint32_t background;
        host::Size size;
        std::uint32_t icon;  // 0: none
        std::uint32_t image_count;
        bool icon_failure_20_3;
    };
    const Expected expected[] = {
        {vs_wheel, 9216, {44, 127}, 9232, 2, true},
        {alt_knob, 9472, {63, 62}, 0, 0, false},
        {hdg_knob, 9728, {63, 62}, 9744, 6, false},
        {crs_knob, 10000 - 16, {63, 62}, 10000, 6, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.gauge);
        fresh_host();
        panelhost::GaugeInstance& g = place(e.gauge);
        frames(1);
        EXPECT_EQ(g.header().size_mm, 40u);
        EXPECT_EQ(g.elements()[0]->image_id, e.background);
        EXPECT_EQ(g.elements()[0]->image_flags, 0x1u);
        EXPECT_EQ(g.pixel_size().width, e.size.width);
        EXPECT_EQ(g.pixel_size().height, e.size.height);
        if (e.icon == 0) {
            EXPECT_EQ(g.elements().size(), 1u);
            continue;
        }
        ASSERT_EQ(g.elements().size(), 2u);
        const auto& icon = g.element<host::IconElement>(1);
        EXPECT_EQ(icon.header.image_id, e.icon);
        EXPECT_EQ(icon.header.image_flags, 0x3u);
        EXPECT_EQ(icon.header.position.x, 0);
        EXPECT_EQ(icon.header.position.y, 0);
        EXPECT_EQ(icon.switch_type, 3u);
        EXPECT_EQ(icon.image_count, e.image_count);
        EXPECT_EQ(g.state(1).source_ids.at(0), 103u);
        ASSERT_NE(icon.header.failures, nullptr);
        // The list is present on all three icons, but just the wheel's opens with key 20 and
        // action 3; the two knobs have key 0 and action 0 there.
        EXPECT_EQ(icon.header.failures[0].key, e.icon_failure_20_3 ? 20u : 0u);
        EXPECT_EQ(icon.header.failures[0].action, e.icon_failure_20_3 ? 3u : 0u);
        // A newly placed gauge stands at frame 0, so the image drawn is the icon's own first id,
        // for example 9744 for hdg_knob.
        EXPECT_EQ(g.state(1).image_drawn, e.icon);
    }
}

TEST_F(KnobsTest, RectanglesCursorsAndHelp) {
    struct Case {
        const char* gauge;
        Spot spot;
        std::int32_t cursor;
        std::uint32_t help_id;
    };
    const Case cases[] = {
        {vs_wheel, wheel_top, host::cursor::up_arrow, 0xAD94},
        {vs_wheel, wheel_bottom, host::cursor::down_arrow, 0xAD94},
        {alt_knob, alt_upper, host::cursor::up_arrow, 0xAD8D},
        {alt_knob, alt_lower, host::cursor::down_arrow, 0xAD8D},
        {hdg_knob, knob_right, host::cursor::up_arrow, 0xAD8D},
        {hdg_knob, knob_left, host::cursor::down_arrow, 0xAD8D},
        {crs_knob, knob_right, host::cursor::up_arrow, 0xAD86},
        {crs_knob, knob_left, host::cursor::down_arrow, 0xAD86},
    };
    for (const Case& c : cases) {
        fresh_host();
        panelhost::GaugeInstance& g = place(c.gauge);
        frames(1);
        const panelhost::MouseResult result = host().hover(g, c.spot.x, c.spot.y);
        EXPECT_EQ(result.cursor, c.cursor) << c.gauge << " " << c.spot.x << "," << c.spot.y;
        EXPECT_EQ(result.help_id, c.help_id) << c.gauge;
        // Neither a right click nor a drag steps a knob.
        take_events();
        click(g, c.spot.x, c.spot.y, host::mouse_flags::right_click);
        click(g, c.spot.x, c.spot.y, host::mouse_flags::left_drag);
        EXPECT_TRUE(take_events().empty()) << c.gauge;
    }
}

TEST_F(KnobsTest, WheelEventsByModeAndItsTwoImages) {
    struct Case {
        const char* name;
        Spot spot;
        bool ias_engaged;
        host::EventId event;
    };
    // The same half works differently by mode: the upper half lowers the vertical speed, but
    // raises the airspeed once IAS is engaged.
    const Case cases[] = {
        {"upper half (NOSE DN)", wheel_top, false, vertical_speed_down},
        {"lower half (NOSE UP)", wheel_bottom, false, vertical_speed_up},
        {"upper half in IAS", wheel_top, true, airspeed_up},
        {"lower half in IAS", wheel_bottom, true, airspeed_down},
    };
    for (const Case& c : cases) {
        fresh_host();
        set(autopilot_altitude, 9000);
        set(aircraft_altitude, 5000);
        panel();
        panelhost::GaugeInstance& wheel = place(vs_wheel);
        frames(1);
        if (c.ias_engaged) {
            press(ias_button);
            set(altitude_hold_on, 1);
            frames(1);
        }
        // Takes out whatever the setup and the button press sent, so that the comparison below
        // sees the wheel's events alone.
        events();
        // With two images a step either way swaps them, so 1, 0, 1 is expected for both halves and
        // the direction shows in the events alone.
        EXPECT_EQ(turn(wheel, c.spot, 3), (std::vector<double>{1, 0, 1})) << c.name;
        EXPECT_EQ(events(), Events(3, {c.event, 0})) << c.name;
    }
}

TEST_F(KnobsTest, HeadingAndCourseKnobImagesWrap) {
    struct Case {
        const char* gauge;
        Spot spot;
        host::EventId event;
        std::vector<double> images;
    };
    // Seven steps over six images go once round and one further. To the right the frames run from
    // 1 to 5, then 0 and 1; to the left the first step wraps at once from 0 to 5.
    const Case cases[] = {
        {hdg_knob, knob_right, 0x10157, {1, 2, 3, 4, 5, 0, 1}},
        {hdg_knob, knob_left, 0x10158, {5, 4, 3, 2, 1, 0, 5}},
        {crs_knob, knob_right, 0x1007F, {1, 2, 3, 4, 5, 0, 1}},
        {crs_knob, knob_left, 0x1007E, {5, 4, 3, 2, 1, 0, 5}},
    };
    for (const Case& c : cases) {
        fresh_host();
        panelhost::GaugeInstance& knob = place(c.gauge);
        frames(1);
        take_events();
        EXPECT_EQ(turn(knob, c.spot, 7), c.images) << c.gauge;
        EXPECT_EQ(take_events(), Events(7, {c.event, 0})) << c.gauge;
        // The image id is the icon's first id plus the frame: hdg_knob ends at 9744 + 1 = 9745 to
        // the right and at 9744 + 5 = 9749 to the left.
        EXPECT_EQ(knob.state(1).image_drawn, knob.elements()[1]->image_id + static_cast<std::uint32_t>(c.images.back())) << c.gauge;
    }
    // Both knobs keep their own frame.
    fresh_host();
    panelhost::GaugeInstance& heading = place(hdg_knob);
    panelhost::GaugeInstance& course = place(crs_knob);
    turn(heading, knob_right, 2);
    frames(1);
    EXPECT_EQ(heading.state(1).values.at(0), 2);
    EXPECT_EQ(course.state(1).values.at(0), 0);
}

TEST_F(KnobsTest, AltitudeKnobMovesTheSelectionAndSendsOnlyWithoutAlt) {
    struct Case {
        const char* name;
        bool alt_engaged;
        Spot spot;
        int steps;
        Events expected;
        std::string shown;
    };
    // A step is worth 100: 9000 plus three steps reads 09300, less two reads 08800. With ALT
    // engaged the text still moves, to 09200 or 08900, but the expected event list is empty.
    const Case cases[] = {
        {"up", false, alt_upper, 3, Events(3, {0x10164, 0}), "09300"},
        {"down", false, alt_lower, 2, Events(2, {0x10165, 0}), "08800"},
        {"up while ALT holds", true, alt_upper, 2, {}, "09200"},
        {"down while ALT holds", true, alt_lower, 1, {}, "08900"},
    };
    for (const Case& c : cases) {
        fresh_host();
        set(autopilot_altitude, 9000);
        set(aircraft_altitude, 5000);
        panel();
        panelhost::GaugeInstance& knob = place(alt_knob);
        panelhost::GaugeInstance& readout = place(display);
        frames(1);
        if (c.alt_engaged) {
            press(alt_button);
            set(altitude_hold_on, 1);
            frames(1);
        }
        events();
        // No frame runs between these steps, so the single frame after them must show their sum.
        for (int n = 0; n < c.steps; ++n)
            click(knob, c.spot.x, c.spot.y, n % 2 == 0 ? host::mouse_flags::left_click : host::mouse_flags::left_release);
        frames(1);
        EXPECT_EQ(events(), c.expected) << c.name;
        EXPECT_EQ(readout.state(10).text, c.shown) << c.name;
    }
    // Below zero the selection goes on moving; the readout shows zeros.
    fresh_host();
    set(autopilot_altitude, 100);
    panel();
    panelhost::GaugeInstance& knob = place(alt_knob);
    panelhost::GaugeInstance& readout = place(display);
    frames(1);
    // Three steps down take 100 to -200, which reads as 00000. The three steps up then end at 100;
    // a selection held at zero would have come out at 00300.
    for (int n = 0; n < 3; ++n) click(knob, alt_lower.x, alt_lower.y);
    frames(1);
    EXPECT_EQ(readout.state(10).text, "00000");
    for (int n = 0; n < 3; ++n) click(knob, alt_upper.x, alt_upper.y);
    frames(1);
    EXPECT_EQ(readout.state(10).text, "00100");
}

}  // namespace
}  // namespace autopilot_test
