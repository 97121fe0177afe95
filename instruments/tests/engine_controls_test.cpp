// The engine controls through the panel host: the start panel (selectors,
// ready and lock lamps, start buttons, guarded fuel valves, fuel pumps), the
// lever quadrant (throttles, centre levers, flap detents) and the shut-down
// that runs when its gauge is connected to its window.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using host::ElementKind;
using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

// The lamps are dark with this token at 20 and lit at 28 in the cases below; the same supply also
// gates the start buttons.
constexpr host::TokenId lamp_bus = 759;
// Holds a raw lever position, 0 to 16383 in normal use here, which the flap icon turns into a
// detent from 0 to 3.
constexpr host::TokenId flap_lever = 328;
// Throttle tokens are fractions of full travel: 0 is idle, 1 is full and a negative value is
// reverse.
constexpr host::TokenId throttle_1 = 558;
constexpr host::TokenId throttle_2 = 568;
constexpr host::TokenId centre_lever_1 = 559;
constexpr host::TokenId centre_lever_2 = 569;

// Bits of one mouse mask, so a rectangle can accept several actions by combining them, as the
// start buttons do with click and release.
constexpr std::uint32_t left_click = 0x20000000;
constexpr std::uint32_t left_release = 0x00200000;
constexpr std::uint32_t right_click = 0x80000000;
constexpr std::uint32_t drag = 0x00800000;

// A lamp icon has a single image, so its value is the image index 0 when lit; -1 selects no image
// at all.
constexpr double lit = 0;
constexpr double dark = -1;

using Failures = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
// Key and action pairs in the order an element's failure table must hold them, since the vectors
// are compared element by element.
const Failures start_panel_failures = {{21, 2}, {20, 2}};

// What one action of a gauge left behind, in the order it happened: a key
// event as "id=value", a sound as "click".
using Actions = std::vector<std::string>;

// Turns an event into text so that events and sounds can share one list; event(65919, 16384) gives
// "65919=16384", and an event sent without a value ends in "=0".
std::string event(host::EventId id, std::int32_t value = 0) {
    return std::to_string(id) + "=" + std::to_string(value);
}
const std::string click_sound = "click";

// Shared base for the fixtures of the three gauges: it reads back what a gauge sent and what its
// elements show.
class EngineControlsTest : public GaugeTest {
protected:
    // Returns what was logged since the logs were last cleared and empties them, so two calls in a
    // row give the second an empty list. Tests also call it just to drop the actions of their own
    // setup.
    Actions take_actions() {
        std::vector<std::pair<std::uint64_t, std::string>> merged;
        // The host keeps events and sounds in separate logs; the sequence number they share is
        // what lets the real order be rebuilt. Without it a test could not tell "event, click"
        // from "click, event".
        for (const auto& e : host().key_events()) merged.emplace_back(e.sequence, event(e.id, e.value));
        for (const auto& s : host().sounds())
            merged.emplace_back(s.sequence, s.wave_id == 10 ? click_sound : "wave " + std::to_string(s.wave_id));
        // Pairs compare by sequence first, so the text would matter only for two entries with
        // equal numbers.
        std::sort(merged.begin(), merged.end());
        host().clear_logs();
        Actions result;
        for (auto& [sequence, text] : merged) result.push_back(text);
        return result;
    }
    // The at() call makes an element without values throw instead of reading past the end. For an
    // icon the value is the image shown.
    double value(GaugeInstance& gauge, std::size_t index) { return gauge.state(index).values.at(0); }
    double offset_y(GaugeInstance& gauge, std::size_t index) { return gauge.state(index).offset_y; }
};

// ===========================================================================
// Starter_Board

// Element indexes in tree order (0 is the panel).
struct StartSide {
    // Everything that differs between the two engines, so that one test body can run for both. The
    // element indexes must follow the order checked in PanelElementsInDrawingOrder, and the click
    // points must lie inside the boxes of the mouse rectangle test. In pump_icons the lower switch
    // comes first, then the upper one.
    const char* name;
    // Tokens
    host::TokenId lever, valve, n2, starter, pump;
    // Events
    host::EventId start, valve_toggle, pump_on;
    // Elements
    std::size_t pump_icons[2], valve_lever, guard, selector, ready_lamp, lock_lamp;
    // Click points in panel pixels
    int selector_x, valve_x, pump_x, button_x;
};

// Each x lies in the column of its control: 140 in the selector's 127 to 165, 80 in the valve's 72
// to 105, 40 in the pumps' 30 to 64 and 100 in the button's 88 to 119.
const StartSide left_side{"left", 558, 895, 625, 563, 560, 66300, 66494, 65919, {3, 4}, 6, 8, 10, 12, 14,
                          140, 80, 40, 100};
// The right side's elements come just before their left counterparts in the tree, hence the odd
// indexes where the left has even ones; the pump icons are the exception, with 1 and 2 against 3
// and 4.
const StartSide right_side{"right", 568, 896, 644, 573, 570, 66301, 66495, 65920, {1, 2}, 5, 7, 9, 11, 13,
                           210, 260, 300, 250};
// These are copies of the two constants. Code that finds the opposite side by address must
// therefore compare with elements of this array, not with left_side or right_side.
const StartSide sides[] = {left_side, right_side};

// The enumerators do not match the selector's image numbers: off shows image 0, ventilation 1 and
// start 2.
enum class Zone { start, off, ventilation };

