// The autopilot and flight-director selector through the panel host: its
// elements and mouse list, the eleven event buttons, the lamp rules with their
// inhibits, the GS and GS EXT flags, and the standby sequence update by update.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

constexpr const char* selector_gauge = "Pelmar_Instr!Autopilot_FD_Selector";
constexpr const char* radio_altimeter_switch = "Pelmar_Instr!Radio_Altimeter_Switch";

// The eleven token-driven lamps read this besides any inhibit of their own. They light only while
// it is exactly 0, so 0.25 and -1 darken them just as 1 does.
constexpr host::TokenId all_lamps_inhibit = 279;
// Marks a lamp that answers to no inhibit of its own. The module buttons hold 0 there too, so the
// loops test mode first.
constexpr host::TokenId no_inhibit = 0;

// Named because the standby step sends it for two tokens, 108 and 110; elsewhere the event ids
// stand as plain numbers.
constexpr host::EventId roll_couple_event = 0x100BA;

// Elements in tree order: the panel, then one lamp per button.
enum Lamp : std::size_t {
    // The values double as element indices: the panel is element 0, so the first lamp is 1 and
    // altitude comes out as 14. The order must stay that of the gauge's element tree, or
    // state(lamp) reads another lamp.
    roll_couple = 1, pitch_couple, yaw_damper, autopilot, go_around, vertical, standby,
    reverse, airspeed, heading, gs_ext, gs, approach, altitude,
};
// Must equal the last enumerator, altitude. With the panel the gauge has 15 elements.
constexpr std::size_t lamp_count = 14;

// One row holds what is expected of a lamp and of the mouse area over it, so a test can loop over
// the table and skip the rows that do not concern it.
struct Button {
    const char* label;
    Lamp lamp;
    std::uint32_t image;
    // Serves twice: as position and size of the lamp's image and as the parent mouse rectangle
    // over it.
    host::Box box;
    // With 0, as for GS, hovering falls back to the help id of the outer rectangle, 0xAC00.
    std::uint32_t help_id;       // of the button's own rectangle, 0 for none
    // Where this is 0 the rectangle calls a function of the module instead; a button has one or
    // the other, not both.
    host::EventId event;         // 0 for the three module buttons
    // The lamp is lit while this token is above 0. Loops that set modes must skip the 0 rows, or
    // they would write to token 0.
    host::TokenId mode;          // 0 for the three module buttons
    // Shared in places: 285 serves V/L, REV and APP ARM, and 276 serves both couple lamps.
    host::TokenId inhibit;
};

// The panel as its drawings list it, in element-tree order.
const Button buttons[] = {
    {"ROLL COUPLE", roll_couple, 5150, {157, 16, 30, 22}, 0xAD8A, 0x100BA, 110, 276},
    {"PITCH COUPLE", pitch_couple, 5140, {125, 16, 30, 22}, 0xAD80, 0x100BF, 104, 276},
    {"Y/D ENGAGE", yaw_damper, 5120, {156, 91, 32, 32}, 0xAD84, 0x10101, 114, no_inhibit},
    {"A/P ENGAGE", autopilot, 5110, {124, 91, 32, 32}, 0xAB0E, 0x1002C, 103, no_inhibit},
    {"GO AROUND", go_around, 5100, {39, 12, 30, 22}, 0xA438, 0x10145, 124, no_inhibit},
    {"V/L", vertical, 5090, {15, 67, 22, 22}, 0xAD85, 0x100C1, 105, 285},
    {"SBY", standby, 5080, {43, 94, 22, 22}, 0xAB3B, 0, 0, 0},
    {"REV", reverse, 5070, {15, 94, 22, 22}, 0xAD82, 0x100C0, 113, 285},
    {"IAS", airspeed, 5060, {71, 40, 22, 22}, 0xAD81, 0x10143, 115, 274},
    {"HDG", heading, 5050, {15, 40, 22, 22}, 0xAD87, 0x100BD, 106, 282},
    {"GS EXT", gs_ext, 5040, {71, 94, 22, 22}, 0xAB0A, 0, 0, 0},
    {"GS", gs, 5030, {71, 67, 22, 22}, 0, 0, 0, 0},
    {"APP ARM", approach, 5020, {43, 67, 22, 22}, 0xAD83, 0x100BC, 112, 285},
    {"ALT", altitude, 5010, {43, 40, 22, 22}, 0xAD8C, 0x100BE, 108, 275},
};

