// The panel host against a small fixture module that reports what the host
// does to it through key events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/bench/script.h"

namespace {

using panelhost::HostError;
using panelhost::HostOptions;
using panelhost::PanelHost;

// Runs a PanelHost against the gauges of a fixture module and checks what comes back: the key
// events the gauge code sends, the element states the host computes, and the results of mouse
// calls. Key events serve as the trace: a base id tells the kind of callback, and an offset added
// to it tells which message or routine ran. The usual path is to place a gauge, set variables, run
// frames and compare. Placing already produces events, so a test that picks later ones by index
// clears the logs first. The last tests drive the same host through ScriptRunner and read its JSON
// or its error text.
constexpr host::EventId message_event = 0x20000;
constexpr host::EventId routine_event = 0x21000;
// The value of this event is a running count of needle callbacks in the loaded module, so three
// frames with one gauge end at 3.
constexpr host::EventId needle_call_event = 0x22000;
constexpr host::EventId click_event = 0x23000;

// Each test builds its own host from these options, so placements and logged events do not carry
// over from one test to the next.
HostOptions test_options() {
    HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    return options;
}

// Keeps order and repeats but drops the values, so comparing the result with a full list also
// fails on an extra event.
std::vector<host::EventId> event_ids(const PanelHost& host) {
    std::vector<host::EventId> ids;
    for (const auto& event : host.key_events()) ids.push_back(event.id);
    return ids;
}

TEST(PanelHost, SendsServiceMessagesInOrder) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Recorder");
    EXPECT_EQ(event_ids(host), (std::vector<host::EventId>{message_event + 14, message_event + 2, message_event + 3}));
    host.clear_logs();
    host.run_frames(1);
    // Stops the test here if there are too few events, since the two lines below index the log.
    // More than two are allowed, as other elements may report as well.
    ASSERT_GE(host.key_events().size(), 2u);
    EXPECT_EQ(host.key_events()[0].id, message_event + 6);  // pre-update before the elements
    EXPECT_EQ(host.key_events()[1].id, needle_call_event);
    host.clear_logs();
    // The reference in gauge must not be used after this call; only the host's log is read from
    // here on.
    host.remove(gauge);
    EXPECT_EQ(event_ids(host), (std::vector<host::EventId>{message_event + 12, message_event + 15}));
}

TEST(PanelHost, PreInstallCarriesTheResourceHandle) {
    PanelHost host(test_options());
    host.place("Fixture!Recorder");
    // The fixture reports 0x200FF when the extra word of message 2 is 0.
    for (const auto& event : host.key_events()) EXPECT_NE(event.id, message_event + 0xFF);
    // Checks the same handle from the host's side; place has already loaded the module, so the
    // lookup finds it.
    EXPECT_NE(host.find_module("Fixture")->resource_handle(), 0u);
}

TEST(PanelHost, ReloadingStartsFromFreshState) {
    // The host is destroyed at the end of each pass, so the second pass has to load the module
    // again.
    for (int load = 0; load < 2; ++load) {
        PanelHost host(test_options());
        host.place("Fixture!Recorder");
        host.run_frames(3);
        int last = 0;
        for (const auto& event : host.key_events())
            if (event.id == needle_call_event) last = event.value;
        // Three frames give 3 on both passes. A count that survived the first host would read 6 on
        // the second.
        EXPECT_EQ(last, 3) << "load " << load;  // the module-wide count starts at 0 on every load
    }
}

TEST(PanelHost, EachPlacementHasItsOwnCopy) {
    // first and second are still used after later placements, so the test also needs references to
    // placed gauges to stay valid when more are added.
    PanelHost host(test_options());
    auto& first = host.place("Fixture!Recorder", {}, "one");
    auto& second = host.place("Fixture!Recorder", {}, "two");
    EXPECT_EQ(second.id(), "Recorder#2");
    host.run_frames(2);
    // The needle callback moves its own element's image id once per frame.
    EXPECT_EQ(first.state(1).image_id, 502u);
    // The id starts at 500 and two frames add 2. If both placements shared one element, four
    // callbacks would have taken it to 504.
    EXPECT_EQ(second.state(1).image_id, 502u);
    EXPECT_STREQ(first.header().parameters, "one");
    EXPECT_STREQ(second.header().parameters, "two");
    EXPECT_EQ(first.header().user_word, 1u);
    EXPECT_NE(first.elements()[0], second.elements()[0]);
    // A third placement starts from the module's static tables, untouched.
    auto& third = host.place("Fixture!Recorder");
    host.run_frames(1);
    // One frame takes 500 to 501. A copy made from a table that the earlier gauges had already
    // moved to 502 would show 503.
    EXPECT_EQ(third.state(1).image_id, 501u);
}