// Drives the panel by clicking at fixed points and keeps one gauge per host, so a test can call
// board() wherever it needs the instance.
class StarterBoardTest : public EngineControlsTest {
protected:
    // Places the gauge on the first call and returns the same instance afterwards. Until then no
    // panel exists, which is why tests that reset the host call board() or click before they
    // expect updates to reach it.
    GaugeInstance& board() {
        if (board_ == nullptr) board_ = &place("Pelmar_Instr!Starter_Board");
        return *board_;
    }
    void reset() {
        // The remembered pointer belongs to the host that is about to be reset; clearing it makes
        // the next board() place a fresh gauge.
        board_ = nullptr;
        reset_host(options());
    }
    void select(const StartSide& side, Zone zone) {
        // The selector has three bands of 17 pixels starting at 22, 39 and 56, so 25, 45 and 62
        // fall inside start, off and ventilation in turn.
        const int y = zone == Zone::start ? 25 : zone == Zone::off ? 45 : 62;
        click(board(), side.selector_x, y);
    }
    // The flags are a parameter because press and release each count as an action of the button;
    // passing a single flag isolates one of them.
    void press_start(const StartSide& side, std::uint32_t flags = left_click | left_release) {
        click(board(), side.button_x, 40, flags);
    }
    // The lever area spans y 157 to 184, between a strip above it that closes the guard (137 to
    // 156) and one below it that raises the guard (185 to 204). The lever click has an effect only
    // while the guard is raised.
    void valve_lever(const StartSide& side) { click(board(), side.valve_x, 170); }
    void close_guard(const StartSide& side) { click(board(), side.valve_x, 145); }
    void raise_guard(const StartSide& side) { click(board(), side.valve_x, 195); }
    // Each switch has its "on" half above its "off" half: 28 to 44 over 45 to 61 for the upper
    // one, 102 to 118 over 119 to 135 for the lower one.
    void pump_on(const StartSide& side, bool lower = false) { click(board(), side.pump_x, lower ? 110 : 35); }
    void pump_off(const StartSide& side, bool lower = false) { click(board(), side.pump_x, lower ? 125 : 50); }

    // Selector at start, valve open, lever at ground idle, lamp bus live.
    void ready_to_start(const StartSide& side, double n2 = 10) {
        // The selector is the panel's own state and has to be clicked, while the other start
        // conditions are simulator tokens that can be set directly.
        select(side, Zone::start);
        set(side.valve, 1);
        set(side.lever, 0.25);
        set(side.n2, n2);
        set(lamp_bus, 28);
        // Readiness is worked out during updates, so the conditions must be seen by at least one
        // before a start button will act. The default N2 of 10 is under the 20 % limit for arming.
        frames();
        // Drops the selector's click, leaving the caller with only the actions it causes itself.
        take_actions();
    }

private:
    GaugeInstance* board_ = nullptr;
};

// Pins down the tree order that the indexes in StartSide rely on. Inserting or moving an element
// shifts those indexes, so this test should be the first to look at when many others fail
// together.
TEST_F(StarterBoardTest, PanelElementsInDrawingOrder) {
    struct Expected {
        std::uint32_t image;
        host::Point position;
        host::TokenId token;
        std::uint32_t flags;
        std::uint32_t images;
        bool callback;
        bool failures;
    };
    // The first row is the panel image. Its token, image count and callback entries are never
    // compared, because the loop leaves before it treats the element as an icon.
    const Expected expected[] = {
        {4310, {0, 0}, 0, 0x3, 0, false, false},
        {4380, {294, 102}, 892, 0x3, 2, true, true},
        {4380, {294, 28}, 892, 0x3, 2, true, true},
        {4380, {30, 102}, 891, 0x3, 2, true, true},
        {4380, {30, 28}, 891, 0x3, 2, true, true},
        {4370, {252, 137}, 896, 0x3, 2, true, false},
        {4370, {72, 137}, 895, 0x3, 2, true, false},
        {4350, {252, 137}, 0, 0x3, 2, true, false},
        {4350, {72, 137}, 0, 0x3, 2, true, false},
        {4320, {194, 22}, 0, 0x3, 3, true, false},
        {4320, {127, 22}, 0, 0x3, 3, true, false},
        {4330, {188, 90}, 644, 0x7, 1, true, true},
        {4330, {149, 90}, 625, 0x7, 1, true, true},
        {4340, {228, 90}, 644, 0x7, 1, true, true},
        {4340, {109, 90}, 625, 0x7, 1, true, true},
        {4360, {239, 30}, 573, 0x3, 2, false, true},
        {4360, {88, 30}, 563, 0x3, 2, false, true},
    };
    GaugeInstance& gauge = board();
    EXPECT_EQ(gauge.header().size_mm, 150u);
    EXPECT_EQ(gauge.header().version, host::header_version_800);
    // Stops the test on a wrong count, since the loop below indexes the elements by the length of
    // the expected table.
    ASSERT_EQ(gauge.elements().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const Expected& want = expected[i];
        host::ElementHeader* element = gauge.elements()[i];
        EXPECT_EQ(element->kind, i == 0 ? ElementKind::static_image : ElementKind::icon);
        EXPECT_EQ(element->image_id, want.image);
        EXPECT_EQ(element->position.x, want.position.x);
        EXPECT_EQ(element->position.y, want.position.y);
        EXPECT_EQ(element->image_flags, want.flags);
        Failures failures;
        // A failure table may be absent, and otherwise ends at a record with key 0; both
        // conditions are needed to walk it.
        for (const host::FailureRecord* f = element->failures; f != nullptr && f->key != 0; ++f)
            failures.emplace_back(f->key, f->action);
        EXPECT_EQ(failures, want.failures ? start_panel_failures : Failures{});
        // The panel is a static image, so it must not be read as an IconElement.
        if (i == 0) continue;
        auto& icon = gauge.element<host::IconElement>(i);
        EXPECT_EQ(icon.source.id, want.token);
        EXPECT_EQ(icon.image_count, want.images);
        EXPECT_EQ(icon.callback != nullptr, want.callback);
    }
}

