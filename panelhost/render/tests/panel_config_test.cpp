// Panel configurations: parsing, errors with file and line, and window
// visibility following the gauges' window requests.
#include <gtest/gtest.h>

#include <sstream>

#include "panelhost/render/panel_config.h"

namespace panelhost {
namespace {

// Parses text from memory. The name "test.cfg" is what the errors carry, and the tests below
// expect it.
PanelConfig parse(const std::string& text) {
    std::istringstream in(text);
    return parse_panel_config(in, "test.cfg");
}

// One error to a line, each ending in a newline, used both for exact comparison and as the
// explanation of a failure.
std::string all_errors(const PanelConfig& config) {
    std::string text;
    for (const ConfigError& error : config.errors) text += error.text() + "\n";
    return text;
}

TEST(PanelConfigTest, ReadsWindowsAndGaugeLines) {
    const PanelConfig config = parse(R"([Window Titles]
Window00=Main Panel
Window01=Radio Stack

// the main panel
[Window00]
size_mm=1600,900
background_color=40,44,48
position=7
visible=1
ident=MAIN_PANEL
gauge00=Pelmar_Instr!Airspeed, 20, 30, 200, 180
gauge01=Pelmar_Instr!Radios_Toggle, 300, 40, 30,, t50 hTOGGLE_RADIO_WINDOW, b130
gauge02=Pelmar_Instr!Registration, 400, 10

[Window01]
size_mm=500
window_pos=0.70,0.05
window_size=0.3,0.4
visible=0
ident=50
file=stack.png
)");
    EXPECT_TRUE(config.errors.empty()) << all_errors(config);
    ASSERT_EQ(config.windows.size(), 2u);
    const WindowConfig& main = config.windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.size->width, 1600);
    EXPECT_EQ(main.size->height, 900);
    EXPECT_EQ(main.background_colour->green, 44);
    EXPECT_EQ(main.position, 7);
    // MAIN_PANEL is given by name and stored as its number, 0.
    EXPECT_EQ(main.ident, 0u);
    ASSERT_EQ(main.gauges.size(), 3u);
    EXPECT_EQ(main.gauges[0].module_gauge, "Pelmar_Instr!Airspeed");
    EXPECT_EQ(main.gauges[0].x, 20);
    EXPECT_EQ(main.gauges[0].height, 180);
    // Counted from 1, blank and comment lines included.
    EXPECT_EQ(main.gauges[0].line, 12);
    // Parameter text: everything after the fifth comma, commas included; an empty height is none.
    EXPECT_EQ(main.gauges[1].width, 30);
    EXPECT_FALSE(main.gauges[1].height);
    EXPECT_EQ(main.gauges[1].parameters, "t50 hTOGGLE_RADIO_WINDOW, b130");
    // This line gives a position only, so width stays unset and the parameters are empty.
    EXPECT_FALSE(main.gauges[2].width);
    EXPECT_EQ(main.gauges[2].parameters, "");

