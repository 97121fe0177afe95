// The cockpit window's logic without a window: fitting, keys, hold-to-repeat
// with a clock the test keeps, the mouse on a panel with the lever fixture
// (WindowFixture!Lever on a 200 x 200 main window at x = 10; a closed
// 50 x 50 window in the bottom right corner), and token settings.
#include <gtest/gtest.h>

#include <sstream>

#include "panelhost/core/panel_host.h"
#include "panelhost/window/cockpit_input.h"
#include "panelhost/window/token_settings.h"

namespace panelhost {
namespace {

TEST(CockpitFit, PanelKeepsItsAspectAndIsCentred) {
    struct Case {
        int width, height;
        double scale, x, y;
    } cases[] = {
        {1400, 680, 1.0, 0, 0},      // the design size
        {2800, 1360, 2.0, 0, 0},     // high-DPI: twice the pixels, drawn at twice the scale
        {700, 680, 0.5, 0, 170},     // narrow: bars above and below
        {1400, 1000, 1.0, 0, 160},
        {3000, 680, 1.0, 800, 0},    // wide: bars left and right
    };
    for (const Case& c : cases) {
        const Fit fit = fit_to_window({1400, 680}, c.width, c.height);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(fit.x, c.x) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(fit.y, c.y) << c.width << "x" << c.height;
        // A design point and its pixel map onto each other.
        const host::Box pixels = to_pixels(fit, 100, 50, 10, 10);
        const DesignPoint back = to_design(fit, pixels.x, pixels.y);
        EXPECT_NEAR(back.x, 100, 1e-9);
        EXPECT_NEAR(back.y, 50, 1e-9);
    }
    // A window of no size keeps the panel at its design scale instead of dividing by zero.
    EXPECT_DOUBLE_EQ(fit_to_window({1400, 680}, 0, 0).scale, 1.0);
}

TEST(CockpitKeys, SimulatorKeysMapToCommands) {
    struct Case {
        SDL_Keycode key;
        std::uint16_t modifiers;
        std::optional<Command> command;
        int window = 0;
    } cases[] = {
        {SDLK_1, KMOD_LSHIFT, Command::toggle_window, 0},
        {SDLK_9, KMOD_RSHIFT, Command::toggle_window, 8},
        {SDLK_1, KMOD_NONE, std::nullopt},
        {SDLK_1, KMOD_LSHIFT | KMOD_LCTRL, std::nullopt},
        {SDLK_l, KMOD_LSHIFT, Command::panel_lights},
        {SDLK_l, KMOD_NONE, std::nullopt},
        {SDLK_n, KMOD_NONE, Command::night},
        {SDLK_F12, KMOD_NONE, Command::screenshot},
        {SDLK_PRINTSCREEN, KMOD_NONE, Command::screenshot},
        {SDLK_p, KMOD_NONE, Command::pause},
        {SDLK_SEMICOLON, KMOD_LCTRL, Command::restart},
        {SDLK_SEMICOLON, KMOD_NONE, std::nullopt},
        {SDLK_z, KMOD_LSHIFT, Command::status},
        {SDLK_EQUALS, KMOD_NONE, Command::faster},
        {SDLK_KP_MINUS, KMOD_NONE, Command::slower},
        {SDLK_q, KMOD_LCTRL, Command::quit},
        {SDLK_q, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = key_command(c.key, c.modifiers);
        ASSERT_EQ(found.has_value(), c.command.has_value()) << "key " << c.key << " mod " << c.modifiers;
        if (!found) continue;
        EXPECT_EQ(found->command, *c.command) << "key " << c.key;
        if (found->command == Command::toggle_window) {
            EXPECT_EQ(found->window_index, c.window);
        }
    }
}

TEST(CockpitKeys, SpeedFactorStepsWithinItsLimits) {
    EXPECT_DOUBLE_EQ(faster(1.0), 2.0);
    EXPECT_DOUBLE_EQ(faster(fastest_speed), fastest_speed);
    EXPECT_DOUBLE_EQ(slower(1.0), 0.5);
    EXPECT_DOUBLE_EQ(slower(slowest_speed), slowest_speed);
}

TEST(CockpitRepeat, FirstRepeatAfterTheDelayThenAtTheInterval) {
    RepeatClock clock;
    EXPECT_EQ(clock.due(100.0), 0);  // not started
    clock.start(10.0);
    struct Step {
        double now;
        int due;
    } steps[] = {
        {10.0, 0}, {10.45, 0}, {10.52, 1}, {10.58, 0}, {10.65, 1}, {10.95, 3},
        {30.0, most_repeats_at_once},  // a stall: no burst of catching up
        {30.05, 0}, {30.15, 1},
    };
    for (const Step& step : steps) EXPECT_EQ(clock.due(step.now), step.due) << "at " << step.now;
    clock.stop();
    EXPECT_EQ(clock.due(40.0), 0);
}

TEST(CockpitSettings, SetLinesAndTokenAssignments) {
    std::istringstream in("# powered\n\nset 10 1\n61=185\n38=0x7700\nset 5 \"AB C\"\n  75 = 1013.2  \n");
    const auto settings = parse_token_settings(in, "s.set");
    ASSERT_EQ(settings.size(), 5u);
    Variables variables;
    apply_token_settings(settings, variables);
    EXPECT_EQ(variables.get(10), 1);
    EXPECT_EQ(variables.get(61), 185);
    EXPECT_EQ(variables.get(38), 0x7700);
    ASSERT_NE(variables.text(5), nullptr);
    EXPECT_STREQ(variables.text(5), "AB C");
    EXPECT_DOUBLE_EQ(variables.get(75), 1013.2);
}

TEST(CockpitSettings, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"set 10 1\nframe 3\n", "s.set:2: expected"},
        {"4096=1\n", "s.set:1: token id"},
        {"10=abc\n", "s.set:1: value of token 10"},
        {"set 10\n", "s.set:1: expected"},
        {"set 10 \"open\n", "s.set:1: text value"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            parse_token_settings(in, "s.set");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The lever fixture on its panel. Design point (10 + x, y) is the gauge's pixel (x, y).
class CockpitMouse : public ::testing::Test {
protected:
    static HostOptions options() {
        HostOptions o;
        o.module_dir = GAU_MODULE_DIR;
        return o;
    }
    CockpitMouse() : panel_(host_, load_panel_config(WINDOW_FIXTURE_PANEL)), mouse_(host_, panel_) {
        host_.run_frames(1);
    }
    GaugeInstance& lever() { return *panel_.windows()[0].gauges.at(0).instance; }
    double knob_offset() { return lever().state(1).offset_y; }
    std::vector<std::int32_t> values_of(host::EventId id) {
        std::vector<std::int32_t> values;
        for (const KeyEvent& event : host_.key_events())
            if (event.id == id) values.push_back(event.value);
        return values;
    }
    static DesignPoint at(double x, double y) { return {10 + x, y}; }

    PanelHost host_{options()};
    Panel panel_;
    PanelMouse mouse_;
};

TEST_F(CockpitMouse, PanelLoadsTheLever) {
    ASSERT_TRUE(panel_.errors().empty()) << panel_.errors().front().text();
    EXPECT_EQ(lever().pixel_size().height, 200);
}

TEST_F(CockpitMouse, DragMovesTheLeverAndHoldsItAtItsEnds) {
    struct Case {
        double y;       // where the cursor is dragged to
        double offset;  // where the knob then stands
    } cases[] = {
        {0, -180.0},
        {199, 0.0},
        {-60, -180.0},  // past the top, even beyond the window
        {400, 0.0},     // past the bottom
        {99.5, -180.0 * (1.0 - 99.0 / 199.0)},
    };
    mouse_.press(Button::left, at(20, 100), 0.0);
    for (const Case& c : cases) {
        mouse_.move(at(20, c.y), 0.1);
        host_.run_frames(1);
        EXPECT_NEAR(knob_offset(), c.offset, 1e-9) << "dragged to y " << c.y;
    }
    mouse_.release(Button::left, at(20, 400), 0.2);
    EXPECT_EQ(values_of(0x24002).size(), 1u);  // the release reached the lever
    // Without a button held a move is no drag.
    mouse_.move(at(20, 0), 0.3);
    host_.run_frames(1);
    EXPECT_NEAR(knob_offset(), cases[4].offset, 1e-9);
}

TEST_F(CockpitMouse, HeldButtonRepeatsUntilReleased) {
    mouse_.press(Button::left, at(45, 5), 0.0);
    EXPECT_EQ(values_of(0x24000), std::vector<std::int32_t>{1});
    mouse_.tick(0.4);
    EXPECT_EQ(values_of(0x24000).size(), 1u);
    mouse_.tick(0.55);
    mouse_.tick(0.75);
    EXPECT_EQ(values_of(0x24000), (std::vector<std::int32_t>{1, 2, 3, 4}));
    mouse_.release(Button::left, at(45, 5), 0.8);
    mouse_.tick(5.0);
    EXPECT_EQ(values_of(0x24000).size(), 4u);
    EXPECT_EQ(values_of(0x24002).size(), 1u);
    // The lever strip takes no clicks: a press there neither calls nor repeats.
    mouse_.press(Button::left, at(20, 50), 10.0);
    mouse_.tick(11.0);
    mouse_.release(Button::left, at(20, 50), 11.1);
    EXPECT_EQ(values_of(0x24000).size(), 4u);
    // A right press where only the left button is taken does nothing.
    mouse_.press(Button::right, at(45, 5), 12.0);
    EXPECT_EQ(values_of(0x24000).size(), 4u);
}

TEST_F(CockpitMouse, HoverCallsMoveRectanglesAndShowsCursorAndToolTipAfterTheDelay) {
    mouse_.move(at(45, 100), 1.0);
    EXPECT_EQ(values_of(0x24001), std::vector<std::int32_t>{80});
    EXPECT_EQ(mouse_.cursor(), host::cursor::down_arrow);
    EXPECT_EQ(mouse_.tooltip(1.4), "");
    EXPECT_EQ(mouse_.tooltip(1.6), "LEVER 0");
    mouse_.move(at(45, 120), 1.7);  // the same rectangle: the tool-tip stays
    EXPECT_EQ(mouse_.tooltip(1.7), "LEVER 0");

    mouse_.move(at(45, 5), 2.0);  // the button: the wait starts again; only the help id
    EXPECT_EQ(mouse_.cursor(), host::cursor::up_arrow);
    EXPECT_EQ(mouse_.tooltip(2.3), "");
    EXPECT_EQ(mouse_.tooltip(2.6), "help 0x3001");
    mouse_.press(Button::left, at(45, 5), 2.7);  // a press puts it away
    EXPECT_EQ(mouse_.tooltip(3.5), "");
    mouse_.release(Button::left, at(45, 5), 3.6);

    mouse_.leave();
    EXPECT_EQ(mouse_.cursor(), host::cursor::none);
    EXPECT_EQ(mouse_.tooltip(10.0), "");
}

TEST_F(CockpitMouse, StatusNamesTheTokenUnderTheCursor) {
    mouse_.move(at(5, 190), 0.0);  // on the knob at the bottom
    ASSERT_TRUE(mouse_.hover().has_value());
    EXPECT_EQ(mouse_.hover()->gauge, &lever());
    EXPECT_EQ(mouse_.hover()->token, host::TokenId{3000});
    mouse_.move(at(5, 50), 0.0);  // the slot: the background has no source
    EXPECT_FALSE(mouse_.hover()->token.has_value());
}

TEST_F(CockpitMouse, OnlyVisibleWindowsTakeTheMouse) {
    // The closed window's corner of the screen belongs to the main window.
    auto spot = spot_at(panel_, {190, 190});
    ASSERT_TRUE(spot.has_value());
    EXPECT_EQ(spot->window, &panel_.windows()[0]);
    panel_.windows()[1].visible = true;
    spot = spot_at(panel_, {190, 190});
    ASSERT_TRUE(spot.has_value());
    EXPECT_EQ(spot->window, &panel_.windows()[1]);
    EXPECT_EQ(spot->gauge, nullptr);
    // Outside every window nothing is hit.
    EXPECT_FALSE(spot_at(panel_, {250, 10}).has_value());
    // A gauge whose window closes while its button is held gets no more repeats.
    panel_.windows()[1].visible = false;
    mouse_.press(Button::left, at(45, 5), 0.0);
    panel_.windows()[0].visible = false;
    mouse_.tick(2.0);
    EXPECT_EQ(values_of(0x24000).size(), 1u);
}

}  // namespace
}  // namespace panelhost
