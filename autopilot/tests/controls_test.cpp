// "Autopilot controls" through the panel host: its tree and buttons, the
// vertical modes with their capture window, and the IAS hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "autopilot/tests/autopilot_fixture.h"

namespace autopilot_test {
namespace {

using host::ElementKind;

// Base of the tests on the controls gauge. Tests that need known altitudes and speed call start()
// first and then press buttons; the fractions in 4999.9 and 160.9 let them tell truncation from
// rounding in the events sent.
class ControlsTest : public AutopilotTest {
protected:
    // Selected altitude 9000 ft (taken from the autopilot's altitude on the
    // first update), aircraft at 4999.9 ft and 160.9 kt, the simulator's
    // altitude hold off.
    void start() {
        set(autopilot_altitude, 9000);
        set(aircraft_altitude, 4999.9);
        set(indicated_airspeed, 160.9);
        set(altitude_hold_on, 0);
        // Placed only after the tokens are set, because the first update takes the selected
        // altitude from the autopilot's altitude.
        panel();
        frames(1);
        // Empties the event queue, so a test's next events() call returns only what its own
        // presses and frames sent.
        events();
    }
};

// ---- layout ------------------------------------------------------------------------------

TEST_F(ControlsTest, ElementTreeAsBuilt) {
    // One row per element in tree order. `source` is the element's first source only, and
    // `image_count` is compared for icons alone, so the 0 of the other rows is never checked.
    struct Expected {
        ElementKind kind;
        std::uint32_t image;
        host::Point position;
        std::uint32_t flags;
        host::TokenId source;
        std::uint32_t image_count;
    };
    const Expected expected[] = {
        {ElementKind::static_image, 10240, {0, 0}, 0x1, 0, 0},
        {ElementKind::string, 0, {55, 9}, 0x6, 61, 0},
        {ElementKind::string, 0, {130, 9}, 0x6, 116, 0},
        {ElementKind::icon, 4112, {161, 14}, 0x7, 119, 2},
        {ElementKind::icon, 4880, {161, 94}, 0x7, 108, 2},
        {ElementKind::icon, 4368, {266, 14}, 0x7, 103, 2},
        {ElementKind::icon, 5392, {39, 94}, 0x7, 112, 2},
        {ElementKind::icon, 5648, {39, 134}, 0x7, 113, 2},
        {ElementKind::icon, 6416, {266, 134}, 0x7, 792, 4},
        {ElementKind::icon, 4624, {39, 15}, 0x7, 106, 2},
        {ElementKind::icon, 5136, {39, 55}, 0x7, 105, 2},
        {ElementKind::icon, 5904, {161, 55}, 0x7, 119, 2},
        {ElementKind::icon, 6160, {266, 55}, 0x7, 114, 2},
        {ElementKind::icon, 6208, {99, 52}, 0x7, 114, 2},
        {ElementKind::icon, 6256, {99, 14}, 0x7, 114, 2},
    };
    panelhost::GaugeInstance& g = panel();
    frames(1);
    // Stops the test on a wrong count, since the loop indexes both the elements and the table by
    // the same number.
    ASSERT_EQ(g.elements().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const host::ElementHeader* element = g.elements()[i];
        EXPECT_EQ(element->kind, expected[i].kind);
        EXPECT_EQ(element->image_id, expected[i].image);
        EXPECT_EQ(element->position.x, expected[i].position.x);
        EXPECT_EQ(element->position.y, expected[i].position.y);
        EXPECT_EQ(element->image_flags, expected[i].flags);
        // The tree is flat: the background is the root and the other elements are its direct
        // children, unlike the chains of the display gauges.
        EXPECT_EQ(g.state(i).depth, i == 0 ? 0u : 1u);
        // The background row has no source, and its failure list is not examined.
        if (i == 0) continue;
        EXPECT_EQ(g.state(i).source_ids.at(0), expected[i].source);
        // Must stop here on null, because the entries are read next. The expected list is key 21
        // with action 3, followed by an entry with key 0.
        ASSERT_NE(element->failures, nullptr);
        EXPECT_EQ(element->failures[0].key, 21u);
        EXPECT_EQ(element->failures[0].action, 3u);
        EXPECT_EQ(element->failures[1].key, 0u);
        if (element->kind == ElementKind::icon) {
            const auto& icon = g.element<host::IconElement>(i);
            EXPECT_EQ(icon.switch_type, 3u);
            EXPECT_EQ(icon.image_count, expected[i].image_count);
        }
    }
    // The two speed texts are the only string elements; they differ in position and sources but
    // share font, colours and the three-character limit.
    for (std::size_t i : {1, 2}) {
        const auto& text = g.element<host::StringElement>(i);
        EXPECT_EQ(text.size.width, 0);
        EXPECT_EQ(text.size.height, 0);
        EXPECT_EQ(text.text_colour, 0xFAFAFAu);
        EXPECT_EQ(text.background_colour, 0x0A0A0Au);
        EXPECT_EQ(text.highlight_colour, 0x5C5C5Cu);
        EXPECT_STREQ(text.font, "Quartz");
        EXPECT_EQ(text.draw_flags, 0x25u);
        EXPECT_EQ(text.max_length, 3u);
    }
    // Beyond the first source checked above, element 1 also reads the tick count (token 1), which
    // paces the IAS hold. Element 2 reads tokens 109 and 74 too, the two altitudes that the
    // capture window compares.
    EXPECT_EQ(g.state(1).source_ids, (std::vector<host::TokenId>{61, 1, 135}));
    EXPECT_EQ(g.state(2).source_ids, (std::vector<host::TokenId>{116, 109, 74}));
}

TEST_F(ControlsTest, EachButtonHasItsHelpIdAndHandCursor) {
    struct Case {
        const char* name;
        Spot spot;
        std::uint32_t help_id;
    };
    // AP, CPL and STBY share one help id, so the id alone does not tell which rectangle was hit;
    // the name in the failure message does.
    const Case cases[] = {
        {"ALT", alt_button, 0xAD8C}, {"IAS", ias_button, 0xAD81}, {"AP", ap_button, 0xAD80},
        {"APP", app_button, 0xAD83}, {"BC", bc_button, 0xAD82},   {"CPL", cpl_button, 0xAD80},
        {"HDG", hdg_button, 0xAD87}, {"NAV", nav_button, 0xAD85}, {"VS", vs_button, 0xAD8A},
        {"YD", yd_button, 0xAD84},   {"STBY", stby_button, 0xAD80},
        // The BANK image has no rectangle: only the panel's, without help.
        {"BANK", {120, 28}, 0},
    };
    frames(1);
    for (const Case& c : cases) {
        const panelhost::MouseResult result = host().hover(panel(), c.spot.x, c.spot.y);
        // A help id of 0 also marks the row without a button: the same value decides whether the
        // hand cursor and a called function are expected.
        EXPECT_EQ(result.help_id, c.help_id) << c.name;
        EXPECT_EQ(result.cursor, c.help_id != 0 ? host::cursor::hand : host::cursor::none) << c.name;
        EXPECT_EQ(click(panel(), c.spot.x, c.spot.y).called_function, c.help_id != 0) << c.name;
    }
}

// ---- buttons that only send events -------------------------------------------------------

TEST_F(ControlsTest, ButtonEventsInOrder) {
    // The two tokens are set before the update that samples them; `expected` lists the events in
    // sending order, and the comparison is sensitive to that order.
    struct Case {
        const char* name;
        double ap_token, yd_token;
        Spot spot;
        Events expected;
    };
    // AP adds 0x10215 only when both sampled values are 0 after truncation, so 0.5 and 0.9 give
    // the same events as two zeros. YD adds 0x100FF only when the autopilot reads 1: a reading of
    // 2 leaves just 0x10101.
    const Case cases[] = {
        {"HDG", 0, 0, hdg_button, {{0x10106, 0}}},
        {"NAV", 0, 0, nav_button, {{0x100C1, 0}}},
        {"APP", 0, 0, app_button, {{0x100BC, 0}}},
        {"BC", 0, 0, bc_button, {{0x10112, 0}}},
        {"STBY", 0, 0, stby_button,
         {{0x10115, 0}, {0x10116, 0}, {0x10117, 0}, {0x10118, 0}, {0x1011A, 0}, {0x1011B, 0}}},
        {"CPL", 0, 0, cpl_button, {{0x1011A, 0}, {0x1011B, 0}, {0x10116, 0}}},
        {"AP, all off", 0, 0, ap_button, {{0x10215, 0}, {0x1002C, 0}}},
        {"AP, yaw damper on", 0, 1, ap_button, {{0x1002C, 0}}},
        {"AP, autopilot on", 1, 0, ap_button, {{0x1002C, 0}}},
        {"AP, autopilot readings 0.5 (truncated to 0)", 0.5, 0.9, ap_button, {{0x10215, 0}, {0x1002C, 0}}},
        {"YD, both on", 1, 1, yd_button, {{0x100FF, 0}, {0x10101, 0}}},
        {"YD, yaw damper only", 0, 1, yd_button, {{0x10101, 0}}},
        {"YD, autopilot reads 2", 2, 1, yd_button, {{0x10101, 0}}},
    };
    for (const Case& c : cases) {
        // Also forgets the cached panel, so the panel() call below places a new one in the new
        // host.
        fresh_host();
        set(autopilot_on, c.ap_token);
        set(yaw_damper_on, c.yd_token);
        panel();
        frames(1);  // the lamps sample the simulator's autopilot
        events();
        press(c.spot);
        EXPECT_EQ(events(), c.expected) << c.name;
    }
}

TEST_F(ControlsTest, CplCyclesThroughItsThreePositions) {
    panel();
    frames(1);
    // The selector starts at 1 (`cpl_position`), so the list opens with the position before any
    // press.
    std::vector<double> shown{lamp(cpl_lamp)};
    // Four presses are enough to pass the end: 1 to 2, 2 to 3, 3 back to 1, and on to 2, which
    // shows that the cycle restarts properly.
    for (int press_count = 0; press_count < 4; ++press_count) {
        press(cpl_button);
        frames(1);
        shown.push_back(lamp(cpl_lamp));
    }
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 3, 1, 2}));
}

