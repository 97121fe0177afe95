// The thirteen panel-window toggle buttons: their data, what a click does,
// the look their parameter text gives them and the panel "a" closes once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// The value sent along with either event is a panel number: "a50" is expected as {close_panel, 50}
// and a click with "t75" as {toggle_panel, 75}.
constexpr host::EventId close_panel = 66508;
constexpr host::EventId toggle_panel = 66506;

// The click area starts at 3 and is 13 wide and high, so (8, 8) falls inside it, while the (1, 1)
// used for the outside click misses it.
constexpr int click_x = 8;
constexpr int click_y = 8;

// Expected data of one button. A non-zero event means that a click sends that key event with value
// 0. Zero means that the gauge has a callback and, without parameters, asks for a window toggle
// instead.
struct ToggleCase {
    const char* name;
    std::uint32_t image;
    std::uint32_t help_id;
    host::EventId event;  // 0: the toggle function
};

// The tests place these gauges by name, so the row order carries no meaning here. The registration
// order is checked separately, against its own list.
const ToggleCase toggle_cases[] = {
    {"ATC_Toggle", 90, 0xAB94, 0x1001C},
    {"Kneeboard_Toggle", 70, 0xAB93, 0x10154},
    {"Map_Toggle", 80, 0xAB8F, 0x10380},
    {"Invisible_Toggle", 100, 0, 0},
    {"Overhead_Toggle", 110, 0xAB95, 0},
    {"Close_Subpanel", 120, 0, 0},
    {"Radios_Toggle", 130, 0xAB86, 0},
    {"Landing_View_Toggle", 150, 0, 0},
    {"GPS_Toggle", 160, 0xAB87, 0},
    {"Throttle_Toggle", 170, 0xAB88, 0},
    {"Electricity_Toggle", 180, 0, 0},
    {"Compass_Toggle", 190, 0xAB89, 0},
    {"Nav_Instruments_Toggle", 200, 0, 0},
};

using ToggleTest = panelhost::testing::GaugeTest;

// Builds the "module!gauge" form that place() takes, for example "Pelmar_Instr!Map_Toggle".
std::string gauge(const char* name) { return std::string("Pelmar_Instr!") + name; }

