// Reading parameter texts (letters, numbers, panel and help names), and the
// panel commands of a text run by a click on a toggle button: which events go
// out, in which order, and what a text without commands does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instruments/frame/params.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::WindowAction;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// The tests compare raw ids. An open, close or toggle event carries the panel's ident as its
// value, while the three p events carry 0.
constexpr host::EventId open_panel = 66507;
constexpr host::EventId close_panel = 66508;
constexpr host::EventId toggle_panel = 66506;
constexpr host::EventId p_zero = 65875;
constexpr host::EventId p_positive = 65734;
constexpr host::EventId p_negative = 65735;
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// A point inside every toggle's click area.
constexpr int click_x = 8;
constexpr int click_y = 8;

// One pair per step, each with value 0. The count must not be negative, because the cast to size_t
// would turn it into a huge length.
Events repeated(host::EventId id, int count) { return Events(static_cast<std::size_t>(count), {id, 0}); }

// Positions of the successive hits of `letter`, searching on after each.
std::vector<std::ptrdiff_t> hits(const char* text, char letter) {
    std::vector<std::ptrdiff_t> positions;
    // A hit is never the terminator, so hit + 1 is still inside the string or at its end, where
    // the search finds nothing and the loop stops.
    for (const char* hit = pelmar::find_param(text, letter); hit != nullptr;
         hit = pelmar::find_param(hit + 1, letter)) {
        positions.push_back(hit - text);
    }
    return positions;
}

TEST(FindParam, FindsEachLetterBeforeTheFirstComment) {
    using Positions = std::vector<std::ptrdiff_t>;
    // Offsets are counted from the start of the whole text, and the lone "o" at offset 8 counts
    // although nothing follows it. An argument is the caller's concern, not the search's.
    EXPECT_EQ(hits("o50 o75 o", 'o'), (Positions{0, 4, 8}));
    EXPECT_EQ(hits("x o50 # o75", 'o'), (Positions{2}));
    // A comment character needs no blank before it: "/" directly after the digits already hides
    // the second "o".
    EXPECT_EQ(hits("o50/o75", 'o'), (Positions{0}));
    EXPECT_EQ(hits("'o50", 'o'), Positions{});
    EXPECT_EQ(hits("s1 e2", 's'), (Positions{0}));
    EXPECT_EQ(hits("S1 e2", 's'), Positions{});  // letters are case-sensitive
    EXPECT_EQ(hits("", 'o'), Positions{});
    EXPECT_EQ(pelmar::find_param(nullptr, 'o'), nullptr);
}

TEST(ParamNumber, ReadsLikeADecimalPrefixAndSaturates) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit: "12x" gives 12, while "--7" and "- 7" stop before any digit and give 0. Values one
    // past either end of the 32-bit range stay at that end instead of wrapping.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"", 0},           {nullptr, 0},         {"x12", 0},          {"12x", 12},
        {"  \t42", 42},    {"+7", 7},            {"-7", -7},          {"--7", 0},
        {"- 7", 0},        {"007", 7},           {"2147483647", int32_max},
        {"2147483648", int32_max},                {"99999999999999999999999", int32_max},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(pelmar::param_number(text), expected) << (text ? text : "(null)");
    }
}

TEST(PanelIdent, NamesThenNumbers) {
    // Empty and null give -1, which keeps them apart from ident 0. A name ends at a blank, so
    // "RADIO_STACK_PANEL x" is still 50. Text that is no known name is read as a number, and
    // without digits that is 0, the same ident as MAIN_PANEL; this is why "MAIN_PANE" and
    // "main_panel" give 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"", -1},
        {nullptr, -1},
        {"MAIN_PANEL", 0},
        {"THROTTLE_PANEL", 10},
        {"RADIO_STACK_PANEL x", 50},
        {"COMPASS_PANEL", 75},
        {"MINI_CONTROLS_PANEL", 100},
        {"ANNUNCIATOR_PANEL", 125},
        {"ANNUNCIATOR2_PANEL", 150},
        {"IFR_MAIN_PANEL", 175},
        {"COLLECTIVE_PANEL", 200},
        {"GPS_PANEL", 225},
        {"OVERHEAD_PANEL", 250},
        {"MAIN_PANEL2", 0},
        {"MAIN_PANE", 0},
        {"main_panel", 0},
        {"10000", 10000},
        {" -3", -3},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(pelmar::panel_ident_from_text(text), expected) << (text ? text : "(null)");
    }
}