// A lamp lights for any reading other than 0, with no truncation: 0.4 and -1 both light it,
// whereas the AP button treats 0.5 as off.
TEST_F(ControlsTest, LampsFollowTheirTokens) {
    struct Case {
        std::size_t lamp;
        host::TokenId token;
    };
    // The bare indices 6, 7, 9 and 10 are the APP, BC, HDG and NAV lamps, as the sources in
    // ElementTreeAsBuilt show.
    const Case cases[] = {{ap_lamp, autopilot_on}, {6, approach_on}, {7, back_course_on},
                          {9, heading_on},         {10, nav_on},     {yd_lamp, yaw_damper_on}};
    for (const Case& c : cases) {
        for (double reading : {0.0, 1.0, -1.0, 0.4}) {
            fresh_host();
            set(c.token, reading);
            panel();
            frames(1);
            EXPECT_EQ(lamp(c.lamp), reading == 0 ? 0 : 1) << c.token << " " << reading;
        }
    }
    // The loop ends with the yaw damper token at 0.4. STBY and BANK have that same token as their
    // source, so the two checks below run with a reading that would light the YD lamp.
    frames(1);
    EXPECT_EQ(lamp(13), 0);  // STBY and BANK never light
    EXPECT_EQ(lamp(14), 0);
}