// Compares the start of the module's gauge list by position. Further gauges may follow the
// expected ones, but inserting one among them shifts every later index and fails the test.
TEST_F(ToggleTest, RegistrationAndTogglesOpenTheLinkageInOrder) {
    const std::vector<std::string> expected = {
        "Registration",     "ATC_Toggle",          "Kneeboard_Toggle",   "Map_Toggle",
        "Invisible_Toggle", "Radios_Toggle",       "GPS_Toggle",         "Throttle_Toggle",
        "Compass_Toggle",   "Close_Subpanel",      "Landing_View_Toggle", "Electricity_Toggle",
        "Overhead_Toggle",  "Nav_Instruments_Toggle"};
    const auto& gauges = host().load_module("Pelmar_Instr").gauges();
    // Stops the test when the list is too short, because the loop below indexes gauges by the
    // positions in expected.
    ASSERT_GE(gauges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_STREQ(gauges[i]->name, expected[i].c_str()) << i;
}

TEST_F(ToggleTest, EachToggleHasItsImageAndOneClickArea) {
    for (const ToggleCase& c : toggle_cases) {
        SCOPED_TRACE(c.name);
        panelhost::GaugeInstance& toggle = place(gauge(c.name));
        const host::GaugeHeader& header = toggle.header();
        EXPECT_EQ(header.version, 800u);
        EXPECT_EQ(header.size_mm, 19u);
        // Has to be an ASSERT, since the checks after it read elements()[0].
        ASSERT_EQ(toggle.elements().size(), 1u);
        EXPECT_EQ(toggle.elements()[0]->kind, host::ElementKind::static_image);
        EXPECT_EQ(toggle.elements()[0]->image_id, c.image);
        EXPECT_EQ(toggle.elements()[0]->image_flags, 0x3u);
        // Buttons with a fixed event need no gauge callback. Those with event 0 must have one, as
        // their look and start command are worked out when the gauge is installed.
        EXPECT_EQ(header.callback != nullptr, c.event == 0);

        // The list is read by fixed index: a parent that carries the help id, one child that takes
        // the click, the end of that parent, and the end of the list.
        const host::MouseRect* rects = toggle.mouse_rects();
        EXPECT_EQ(rects[0].kind, host::MouseRectKind::parent);
        EXPECT_EQ(rects[0].help_id, c.help_id);
        EXPECT_EQ(rects[1].kind, host::MouseRectKind::child);
        EXPECT_EQ(rects[1].box.x, 3);
        EXPECT_EQ(rects[1].box.y, 3);
        EXPECT_EQ(rects[1].box.width, 13);
        EXPECT_EQ(rects[1].box.height, 13);
        EXPECT_EQ(rects[1].cursor, host::cursor::hand);
        EXPECT_EQ(rects[1].flags, host::mouse_flags::left_click);
        EXPECT_EQ(rects[2].kind, host::MouseRectKind::end_of_parent);
        EXPECT_EQ(rects[3].kind, host::MouseRectKind::end);
    }
}

TEST_F(ToggleTest, ClickSendsTheEventOrTogglesTheMainPanel) {
    for (const ToggleCase& c : toggle_cases) {
        SCOPED_TRACE(c.name);
        panelhost::GaugeInstance& toggle = place(gauge(c.name));
        // Drops whatever placing the gauge logged, so that the empty checks after the outside
        // click speak about that click alone.
        host().clear_logs();

        // The point lies in the parent rectangle but outside the child that starts at (3, 3), so
        // neither an event nor a function may result.
        const panelhost::MouseResult outside = click(toggle, 1, 1);
        EXPECT_FALSE(outside.sent_event || outside.called_function);
        EXPECT_TRUE(host().key_events().empty());
        EXPECT_TRUE(host().window_requests().empty());

        click(toggle, click_x, click_y);
        if (c.event != 0) {
            EXPECT_EQ(take_events(), (Events{{c.event, 0}}));
        } else {
            // With no parameter text the function toggles the window with ident 0 and sends no key
            // event. With a "t" parameter the same click sends toggle_panel instead, as the
            // compass test shows.
            ASSERT_EQ(host().window_requests().size(), 1u);
            EXPECT_EQ(host().window_requests()[0].action, panelhost::WindowAction::toggle);
            EXPECT_EQ(host().window_requests()[0].ident, 0u);
            EXPECT_TRUE(take_events().empty());
        }
        host().remove(toggle);
    }
}

// One parameter text and the look that Radios_Toggle must have after it.
struct LookCase {
    const char* text;
    std::uint32_t image;    // on Radios_Toggle: 130 and 0xAB86 unless changed
    std::uint32_t help_id;
};

// The rows fix the limits of both commands. Images 100, 140 and 200 are taken, while 90, 145 and
// 210 are refused, and a refused image discards the "h" value too. Help ids count from 40960:
// 40959 and unknown names give 0, and a number too large for 32 bits ends at 2147483647. Text
// after "/", "#" or "'" is ignored, so "h43911 # b145" keeps its help id because the bad image is
// never read.
const LookCase look_cases[] = {
    {"", 130, 0xAB86},
    {"b145 h43911", 130, 0xAB86},  // an invalid image also keeps the help id
    {"h43911 b150", 150, 43911},
    {"b100", 100, 0xAB86},
    {"b200", 200, 0xAB86},
    {"b140", 140, 0xAB86},
    {"b90 h43911", 130, 0xAB86},
    {"b210 h43911", 130, 0xAB86},
    {"b-150 h43911", 130, 0xAB86},
    {"b99999999999999999999 h43911", 130, 0xAB86},
    {"b", 130, 0xAB86},
    {"h40960", 130, 40960},
    {"h40959", 130, 0},
    {"h", 130, 0},
    {"hUNKNOWN", 130, 0},
    {"h99999999999999999999", 130, 2147483647},
    {"hTOGGLE_RADIO_WINDOW", 130, 43910},
    {"hTOGGLE_GPS_WINDOW", 130, 43911},
    {"hTOGGLE_THROTTLE_WINDOW", 130, 43912},
    {"hTOGGLE_COMPASS_WINDOW", 130, 43913},
    {"hTOGGLE_FUEL_WINDOW", 130, 43914},
    {"hTOGGLE_COLLECTIVE_WINDOW b160", 160, 43915},
    {"h 43911", 130, 43911},
    {"/b150 h43911", 130, 0xAB86},
    {"h43911 # b145", 130, 43911},
    {"b170 ' h43911", 170, 0xAB86},
};

TEST_F(ToggleTest, ParametersSetImageAndHelpIdBeforeInstall) {
    for (const LookCase& c : look_cases) {
        SCOPED_TRACE(c.text);
        panelhost::GaugeInstance& toggle = place("Pelmar_Instr!Radios_Toggle", c.text);
        EXPECT_EQ(toggle.elements()[0]->image_id, c.image);
        EXPECT_EQ(toggle.mouse_rects()[0].help_id, c.help_id);
        // Hovering at (1, 1) misses the click area, so the help id found there is the parent's.
        // This shows that the host uses the changed id and not just that the array holds it.
        EXPECT_EQ(host().hover(toggle, 1, 1).help_id, c.help_id);
    }
}

TEST_F(ToggleTest, CompassExampleTogglesAndLooksTheCompass) {
    panelhost::GaugeInstance& toggle =
        place("Pelmar_Instr!Invisible_Toggle", "t75 hTOGGLE_COMPASS_WINDOW b190");
    EXPECT_EQ(toggle.elements()[0]->image_id, 190u);
    EXPECT_EQ(toggle.mouse_rects()[0].help_id, 43913u);
    // Empties the event log before the click. take_events() hands over what was logged and clears
    // it, so the next call returns the click's event alone.
    take_events();
    click(toggle, click_x, click_y);
    EXPECT_EQ(take_events(), (Events{{toggle_panel, 75}}));
}

// Both placements exist at the same time. If the look were written into data shared by all
// placements, the second would show 110 and 43912 instead of its defaults 180 and 0.
TEST_F(ToggleTest, EachPlacementKeepsItsOwnLook) {
    panelhost::GaugeInstance& first = place("Pelmar_Instr!Electricity_Toggle", "b110 h43912");
    panelhost::GaugeInstance& second = place("Pelmar_Instr!Electricity_Toggle", "");
    EXPECT_EQ(first.elements()[0]->image_id, 110u);
    EXPECT_EQ(first.mouse_rects()[0].help_id, 43912u);
    EXPECT_EQ(second.elements()[0]->image_id, 180u);
    EXPECT_EQ(second.mouse_rects()[0].help_id, 0u);
}

// ATC_Toggle sends a fixed event, so the whole parameter text has no effect: the image, the help
// id and the click stay as in toggle_cases, and "a50" closes nothing at placement.
TEST_F(ToggleTest, EventTogglesIgnoreLookAndStartCommands) {
    panelhost::GaugeInstance& toggle = place("Pelmar_Instr!ATC_Toggle", "a50 b150 h43911 o75");
    EXPECT_EQ(toggle.elements()[0]->image_id, 90u);
    EXPECT_EQ(toggle.mouse_rects()[0].help_id, 0xAB94u);
    EXPECT_TRUE(host().key_events().empty());
    click(toggle, click_x, click_y);
    EXPECT_EQ(take_events(), (Events{{0x1001C, 0}}));
}

TEST_F(ToggleTest, StartCommandClosesItsPanelOncePerPlacement) {
    panelhost::GaugeInstance& first = place("Pelmar_Instr!Throttle_Toggle", "a50 t10");
    // The first pre-install sets user_word to 1, which marks the start command as done for this
    // placement.
    EXPECT_EQ(first.header().user_word, 1u);
    EXPECT_EQ(take_events(), (Events{{close_panel, 50}}));

    frames(5);
    // The expected list holds the click's event alone, which also proves that the five frames
    // before it did not send close_panel again.
    click(first, click_x, click_y);
    EXPECT_EQ(take_events(), (Events{{toggle_panel, 10}}));

    // A second placement has its own header, whose first pre-install closes again.
    place("Pelmar_Instr!Throttle_Toggle", "aRADIO_STACK_PANEL");
    frames(2);
    // RADIO_STACK_PANEL stands for panel 50, so the named form gives the same event as "a50",
    // once, even after two more frames.
    EXPECT_EQ(take_events(), (Events{{close_panel, 50}}));
}

// Covers an "a" without a number, one after another command, one behind a comment sign, a negative
// number and no "a" at all.
TEST_F(ToggleTest, StartCommandWithoutPanelSendsNothing) {
    for (const char* text : {"a", "o50 a", "#a50", "a-1", "b150"}) {
        panelhost::GaugeInstance& toggle = place("Pelmar_Instr!Landing_View_Toggle", text);
        frames(1);
        EXPECT_TRUE(take_events().empty()) << text;
        // The mark is set even when there was nothing to close, so it means that the start command
        // was handled, not that an event was sent.
        EXPECT_EQ(toggle.header().user_word, 1u) << text;
    }
}

}  // namespace