// Checks the whole rectangle list in order, including the markers that open and close groups,
// because the host reads it as one flat sequence.
TEST_F(StarterBoardTest, MouseRectanglesWithTheirHelpCursorsAndFlags) {
    using K = host::MouseRectKind;
    // Only the two start buttons take both actions; the remaining controls on this panel react to
    // the press alone.
    constexpr std::uint32_t button = left_click | left_release;
    constexpr std::int32_t hand = host::cursor::hand, up = host::cursor::up_arrow, down = host::cursor::down_arrow,
                           none = host::cursor::none;
    struct Expected {
        K kind;
        host::Box box;
        std::int32_t cursor;
        std::uint32_t help_id;
        std::uint32_t flags;
    };
    // Child boxes are relative to their parent: the lever child {0, 0, 34, 28} inside the parent
    // at {72, 157} covers x 72 to 105 and y 157 to 184. The first parent stays open until the last
    // end_of_parent, so the selectors, guards and pumps use panel coordinates.
    const Expected expected[] = {
        {K::parent, {0, 0, 0, 0}, none, 0, 0},
        {K::parent, {72, 157, 34, 28}, none, 0xAB27, 0},   {K::child, {0, 0, 34, 28}, hand, 0, left_click},
        {K::end_of_parent, {}, none, 0, 0},
        {K::parent, {252, 157, 34, 28}, none, 0xAB27, 0},  {K::child, {0, 0, 34, 28}, hand, 0, left_click},
        {K::end_of_parent, {}, none, 0, 0},
        {K::parent, {88, 30, 32, 32}, none, 0xAB63, 0},    {K::child, {0, 0, 32, 32}, hand, 0, button},
        {K::end_of_parent, {}, none, 0, 0},
        {K::parent, {239, 30, 32, 32}, none, 0xAB64, 0},   {K::child, {0, 0, 32, 32}, hand, 0, button},
        {K::end_of_parent, {}, none, 0, 0},
        {K::child, {127, 22, 39, 17}, hand, 0, left_click}, {K::child, {194, 22, 39, 17}, hand, 0, left_click},
        {K::child, {127, 39, 39, 17}, hand, 0, left_click}, {K::child, {194, 39, 39, 17}, hand, 0, left_click},
        {K::child, {127, 56, 39, 17}, hand, 0, left_click}, {K::child, {194, 56, 39, 17}, hand, 0, left_click},
        {K::child, {72, 137, 34, 20}, hand, 0, left_click}, {K::child, {252, 137, 34, 20}, hand, 0, left_click},
        {K::child, {72, 185, 34, 20}, hand, 0, left_click}, {K::child, {252, 185, 34, 20}, hand, 0, left_click},
        {K::child, {30, 28, 35, 17}, up, 0, left_click},    {K::child, {30, 102, 35, 17}, up, 0, left_click},
        {K::child, {294, 28, 35, 17}, up, 0, left_click},   {K::child, {294, 102, 35, 17}, up, 0, left_click},
        {K::child, {30, 45, 35, 17}, down, 0, left_click},  {K::child, {30, 119, 35, 17}, down, 0, left_click},
        {K::child, {294, 45, 35, 17}, down, 0, left_click}, {K::child, {294, 119, 35, 17}, down, 0, left_click},
        {K::end_of_parent, {}, none, 0, 0},
        {K::end, {}, none, 0, 0},
    };
    // The list carries no length. The final row of the table expects the end marker, which also
    // proves that no further rectangle follows.
    const host::MouseRect* rects = board().mouse_rects();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        const Expected& want = expected[i];
        EXPECT_EQ(rects[i].kind, want.kind);
        EXPECT_EQ(rects[i].box.x, want.box.x);
        EXPECT_EQ(rects[i].box.y, want.box.y);
        EXPECT_EQ(rects[i].box.width, want.box.width);
        EXPECT_EQ(rects[i].box.height, want.box.height);
        EXPECT_EQ(rects[i].cursor, want.cursor);
        EXPECT_EQ(rects[i].help_id, want.help_id);
        EXPECT_EQ(rects[i].flags, want.flags);
        EXPECT_EQ(rects[i].event, 0u) << "every action is a function";
        // Only children carry a function; parents supply the help id and the origin, and the
        // markers carry nothing.
        EXPECT_EQ(rects[i].function != nullptr, want.kind == K::child);
    }
}

// Readiness is a kept state, not a plain condition. It is gained with the selector at start, N2 at
// 20 or less, the lever from 0.2 to 0.3 and the valve positive. It is lost when the valve reads 0,
// the selector leaves start or N2 passes 45. The lamp needs the conditions to hold right now,
// while the button needs only the kept state; both need the bus.
TEST_F(StarterBoardTest, ReadyLampSequenceOverN2LeverValveAndLampBus) {
    struct Step {
        const char* what;
        // Empty means the selector is not touched and stays where an earlier step left it.
        std::optional<Zone> selector;
        double n2, lever, valve, bus;
        double lamp;
        bool start_sends;  // the start button acts: the start is ready and the bus live
    };
    // The steps build on each other and cannot be reordered. N2 at 30 gives a working button in
    // the second step, because the start was armed at 10, but a dead one after 45.01 ended it;
    // dropping to 20 arms it again. Likewise, lever 0.31 keeps a ready start but cannot create one
    // after the valve has reset it.
    const Step steps[] = {
        {"slow engine, ground idle: ready", Zone::start, 10, 0.25, 1, 28, lit, true},
        {"spooling up at 30 %: dark, still ready", {}, 30, 0.25, 1, 28, dark, true},
        {"45 %: still ready", {}, 45, 0.25, 1, 28, dark, true},
        {"past 45 %: the start is over", {}, 45.01, 0.25, 1, 28, dark, false},
        {"back at 30 %: not ready again", {}, 30, 0.25, 1, 28, dark, false},
        {"20 % exactly: ready again", {}, 20, 0.25, 1, 28, lit, true},
        {"lever at 0.31: dark, the ready start is kept", {}, 10, 0.31, 1, 28, dark, true},
        {"valve closed: reset", {}, 10, 0.25, 0, 28, dark, false},
        {"lever at 0.31 after a reset: not ready", {}, 10, 0.31, 1, 28, dark, false},
        {"lever at 0.2", {}, 10, 0.2, 1, 28, lit, true},
        {"lever at 0.3", {}, 10, 0.3, 1, 28, lit, true},
        {"lever at 0.19: dark, kept", {}, 10, 0.19, 1, 28, dark, true},
        {"selector to ventilation: reset", Zone::ventilation, 10, 0.25, 1, 28, dark, false},
        {"selector to off: still reset", Zone::off, 10, 0.25, 1, 28, dark, false},
        {"selector back to start", Zone::start, 10, 0.25, 1, 28, lit, true},
        {"lamp bus at 20 V: dark, and the button needs more", {}, 10, 0.25, 1, 20, dark, false},
        {"lamp bus back", {}, 10, 0.25, 1, 28, lit, true},
        {"valve token negative: dark, kept", {}, 10, 0.25, -1, 28, dark, true},
        {"20.01 %: not in the start window, kept", {}, 20.01, 0.25, 1, 28, dark, true},
        {"selector off at 20.01 %", Zone::off, 20.01, 0.25, 1, 28, dark, false},
        {"selector at start at 20.01 %: not ready", Zone::start, 20.01, 0.25, 1, 28, dark, false},
    };
    for (const StartSide& side : sides) {
        // Both engines start from a new panel, so nothing armed for the left side can carry over
        // to the right.
        reset();
        // Works by address, so the loop variable has to be a reference into sides; a copy would
        // match neither element.
        const StartSide& other = &side == &sides[0] ? sides[1] : sides[0];
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(side.name) + ": " + step.what);
            if (step.selector) select(side, *step.selector);
            set(side.n2, step.n2);
            set(side.lever, step.lever);
            set(side.valve, step.valve);
            set(lamp_bus, step.bus);
            // The selector click and the new token values take effect on the lamps in this update.
            frames();
            EXPECT_EQ(value(board(), side.ready_lamp), step.lamp);
            EXPECT_EQ(value(board(), other.ready_lamp), dark) << "the other engine stays unarmed";
            // Removes the selector's click sound so that the list checked next holds only what the
            // start button did.
            take_actions();
            // Only the press is sent, because a press with its release would log the start event
            // twice.
            press_start(side, left_click);
            EXPECT_EQ(take_actions(), step.start_sends ? Actions{event(side.start)} : Actions{})
                << "a start button never clicks";
        }
    }
}