    const WindowConfig& stack = config.windows[1];
    EXPECT_EQ(stack.size->width, 500);
    // size_mm with a single number sets the width and leaves the height at 0.
    EXPECT_EQ(stack.size->height, 0);
    EXPECT_DOUBLE_EQ(stack.window_pos->first, 0.70);
    EXPECT_DOUBLE_EQ(stack.window_size->second, 0.4);
    EXPECT_FALSE(stack.visible);
    EXPECT_EQ(stack.ident, 50u);
    // Only the last part of the path is compared, whatever directory it is resolved against.
    EXPECT_EQ(stack.background.path.filename(), "stack.png");
    EXPECT_EQ(stack.background.line, 22);
}

TEST(PanelConfigTest, BadLinesAreReportedWithFileAndLineAndTheRestLoads) {
    // One window with a good size line and a good gauge line among bad ones of different kinds: a
    // broken pair, bad numbers, unknown names, an unclosed header and an unknown section.
    const PanelConfig config = parse(R"([Window Titles]
Window00=Main
[Window00]
size_mm=800,600
this line has no equals sign
gauge00=Pelmar_Instr!Airspeed, 10, 10, 100, 100
gauge01=Module!, 10, 10
gauge02=Pelmar_Instr!Airspeed, ten, 10
gauge03=Pelmar_Instr!Airspeed, 10
gauge04=Pelmar_Instr!Airspeed, 10, 10, -5
background_color=300,0,0
position=9
visible=maybe
ident=NOT_A_PANEL
window_size=0,2
frobnicate=1
[Window00
[Mystery]
key=value
gauge05=Pelmar_Instr!Airspeed, 1, 2
)");
    ASSERT_EQ(config.windows.size(), 1u);
    // A bad gauge line drops that gauge but not its window, nor the gauge before it.
    ASSERT_EQ(config.windows[0].gauges.size(), 1u) << "only the good gauge line loads";
    EXPECT_EQ(config.windows[0].gauges[0].key, "gauge00");
    EXPECT_EQ(config.windows[0].size->width, 800);

    const std::vector<int> expected_lines = {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<int> lines;
    for (const ConfigError& error : config.errors) {
        EXPECT_EQ(error.file, "test.cfg");
        lines.push_back(error.line);
    }
    EXPECT_EQ(lines, expected_lines) << all_errors(config);
    EXPECT_NE(all_errors(config).find("test.cfg:7: gauge01: expected Module!Gauge or Module, got 'Module!'"),
              std::string::npos)
        << all_errors(config);
}

TEST(PanelConfigTest, ErrorsQuoteBadLinesCutAndEscaped) {
    // 1 << 20 is 1048576 characters, the length that the message must state.
    const std::string huge(1 << 20, 'x');
    const PanelConfig config =
        parse("[Window00]\nsize_mm=800,600\n" + huge + "\nvisible=\x1b[2J\n");
    // One error for the long line, which has no equals sign, and one for the value of visible,
    // which starts with a raw escape byte.
    ASSERT_EQ(config.errors.size(), 2u);
    const std::string& long_line = config.errors[0].message;
    EXPECT_LT(long_line.size(), 200u) << "a 1 MB line is cut";
    EXPECT_NE(long_line.find("1048576"), std::string::npos) << "and its length said: " << long_line;
    const std::string& control = config.errors[1].message;
    EXPECT_EQ(control.find('\x1b'), std::string::npos) << "no raw escape byte reaches a terminal";
    EXPECT_NE(control.find("\\x1B"), std::string::npos) << control;
}

TEST(PanelConfigTest, TitlesNamingNoSectionAndWindowsWithoutSizeAreReported) {
    const PanelConfig config = parse("[Window Titles]\nWindow00=Main\nWindow01=Ghost\n[Window00]\nident=0\n");
    // A window without a size is reported but still loaded; a title without a section makes no
    // window.
    ASSERT_EQ(config.windows.size(), 1u);
    const std::string errors = all_errors(config);
    EXPECT_EQ(errors,
              "test.cfg:4: Window00: has neither size_mm nor a bitmap: it has no size\n"
              "test.cfg:3: Window01: [Window Titles] names a window that has no section\n");
}

TEST(PanelConfigTest, PanelIdentsByNameOrNumber) {
    // Names match whole and in any case, and blanks around a number are ignored. Part of a name, a
    // negative number, trailing letters and empty text give no ident.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"MAIN_PANEL", 0},     {"THROTTLE_PANEL", 10}, {"RADIO_STACK_PANEL", 50}, {"COMPASS_PANEL", 75},
        {"GPS_PANEL", 225},    {"OVERHEAD_PANEL", 250}, {"  75 ", 75},           {"12345", 12345},
        {"", std::nullopt},    {"RADIO", std::nullopt}, {"-3", std::nullopt},     {"50x", std::nullopt},
        {"radio_stack_panel", 50}, {"MINIPANEL", std::nullopt},
    };
    for (const auto& [text, ident] : cases) EXPECT_EQ(panel_ident(text), ident) << "'" << text << "'";
}

TEST(PanelConfigTest, MissingFileIsAClearError) {
    try {
        load_panel_config("/nonexistent/panel.cfg");
        // Reached only if nothing was thrown. An exception of another type is not caught below, so
        // it fails the test too.
        FAIL() << "no error";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/panel.cfg"), std::string::npos);
    }
}

// A panel of three windows in a host without modules: windows follow the
// requests by ident.
class PanelWindowsTest : public ::testing::Test {
protected:
    // Declared before the panel, so it is destroyed after it: the panel is built on this host and
    // must not outlive it.
    PanelHost host;
    std::unique_ptr<Panel> panel;

    void SetUp() override {
        // Windows 1 and 2 share ident 50, one closed and one open. Window 3 has no visible line
        // and starts open, as the steps below rely on. Window 4 has no title, and its ident is not
        // a known name.
        panel = std::make_unique<Panel>(host, parse(R"([Window Titles]
Window00=Main
Window01=Radios
Window02=Radios too
Window03=Overhead
[Window00]
size_mm=1000,500
ident=MAIN_PANEL
[Window01]
size_mm=300,200
ident=RADIO_STACK_PANEL
visible=0
background_color=200,0,0
window_pos=0.5,0.5
[Window02]
size_mm=300,200
ident=50
visible=1
position=8
[Window03]
size_mm=1000,100
ident=250
window_size=1.0,0.2
[Window04]
size_mm=10,10
ident=MINIPANEL
visible=0
)"));
    }
    // The index is the window's place in the text above, here the same as its number.
    bool visible(std::size_t index) const { return panel->windows()[index].visible; }
};

TEST_F(PanelWindowsTest, RequestsOpenCloseAndToggleEveryWindowWithTheIdent) {
    // A request and which windows are open after it. The state carries over from one step to the
    // next.
    struct Step {
        WindowAction action;
        std::uint32_t ident;
        bool radios, radios_too, overhead;
    };
    // Toggle flips each window on its own: with 1 closed and 2 open, toggling 50 opens 1 and
    // closes 2. Close and open bring both to the same state, and ident 75 belongs to no window, so
    // nothing moves.
    const std::vector<Step> steps = {
        {WindowAction::toggle, 50, true, false, true},   {WindowAction::close, 50, false, false, true},
        {WindowAction::open, 50, true, true, true},      {WindowAction::close, 250, true, true, false},
        {WindowAction::toggle, 250, true, true, true},   {WindowAction::toggle, 75, true, true, true},
    };
    for (const Step& step : steps) {
        // Sent through the host, not to the panel, so this also tests that the panel listens.
        host.request_window(step.action, step.ident);
        EXPECT_TRUE(visible(0));
        EXPECT_EQ(visible(1), step.radios);
        EXPECT_EQ(visible(2), step.radios_too);
        EXPECT_EQ(visible(3), step.overhead);
    }
    // apply() called directly returns false when no window has the ident.
    EXPECT_FALSE(panel->apply({WindowAction::toggle, 75, 0, ""})) << "no window has ident 75";
}

TEST_F(PanelWindowsTest, RequestsAfterThePanelIsGoneAreHarmless) {
    panel.reset();
    // The host still records the request although no panel is left to act on it.
    host.request_window(WindowAction::toggle, 50);
    EXPECT_EQ(host.window_requests().size(), 1u);
}

TEST_F(PanelWindowsTest, PanelsThatComeAndGoLeaveNothingBehindInTheHost) {
    // A host that sees panel after panel (a fuzzer, a cockpit reloading its
    // panel.cfg) keeps listening for the live ones only.
    for (int i = 0; i < 10000; ++i) Panel gone(host, parse("[Window00]\nsize_mm=10,10\nident=50\n"));
    Panel second(host, parse("[Window00]\nsize_mm=10,10\nident=50\nvisible=0\n"));
    // attached() gives an untyped pointer, so this cast must name exactly the type that was
    // stored; if that type changes, this line has to follow.
    const auto* panels = static_cast<const std::vector<std::weak_ptr<Panel*>>*>(host.attached("panels"));
    ASSERT_NE(panels, nullptr);
    // The fixture's panel and the second one: the 10000 that are gone have left no expired
    // entries.
    EXPECT_EQ(panels->size(), 2u);
    host.request_window(WindowAction::toggle, 50);
    EXPECT_TRUE(visible(1)) << "the first live panel hears the request";
    EXPECT_TRUE(second.windows()[0].visible) << "and so does the second";
}

TEST_F(PanelWindowsTest, WindowsSitOnTheScreenOfTheMainWindow) {
    // The screen takes its size from window 0, size_mm=1000,500.
    EXPECT_EQ(panel->screen_size().width, 1000);
    EXPECT_EQ(panel->screen_size().height, 500);
    struct Case {
        std::size_t window;
        host::Box box;
    };
    // Window 1 sits at 0.5 * 1000 = 500 and 0.5 * 500 = 250. Window 2 is pushed into the corner:
    // 1000 - 300 = 700 and 500 - 200 = 300. Window 3 gets 1.0 * 1000 by 0.2 * 500 = 100.
    const std::vector<Case> cases = {
        {0, {0, 0, 1000, 500}},
        {1, {500, 250, 300, 200}},   // window_pos as fractions of the screen
        {2, {700, 300, 300, 200}},   // position 8: bottom right
        {3, {0, 0, 1000, 100}},      // window_size as fractions of the screen
    };
    for (const Case& c : cases) {
        const host::Box box = panel->screen_box(panel->windows()[c.window]);
        EXPECT_EQ(box.x, c.box.x) << c.window;
        EXPECT_EQ(box.y, c.box.y) << c.window;
        EXPECT_EQ(box.width, c.box.width) << c.window;
        EXPECT_EQ(box.height, c.box.height) << c.window;
    }
    // A window is found by its section name, by its title in any case, or by the name of its
    // ident. "radios" must match the whole title, or "Radios too" would qualify as well.
    EXPECT_EQ(panel->find_window("Window03"), &panel->windows()[3]);
    EXPECT_EQ(panel->find_window("radios"), &panel->windows()[1]);
    EXPECT_EQ(panel->find_window("OVERHEAD_PANEL"), &panel->windows()[3]);
    EXPECT_EQ(panel->find_window("minipanel"), &panel->windows()[4]) << "a window without a number, by its name";
    EXPECT_EQ(panel->find_window("nothing"), nullptr);
}

TEST_F(PanelWindowsTest, RenderingDrawsOnlyOpenWindowsUnlessAskedForAll) {
    Renderer renderer;
    // At 0.1 the screen of 1000 x 500 becomes a picture of 100 x 50.
    const Image open_only = panel->render(renderer, 0.1, {});
    const Image all = panel->render(renderer, 0.1, {}, true);
    EXPECT_EQ(open_only.width(), 100);
    EXPECT_EQ(open_only.height(), 50);
    // Window01 (closed, red) covers (50..80, 25..45) at this scale.
    EXPECT_LT(open_only.pixel(55, 28).red, 100);
    // 200 is the red of Window01's background. No other window but the main one reaches (55, 28):
    // Window02 starts at x = 70 and Window03 ends at y = 10.
    EXPECT_EQ(all.pixel(55, 28).red, 200);
    EXPECT_EQ(all.pixel(45, 28).red, open_only.pixel(45, 28).red) << "outside the window nothing changes";
    // A window rendered alone takes its own size, not the screen's: 1000 x 100 at 0.5 is 500 x 50.
    const Image window = panel->render_window(renderer, panel->windows()[3], 0.5, {});
    EXPECT_EQ(window.width(), 500);
    EXPECT_EQ(window.height(), 50);
}

}  // namespace
}  // namespace panelhost