// ---- vertical modes ----------------------------------------------------------------------

TEST_F(ControlsTest, VerticalModeButtons) {
    constexpr std::pair<host::EventId, std::int32_t> toggle{altitude_hold_toggle, 0};
    // 4999.9 ft is cut to 4999, not rounded to 5000; likewise 160.9 kt is sent as 160 below.
    constexpr std::pair<host::EventId, std::int32_t> present_altitude{set_autopilot_altitude, 4999};
    constexpr std::pair<host::EventId, std::int32_t> selected_altitude{set_autopilot_altitude, 9000};
    constexpr std::pair<host::EventId, std::int32_t> airspeed{set_autopilot_airspeed, 160};
    enum Mode { none, ias, vs, alt };
    struct Press {
        Spot button;
        Events expected;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        Mode mode_after;
    };
    // The toggle is sent only on going from no mode to a mode or back. Changing between modes
    // leaves the simulator's hold on and sends just the new target: after VS, IAS sends 160 and
    // 9000 without a toggle. ALT targets the present altitude, VS and IAS the selected one.
    // Leaving IAS still sends the airspeed before the toggle.
    const Case cases[] = {
        {"ALT with no mode, and again", {{alt_button, {toggle, present_altitude}}, {alt_button, {toggle}}}, none},
        {"VS with no mode, and again", {{vs_button, {toggle, selected_altitude}}, {vs_button, {toggle}}}, none},
        {"IAS with no mode, and again",
         {{ias_button, {airspeed, toggle, selected_altitude}}, {ias_button, {airspeed, toggle}}}, none},
        {"IAS while VS is engaged", {{vs_button, {toggle, selected_altitude}}, {ias_button, {airspeed, selected_altitude}}}, ias},
        {"VS while IAS is engaged", {{ias_button, {airspeed, toggle, selected_altitude}}, {vs_button, {selected_altitude}}}, vs},
        {"ALT while VS is engaged", {{vs_button, {toggle, selected_altitude}}, {alt_button, {present_altitude}}}, alt},
        {"ALT while IAS is engaged", {{ias_button, {airspeed, toggle, selected_altitude}}, {alt_button, {present_altitude}}}, alt},
        {"VS while ALT is engaged", {{alt_button, {toggle, present_altitude}}, {vs_button, {selected_altitude}}}, vs},
        {"IAS while ALT is engaged", {{alt_button, {toggle, present_altitude}}, {ias_button, {airspeed, selected_altitude}}}, ias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_host();
        start();
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            // No frame runs between two presses, so the second one sees the mode exactly as the
            // first left it, before any update tracks the hold token, which still reads 0.
            press(c.presses[i].button);
            EXPECT_EQ(events(), c.presses[i].expected) << "press " << i;
        }
        // The simulator's hold follows, the aircraft far from the selected altitude.
        set(altitude_hold_on, c.mode_after == none ? 0 : 1);
        // The lamps are read after an update. The aircraft is at 4999.9 ft, outside 8900 to 9100,
        // so the update cannot turn VS or IAS into ALT.
        frames(1);
        EXPECT_EQ(lamp(ias_lamp), c.mode_after == ias ? 1 : 0);
        EXPECT_EQ(lamp(vs_lamp), c.mode_after == vs ? 1 : 0);
        EXPECT_EQ(lamp(alt_lamp), c.mode_after == alt ? 1 : 0);
    }
}