TEST(HelpId, NamesThenNumbersFrom40960) {
    // A number counts only from 40960 up, anything lower becomes 0. "0xAB86" gives 0 because
    // decimal reading stops at the "x", and "99999999999" saturates to the largest signed 32-bit
    // value before it is returned as unsigned.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0},
        {nullptr, 0},
        {"TOGGLE_RADIO_WINDOW", 43910},
        {"TOGGLE_GPS_WINDOW", 43911},
        {"TOGGLE_THROTTLE_WINDOW", 43912},
        {"TOGGLE_COMPASS_WINDOW", 43913},
        {"TOGGLE_FUEL_WINDOW", 43914},
        {"TOGGLE_COLLECTIVE_WINDOW", 43915},
        {"TOGGLE_MAP_WINDOW", 0},
        {"40959", 0},
        {"40960", 40960},
        {"0xAB86", 0},
        {"-43910", 0},
        {"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(pelmar::help_id_from_text(text), expected) << (text ? text : "(null)");
    }
}

// Random bytes (any value but the terminator): every hit lies inside the text,
// is the letter asked for, and has no comment character before it.
TEST(FindParam, RandomTextsGiveHitsInsideTheText) {
    std::mt19937 random(7);
    // The range starts at 1 so that no terminator lands inside the text; otherwise text.size()
    // would no longer match what find_param sees. The type is int because the standard
    // distribution does not accept character types.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 64);
    for (int round = 0; round < 5000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : text) c = static_cast<char>(byte(random));
        const char* letter_pool = "ocptabhf";
        // The pool has eight letters, so the remainder by 8 walks through all of them in turn.
        const char letter = letter_pool[round % 8];
        for (const char* hit = pelmar::find_param(text.c_str(), letter); hit != nullptr;
             hit = pelmar::find_param(hit + 1, letter)) {
            ASSERT_GE(hit, text.c_str());
            ASSERT_LT(hit, text.c_str() + text.size());
            ASSERT_EQ(*hit, letter);
            // The checked stretch runs from the start of the text, not from the last restart, so a
            // search that resumed behind a comment would be caught here.
            ASSERT_EQ(std::string_view(text.c_str(), static_cast<std::size_t>(hit - text.c_str()))
                          .find_first_of("/#'"),
                      std::string_view::npos);
            (void)pelmar::panel_ident_from_text(hit + 1);
            (void)pelmar::help_id_from_text(hit + 1);
        }
    }
}

class PanelCommands : public panelhost::testing::GaugeTest {
protected:
    // Places a toggle that runs its commands with `text` and clicks it; the
    // events of the click alone.
    Events click_with(const std::string& text) {
        panelhost::GaugeInstance& toggle = place("Pelmar_Instr!Radios_Toggle", text);
        // Drops whatever was logged up to and including the placing, so that the returned list
        // starts with the click.
        take_events();
        const panelhost::MouseResult result = click(toggle, click_x, click_y);
        EXPECT_TRUE(result.called_function) << "text: " << text;
        return take_events_and_windows();
    }

    Events take_events_and_windows() {
        // Each call replaces windows_, so direct_toggles must be given the events returned by that
        // same call.
        windows_ = host().window_requests();
        return take_events();
    }

    // Calls of panel_window_toggle: toggle requests that no 66506 event made.
    std::vector<std::uint32_t> direct_toggles(const Events& events) const {
        // Works as a subtraction with duplicates: each toggle event cancels at most one request
        // with the same ident. With requests for 10 and 0 and one toggle event for 10, the result
        // is {0}.
        std::vector<std::uint32_t> idents;
        for (const panelhost::WindowRequest& request : windows_) {
            if (request.action == WindowAction::toggle) idents.push_back(request.ident);
        }
        for (const auto& [id, value] : events) {
            if (id != toggle_panel) continue;
            const auto found = std::find(idents.begin(), idents.end(), static_cast<std::uint32_t>(value));
            if (found != idents.end()) idents.erase(found);
        }
        return idents;
    }