// The lock lamp needs the starter token at 1 (0.99 is not enough), a kept ready start and a live
// bus. Unlike the ready lamp it does not need the arming conditions to hold still, so it stays lit
// at 30 % N2.
TEST_F(StarterBoardTest, LockLampLightsWhileTheStarterRunsAReadyStart) {
    struct Case {
        const char* what;
        double starter, n2, bus;
        bool ready;  // the selector stays at start
        double lamp;
    };
    // The last case jumps from 10 to 46 % between two updates: the same update has to end the
    // start and darken the lamp, with no frame in which the old state still shows.
    const Case cases[] = {
        {"starter running", 1.0, 10, 28, true, lit},
        {"starter at 0.99", 0.99, 10, 28, true, dark},
        {"starter off", 0.0, 10, 28, true, dark},
        {"not ready", 1.0, 10, 28, false, dark},
        {"lamp bus at 20 V", 1.0, 10, 20, true, dark},
        {"spooling up at 30 % with the start kept", 1.0, 30, 28, true, lit},
        {"past 45 %: dark in the same update", 1.0, 46, 28, true, dark},
    };
    for (const StartSide& side : sides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side.name) + ": " + c.what);
            // A kept start would leak into the next case, so each case arms its own from a new
            // panel.
            reset();
            ready_to_start(side);
            // Moving the selector away before the update removes the readiness that ready_to_start
            // just built up.
            if (!c.ready) select(side, Zone::off);
            set(side.starter, c.starter);
            set(side.n2, c.n2);
            set(lamp_bus, c.bus);
            frames();
            EXPECT_EQ(value(board(), side.lock_lamp), c.lamp);
        }
    }
}

// The button sends the same event on press and on release, so a full click gives two events and no
// sound. Its image has no callback and shows the starter token directly.
TEST_F(StarterBoardTest, StartButtonActsOnPressAndReleaseAndItsImageFollowsTheStarter) {
    for (const StartSide& side : sides) {
        SCOPED_TRACE(side.name);
        reset();
        ready_to_start(side);
        press_start(side, left_click);
        press_start(side, left_release);
        EXPECT_EQ(take_actions(), (Actions{event(side.start), event(side.start)}));
        press_start(side, right_click);
        EXPECT_EQ(take_actions(), Actions{}) << "a right click is not the button's";

        // The button icon follows the lock lamps in the tree, two places after the lamp of its own
        // side: 14 becomes 16 on the left and 13 becomes 15 on the right.
        const std::size_t button = side.lock_lamp + 2;
        set(side.starter, 1);
        frames();
        EXPECT_EQ(value(board(), button), 1.0);
    }
}

// A click on the zone where the selector already stands is silent. The first step relies on a new
// panel starting at off.
TEST_F(StarterBoardTest, SelectorClicksOnlyWhenItMoves) {
    struct Step {
        Zone zone;
        double image;
        bool sounds;
    };
    const Step steps[] = {
        {Zone::off, 0, false},         {Zone::start, 2, true},  {Zone::start, 2, false},
        {Zone::ventilation, 1, true},  {Zone::ventilation, 1, false}, {Zone::off, 0, true},
        {Zone::start, 2, true},        {Zone::off, 0, true},
    };
    for (const StartSide& side : sides) {
        reset();
        board();
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(side.name) + " to " + std::to_string(step.image));
            select(side, step.zone);
            EXPECT_EQ(take_actions(), step.sounds ? Actions{click_sound} : Actions{});
            frames(2);  // the click has played out
            EXPECT_EQ(value(board(), side.selector), step.image);
        }
    }
}

// Walks the guard through closed, raised and closed again. The guard is the panel's own state and
// silent, while the lever behind it sends a toggle event to the simulator.
TEST_F(StarterBoardTest, GuardedFuelValveLever) {
    for (const StartSide& side : sides) {
        SCOPED_TRACE(side.name);
        reset();
        board();
        valve_lever(side);
        EXPECT_EQ(take_actions(), Actions{}) << "the closed guard holds the lever";

        // Closing a guard that is already closed must change nothing and make no sound.
        close_guard(side);
        EXPECT_EQ(take_actions(), Actions{});
        raise_guard(side);
        EXPECT_EQ(take_actions(), Actions{}) << "the guard moves silently";
        frames();
        EXPECT_EQ(value(board(), side.guard), 1.0);

        valve_lever(side);
        // Here the event comes before the sound; the pump switches do it the other way round, and
        // take_actions makes the difference visible.
        EXPECT_EQ(take_actions(), (Actions{event(side.valve_toggle), click_sound}));
        // Raising an already raised guard must be harmless, so that the closing click still ends
        // with the guard down and the lever held.
        raise_guard(side);
        close_guard(side);
        frames();
        EXPECT_EQ(value(board(), side.guard), 0.0);
        valve_lever(side);
        EXPECT_EQ(take_actions(), Actions{});

        // The lever image is the simulator's valve.
        for (double valve : {1.0, 0.0, -1.0}) {
            set(side.valve, valve);
            frames();
            // Any value other than zero shows the open lever, -1 included. The ready lamp is
            // stricter and stays dark for a negative valve.
            EXPECT_EQ(value(board(), side.valve_lever), valve != 0.0 ? 1.0 : 0.0) << valve;
        }
    }
}