// Searches by lamp instead of indexing, since the table starts at ROLL COUPLE while that lamp's
// number is 1. The reference points into the static table and stays valid; a lamp with no row
// throws.
const Button& button(Lamp lamp) {
    for (const Button& b : buttons)
        if (b.lamp == lamp) return b;
    throw std::logic_error("no such lamp");
}

// The distinct values of the inhibit column. A new inhibit in the table has to be added here too,
// or EachLampHearsOnlyItsOwnInhibit will not try it against the other lamps.
constexpr host::TokenId every_inhibit[] = {274, 275, 276, 282, 285};

// The standby step's events for each mode token, in the order it sends them.
struct StandbyRelease {
    // Read at each standby update; the event goes out only if the value is above 0.
    host::TokenId mode;
    host::EventId event;
};
// The order matters, since the tests compare whole event lists. Ten entries pair a mode with the
// event of its own button; 108 is the exception and goes out with ROLL COUPLE's event, not with
// the 0x100BE that the ALT button sends.
constexpr StandbyRelease standby_releases[] = {
    {108, roll_couple_event}, {112, 0x100BC}, {106, 0x100BD}, {115, 0x10143},
    {113, 0x100C0},           {105, 0x100C1}, {124, 0x10145}, {103, 0x1002C},
    {114, 0x10101},           {104, 0x100BF}, {110, roll_couple_event},
};

// Each test starts with the selector placed. Clicks and token values go in, frames() runs the
// updates, and the results are read from the lamp states and the event log. A lamp state is that
// of the last frame, so a change needs a frame before it can be checked.
class AutopilotSelectorTest : public GaugeTest {
protected:
    struct MouseCentre {
        int x;
        int y;
    };

    void SetUp() override { selector(); }

    // Places the gauge on the first call and returns the same instance afterwards. Setting
    // selector_ to null makes the next call place a new one, which CountRunsOnTheLampsUpdates
    // uses.
    GaugeInstance& selector() {
        if (selector_ == nullptr) selector_ = &place(selector_gauge);
        return *selector_;
    }

    // Integer division keeps the point inside the box: ROLL COUPLE at 157, 16 with size 30 by 22
    // gives 172, 27.
    MouseCentre centre_of(Lamp lamp) {
        const host::Box& box = button(lamp).box;
        return {box.x + box.width / 2, box.y + box.height / 2};
    }

    // Acts at once, without a frame. The result tells whether the click sent an event or called a
    // module function.
    panelhost::MouseResult press(Lamp lamp, std::uint32_t flags = host::mouse_flags::left_click) {
        const MouseCentre at = centre_of(lamp);
        return click(selector(), at.x, at.y, flags);
    }

    // The value the lamp's callback returned on the last frame; 0 lit, -1 dark.
    double lamp_value(Lamp lamp) { return selector().state(lamp).values.at(0); }

    // Reads the lamp in two ways and checks that they agree: an image is drawn exactly when the
    // callback value is 0, and it is the lamp's own image. A mismatch is recorded but does not
    // stop the test; the return value follows the drawn image.
    bool lit(Lamp lamp) {
        const panelhost::ElementState& state = selector().state(lamp);
        const bool drawn = state.image_drawn.has_value();
        EXPECT_EQ(drawn, state.values.at(0) == 0.0) << button(lamp).label;
        if (drawn) {
            EXPECT_EQ(*state.image_drawn, button(lamp).image) << button(lamp).label;
        }
        return drawn;
    }

    // The result is in table order, whatever order the modes were set in, so expected lists must
    // be written that way: autopilot, airspeed, heading and not autopilot, heading, airspeed.
    std::vector<Lamp> lit_lamps() {
        std::vector<Lamp> result;
        for (const Button& b : buttons)
            if (lit(b.lamp)) result.push_back(b.lamp);
        return result;
    }

    // Uses the real switch gauge and takes it away again. The setting outlives the gauge, as the
    // GS EXT lamp lights in frames run after the removal.
    void switch_radio_altimeter_on() {
        GaugeInstance& power = place(radio_altimeter_switch);
        click(power, 16, 23);
        host().remove(power);
    }

    // Must be set to null whenever the gauge is removed or the host is reset, because selector()
    // returns it without checking that the instance still exists.
    GaugeInstance* selector_ = nullptr;
};

// ---------------------------------------------------------------------------
// The gauge's records