    std::vector<panelhost::WindowRequest> windows_;
};

struct CommandCase {
    const char* text;
    Events expected;
};

// Events are grouped by command, not by position in the text: all opens, then closes, then
// toggles, each group in text order, and the steps of "p" last. Only the first "p" counts, so "p2
// p-1 p0" gives two positive steps. The sign picks the event and the size picks how often it is
// sent, up to 100; "p0" sends the zero event once. Numbers may follow after a blank, names may
// not: "o 75" opens 75, but "o GPS_PANEL" reads as 0.
const CommandCase command_cases[] = {
    {"/o50", {}},
    {"o50 # c75", {{open_panel, 50}}},
    {"o50 / o75", {{open_panel, 50}}},
    {"o50 ' t75", {{open_panel, 50}}},
    {"o50 o75", {{open_panel, 50}, {open_panel, 75}}},
    {"t10 c75 o50", {{open_panel, 50}, {close_panel, 75}, {toggle_panel, 10}}},
    {"c75 t10 o50 c100 t250", {{open_panel, 50}, {close_panel, 75}, {close_panel, 100},
                               {toggle_panel, 10}, {toggle_panel, 250}}},
    {"p0", {{p_zero, 0}}},
    {"p-2", repeated(p_negative, 2)},
    {"p3", repeated(p_positive, 3)},
    {"p2 p-1 p0", repeated(p_positive, 2)},
    {"p", {}},  // a letter ending the text has no argument
    {"o50 p", {{open_panel, 50}}},
    {"p x", {{p_zero, 0}}},  // an argument without digits reads as 0
    {"p1 p", repeated(p_positive, 1)},
    {"p1 o50", {{open_panel, 50}, {p_positive, 0}}},
    {"# p3", {}},
    {"o", {}},
    {"o50 c", {{open_panel, 50}}},
    {"o50 t", {{open_panel, 50}}},
    {"o 75", {{open_panel, 75}}},
    {"o+7", {{open_panel, 7}}},
    {"o-5 c-1", {}},  // no panel has a negative ident
    {"oUNKNOWN_PANEL", {{open_panel, 0}}},
    {"o50x", {{open_panel, 50}}},
    {"xyz", {}},
    {"oMAIN_PANEL", {{open_panel, 0}}},
    {"oTHROTTLE_PANEL", {{open_panel, 10}}},
    {"oRADIO_STACK_PANEL", {{open_panel, 50}}},
    {"oCOMPASS_PANEL", {{open_panel, 75}}},
    {"oMINI_CONTROLS_PANEL", {{open_panel, 100}}},
    {"oANNUNCIATOR_PANEL", {{open_panel, 125}}},
    {"oANNUNCIATOR2_PANEL", {{open_panel, 150}}},
    {"oIFR_MAIN_PANEL", {{open_panel, 175}}},
    {"oCOLLECTIVE_PANEL", {{open_panel, 200}}},
    {"oGPS_PANEL", {{open_panel, 225}}},
    {"cOVERHEAD_PANEL tCOMPASS_PANEL", {{close_panel, 250}, {toggle_panel, 75}}},
    {"o GPS_PANEL", {{open_panel, 0}}},  // a name must follow the letter directly
    // Numbers beyond 32 bits saturate; a huge "p" count is held to 100 steps.
    {"o99999999999999999999", {{open_panel, int32_max}}},
    {"p99999999999999999999", repeated(p_positive, 100)},
    {"p-2147483648", repeated(p_negative, 100)},
    {"p-99999999999999999999", repeated(p_negative, 100)},
    {"p100", repeated(p_positive, 100)},
    {"p101", repeated(p_positive, 100)},
};