TEST_F(ControlsTest, CaptureWindowIsStrictOnBothSides) {
    struct Case {
        Spot mode_button;
        double aircraft_ft;
        bool captured;
    };
    // The selection is 9000 ft, so capture needs more than 8900 and less than 9100. The values
    // 0.01 ft inside each edge capture and the edges themselves do not; 12000 shows that being
    // above the window does not count as having captured.
    const Case cases[] = {
        {vs_button, 8900, false},     {vs_button, 8900.01, true}, {vs_button, 9000, true},
        {vs_button, 9099.99, true},   {vs_button, 9100, false},   {vs_button, 12000, false},
        {ias_button, 8900, false},    {ias_button, 8900.01, true}, {ias_button, 9099.99, true},
        {ias_button, 9100, false},
    };
    for (const Case& c : cases) {
        // Spot has no comparison operator; the y coordinate tells the two buttons apart, 29 for
        // IAS and 69 for VS.
        const bool ias_engaged = c.mode_button.y == ias_button.y;
        SCOPED_TRACE((ias_engaged ? "IAS at " : "VS at ") + std::to_string(c.aircraft_ft));
        fresh_host();
        start();
        // The mode is engaged while the aircraft is still far below; only then does the altitude
        // jump to the tested value, so the capture happens in the update that follows.
        press(c.mode_button);
        set(altitude_hold_on, 1);
        set(aircraft_altitude, c.aircraft_ft);
        frames(1);
        EXPECT_EQ(lamp(alt_lamp), c.captured ? 1 : 0);
        // On capture the IAS lamp goes dark in this same update, while after the simulator's hold
        // goes off it needs one more, as the next test shows.
        EXPECT_EQ(lamp(ias_lamp), !c.captured && ias_engaged ? 1 : 0);
        EXPECT_EQ(lamp(vs_lamp), !c.captured && !ias_engaged ? 1 : 0);
    }
}