// States can be read straight after placing. The image ids come from the element tables, but the
// value list is still empty, so a reader must not index it before a frame has run.
TEST(PanelHost, BeforeTheFirstFrameElementsShowTheirInstalledData) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Recorder");
    EXPECT_EQ(gauge.state(0).image_id, 400u);
    EXPECT_EQ(gauge.state(0).image_drawn, 400u);
    EXPECT_EQ(gauge.state(1).kind, host::ElementKind::needle);
    EXPECT_EQ(gauge.state(1).image_id, 500u);
    EXPECT_TRUE(gauge.state(1).values.empty());  // no callback has run yet
}

TEST(PanelHost, ComputesElementStates) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Recorder");
    host.variables().set(200, 25);  // needle callback doubles it: 50, half-way to 100
    host.variables().set(201, 2);
    host.variables().set_text(202, "ignored");
    host.run_frames(1);
    const auto& needle = gauge.state(1);
    // The state keeps both sides of the callback: source_values has the 25 that was set, values
    // the doubled 50 that the angle is worked out from.
    EXPECT_EQ(needle.source_values.at(0), 25);
    EXPECT_EQ(needle.values.at(0), 50);
    // Rows at (50, 0) [up, 0 deg] and (100, 50) [right, 90 deg] seen from (50, 50).
    EXPECT_NEAR(needle.angle, 45, 1e-9);
    // The value is an index counted from 0, so 2 picks the last of the three images.
    EXPECT_EQ(gauge.state(2).image_drawn, 602u);
    // An index outside 0 to 2 draws nothing on either side; it is not clamped to the nearest
    // image.
    host.variables().set(201, -1);
    host.run_frames(1);
    EXPECT_FALSE(gauge.state(2).image_drawn.has_value());
    host.variables().set(201, 3);  // beyond the last of three images
    host.run_frames(1);
    EXPECT_FALSE(gauge.state(2).image_drawn.has_value());
    // The value is still reported when no image is drawn for it.
    EXPECT_EQ(gauge.state(2).values.at(0), 3);
}

TEST(PanelHost, WhatIsDrawnFollowsTheFlagsAsTheFrameLeavesThem) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Recorder");
    host.variables().set(203, 1);  // the label, after the needle, hides it
    host.run_frames(1);
    // The needle's own turn has passed when the label hides it, so what is drawn has to be settled
    // after the callbacks of the whole frame. Settled element by element, the needle would still
    // show an image here.
    EXPECT_TRUE(gauge.state(1).hidden);
    EXPECT_FALSE(gauge.state(1).image_drawn.has_value());
    // Hiding does not stick: one frame with the token back at 0 shows the needle again.
    host.variables().set(203, 0);
    host.run_frames(1);
    EXPECT_FALSE(gauge.state(1).hidden);
    EXPECT_TRUE(gauge.state(1).image_drawn.has_value());
}