TEST_F(AutopilotSelectorTest, HeaderAndElementsAsDrawn) {
    const host::GaugeHeader& header = selector().header();
    EXPECT_EQ(header.version, host::header_version_800);
    EXPECT_EQ(header.size_mm, 100u);
    EXPECT_EQ(header.callback, nullptr);

    const auto& elements = selector().elements();
    // An assertion, because the lines below index the list and would read past its end if it were
    // short.
    ASSERT_EQ(elements.size(), 1 + lamp_count);
    const host::ElementHeader& panel = *elements[0];
    EXPECT_EQ(panel.kind, host::ElementKind::static_image);
    EXPECT_EQ(panel.image_id, 5000u);
    EXPECT_EQ(panel.position.x, 0);
    EXPECT_EQ(panel.position.y, 0);
    // The on_screen bit is masked out, so the comparison covers only the remaining flags and holds
    // whether or not that bit is set.
    EXPECT_EQ(panel.image_flags & ~host::image_flags::on_screen, 0x3u);
    EXPECT_EQ(panel.image_size.width, 202);
    EXPECT_EQ(panel.image_size.height, 135);

    for (const Button& b : buttons) {
        SCOPED_TRACE(b.label);
        const auto& icon = selector().element<host::IconElement>(b.lamp);
        EXPECT_EQ(icon.header.kind, host::ElementKind::icon);
        EXPECT_EQ(icon.header.image_id, b.image);
        EXPECT_EQ(icon.header.position.x, b.box.x);
        EXPECT_EQ(icon.header.position.y, b.box.y);
        EXPECT_EQ(icon.header.image_size.width, b.box.width);
        EXPECT_EQ(icon.header.image_size.height, b.box.height);
        EXPECT_EQ(icon.header.image_flags & ~host::image_flags::on_screen, 0x7u);
        EXPECT_EQ(icon.header.failures, nullptr);
        // With a single image, index 0 is the only one that can be drawn. That is why a lit lamp
        // returns 0 and a dark one -1.
        EXPECT_EQ(icon.image_count, 1u);
        // No source token is given, so the lamp's value comes from its callback, where the inhibit
        // rules can be applied.
        EXPECT_EQ(icon.source.id, 0u);
        EXPECT_NE(icon.callback, nullptr);
    }
}

// Outer parent, then per button a parent over its place with one child
// covering it, in the order ALT, APP ARM, GS, GS EXT, HDG, IAS, REV, SBY,
// V/L, GO AROUND, A/P ENGAGE, Y/D ENGAGE, PITCH COUPLE, ROLL COUPLE.
TEST_F(AutopilotSelectorTest, MouseListInItsOrder) {
    // Exactly the reverse of the element order in buttons.
    const Lamp order[] = {altitude, approach, gs,        gs_ext,     heading,      airspeed,    reverse,
                          standby,  vertical, go_around, autopilot, yaw_damper, pitch_couple, roll_couple};
    const host::MouseRect* rects = selector().mouse_rects();
    using Kind = host::MouseRectKind;
    ASSERT_EQ(rects[0].kind, Kind::parent);
    // The outer rectangle has no size, yet its help id is what hovering finds between the buttons,
    // as HelpUnderEachButton shows.
    EXPECT_EQ(rects[0].box.width, 0);
    EXPECT_EQ(rects[0].box.height, 0);
    EXPECT_EQ(rects[0].help_id, 0xAC00u);
    // The list is flat and each button takes three entries: parent, child and end_of_parent.
    // Fourteen buttons fill entries 1 to 42.
    std::size_t i = 1;
    for (Lamp lamp : order) {
        const Button& b = button(lamp);
        SCOPED_TRACE(b.label);
        const host::MouseRect& parent = rects[i];
        const host::MouseRect& child = rects[i + 1];
        // Asserted, not just expected: once the structure is off, the later steps of i could run
        // past the end of the list.
        ASSERT_EQ(parent.kind, Kind::parent);
        EXPECT_EQ(parent.box.x, b.box.x);
        EXPECT_EQ(parent.box.y, b.box.y);
        EXPECT_EQ(parent.box.width, b.box.width);
        EXPECT_EQ(parent.box.height, b.box.height);
        EXPECT_EQ(parent.help_id, b.help_id);
        EXPECT_EQ(parent.event, 0u);
        EXPECT_EQ(parent.function, nullptr);
        ASSERT_EQ(child.kind, Kind::child);
        // A child's place is relative to its parent, so 0, 0 with the parent's size covers the
        // button completely.
        EXPECT_EQ(child.box.x, 0);
        EXPECT_EQ(child.box.y, 0);
        EXPECT_EQ(child.box.width, b.box.width);
        EXPECT_EQ(child.box.height, b.box.height);
        EXPECT_EQ(child.cursor, host::cursor::hand);
        // SBY alone also takes the release, which is why a release restarts its count while GS and
        // GS EXT ignore one.
        const std::uint32_t flags = lamp == standby
                                        ? host::mouse_flags::left_click | host::mouse_flags::left_release
                                        : host::mouse_flags::left_click;
        EXPECT_EQ(child.flags, flags);
        EXPECT_EQ(child.event, b.event);
        // Ties the two kinds together: a function exactly where there is no event.
        EXPECT_EQ(child.function != nullptr, b.event == 0);
        EXPECT_EQ(rects[i + 2].kind, Kind::end_of_parent);
        i += 3;
    }
    // Here i is 43: this entry closes the outer parent, and entry 44 ends the whole list.
    EXPECT_EQ(rects[i].kind, Kind::end_of_parent);
    EXPECT_EQ(rects[i + 1].kind, Kind::end);
}