// The switch position is the panel's own, so its image ignores the simulator's pump. The token is
// consulted only when switching on: the event goes out just when it reads 0, and both 1 and -1
// suppress it. Switching off sends nothing.
TEST_F(StarterBoardTest, PumpSwitchesSendOnlyToStartAStoppedPump) {
    struct Step {
        const char* what;
        bool on;
        // Both switches of a side work on one shared position, so turning on the lower one after
        // the upper one is no movement and gives no click.
        bool lower;           // which of the side's two switches is clicked
        double simulator_pump;
        bool sounds;
        bool sends;
        double image;
    };
    // Each row starts from the position the previous row left. "Off" with the token at 1 still
    // shows image 0, which proves that the image does not follow the simulator.
    const Step steps[] = {
        {"on with the pump stopped", true, false, 0, true, true, 1},
        {"on again: nothing", true, true, 0, false, false, 1},
        {"off: click, no event", false, true, 1, true, false, 0},
        {"off again: nothing", false, false, 1, false, false, 0},
        {"on while the pump runs: click only", true, true, 1, true, false, 1},
        {"off", false, false, 0, true, false, 0},
        {"on with the pump token negative: click only", true, false, -1, true, false, 1},
    };
    for (const StartSide& side : sides) {
        reset();
        board();
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(side.name) + ": " + step.what);
            set(side.pump, step.simulator_pump);
            if (step.on) pump_on(side, step.lower);
            else pump_off(side, step.lower);
            Actions expected;
            // The click is expected before the event because take_actions keeps the order in which
            // the gauge produced them.
            if (step.sounds) expected.push_back(click_sound);
            if (step.sends) expected.push_back(event(side.pump_on, 16384));
            EXPECT_EQ(take_actions(), expected);
            frames(2);  // the click has played out
            EXPECT_EQ(value(board(), side.pump_icons[0]), step.image);
            EXPECT_EQ(value(board(), side.pump_icons[1]), step.image) << "both switches show one state";
        }
    }
}

// ===========================================================================
// Throttle_Levers

constexpr std::size_t centre_lever_2_slider = 1;
// Lever 2 precedes lever 1 in the tree, for the centre levers as well as for both throttle pairs.
constexpr std::size_t centre_lever_1_slider = 2;
constexpr std::size_t throttle_sliders[] = {3, 4, 5, 6};  // right pair 2, 1; left pair 2, 1
constexpr std::size_t flap_icon = 7;

// Keeps one quadrant per host in the same way as the start panel's fixture.
class ThrottleLeversTest : public EngineControlsTest {
protected:
    // Placement waits for the first call, so a test can set the throttle tokens beforehand and
    // have the gauge meet them from its first update.
    GaugeInstance& quadrant() {
        if (quadrant_ == nullptr) quadrant_ = &place("Pelmar_Instr!Throttle_Levers");
        return *quadrant_;
    }
    void reset() {
        quadrant_ = nullptr;
        reset_host(options());
    }
    // "Up" steps towards detent 0 and "down" towards detent 3. The two click areas share one
    // column, with up above down.
    void flap_up() { click(quadrant(), 230, 100); }
    void flap_down() { click(quadrant(), 230, 150); }

private:
    GaugeInstance* quadrant_ = nullptr;
};

// The two pairs of throttle levers are drawn from the same two tokens, so a pair on the left and
// one on the right always show the same position.
TEST_F(ThrottleLeversTest, QuadrantElements) {
    struct Expected {
        std::uint32_t image;
        host::Point position;
        host::TokenId token;
        double scale;
        bool callback;
    };
    // The scale is the travel in pixels for a value of 1, negative because the screen's y grows
    // downwards. Only the throttles have a callback, which is what holds them at idle in reverse.
    const Expected sliders[] = {
        {4210, {157, 142}, centre_lever_2, -134.0, false}, {4210, {115, 142}, centre_lever_1, -134.0, false},
        {4200, {352, 158}, throttle_2, -156.0, true},      {4190, {306, 158}, throttle_1, -156.0, true},
        {4180, {66, 158}, throttle_2, -156.0, true},       {4170, {20, 158}, throttle_1, -156.0, true},
    };
    GaugeInstance& gauge = quadrant();
    EXPECT_EQ(gauge.header().size_mm, 100u);
    EXPECT_EQ(gauge.header().callback, nullptr);
    ASSERT_EQ(gauge.elements().size(), 8u);
    EXPECT_EQ(gauge.elements()[0]->image_id, 4160u);
    EXPECT_EQ(gauge.elements()[0]->image_flags, 0x3u);
    // Element 0 is the panel image, so table row i describes element i + 1.
    for (std::size_t i = 0; i < std::size(sliders); ++i) {
        SCOPED_TRACE("slider " + std::to_string(i + 1));
        const Expected& want = sliders[i];
        auto& slider = gauge.element<host::SliderElement>(i + 1);
        EXPECT_EQ(slider.header.kind, ElementKind::slider);
        EXPECT_EQ(slider.header.image_id, want.image);
        EXPECT_EQ(slider.header.position.x, want.position.x);
        EXPECT_EQ(slider.header.position.y, want.position.y);
        EXPECT_EQ(slider.y.source.id, want.token);
        EXPECT_EQ(slider.y.scale, want.scale);
        EXPECT_EQ(slider.y.callback != nullptr, want.callback);
        EXPECT_EQ(slider.x.source.id, 0u) << "vertical only";
        EXPECT_EQ(slider.x.scale, 0.0);
    }
    auto& flaps = gauge.element<host::IconElement>(flap_icon);
    EXPECT_EQ(flaps.header.image_id, 4220u);
    EXPECT_EQ(flaps.header.position.x, 218);
    EXPECT_EQ(flaps.header.position.y, 82);
    EXPECT_EQ(flaps.source.id, flap_lever);
    EXPECT_EQ(flaps.image_count, 4u);
}