TEST(PanelHost, DispatchesMouseActionsToTheInnermostRectangle) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Recorder");
    host.clear_logs();
    // The function child at (20, 20) gets the point relative to itself and the flag.
    auto result = host.mouse(gauge, 25, 33, host::mouse_flags::left_click);
    EXPECT_TRUE(result.called_function);
    ASSERT_EQ(host.key_events().size(), 2u);
    EXPECT_EQ(host.key_events()[0].id, click_event);
    // The point (25, 33) less the child's corner (20, 20) is (5, 13), packed into one number as
    // 5013.
    EXPECT_EQ(host.key_events()[0].value, 5 * 1000 + 13);
    EXPECT_EQ(host.key_events()[1].value, static_cast<std::int32_t>(host::mouse_flags::left_click >> 16));
    host.clear_logs();
    // The event child sends its event with value 0, for both of its flags.
    EXPECT_TRUE(host.mouse(gauge, 45, 30, host::mouse_flags::right_click).sent_event);
    // The function child does not take right clicks, and nothing around it does.
    EXPECT_FALSE(host.mouse(gauge, 25, 30, host::mouse_flags::right_click).sent_event);
    // Two right clicks were made but one event is logged, so the refused click left no trace.
    ASSERT_EQ(host.key_events().size(), 1u);
    EXPECT_EQ(host.key_events()[0].id, 0x10100u);
    EXPECT_EQ(host.key_events()[0].value, 0);
    // Help ids: the inner parent's inside it, the whole-gauge parent's elsewhere.
    EXPECT_EQ(host.hover(gauge, 45, 30).help_id, 0x2222u);
    EXPECT_EQ(host.hover(gauge, 45, 30).cursor, host::cursor::up_arrow);
    // The point (5, 5) lies outside the inner parent, so the outer help id answers.
    EXPECT_EQ(host.hover(gauge, 5, 5).help_id, 0x1111u);
}

TEST(PanelHost, CallsTheRoutinesOfVersion610Headers) {
    PanelHost host(test_options());
    auto& gauge = host.place("Fixture!Classic");
    // Placing runs routines 0 to 2, a frame runs 3 to 5 and removal runs 6. Each list is compared
    // whole, so a routine called twice or out of turn fails.
    EXPECT_EQ(event_ids(host), (std::vector<host::EventId>{routine_event + 0, routine_event + 1, routine_event + 2}));
    EXPECT_EQ(host.key_events()[1].value, 1);  // install got the resource handle
    EXPECT_EQ(gauge.pixel_size().width, 120);  // the size it gave with its mouse list
    EXPECT_EQ(host.hover(gauge, 10, 10).help_id, 0xAB36u);
    host.clear_logs();
    host.run_frames(1);
    EXPECT_EQ(event_ids(host), (std::vector<host::EventId>{routine_event + 3, routine_event + 4, routine_event + 5}));
    EXPECT_EQ(gauge.states().size(), 2u);
    EXPECT_EQ(gauge.state(1).text, "610");
    host.clear_logs();
    host.remove(gauge);
    EXPECT_EQ(event_ids(host), (std::vector<host::EventId>{routine_event + 6}));
}

TEST(PanelHost, AVersion610GaugePlacedAgainWritesIntoItsOwnBuffers) {
    // The module's own tree outlives a placement: a second placement must not
    // find the first one's text buffers in it.
    PanelHost host(test_options());
    // Removed without running a frame, so the next placement follows one that never updated its
    // text.
    host.remove(host.place("Fixture!Classic"));
    auto& again = host.place("Fixture!Classic");
    host.run_frames(1);
    EXPECT_EQ(again.state(1).text, "610");
    // This placement has run a frame and filled its text before it goes, which is the other state
    // the third one can inherit from.
    host.remove(again);
    auto& third = host.place("Fixture!Classic");
    host.run_frames(1);
    EXPECT_EQ(third.state(1).text, "610");
}

TEST(PanelHost, WalksVersion700TreesItselfWithoutCallingTheRoutines) {
    PanelHost host(test_options());
    host.place("Fixture!Family");
    host.run_frames(2);
    // Offset 0x70 marks a routine call in this gauge. The check is that it is absent after placing
    // and after two frames.
    for (const auto& event : host.key_events()) EXPECT_NE(event.id, routine_event + 0x70);
}

TEST(PanelHost, ClockAdvancesFromWhatIsSet) {
    PanelHost host(test_options());
    // Each frame is one tick and 18 ticks make a second, hence 18 and 1.0.
    host.run_frames(18);
    EXPECT_EQ(host.variables().get(panelhost::tick_count_token), 18);
    EXPECT_NEAR(host.variables().get(panelhost::elapsed_seconds_token), 1.0, 1e-9);
    // The clock counts on from a token set by hand: 65535 plus one tick is 65536, which is 0 in 16
    // bits.
    host.variables().set(panelhost::tick_count_token, 65535);
    host.run_frames(1);
    EXPECT_EQ(host.variables().get(panelhost::tick_count_token), 0);  // wraps at 16 bits
}