TEST_F(AutopilotSelectorTest, HelpUnderEachButton) {
    for (const Button& b : buttons) {
        const MouseCentre at = centre_of(b.lamp);
        // GS has no help id of its own and so shows the outer one.
        const std::uint32_t expected = b.help_id != 0 ? b.help_id : 0xAC00u;
        EXPECT_EQ(host().hover(selector(), at.x, at.y).help_id, expected) << b.label;
    }
    // This point lies right of GS, which ends at x 93, and left of A/P ENGAGE, which begins at
    // 124.
    EXPECT_EQ(host().hover(selector(), 110, 70).help_id, 0xAC00u) << "between the buttons";
}

// ---------------------------------------------------------------------------
// Event buttons

TEST_F(AutopilotSelectorTest, EachEventButtonSendsItsEventWithValueZero) {
    for (const Button& b : buttons) {
        if (b.event == 0) continue;
        SCOPED_TRACE(b.label);
        const panelhost::MouseResult result = press(b.lamp);
        EXPECT_TRUE(result.sent_event);
        // Taking the events also empties the log, so the check below sees only what the release
        // and the right click add.
        EXPECT_EQ(take_events(), (Events{{b.event, 0}}));
        // Only a left press acts.
        press(b.lamp, host::mouse_flags::left_release);
        press(b.lamp, host::mouse_flags::right_click);
        EXPECT_TRUE(take_events().empty());
    }
    // The frames run every lamp update; with no standby run started, none of them may send
    // anything.
    frames(3);
    EXPECT_TRUE(take_events().empty()) << "the buttons send nothing on their own";
}

// ---------------------------------------------------------------------------
// Token-driven lamps

TEST_F(AutopilotSelectorTest, EachModeTokenLightsOnlyItsOwnLamp) {
    for (const Button& b : buttons) {
        if (b.mode == 0) continue;
        SCOPED_TRACE(b.label);
        // Writes all eleven modes each time, so the one set in the previous round goes back to 0
        // before the lamps are compared.
        for (const Button& other : buttons)
            if (other.mode != 0) set(other.mode, other.mode == b.mode ? 1.0 : 0.0);
        frames();
        EXPECT_EQ(lit_lamps(), std::vector<Lamp>{b.lamp});
        EXPECT_EQ(lamp_value(b.lamp), 0.0);
    }
}

// One input combination and its result. The rows for lamps without an inhibit leave that column at
// 0, and their test does not use it.
struct LampCase {
    const char* what;
    double mode;
    double inhibit;
    double all_inhibit;
    bool lit;
};

// The rule behind the rows is mode > 0 and both inhibits == 0. So 1e-9 lights the lamp as a mode
// but darkens it as an inhibit, -0.0 counts as 0, and NaN fails either comparison and leaves the
// lamp dark.
const LampCase inhibited_lamp_cases[] = {
    {"mode on", 1, 0, 0, true},
    {"any value above 0 is on", 1e-9, 0, 0, true},
    {"mode off", 0, 0, 0, false},
    {"negative mode", -1, 0, 0, false},
    {"inhibited", 1, 1, 0, false},
    {"inhibit must be exactly 0", 1, 1e-9, 0, false},
    {"negative inhibit", 1, -1, 0, false},
    {"negative zero inhibit is 0", 1, -0.0, 0, true},
    {"common inhibit", 1, 0, 1, false},
    {"common inhibit must be exactly 0", 1, 0, 0.25, false},
    {"NaN mode", std::numeric_limits<double>::quiet_NaN(), 0, 0, false},
    {"NaN inhibit", 1, std::numeric_limits<double>::quiet_NaN(), 0, false},
};