TEST_F(PanelCommands, SendsTheEventsOfTheTextInCommandOrder) {
    for (const CommandCase& c : command_cases) {
        const Events events = click_with(c.text);
        EXPECT_EQ(events, c.expected) << "text: " << c.text;
        // This holds even for texts that send no event, such as "xyz" or "o": having nothing to
        // run is not the same as being empty.
        EXPECT_TRUE(direct_toggles(events).empty()) << "a text toggles the main panel: " << c.text;
    }
}

TEST_F(PanelCommands, EmptyTextTogglesTheMainPanel) {
    const Events events = click_with("");
    EXPECT_EQ(events, Events{});
    // The braces build a list with one element, ident 0, so exactly one direct toggle is expected.
    EXPECT_EQ(direct_toggles(events), std::vector<std::uint32_t>{0});
}

TEST_F(PanelCommands, CommentOnlyTextSendsNothingAndDoesNotToggle) {
    for (const char* text : {"# nothing here", "/", "'o50 t75"}) {
        EXPECT_EQ(click_with(text), Events{}) << text;
        // Stricter than direct_toggles: no window request of any kind may appear.
        EXPECT_TRUE(windows_.empty()) << text;
    }
}

TEST_F(PanelCommands, EveryClickRunsTheCommandsAgain) {
    panelhost::GaugeInstance& toggle = place("Pelmar_Instr!GPS_Toggle", "t225 p1");
    take_events();
    click(toggle, click_x, click_y);
    click(toggle, click_x, click_y);
    // The toggle comes before the step within each click, and the second click's events follow
    // only after both of the first.
    const Events once = {{toggle_panel, 225}, {p_positive, 0}};
    Events twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(take_events(), twice);
}

// Random texts built from command letters, digits, signs, names, blanks and
// comment characters: nothing crashes, nothing is written past a buffer (the
// sanitizer build checks the host's buffers), the plate's text and font stay
// within their lengths and a click sends a bounded number of events.
TEST_F(PanelCommands, RandomTextsStayWithinBounds) {
    const std::vector<std::string> pieces = {
        "o", "c", "t", "p", "a", "b", "h", "f", "r", "g", "x", "_", " ", " ", "-", "+", "#", "/", "'",
        "0", "1", "5", "9", "150", "40960", "99999999999999999999", "-2147483648", "MAIN_PANEL",
        "ANNUNCIATOR2_PANEL", "TOGGLE_GPS_WINDOW", "TOGGLE_", "Courier New", "\t", "A", "Z"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        // Every fiftieth round, starting with round 0, joins 400 pieces; the others join 0 to 40,
        // so empty texts can occur too.
        const int count = round % 50 == 0 ? 400 : length(random);
        for (int i = 0; i < count; ++i) text += pieces[pick(random)];
        // Replaces the random text once with two arguments of 300 characters each. The random
        // draws above have already been made, so later rounds are unaffected.
        if (round == 1) text = "t" + std::string(300, 'W') + " f" + std::string(300, 'F');

        panelhost::GaugeInstance& toggle = place("Pelmar_Instr!Compass_Toggle", text);
        panelhost::GaugeInstance& plate = place("Pelmar_Instr!Registration", text);
        frames(1);
        click(toggle, click_x, click_y);

        std::size_t command_letters = 0;
        for (char c : text) command_letters += (c == 'o' || c == 'c' || c == 't' || c == 'a') ? 1 : 0;
        // Each "o", "c" or "t" sends at most one event and "p" at most 100 in total, so "o50 p5"
        // may send up to 101. Letters inside names or behind a comment are counted as well, which
        // only raises the limit.
        EXPECT_LE(host().key_events().size(), command_letters + 100) << text;

        auto& string = plate.element<host::StringElement>(1);
        EXPECT_LE(plate.state(1).text.size(), 7u) << text;
        // Looks for the terminator within the array's own size; a strlen would run past the end if
        // it were absent.
        EXPECT_NE(std::memchr(string.font, '\0', sizeof string.font), nullptr) << text;

        // Both gauges go and the logs are emptied in every round, because the event limit above is
        // worked out from one text alone. The references must not be used after this.
        host().remove(plate);
        host().remove(toggle);
        host().clear_logs();
    }
}

}  // namespace