TEST_F(ControlsTest, SimulatorAltitudeHoldDrivesTheModes) {
    struct Case {
        const char* name;
        double hold_token;
        double aircraft_ft;
        double alt, vs;
    };
    // No button pressed: a hold engaged by other means shows as VS until the window.
    const Case cases[] = {
        {"hold on, far from the selected altitude", 1, 5000, 0, 1},
        {"hold on, within the window", 1, 9050, 1, 0},
        {"hold reading 1.7 counts as on", 1.7, 5000, 0, 1},
        {"hold reading 2 is not on", 2, 5000, 0, 0},
        {"hold off", 0, 9000, 0, 0},
    };
    // The hold token is truncated and must then equal 1: 1.7 becomes 1 and counts as on, 2 stays 2
    // and does not. The window decides the mode: 5000 ft gives VS, 9050 ft gives ALT.
    for (const Case& c : cases) {
        fresh_host();
        start();
        set(altitude_hold_on, c.hold_token);
        set(aircraft_altitude, c.aircraft_ft);
        frames(1);
        EXPECT_EQ(lamp(alt_lamp), c.alt) << c.name;
        EXPECT_EQ(lamp(vs_lamp), c.vs) << c.name;
    }
    // The simulator's hold going off ends whichever mode was engaged.
    for (Spot button : {alt_button, vs_button, ias_button}) {
        fresh_host();
        start();
        press(button);
        set(altitude_hold_on, 1);
        // Lets the module see the hold on once, with the mode engaged, so that the next update
        // sees it go off.
        frames(1);
        set(altitude_hold_on, 0);
        frames(1);
        // The sum covers both lamps at once, since neither may stay lit whichever button was
        // pressed.
        EXPECT_EQ(lamp(alt_lamp) + lamp(vs_lamp), 0) << button.x << "," << button.y;
        // The IAS lamp comes before the tracking in the tree: it goes dark an update later.
        EXPECT_EQ(lamp(ias_lamp), button.y == ias_button.y ? 1 : 0);
        frames(1);
        EXPECT_EQ(lamp(ias_lamp), 0);
    }
}

// ---- IAS hold ----------------------------------------------------------------------------

class IasHoldTest : public ControlsTest {
protected:
    // All airspeeds in these tests are offsets from this value, apart from the last test, which
    // runs before any reference is sampled.
    static constexpr double reference_kt = 150;
    // IAS engaged and held by the simulator far below the selected altitude.
    void engage_ias() {
        set(autopilot_airspeed, reference_kt);
        // The reference must be set before this call. The hold works with the value sampled an
        // update earlier, and the frame run here takes that sample; set later, the first step
        // would still compare with 180 kt.
        start();
        press(ias_button);
        set(altitude_hold_on, 1);
        events();
    }
    // The ticks of the frames that sent vertical-speed steps, one entry per event.
    std::vector<double> step_ticks(host::EventId step, double first_tick, int frame_count) {
        // A step that sends two events adds its tick twice, so the result shows both when the hold
        // stepped and how strongly.
        std::vector<double> ticks;
        set(tick_count, first_tick);
        for (int n = 0; n < frame_count; ++n) {
            // Read before the frame, because running it moves the tick count on.
            const double tick = host().variables().get(tick_count);
            frames(1);
            for (const auto& event : events())
                if (event.first == step) ticks.push_back(tick);
        }
        return ticks;
    }
};

// Uses take_events() directly, since events() filters out the very event counted here.
TEST_F(IasHoldTest, SendsItsTickEventOnEveryUpdateWhateverTheMode) {
    start();
    frames(5);
    int ticks = 0, others = 0;
    // The conditional picks the counter to increase, so every event lands in one of the two.
    for (const auto& event : take_events()) (event.first == airspeed_hold_tick ? ticks : others) += 1;
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(others, 0);
    press(ias_button);
    set(altitude_hold_on, 1);
    take_events();
    frames(3);
    ticks = 0;
    // Only the tick event is counted here: with IAS engaged the hold may send vertical-speed steps
    // as well.
    for (const auto& event : take_events()) ticks += event.first == airspeed_hold_tick;
    EXPECT_EQ(ticks, 3);
}