TEST(PanelHost, ReportsWhatIsMissing) {
    PanelHost host(test_options());
    EXPECT_THROW(host.place("NoSuchModule!Gauge"), HostError);
    EXPECT_THROW(host.place("Fixture!NoSuchGauge"), HostError);
    // Without the "!" the name cannot be split into module and gauge.
    EXPECT_THROW(host.place("FixtureRecorder"), HostError);
    // EXPECT_THROW does not hand over the exception, so the call is made again to read its text.
    // That it throws at all is checked above.
    try {
        host.place("Fixture!NoSuchGauge");
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("NoSuchGauge"), std::string::npos);
    }
}

TEST(PanelHost, ExportsOnlyTheTwoRecords) {
    PanelHost host(test_options());
    // Loads by module name alone, with no gauge placed; the linkage record can be read right away.
    panelhost::Module& module = host.load_module("Pelmar_Instr");
    EXPECT_EQ(module.linkage().module_id, 0x13u);
    EXPECT_EQ(module.linkage().version, 0x900u);
}

TEST(Bench, RunsAScriptAndDumpsJson) {
    PanelHost host(test_options());
    std::ostringstream out;
    panelhost::ScriptRunner runner(host, out);
    std::istringstream script(
        "# comment\n"
        "place rec Fixture!Recorder params hello world\n"
        "set 200 25\n"
        "set 202 \"a text\"\n"
        "frame 2\n"
        "click rec 45 30 right\n"
        "cursor rec 45 30\n"
        "dump rec\n");
    runner.run(script, "test.bench");
    const auto report = nlohmann::json::parse(out.str());
    EXPECT_EQ(report["frame"], 2);
    const auto& gauge = report["gauges"][0];
    // Everything after params is taken as one string, blanks included.
    EXPECT_EQ(gauge["parameters"], "hello world");
    EXPECT_EQ(gauge["elements"][1]["kind"], "needle");
    EXPECT_EQ(gauge["elements"][1]["values"][0], 50.0);
    EXPECT_EQ(gauge["under_cursor"]["help_id"], 0x2222);
    // The log also holds the events from placing and from the frames, so it is searched rather
    // than indexed.
    bool clicked = false;
    for (const auto& event : report["key_events"]) clicked |= event["id"] == 0x10100;
    EXPECT_TRUE(clicked);
}

TEST(Bench, BadLinesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"frobnicate\n", "test.bench:1: unknown command"},
        {"\nset 99999 1\n", "test.bench:2: token"},
        {"set 61 fast\n", "not a number"},
        {"place x Pelmar_Instr!NoSuch\n", "no gauge 'NoSuch'"},
        {"click nobody 1 2\n", "no gauge instance 'nobody'"},
        {"frame -3\n", "frame count"},
        {"set 61 \"unterminated\n", "must end"},
    };
    for (const auto& [text, expected] : cases) {
        // A new host for each script keeps one failed run from affecting the next.
        PanelHost host(test_options());
        std::ostringstream out;
        panelhost::ScriptRunner runner(host, out);
        std::istringstream script(text);
        try {
            runner.run(script, "test.bench");
            ADD_FAILURE() << "no error for " << text;
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
        }
    }
}

TEST(Bench, NaNTokensAreReportedAsNull) {
    PanelHost host(test_options());
    std::ostringstream out;
    panelhost::ScriptRunner runner(host, out);
    // The frame has to run before the dump, or the needle would have no value to report. Doubling
    // NaN leaves NaN, and JSON has no number for it.
    std::istringstream script("place rec Fixture!Recorder\nset 200 nan\nframe\ndump\n");
    runner.run(script, "nan.bench");
    const auto report = nlohmann::json::parse(out.str());
    EXPECT_TRUE(report["gauges"][0]["elements"][1]["values"][0].is_null());
}

}  // namespace