TEST_F(AutopilotSelectorTest, LampsWithAnInhibit) {
    for (const Button& b : buttons) {
        // Leaves eight lamps: the three module buttons have no mode, and GO AROUND, A/P ENGAGE and
        // Y/D ENGAGE have no inhibit.
        if (b.mode == 0 || b.inhibit == no_inhibit) continue;
        for (const LampCase& c : inhibited_lamp_cases) {
            SCOPED_TRACE(std::string(b.label) + ": " + c.what);
            set(b.mode, c.mode);
            set(b.inhibit, c.inhibit);
            set(all_lamps_inhibit, c.all_inhibit);
            frames();
            // Checks the exact dark value, -1, which lit() alone would not tell from another index
            // without an image.
            EXPECT_EQ(lamp_value(b.lamp), c.lit ? 0.0 : -1.0);
            EXPECT_EQ(lit(b.lamp), c.lit);
        }
        set(b.mode, 0);
        set(b.inhibit, 0);
        set(all_lamps_inhibit, 0);
    }
}

TEST_F(AutopilotSelectorTest, EachLampHearsOnlyItsOwnInhibit) {
    for (const Button& b : buttons) {
        if (b.mode == 0) continue;
        SCOPED_TRACE(b.label);
        set(b.mode, 1);
        // Sets the lamp's own inhibit to 0 and the others to 1. For a lamp without an inhibit all
        // five are 1, and it must still light.
        for (host::TokenId inhibit : every_inhibit) set(inhibit, inhibit == b.inhibit ? 0.0 : 1.0);
        frames();
        EXPECT_TRUE(lit(b.lamp)) << "another lamp's inhibit darkened it";
        if (b.inhibit != no_inhibit) {
            set(b.inhibit, 1);
            // Now its own inhibit is on as well. Without this half, a lamp that ignored inhibits
            // altogether would pass.
            frames();
            EXPECT_FALSE(lit(b.lamp));
        }
        set(b.mode, 0);
    }
}

const LampCase uninhibited_lamp_cases[] = {
    {"mode on", 1, 0, 0, true},
    {"mode just above 0", 1e-9, 0, 0, true},
    {"mode off", 0, 0, 0, false},
    {"negative mode", -0.5, 0, 0, false},
    {"common inhibit", 1, 0, 1, false},
    {"negative common inhibit", 1, 0, -1, false},
};

TEST_F(AutopilotSelectorTest, LampsWithoutAnInhibit) {
    // The lamps whose table row says no_inhibit; the common inhibit still applies to them.
    for (const Lamp lamp : {go_around, autopilot, yaw_damper}) {
        const Button& b = button(lamp);
        for (const LampCase& c : uninhibited_lamp_cases) {
            SCOPED_TRACE(std::string(b.label) + ": " + c.what);
            set(b.mode, c.mode);
            set(all_lamps_inhibit, c.all_inhibit);
            frames();
            EXPECT_EQ(lit(lamp), c.lit);
        }
    }
}

// Token 279 darkens every token-driven lamp whatever the modes; GS, GS EXT
// and SBY do not hear it.
TEST_F(AutopilotSelectorTest, CommonInhibitLeavesTheModuleButtonsAlone) {
    // Needed for the count below, since GS EXT stays dark while the radio altimeter is off.
    switch_radio_altimeter_on();
    for (const Button& b : buttons)
        if (b.mode != 0) set(b.mode, 1);
    press(gs);
    press(gs_ext);
    frames();
    // Eleven token-driven lamps plus GS and GS EXT.
    EXPECT_EQ(lit_lamps().size(), 13u) << "all but SBY";

    set(all_lamps_inhibit, 1);
    take_events();
    frames();
    // Listed in tree order, GS EXT before GS, although GS was pressed first.
    EXPECT_EQ(lit_lamps(), (std::vector<Lamp>{gs_ext, gs}));

    // Standby runs as well (and, being standby, clears GS and GS EXT).
    press(standby);
    frames();
    // Standby lights although token 279 is still 1.
    EXPECT_EQ(lit_lamps(), std::vector<Lamp>{standby});
}