TEST_F(ThrottleLeversTest, HelpIdsOverTheLevers) {
    struct Case {
        int x, y;
        std::uint32_t help_id;
    };
    // The points cover both throttle pairs, the centre levers and both halves of the flap
    // selector; the last one lies outside them all and must give no help id.
    const Case cases[] = {
        {30, 100, 0xAB6E}, {100, 100, 0xAB6E}, {320, 100, 0xAB6E}, {390, 10, 0xAB6E},
        {150, 100, 0xAD04}, {230, 90, 0xAB25},  {230, 160, 0xAB25}, {200, 220, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host().hover(quadrant(), c.x, c.y).help_id, c.help_id) << c.x << "," << c.y;
}

// The value depends on the height in the strip alone, and the expected numbers fit 16384 * (201 -
// y) / 199 with the fraction dropped: y 2 gives 16384, y 101 gives 8233 and y 200 gives 82. A
// lever in reverse is sent to 0 wherever the pointer is.
TEST_F(ThrottleLeversTest, DraggingAThrottleSetsItFromThePointInItsStrip) {
    constexpr host::EventId set_1 = 65820, set_2 = 65821;
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t flags;
        double lever_1, lever_2;
        Actions expected;
    };
    // The strip between two levers moves both, lever 1 first. There a lever 2 in reverse sends
    // both to 0, while on lever 1's own strip it has no influence. Presses and releases alone do
    // nothing; only the drag flag sets a value.
    const Case cases[] = {
        {"lever 1, top", 30, 2, drag, 0.5, 0.5, {event(set_1, 16384)}},
        {"lever 1, middle", 30, 101, drag, 0.5, 0.5, {event(set_1, 8233)}},
        {"lever 1, bottom", 30, 200, drag, 0.5, 0.5, {event(set_1, 82)}},
        {"lever 1 of the right pair, middle", 320, 101, drag, 0.5, 0.5, {event(set_1, 8233)}},
        {"lever 2, top", 80, 2, drag, 0.5, 0.5, {event(set_2, 16384)}},
        {"lever 2 of the right pair, bottom", 380, 200, drag, 0.5, 0.5, {event(set_2, 82)}},
        {"lever 1 in reverse goes to idle", 30, 2, drag, -0.2, 0.5, {event(set_1, 0)}},
        {"lever 2 in reverse goes to idle", 80, 101, drag, 0.5, -0.01, {event(set_2, 0)}},
        {"lever 1 is not held back by lever 2's reverse", 30, 2, drag, 0.5, -0.5, {event(set_1, 16384)}},
        {"both, middle", 62, 101, drag, 0.5, 0.5, {event(set_1, 8233), event(set_2, 8233)}},
        {"both of the right pair, top", 348, 2, drag, 0.5, 0.5, {event(set_1, 16384), event(set_2, 16384)}},
        {"both with lever 2 in reverse", 62, 2, drag, 0.5, -0.3, {event(set_1, 0), event(set_2, 0)}},
        {"a press only", 30, 2, left_click, 0.5, 0.5, {}},
        {"a release only", 30, 2, left_release, 0.5, 0.5, {}},
        {"both, a press only", 62, 2, left_click, 0.5, 0.5, {}},
        {"both, a right click", 62, 2, right_click, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ensures that the quadrant is placed after the lever values of this case are set.
        reset();
        set(throttle_1, c.lever_1);
        set(throttle_2, c.lever_2);
        click(quadrant(), c.x, c.y, c.flags);
        EXPECT_EQ(take_actions(), c.expected);
    }
}

// The limit includes 0.05 and everything below it, reverse too; 0.0501 is already refused. Each
// strip looks only at its own lever, so lever 2 at 0 does not help a click on lever 1.
TEST_F(ThrottleLeversTest, RightClickIdlesAThrottleAtOrBelowFivePercent) {
    struct Case {
        int x;
        double lever_1, lever_2;
        Actions expected;
    };
    const Case cases[] = {
        {30, 0.05, 1.0, {event(65966)}},  {30, 0.0501, 0.0, {}},       {30, -0.5, 1.0, {event(65966)}},
        {320, 0.0, 1.0, {event(65966)}},  {80, 1.0, 0.05, {event(65971)}}, {380, 0.0, 0.06, {}},
        {380, 0.5, -1.0, {event(65971)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + ", levers " + std::to_string(c.lever_1) + " " +
                     std::to_string(c.lever_2));
        reset();
        set(throttle_1, c.lever_1);
        set(throttle_2, c.lever_2);
        click(quadrant(), c.x, 100, right_click);
        EXPECT_EQ(take_actions(), c.expected);
    }
}

// A press sets these levers as well as a drag does, unlike the throttles. The values fit 16384 *
// (196 - y) / 188 with the fraction dropped: y 8 gives 16384, y 102 gives 8192 and y 195 gives 87.
TEST_F(ThrottleLeversTest, CentreLeversOnAnyCall) {
    constexpr host::EventId set_1 = 65923, set_2 = 65924;
    struct Case {
        int x, y;
        std::uint32_t flags;
        Actions expected;
    };
    const Case cases[] = {
        {120, 8, left_click, {event(set_1, 16384)}},
        {120, 102, drag, {event(set_1, 8192)}},
        {120, 195, left_click, {event(set_1, 87)}},
        {170, 102, left_click, {event(set_2, 8192)}},
        {148, 8, drag, {event(set_1, 16384), event(set_2, 16384)}},
        {148, 195, left_click, {event(set_1, 87), event(set_2, 87)}},
        {120, 102, right_click, {}},
    };
    // No reset is needed between cases, since the result here comes from the click point and flags
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        click(quadrant(), c.x, c.y, c.flags);
        EXPECT_EQ(take_actions(), c.expected);
    }
}

// Offsets are value times scale: 0.5 * -156 is -78, so the lever moves up. Throttle 2 at -0.4 is
// held at 0, but a centre lever at -0.25 is not limited and moves down by 0.25 * 134 = 33.5.
TEST_F(ThrottleLeversTest, LeversMoveUpWithTheirValueAndThrottlesStopAtIdle) {
    set(throttle_1, 0.5);
    set(throttle_2, -0.4);
    set(centre_lever_1, 1.0);
    set(centre_lever_2, -0.25);
    GaugeInstance& gauge = quadrant();
    frames();
    // Entries 1 and 3 of throttle_sliders are lever 1 in the right and left pair; entries 0 and 2
    // are lever 2.
    EXPECT_DOUBLE_EQ(offset_y(gauge, throttle_sliders[1]), -78.0);
    EXPECT_DOUBLE_EQ(offset_y(gauge, throttle_sliders[3]), -78.0);
    EXPECT_DOUBLE_EQ(offset_y(gauge, throttle_sliders[0]), 0.0) << "reverse shows as idle";
    EXPECT_DOUBLE_EQ(offset_y(gauge, throttle_sliders[2]), 0.0);
    EXPECT_DOUBLE_EQ(offset_y(gauge, centre_lever_1_slider), -134.0);
    EXPECT_DOUBLE_EQ(offset_y(gauge, centre_lever_2_slider), 33.5) << "centre levers show what they get";
}

// The lever selects a detent only inside a band; between bands the icon keeps the last one. The
// same position can therefore show different detents depending on where the lever came from.
TEST_F(ThrottleLeversTest, FlapDetentFollowsTheLeverBandsAndKeepsItBetweenThem) {
    struct Step {
        double lever;
        double detent;
    };
    // Position 8175 shows 1 when reached from 5550 but 3 when reached from 16383, and 13000 shows
    // 0 after -50. The pairs 5349/5350, 10799/10800 and 16300/16300.5 mark the lower edges of
    // detents 1, 2 and 3. Changing the order of the steps changes the expected values.
    const Step steps[] = {
        {0, 0},     {100, 0},   {100.5, 0},  {5349, 0},    {5350, 1},    {5550, 1},
        {8175, 1},  {10799, 1}, {10800, 2},  {11000, 2},   {11001, 2},   {16300, 2},
        {16300.5, 3}, {16383, 3}, {8175, 3}, {5450, 1},    {-50, 0},     {13000, 0},
    };
    quadrant();
    for (const Step& step : steps) {
        set(flap_lever, step.lever);
        frames();
        EXPECT_EQ(value(quadrant(), flap_icon), step.detent) << "lever " << step.lever;
    }
}

// A click steps from the gauge's own detent and updates it at once, without waiting for the
// simulator. At either end of the range a click sends nothing.
TEST_F(ThrottleLeversTest, FlapSelectorStepsOneDetentWithinItsRange) {
    constexpr host::EventId up = 65759, down = 65758;
    quadrant();
    frames();
    flap_up();
    EXPECT_EQ(take_actions(), Actions{}) << "already up";
    // No frames() may run inside this loop: the flap token still reads 0, and an update would pull
    // the detent back to 0 before the next click.
    for (int detent = 1; detent <= 3; ++detent) {
        flap_down();
        EXPECT_EQ(take_actions(), Actions{event(down)}) << "to " << detent;
    }
    flap_down();
    EXPECT_EQ(take_actions(), Actions{}) << "already fully down";
    flap_up();
    EXPECT_EQ(take_actions(), Actions{event(up)});

    // The shown detent is what a click steps from: the lever token says 1.
    set(flap_lever, 5400);
    // The update takes detent 1 from position 5400 and overrides the 2 left by the clicks. The
    // first of the two clicks then goes to 0 and sends its event, and the second is already at the
    // top and sends none.
    frames();
    flap_up();
    flap_up();
    EXPECT_EQ(take_actions(), Actions{event(up)});
}

// ===========================================================================
// Shut_Down_Engines

class ShutDownTest : public EngineControlsTest {
protected:
    // The electrical switches that show the module's alternator and converter flags.
    void set_electrical_flags() {
        // The order of this list is the order of the values in electrical_flags, so the expected
        // vectors read left and right alternator, then left and right converter.
        for (const char* gauge : {"Pelmar_Instr!Switch_Alternator_Left", "Pelmar_Instr!Switch_Alternator_Right",
                                  "Pelmar_Instr!Left_Converter_Switch", "Pelmar_Instr!Right_Converter_Switch"}) {
            GaugeInstance& instance = place(gauge);
            // One click turns a newly placed switch on, so after a reset all four flags read 1.
            click(instance, 20, 30);
            switches_.push_back(&instance);
        }
        frames();
        // Discards what the switches themselves logged, so that only the shut-down's actions
        // remain to be checked.
        host().clear_logs();
    }
    std::vector<double> electrical_flags() {
        // The flags are seen only through the switch images, so an update has to run before they
        // are read. Call take_actions first if the actions of the placement alone matter.
        frames();
        std::vector<double> flags;
        for (GaugeInstance* instance : switches_) flags.push_back(value(*instance, 1));
        return flags;
    }
    void reset() {
        // These pointers refer to gauges in the old host and must be dropped before it is reset.
        switches_.clear();
        reset_host(options());
    }

private:
    // Non-owning, in order of placement.
    std::vector<GaugeInstance*> switches_;
};

// Only a gate above zero opens the shut-down; NaN counts as closed. All the equipment is switched
// on first, so an empty action list can only come from the gate.
TEST_F(ShutDownTest, ClosedGateDoesNothing) {
    for (double gate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(gate);
        reset();
        set_electrical_flags();
        for (host::TokenId token : {895, 896, 560, 570, 364, 740, 565, 575}) set(token, 1);
        set(60, gate);
        // The work happens during the placement, so the gate and every token have to be set before
        // this call; setting them later would come too late for this instance.
        place("Pelmar_Instr!Shut_Down_Engines");
        EXPECT_EQ(take_actions(), Actions{});
        EXPECT_EQ(electrical_flags(), (std::vector<double>{1, 1, 1, 1}));
    }
}

// Both throttles are sent to 0 regardless, followed by one event for each item that is on. The
// electrical flags are cleared even when nothing else was on.
TEST_F(ShutDownTest, OpenGateSendsWhatIsOnInOrderAndClearsTheElectricalFlags) {
    struct Case {
        const char* what;
        std::vector<std::pair<host::TokenId, double>> tokens;
        Actions expected;
    };
    const Actions throttles = {event(65820), event(65821)};
    // Puts the two throttle events in front of the given ones, since they open every expected list
    // once the gate is open.
    auto with_throttles = [&](Actions rest) {
        Actions all = throttles;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // What counts as on differs by token. Valves and pumps must be positive, so 0.5 counts and -1
    // does not, whereas 565 counts at -1. Token 740 is reduced to an integer first: 0.5 becomes 0
    // and is off, -2 is on, 1e12 must still count as on and NaN as off.
    const Case cases[] = {
        {"everything on",
         {{895, 1}, {896, 1}, {560, 1}, {570, 1}, {364, 1}, {740, 1}, {565, 1}, {575, 1}},
         with_throttles({event(66494), event(66495), event(65919), event(65920), event(66241), event(66293),
                         event(66363), event(66364)})},
        {"everything off: only the throttles", {}, throttles},
        {"right side only, and signs",
         {{895, -1}, {896, 0.5}, {560, -1}, {570, 2}, {364, -1}, {565, -1}, {575, 0}},
         with_throttles({event(66495), event(65920), event(66363)})},
        {"converter bus read as an integer: 0.5 is 0", {{740, 0.5}}, throttles},
        {"converter bus -2", {{740, -2}}, with_throttles({event(66293)})},
        {"converter bus beyond 32 bits", {{740, 1e12}}, with_throttles({event(66293)})},
        {"converter bus NaN", {{740, std::numeric_limits<double>::quiet_NaN()}}, throttles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // Turns all four flags on for each case, so the zeros at the end prove that the shut-down
        // cleared them.
        set_electrical_flags();
        for (auto [token, value] : c.tokens) set(token, value);
        set(60, 1);
        place("Pelmar_Instr!Shut_Down_Engines");
        EXPECT_EQ(take_actions(), c.expected);
        EXPECT_EQ(electrical_flags(), (std::vector<double>{0, 0, 0, 0}));
    }
}

// The shut-down talks to the simulator only and must not move the start panel's own switches, even
// though those then disagree with the events sent.
TEST_F(ShutDownTest, RunsOncePerPlacementAndLeavesTheStartPanelAlone) {
    GaugeInstance& board = place("Pelmar_Instr!Starter_Board");
    click(board, 140, 25);  // left selector to start
    click(board, 80, 195);  // left guard raised
    click(board, 40, 35);   // left pump on
    set(60, 1);
    set(895, 1);
    // Drops the sounds and the pump event caused by the setup clicks.
    host().clear_logs();

    place("Pelmar_Instr!Shut_Down_Engines");
    // Only token 895 was set, so one valve event follows the throttles. The pump click sent an
    // event but did not change the pump's token, which is why no pump event appears.
    EXPECT_EQ(take_actions(), (Actions{event(65820), event(65821), event(66494)}));
    frames(3);
    EXPECT_EQ(take_actions(), Actions{}) << "updates do nothing";
    // The indexes 10, 8 and 4 are left_side's selector, guard and upper pump icon.
    EXPECT_EQ(value(board, 10), 2.0) << "selector";
    EXPECT_EQ(value(board, 8), 1.0) << "guard";
    EXPECT_EQ(value(board, 4), 1.0) << "pump switch";

    place("Pelmar_Instr!Shut_Down_Engines");
    // The valve event is sent again because token 895 still reads 1: without the aircraft model
    // the earlier event did not close the valve.
    EXPECT_EQ(take_actions(), (Actions{event(65820), event(65821), event(66494)})) << "a second placement";
}

}  // namespace

// ===========================================================================
// The start sequence with the aircraft model on

TEST_F(StarterBoardTest, AnEngineStartsAndStopsThroughThePanelWithTheAircraftModel) {
    // With the aircraft model on, events change the tokens, so this test sets none by hand and
    // reaches each state by clicking the gauges.
    auto o = options();
    o.aircraft_model = true;
    reset_host(o);
    const StartSide& side = right_side;
    GaugeInstance& battery = place("Pelmar_Instr!Master_Battery_Switch");
    GaugeInstance& levers = place("Pelmar_Instr!Throttle_Levers");
    // The lamps and the start button need a live bus, so the battery has to be on before the
    // sequence begins.
    click(battery, 20, 30);
    // 16384 * 50 / 199 is 4116, about 0.251 of full travel and inside the 0.2 to 0.3 that arming
    // requires.
    click(levers, 380, 151, drag);  // throttle 2 to a quarter
    // The guard has to go up before the lever click, which would otherwise be ignored and leave
    // the valve shut.
    raise_guard(side);
    valve_lever(side);
    select(side, Zone::start);
    frames();
    // Stops here if the click did not open the valve in the simulator, because nothing that
    // follows could work.
    ASSERT_EQ(host().variables().get(side.valve), 1.0);
    EXPECT_EQ(value(board(), side.ready_lamp), lit);
    EXPECT_EQ(value(board(), side.lock_lamp), dark);

    // Just the press, so the start event is sent once.
    press_start(side, left_click);
    frames();
    EXPECT_EQ(value(board(), side.lock_lamp), lit);
    EXPECT_EQ(value(board(), side.ready_lamp), lit) << "still slow";

    // Through the ready window: the lock lamp stays lit while the lamp is dark.
    int frame = 0;
    while (host().variables().get(side.n2) <= 20.0 && frame++ < 2000) frames();
    // One more update after the loop, so that the lamps have been drawn from an N2 above 20. The
    // frame counter is shared with the next loop and bounds both, so an engine that never spools
    // up fails the checks instead of hanging the test.
    frames();
    EXPECT_EQ(value(board(), side.ready_lamp), dark);
    EXPECT_EQ(value(board(), side.lock_lamp), lit);
    while (host().variables().get(side.n2) <= 45.0 && frame++ < 2000) frames();
    // Gives the panel an update with N2 past 45, where the kept start ends although the starter
    // may still be turning.
    frames();
    EXPECT_EQ(value(board(), side.lock_lamp), dark) << "the start is over";
    // Leaves time for the engine to settle and for the starter to drop out by itself before the
    // steady values are checked.
    frames(30 * 18);
    EXPECT_EQ(host().variables().get(side.starter), 0.0);
    EXPECT_NEAR(host().variables().get(side.n2), 72.5, 0.1) << "ground idle";
    EXPECT_EQ(host().variables().get(left_side.n2), 0.0) << "the other engine";

    // The guard is still raised from the beginning, so this one click toggles the valve shut and
    // the engine runs down to a full stop.
    valve_lever(side);
    frames(30 * 18);
    EXPECT_EQ(host().variables().get(side.n2), 0.0);
}