// A step needs the tick to be past the previous step's plus six, so steps come seven ticks apart:
// 100, 107, 114. When the next tick falls beyond the wrap the hold waits for the count to wrap
// first, which makes that one gap longer: 65530 is followed by 11, and 65533 by 14.
TEST_F(IasHoldTest, StepsOncePastEverySixTicksAcrossTheWrap) {
    struct Case {
        double first_tick;
        int frame_count;
        std::vector<double> steps;
    };
    // 40 kt fast and climbing slower than set: two raises per step.
    const Case cases[] = {
        {100, 16, {100, 100, 107, 107, 114, 114}},
        {65530, 19, {65530, 65530, 11, 11}},
        {65526, 25, {65526, 65526, 65533, 65533, 14, 14}},
    };
    // The frame counts are chosen to reach the last expected step: 25 frames from 65526 cover ten
    // ticks up to 65535 and then 0 to 14.
    for (const Case& c : cases) {
        fresh_host();
        engage_ias();
        set(indicated_airspeed, reference_kt + 40);
        set(vertical_speed, 10000);
        set(autopilot_vertical_speed, 0);
        EXPECT_EQ(step_ticks(vertical_speed_up, c.first_tick, c.frame_count), c.steps) << c.first_tick;
    }
}

TEST_F(IasHoldTest, SteadyStepAtAndBeyondTenKnots) {
    struct Case {
        const char* name;
        double airspeed_kt;
        double vs_reading;     // token 65
        double vs_setting;     // token 120
        Events expected;
    };
    // The size of the error sets the number of events: one up to and including 10 kt, two beyond.
    // Its sign sets the direction, but a raise is expected only where token 65 reads above token
    // 120 (0 against -100), and a lower only where it reads below (0 against 100).
    const Case cases[] = {
        {"exactly 10 kt fast: one raise", reference_kt + 10, 0, -100, {{vertical_speed_up, 0}}},
        {"more than 10 kt fast: two raises", reference_kt + 10.5, 0, -100,
         {{vertical_speed_up, 0}, {vertical_speed_up, 0}}},
        {"fast but already climbing faster than set: nothing", reference_kt + 5, 0, 100, {}},
        {"exactly 10 kt slow: one lower", reference_kt - 10, 0, 100, {{vertical_speed_down, 0}}},
        {"more than 10 kt slow: two lowers", reference_kt - 10.5, 0, 100,
         {{vertical_speed_down, 0}, {vertical_speed_down, 0}}},
        {"slow but already below the set speed: nothing", reference_kt - 5, 1000, 0, {}},
        {"on the reference: nothing", reference_kt, 0, 0, {}},
    };
    for (const Case& c : cases) {
        fresh_host();
        engage_ias();
        set(indicated_airspeed, c.airspeed_kt);
        set(vertical_speed, c.vs_reading);
        set(autopilot_vertical_speed, c.vs_setting);
        // Two steps at a steady speed settle the trend terms.
        set(tick_count, 100);
        // These frames cover ticks 100 to 113 with steps at 100 and 107, so the third step falls
        // due at 114, in the single frame checked below.
        frames(14);
        events();
        set(tick_count, 114);
        frames(1);
        EXPECT_EQ(events(), c.expected) << c.name;
    }
}

// Relies on pressing IAS before any frame has run, so `ias_reference` still has its initial value.
TEST_F(IasHoldTest, ReferenceIsTheAirspeedSampledOneUpdateBefore) {
    // Before the first sample the reference is 180 kt: 30 kt fast at 210.
    set(indicated_airspeed, 210);
    set(vertical_speed, 0);
    set(autopilot_vertical_speed, -100);
    set(autopilot_airspeed, 300);
    set(autopilot_altitude, 9000);
    set(altitude_hold_on, 0);
    panel();
    press(ias_button);
    set(altitude_hold_on, 1);
    events();
    frames(1);
    const Events first = events();
    // At 210 kt the initial 180 gives 30 kt fast and so two raises; the new 300 would have given
    // 90 kt slow and no raise. The events are counted, not compared as a whole, because the update
    // may send others.
    EXPECT_EQ(std::count(first.begin(), first.end(), std::pair<host::EventId, std::int32_t>{vertical_speed_up, 0}), 2);
    // Element 1 returns and shows the reference it worked with, still 180. Element 2 comes after
    // it in the tree and already returns the new 300, which element 1 can use only from the next
    // update.
    EXPECT_EQ(panel().state(1).values.at(0), 180);
    EXPECT_EQ(panel().state(1).text, "180");
    EXPECT_EQ(panel().state(2).values.at(0), 300);
}

}  // namespace
}  // namespace autopilot_test