// ALT: token 108 = 1, 275 = 0, 279 = 0 lights it; 275 = 1 darkens it.
TEST_F(AutopilotSelectorTest, AltitudeLampFollowsItsInhibit) {
    set(108, 1);
    frames();
    EXPECT_TRUE(lit(altitude));
    set(275, 1);
    frames();
    EXPECT_FALSE(lit(altitude));
}

// ---------------------------------------------------------------------------
// GS and GS EXT

TEST_F(AutopilotSelectorTest, GsButtonTogglesItsLamp) {
    frames();
    EXPECT_FALSE(lit(gs));
    const bool expected[] = {true, false, true};
    // Each press flips what the one before left, so the lamp goes on, off and on again.
    for (bool on : expected) {
        EXPECT_TRUE(press(gs).called_function);
        frames();
        EXPECT_EQ(lit(gs), on);
    }
    press(gs, host::mouse_flags::left_release);
    frames();
    EXPECT_TRUE(lit(gs)) << "a release does not toggle";
    EXPECT_TRUE(take_events().empty());
}

// The GS EXT flag toggles with the radio altimeter on or off; its lamp shows
// it only while the radio altimeter is on.
TEST_F(AutopilotSelectorTest, GsExtLampNeedsTheRadioAltimeter) {
    // The steps build on each other and must run in this order; lit is the lamp after that step's
    // frame.
    struct Step {
        const char* what;
        bool press_gs_ext;
        bool switch_on;
        bool lit;
    };
    // The flag itself runs on, on, off, on. In the first step it is already set but hidden, so the
    // second step lights the lamp without a press.
    const Step steps[] = {
        {"pressed with the radio altimeter off", true, false, false},
        {"radio altimeter switched on: the kept flag shows", false, true, true},
        {"pressed again: off", true, false, false},
        {"pressed once more: on", true, false, true},
    };
    frames();
    EXPECT_FALSE(lit(gs_ext));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.press_gs_ext) press(gs_ext);
        if (step.switch_on) switch_radio_altimeter_on();
        frames();
        EXPECT_EQ(lit(gs_ext), step.lit);
        EXPECT_FALSE(lit(gs)) << "GS EXT does not touch GS";
    }
    press(gs_ext, host::mouse_flags::left_release);
    frames();
    EXPECT_TRUE(lit(gs_ext)) << "a release does not toggle";
    EXPECT_TRUE(take_events().empty());
}

// ---------------------------------------------------------------------------
// Standby sequence

// Key events of the log as (id, value, frame).
struct LoggedEvent {
    host::EventId id;
    std::int32_t value;
    std::uint64_t frame;
    // Lets whole vectors be compared in one expectation.
    bool operator==(const LoggedEvent&) const = default;
};

class StandbyTest : public AutopilotSelectorTest {
protected:
    // Copies the log before clearing it, so each call returns only the events since the previous
    // one.
    std::vector<LoggedEvent> logged() {
        std::vector<LoggedEvent> result;
        for (const panelhost::KeyEvent& e : host().key_events()) result.push_back({e.id, e.value, e.frame});
        host().clear_logs();
        return result;
    }
};

// Autopilot engaged and heading mode: the first update sends HDG then A/P,
// every one of the 18 updates does the same (the tokens stay as set), and
// the 19th finds the count at 0 and goes dark without sending.
TEST_F(StandbyTest, RunsEighteenUpdatesAndSendsTheActiveModesEachTime) {
    set(103, 1);
    set(106, 1);
    frames(2);
    EXPECT_FALSE(lit(standby));
    EXPECT_TRUE(logged().empty()) << "nothing goes out before the press";

    EXPECT_TRUE(press(standby).called_function);
    EXPECT_TRUE(logged().empty()) << "the press only starts the count";
    for (int update = 1; update <= 18; ++update) {
        SCOPED_TRACE("update " + std::to_string(update));
        // Read before frames(), because the coming update stamps its events with this number.
        const std::uint64_t frame = host().frame();
        frames();
        EXPECT_TRUE(lit(standby));
        EXPECT_EQ(lamp_value(standby), 0.0);
        // HDG comes first although token 103 was set first: the order is that of standby_releases,
        // where 106 stands third and 103 eighth.
        EXPECT_EQ(logged(), (std::vector<LoggedEvent>{{0x100BD, 0, frame}, {0x1002C, 0, frame}}));
    }
    frames();
    EXPECT_FALSE(lit(standby));
    EXPECT_EQ(lamp_value(standby), -1.0);
    EXPECT_TRUE(logged().empty());
    // More updates at a count of 0 must neither start the run again nor send anything.
    frames(5);
    EXPECT_FALSE(lit(standby));
    EXPECT_TRUE(logged().empty());
}

TEST_F(StandbyTest, EachModeGoesOutWithItsEventAndInTheStepOrder) {
    // One mode at a time: its own event (ALT answered with ROLL COUPLE's).
    for (const StandbyRelease& release : standby_releases) {
        SCOPED_TRACE("token " + std::to_string(release.mode));
        set(release.mode, 1);
        press(standby);
        frames();
        EXPECT_EQ(take_events(), (Events{{release.event, 0}}));
        set(release.mode, 0);
        // One of the 18 updates is already used, so 17 remain and the last of these frames is the
        // dark one. A run left over would send events into the next round.
        frames(18);  // let the run end
        take_events();
    }

    // All at once, in one update: the step's order, ROLL COUPLE's event twice.
    Events all;
    for (const StandbyRelease& release : standby_releases) {
        set(release.mode, 1);
        all.emplace_back(release.event, 0);
    }
    press(standby);
    frames();
    EXPECT_EQ(take_events(), all);
    // Guards the table itself: token 108 opens the list and 110 closes it, both with this event.
    EXPECT_EQ(std::count(all.begin(), all.end(), std::make_pair(roll_couple_event, 0)), 2);
}

TEST_F(StandbyTest, OnlyModesAboveZeroAreSent) {
    struct Case {
        double value;
        bool sent;
    };
    const Case cases[] = {{1, true}, {0.001, true}, {0, false}, {-1, false}, {-0.0, false},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    // One press serves all six cases: they take six of the 18 updates, so standby is still running
    // at the last one. This also shows that the tokens are read afresh at each update.
    press(standby);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set(106, c.value);
        frames();
        EXPECT_TRUE(lit(standby));
        EXPECT_EQ(take_events(), (c.sent ? Events{{0x100BD, 0}} : Events{}));
    }
}

// The mode inhibits and token 279 play no part in the step.
TEST_F(StandbyTest, InhibitsDoNotHoldTheStepBack) {
    set(103, 1);
    set(all_lamps_inhibit, 1);
    // These settings darken the A/P ENGAGE lamp through token 279, yet its event must still go
    // out.
    for (host::TokenId inhibit : every_inhibit) set(inhibit, 1);
    press(standby);
    frames();
    EXPECT_TRUE(lit(standby));
    EXPECT_EQ(take_events(), (Events{{0x1002C, 0}}));
}

TEST_F(StandbyTest, WithNoModeActiveItOnlyLights) {
    press(standby);
    for (int update = 1; update <= 18; ++update) {
        frames();
        EXPECT_TRUE(lit(standby)) << "update " << update;
    }
    // The 19th update. The run has the same length whether or not there is anything to send.
    frames();
    EXPECT_FALSE(lit(standby));
    EXPECT_TRUE(take_events().empty());
}

// A press or a release during the run starts the 18 updates again.
TEST_F(StandbyTest, PressAndReleaseRestartTheCount) {
    struct Case {
        const char* what;
        std::uint32_t first;
        std::uint32_t again;
    };
    const Case cases[] = {
        {"press then release", host::mouse_flags::left_click, host::mouse_flags::left_release},
        {"release alone starts it, press restarts", host::mouse_flags::left_release, host::mouse_flags::left_click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(standby, c.first);
        // Uses 10 of the 18 updates. Without a restart the lamp would go dark at the ninth update
        // after the second click, so being lit at 17 and 18 proves the new count.
        frames(10);
        EXPECT_TRUE(lit(standby));
        press(standby, c.again);
        frames(17);
        EXPECT_TRUE(lit(standby)) << "update 17 after the restart";
        frames();
        EXPECT_TRUE(lit(standby)) << "update 18 after the restart";
        // The dark update also ends the run, so the next case starts from a count of 0.
        frames();
        EXPECT_FALSE(lit(standby));
    }
    press(standby, host::mouse_flags::right_click);
    frames();
    EXPECT_FALSE(lit(standby)) << "a right click does nothing";
}

// The first standby update clears GS and GS EXT; their lamps, later in the
// tree than SBY, go dark in that same update and stay dark after the run.
TEST_F(StandbyTest, ClearsGsAndGsExt) {
    switch_radio_altimeter_on();
    press(gs);
    press(gs_ext);
    frames();
    // Asserted first, since finding the lamps dark after the press would prove nothing had they
    // not been lit.
    ASSERT_TRUE(lit(gs));
    ASSERT_TRUE(lit(gs_ext));

    press(standby);
    frames();
    EXPECT_TRUE(lit(standby));
    EXPECT_FALSE(lit(gs));
    EXPECT_FALSE(lit(gs_ext));

    // Selected again during the run: the next standby update clears them again.
    press(gs);
    press(gs_ext);
    frames();
    EXPECT_FALSE(lit(gs));
    EXPECT_FALSE(lit(gs_ext));

    // Two updates have run since the press, so these 17 reach the 19th, the dark one.
    frames(17);
    EXPECT_FALSE(lit(standby));
    // One press is enough to light GS, so standby really cleared the flag and did not merely hide
    // the lamp.
    press(gs);
    frames(2);
    EXPECT_TRUE(lit(gs)) << "once standby has ended the flags keep their value";
    EXPECT_TRUE(take_events().empty());
}

// Not placed, the SBY lamp never updates: the count waits.
TEST_F(StandbyTest, CountRunsOnTheLampsUpdates) {
    GaugeInstance& first = selector();
    press(standby);
    // No frame has run since the press, so all 18 updates are still to come. The pointer must be
    // set to null next, or selector() would return the removed gauge.
    host().remove(first);
    selector_ = nullptr;
    // More than the 18 updates of a run: a count that went by frames would be used up here.
    frames(30);
    // Places a new instance, which carries on with the count; so the count is not kept in the
    // instance that was removed.
    selector();
    frames(18);
    EXPECT_TRUE(lit(standby));
    frames();
    EXPECT_FALSE(lit(standby));
}

// ---------------------------------------------------------------------------
// With the aircraft model: the click shows its effect on the next frame.

class AutopilotSelectorModelTest : public AutopilotSelectorTest {
protected:
    // Builds a new host in which sent events change the mode tokens. The order matters: the host
    // is reset first, then the stale pointer is dropped, and only then is the gauge placed in the
    // new host.
    void SetUp() override {
        panelhost::HostOptions o = options();
        o.aircraft_model = true;
        reset_host(o);
        selector_ = nullptr;
        selector();
    }
};

TEST_F(AutopilotSelectorModelTest, EachButtonTogglesItsModeAndLamp) {
    for (const Button& b : buttons) {
        if (b.event == 0) continue;
        SCOPED_TRACE(b.label);
        press(b.lamp);
        frames();
        // Nothing here sets the token by hand; it changed because the model answered the button's
        // event.
        EXPECT_EQ(host().variables().get(b.mode), 1.0);
        EXPECT_EQ(lit_lamps(), std::vector<Lamp>{b.lamp});
        press(b.lamp);
        frames();
        EXPECT_EQ(host().variables().get(b.mode), 0.0);
        EXPECT_TRUE(lit_lamps().empty());
    }
}

// Standby takes the engaged modes out on its first update; the lamp stays lit
// for the rest of the run with nothing more to send.
TEST_F(AutopilotSelectorModelTest, StandbyTakesTheModesOut) {
    press(autopilot);
    press(heading);
    press(airspeed);
    frames();
    EXPECT_EQ(lit_lamps(), (std::vector<Lamp>{autopilot, airspeed, heading}));
    // Drops the events of the three button presses, so that the next check sees only what standby
    // sends.
    take_events();

    press(standby);
    frames();
    // In the order of the standby table, tokens 106, 115 and 103, not the order of the presses.
    EXPECT_EQ(take_events(), (Events{{0x100BD, 0}, {0x10143, 0}, {0x1002C, 0}}));
    // The lamps are compared one update later: A/P ENGAGE stands before SBY in the tree, so in the
    // first update it was handled before the events went out.
    frames();
    EXPECT_EQ(lit_lamps(), std::vector<Lamp>{standby});
    // Brings the run to 1 + 1 + 16 = 18 updates. The events toggle, so a second sending would have
    // switched the modes on again; the empty log shows that each went out once.
    frames(16);
    EXPECT_EQ(lit_lamps(), std::vector<Lamp>{standby});
    EXPECT_TRUE(take_events().empty());
    frames();
    EXPECT_TRUE(lit_lamps().empty());
}

}  // namespace
