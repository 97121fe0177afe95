// The ADF and transponder heads through the panel host: decoding onto drums
// and knob rings, the identifier tone events of every update, the tuning
// rectangles with the hundreds limits, the power controls with their sound,
// lit digits, and the aircraft model behind the steps.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

constexpr const char* adf_gauge = "Pelmar_Instr!Pelmar_ADF";
constexpr const char* xpdr_gauge = "Pelmar_Instr!Pelmar_XPDR";

// Both registers are read digit by digit from hexadecimal. The frequency's low byte holds tens and
// units and its high byte the hundreds; the extension's low digit holds the tenths and its high
// byte the thousands. So 0x0379 with 0x0105 reads as 1379.5 kHz.
constexpr host::TokenId adf_frequency = 16;
constexpr host::TokenId adf_extension = 18;
constexpr host::TokenId transponder_code = 38;

// The ADF repeats one of these at each update, so a test that looks for other events has to empty
// the list with take_events() after frames() and before the click it measures.
constexpr host::EventId identifier_off = 0x1012C;
constexpr host::EventId identifier_on = 0x10131;
constexpr host::EventId hundreds_up = 0x10070;
constexpr host::EventId hundreds_down = 0x10082;
constexpr host::EventId tens_up = 0x10071;
constexpr host::EventId tens_down = 0x10083;
constexpr host::EventId units_up = 0x10072;
constexpr host::EventId units_down = 0x10084;
constexpr host::EventId tenths_up = 0x10396;
constexpr host::EventId tenths_down = 0x10395;

constexpr std::uint32_t click_wave = 10;
constexpr std::uint32_t panel_lit = host::image_flags::panel_lit;
constexpr std::uint32_t on_screen = host::image_flags::on_screen;

// Pelmar_ADF elements in tree order.
constexpr std::size_t tenths_drum = 1;
// Element 0 is the plate, so the children count from 1. These indices must match the order of the
// list in adf_makeup(), because state() and elements() look an element up by its position.
constexpr std::size_t decimal_point = 2;
constexpr std::size_t units_drum = 3;
constexpr std::size_t tens_drum = 4;
constexpr std::size_t hundreds_drum = 5;
constexpr std::size_t thousands_icon = 6;
constexpr std::size_t outer_ring = 7;
constexpr std::size_t middle_ring = 8;
constexpr std::size_t inner_knob = 9;
constexpr std::size_t tone_switch = 10;
constexpr std::size_t adf_lamp = 11;
constexpr std::size_t mode_knob = 12;
// The elements whose panel_lit flag follows the set's power. The three knob rings are left out
// because the set does not light them.
constexpr std::size_t adf_digit_elements[] = {tenths_drum, decimal_point, units_drum,
                                              tens_drum,   hundreds_drum, thousands_icon};

// Pelmar_XPDR elements in tree order.
constexpr std::size_t fourth_digit = 1;
constexpr std::size_t third_digit = 2;
constexpr std::size_t second_digit = 3;
constexpr std::size_t first_digit = 4;
constexpr std::size_t ident_switch = 5;
constexpr std::size_t xpdr_lamp = 6;
constexpr std::size_t on_off_switch = 7;

// A click position in whole pixels, measured from the gauge's top left corner. The element helpers
// further down take host::Point instead, so the two must be kept apart.
struct Point {
    int x;
    int y;
};

// The ADF has one label for off and another for on, so pressing the label of the present state
// changes nothing. The transponder has a single switch that toggles.
constexpr Point adf_off_label{148, 125};
constexpr Point adf_on_label{200, 113};
constexpr Point tone_toggle{182, 82};
// The hundreds can be stepped at the knob and at the display. Both places have names because the
// limits have to hold at each of them.
constexpr Point knob_hundreds_down{67, 130};
constexpr Point knob_hundreds_up{127, 130};
constexpr Point display_hundreds_down{80, 35};
constexpr Point display_hundreds_up{80, 73};

// Every tuning rectangle of the ADF with the event it sends.
const std::pair<Point, host::EventId> adf_tuning[] = {
    {{91, 130}, units_down},   {{103, 130}, units_up},  {{79, 130}, tens_down},    {{115, 130}, tens_up},
    {knob_hundreds_down, hundreds_down}, {knob_hundreds_up, hundreds_up},
    {{119, 25}, tenths_down},  {{119, 88}, tenths_up},  {{108, 35}, units_down},   {{108, 73}, units_up},
    {{94, 35}, tens_down},     {{94, 73}, tens_up},     {display_hundreds_down, hundreds_down},
    {display_hundreds_up, hundreds_up}, {{128, 35}, tenths_down}, {{128, 73}, tenths_up},
};

constexpr Point xpdr_power_switch{42, 40};
constexpr Point ident_button{222, 45};

// Every thumbwheel rectangle of the transponder: above steps up, below down.
const std::pair<Point, host::EventId> thumbwheels[] = {
    {{122, 83}, 0x10397}, {{122, 51}, 0x10073}, {{145, 83}, 0x10398}, {{145, 51}, 0x10074},
    {{168, 83}, 0x10399}, {{168, 51}, 0x10075}, {{191, 83}, 0x1039A}, {{191, 51}, 0x10076},
};

// The tests place a head, set tokens, press points, run frames() and then read element values or
// take the events sent. A new token value reaches the head with the next frame, while a click acts
// at once.
class AdfXpdrTest : public GaugeTest {
protected:
    double value(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(0); }
    // A drum has two channels: the first is fixed and the second carries the digit, so the digit
    // is values[1]. Icons and rings have one channel and are read with value(). Using at() makes a
    // wrong index throw instead of reading past the end.
    double drum(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(1); }
    bool lit(GaugeInstance& gauge, std::size_t element) {
        return (gauge.state(element).image_flags & panel_lit) != 0;
    }
    // Sends just the one mouse event named by flags. A press does not imply a release; tests that
    // need the release call this again with left_release.
    void press(GaugeInstance& gauge, Point point, std::uint32_t flags = host::mouse_flags::left_click) {
        click(gauge, point.x, point.y, flags);
    }
    // Click sounds played so far; the recording sound backend keeps every call.
    std::size_t plays() {
        // The count is a running total for the present host, so tests compare totals or take a
        // count beforehand. Checking the label here makes a wrong sound fail the test even when
        // the number of plays is right.
        const auto calls = host().sound_system().calls_of(panelhost::SoundOperation::play);
        for (const auto& call : calls) EXPECT_EQ(call.label, click_wave);
        return calls.size();
    }
    // Writes both halves of the frequency, since the head combines them. The head still works with
    // the old frequency until frames() has run.
    void tune_adf(double khz_register, double extension) {
        set(adf_frequency, khz_register);
        set(adf_extension, extension);
    }
};

// ---------------------------------------------------------------------------
// The heads' records

namespace makeup = gauge_makeup;
using makeup::Element;
using makeup::Mouse;

// The host marks what it shows and the set lights its digits while on, so
// those two flags are left out of the elements' records below the plate.
constexpr std::uint32_t shown_or_lit = on_screen | panel_lit;
// One failure record serves a whole head.
const makeup::Failures head_failure = {{20, 3}};

Element plate(std::uint32_t image) {
    // Only the on_screen mark is ignored here. Unlike the elements below it, the plate must also
    // match in its panel_lit flag.
    return {.depth = 0, .kind = host::ElementKind::static_image, .image = image, .position = {0, 0}, .flags = 0x3,
            .ignored_flags = on_screen, .what = "plate"};
}

// A digit drum, turned by the module from 0 to 10 and masked by the next image.
Element drum(const char* what, std::size_t depth, std::uint32_t image, host::Point at, host::TokenId source,
             host::Size size) {
    // The digit travels on the second channel, which is why the first pair of ranges is 0 to 0 and
    // the second 0 to 10. The mask is the image that follows the drum's own, for example 1261 for
    // 1260.
    return {.depth = depth, .kind = host::ElementKind::moving_image, .image = image, .position = at, .flags = 0x83,
            .failures = head_failure, .channels = {{0}, {source, 0, true}}, .ranges = {0, 0, 0, 10},
            .mask = image + 1, .size = size, .ignored_flags = shown_or_lit, .failure_record = 1, .what = what};
}

Element icon(const char* what, std::size_t depth, std::uint32_t image, host::Point at, std::uint32_t flags,
             const makeup::Failures& failures, makeup::Channel source, std::uint32_t images,
             std::optional<host::Size> size = {}) {
    // An icon without failures points at record 0; one with failures points at record 1, as the
    // drums do. The caller therefore passes either an empty list or head_failure and does not
    // choose the number.
    return {.depth = depth, .kind = host::ElementKind::icon, .image = image, .position = at, .flags = flags,
            .failures = failures, .channels = {source}, .image_count = images, .size = size,
            .ignored_flags = shown_or_lit, .failure_record = failures.empty() ? 0 : 1, .what = what};
}

// An ADF knob ring, turned by the module about its centre.
Element ring(const char* what, std::size_t depth, std::uint32_t image, host::Size size, host::Point pivot,
             std::vector<makeup::Row> table) {
    // All rings turn about the same gauge point, {97, 131}, and their pivots are half their image
    // size. The table rows lie on the vertical line through that point: for the outer ring, 131 -
    // 30 = 101 is the top at value 0 and 131 + 30 = 161 the bottom at value 5.
    return {.depth = depth, .kind = host::ElementKind::needle, .image = image, .position = {97, 131}, .flags = 0x83,
            .channels = {{adf_frequency, 0, true}}, .pivot = pivot, .table = std::move(table), .size = size,
            .ignored_flags = shown_or_lit, .what = what};
}

constexpr auto parent_rect = host::MouseRectKind::parent;
constexpr auto child_rect = host::MouseRectKind::child;
constexpr auto end_of_parent = host::MouseRectKind::end_of_parent;
constexpr auto end_of_list = host::MouseRectKind::end;
constexpr std::int32_t no_cursor = host::cursor::none;
constexpr std::int32_t hand = host::cursor::hand;
constexpr std::int32_t down = host::cursor::down_arrow;
constexpr std::int32_t up = host::cursor::up_arrow;
constexpr std::uint32_t single = host::mouse_flags::left_click;
// The stepping rectangles react to press and release, so one full click by a user sends two steps.
// Switches use single and react to the press alone.
constexpr std::uint32_t step = host::mouse_flags::left_click | host::mouse_flags::left_release;

makeup::Makeup adf_makeup() {
    // The rings stand 0 straight above their pivot and 5 below it.
    const std::vector<Element> elements = {
        plate(1220),
        drum("tenths drum", 1, 1260, {121, 45}, adf_extension, {14, 275}),
        icon("decimal point", 2, 1280, {116, 45}, 0x83, head_failure, {0, 0, true}, 1),
        drum("units drum", 3, 1260, {102, 45}, adf_frequency, {14, 275}),
        drum("tens drum", 4, 1260, {88, 45}, 0, {14, 275}),
        drum("hundreds drum", 5, 1260, {74, 45}, adf_frequency, {14, 275}),
        icon("thousands digit", 6, 1270, {60, 45}, 0x83, head_failure, {adf_frequency, 0, true}, 2),
        ring("outer ring", 7, 1250, {60, 60}, {30, 30}, {{{97, 101}, 0}, {{97, 161}, 5}}),
        ring("middle ring", 8, 1240, {46, 46}, {23, 23}, {{{97, 108}, 0}, {{97, 154}, 5}}),
        ring("inner knob", 9, 1230, {32, 32}, {16, 16}, {{{97, 101}, 0}, {{97, 161}, 5}}),
        icon("TONE switch", 10, 1310, {170, 74}, 0x3, {}, {880, 0, true}, 2),
        icon("power lamp", 11, 1300, {90, 11}, 0x7, head_failure, {0, 0, true}, 1, {{12, 12}}),
        icon("mode knob", 12, 1290, {157, 122}, 0x3, {}, {0, 0, true}, 2, {{54, 54}}),
    };
    // Boxes inside a nested parent count from that parent's corner: the TONE child at {0, 0}
    // covers 170 to 194 across and 74 to 90 down. The small tenths boxes at x 121 lie wholly
    // within the larger ones at x 117, or overlap them; both of a pair send the same event, so a
    // click in the shared area gives the same step.
    const std::vector<Mouse> mouse = {
        {parent_rect, {0, 0, 0, 0}, no_cursor, 0xA709},
        {child_rect, {135, 117, 27, 17}, hand, 0, single, 0, true},
        {child_rect, {187, 105, 27, 17}, hand, 0, single, 0, true},
        {parent_rect, {60, 45, 75, 33}, no_cursor, 0xAA56},
        {end_of_parent},
        {parent_rect, {61, 115, 72, 32}, no_cursor, 0xAA55},
        {end_of_parent},
        {child_rect, {85, 115, 12, 32}, down, 0, step, 0, true},
        {child_rect, {97, 115, 12, 32}, up, 0, step, 0, true},
        {child_rect, {73, 115, 12, 32}, down, 0, step, 0, true},
        {child_rect, {109, 115, 12, 32}, up, 0, step, 0, true},
        {child_rect, {61, 115, 12, 32}, down, 0, step, 0, true},
        {child_rect, {121, 115, 12, 32}, up, 0, step, 0, true},
        {parent_rect, {170, 74, 24, 16}, no_cursor, 0xAA57},
        {child_rect, {0, 0, 24, 16}, hand, 0, single, 0, true},
        {end_of_parent},
        {child_rect, {117, 23, 18, 18}, down, 0, step, 0, true},
        {child_rect, {117, 74, 18, 18}, up, 0, step, 0, true},
        {child_rect, {102, 31, 14, 10}, down, 0, step, 0, true},
        {child_rect, {102, 69, 14, 10}, up, 0, step, 0, true},
        {child_rect, {88, 31, 14, 10}, down, 0, step, 0, true},
        {child_rect, {88, 69, 14, 10}, up, 0, step, 0, true},
        {child_rect, {74, 31, 14, 10}, down, 0, step, 0, true},
        {child_rect, {74, 69, 14, 10}, up, 0, step, 0, true},
        {child_rect, {121, 31, 14, 10}, down, 0, step, 0, true},
        {child_rect, {121, 69, 14, 10}, up, 0, step, 0, true},
        {end_of_parent},
        {end_of_list},
    };
    return {.name = adf_gauge, .elements = elements, .mouse = mouse, .callback = true, .pixels = {{362, 192}}};
}

// The drums are listed from the fourth digit to the first, while the thumbwheel rectangles run
// from the first to the fourth. The third digit names source 0, yet the code test expects it to
// follow the code like the others, so its value has to come from the module.
makeup::Makeup xpdr_makeup() {
    const std::vector<Element> elements = {
        plate(4110),
        drum("fourth digit", 1, 4120, {187, 59}, transponder_code, {9, 187}),
        drum("third digit", 2, 4120, {164, 59}, 0, {9, 187}),
        drum("second digit", 3, 4120, {141, 59}, transponder_code, {9, 187}),
        drum("first digit", 4, 4120, {118, 59}, transponder_code, {9, 187}),
        icon("IDENT switch", 5, 4150, {209, 29}, 0x3, head_failure, {0, 0, false}, 2),
        icon("power lamp", 6, 4140, {53, 79}, 0x7, head_failure, {0, 0, true}, 1, {{12, 12}}),
        icon("ON/OFF switch", 7, 4130, {28, 9}, 0x3, {}, {0, 0, true}, 2, {{28, 68}}),
    };
    // Each thumbwheel is 23 pixels wide, the same as the spacing of the drums. The first covers x
    // 111 to 134, around the drum at 118, with its upper box stepping up and its lower box
    // stepping down.
    const std::vector<Mouse> mouse = {
        {parent_rect, {0, 0, 0, 0}, no_cursor, 0xA70A},
        {child_rect, {30, 13, 24, 60}, hand, 0, single, 0, true},
        {parent_rect, {118, 59, 78, 17}, no_cursor, 0xAA62},
        {end_of_parent},
        {child_rect, {111, 76, 23, 15}, down, 0, step, 0, true},
        {child_rect, {111, 44, 23, 15}, up, 0, step, 0, true},
        {child_rect, {134, 76, 23, 15}, down, 0, step, 0, true},
        {child_rect, {134, 44, 23, 15}, up, 0, step, 0, true},
        {child_rect, {157, 76, 23, 15}, down, 0, step, 0, true},
        {child_rect, {157, 44, 23, 15}, up, 0, step, 0, true},
        {child_rect, {180, 76, 23, 15}, down, 0, step, 0, true},
        {child_rect, {180, 44, 23, 15}, up, 0, step, 0, true},
        {parent_rect, {209, 29, 26, 32}, no_cursor, 0xAA65},
        {child_rect, {0, 0, 26, 32}, hand, 0, single, 0, true},
        {end_of_parent},
        {end_of_parent},
        {end_of_list},
    };
    return {.name = xpdr_gauge, .elements = elements, .mouse = mouse, .callback = true, .pixels = {{261, 99}}};
}

TEST_F(AdfXpdrTest, AdfIsMadeAsListed) {
    makeup::expect_made_as_listed(place(adf_gauge), adf_makeup());
}

TEST_F(AdfXpdrTest, TransponderIsMadeAsListed) {
    makeup::expect_made_as_listed(place(xpdr_gauge), xpdr_makeup());
}

// ---------------------------------------------------------------------------
// ADF

TEST_F(AdfXpdrTest, AdfDigitsAndRingsShowTheDecodedFrequency) {
    // The outer ring counts whole hundreds including the thousands, so 1379.5 kHz gives 13 where
    // the hundreds drum shows 3. The middle ring and inner knob take the same digits as the tens
    // and units drums.
    struct Case {
        double frequency;
        double extension;
        double tenths, units, tens, hundreds, thousands, outer;
    };
    const Case cases[] = {
        {0x0379, 0x0105, 5, 9, 7, 3, 1, 13},  // 1379.5 kHz
        {0x0379, 0x0005, 5, 9, 7, 3, 0, 3},   // 379.5 kHz
        {0x0199, 0, 0, 9, 9, 1, 0, 1},
        {0x0700, 0x0109, 9, 0, 0, 7, 1, 17},
        // The hundreds are the whole high byte: 0x0A50 is 1050 kHz.
        {0x0A50, 0, 0, 0, 5, 0, 1, 10},
    };
    // The head stays off throughout this test, so it also requires the digits and rings to follow
    // the frequency without power.
    GaugeInstance& adf = place(adf_gauge);
    for (const Case& c : cases) {
        // The trace prints the raw registers in decimal: 0x0379 appears as 889.000000, not 379.
        SCOPED_TRACE(std::to_string(c.frequency) + " / " + std::to_string(c.extension));
        tune_adf(c.frequency, c.extension);
        frames();
        EXPECT_EQ(drum(adf, tenths_drum), c.tenths);
        EXPECT_EQ(drum(adf, units_drum), c.units);
        EXPECT_EQ(drum(adf, tens_drum), c.tens);
        EXPECT_EQ(drum(adf, hundreds_drum), c.hundreds);
        EXPECT_EQ(value(adf, thousands_icon), c.thousands);
        EXPECT_EQ(value(adf, outer_ring), c.outer);
        EXPECT_EQ(value(adf, middle_ring), c.tens);
        EXPECT_EQ(value(adf, inner_knob), c.units);
        EXPECT_EQ(value(adf, decimal_point), 0);
    }
}

TEST_F(AdfXpdrTest, AdfSendsTheToneEventsOnEveryUpdateForEachPowerAndToneState) {
    GaugeInstance& adf = place(adf_gauge);
    EXPECT_EQ(take_events(), (Events{{identifier_off, 0}}));  // install: off, tone off

    // The number of events depends on both switches: two when power and tone agree, one when they
    // differ. Only with both on is it the identifier_on event. The lamp reads -1 while off and 0,
    // its single image, while on.
    struct Case {
        const char* what;
        Events per_update;
        double tone_image, mode_image, lamp;
    };
    // Reached in this order by clicking: TONE, ADF, TONE.
    const Case cases[] = {
        {"off, tone off", {{identifier_off, 0}, {identifier_off, 0}}, 0, 0, -1},
        {"off, tone on", {{identifier_off, 0}}, 1, 0, -1},
        {"on, tone on", {{identifier_on, 0}, {identifier_on, 0}}, 1, 1, 0},
        {"on, tone off", {{identifier_off, 0}}, 0, 1, 0},
    };
    // The first case is the state after install and needs no click, so steps[i - 1] leads to case
    // i. The order matters because each click builds on the state before it.
    const Point steps[] = {tone_toggle, adf_on_label, tone_toggle};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (i > 0) press(adf, steps[i - 1]);
        // Drops what the install, the click or the case before has left, so that the loop sees the
        // events of its own frames only.
        take_events();
        // The second frame shows that the events are repeated at each update and not sent just
        // once after a change.
        for (int frame = 0; frame < 2; ++frame) {
            frames();
            EXPECT_EQ(take_events(), cases[i].per_update);
        }
        EXPECT_EQ(value(adf, tone_switch), cases[i].tone_image);
        EXPECT_EQ(value(adf, mode_knob), cases[i].mode_image);
        EXPECT_EQ(value(adf, adf_lamp), cases[i].lamp);
    }
    EXPECT_EQ(plays(), 3u);
}

TEST_F(AdfXpdrTest, AdfPowerLabelsSoundOnlyOnAChangeAndTheToneAlways) {
    GaugeInstance& adf = place(adf_gauge);
    frames();
    struct Step {
        Point where;
        // A running total: an unchanged number from one step to the next means that the click was
        // silent. The last step expects the TONE switch to sound although the set is off.
        std::size_t sounds_after;
        double mode_image;
    };
    const Step steps[] = {
        {adf_off_label, 0, 0}, {adf_on_label, 1, 1}, {adf_on_label, 1, 1},
        {adf_off_label, 2, 0}, {adf_off_label, 2, 0}, {tone_toggle, 3, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        press(adf, steps[i].where);
        frames();
        EXPECT_EQ(plays(), steps[i].sounds_after) << "step " << i;
        EXPECT_EQ(value(adf, mode_knob), steps[i].mode_image) << "step " << i;
    }
}

TEST_F(AdfXpdrTest, AdfTuningRectanglesSendTheirStepOnlyWhileOn) {
    GaugeInstance& adf = place(adf_gauge);
    // 379 kHz lies between the two hundreds limits, so neither limit can hold back a step and be
    // mistaken for the effect of the power switch.
    tune_adf(0x0379, 0);
    frames();
    take_events();
    for (const auto& [point, event] : adf_tuning) {
        press(adf, point);
        EXPECT_TRUE(take_events().empty()) << point.x << "," << point.y;
    }
    // The events are not emptied and no frame runs before the first tuning press. The test thus
    // also requires that switching on sends no event itself and that the rectangles work at once.
    press(adf, adf_on_label);
    for (const auto& [point, event] : adf_tuning) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        press(adf, point);
        EXPECT_EQ(take_events(), (Events{{event, 0}}));
        press(adf, point, host::mouse_flags::left_release);
        EXPECT_EQ(take_events(), (Events{{event, 0}}));
    }
    EXPECT_EQ(plays(), 1u);  // the ADF label only: tuning is silent
}

TEST_F(AdfXpdrTest, AdfHundredsStopAt1600AndBelow200) {
    // Up is refused from 1600 and down below 200. The cases at 1099 and 1000 have a hundreds
    // register of 0 and must still step down, so the limit has to include the thousands, given
    // here by 256 (0x0100) in the extension.
    struct Case {
        const char* what;
        double frequency, extension;
        bool up;
        bool sends;
    };
    const Case cases[] = {
        {"up at 1699", 0x0699, 256, true, false},
        {"up at 1600", 0x0600, 256, true, false},
        {"up at 1599", 0x0599, 256, true, true},
        {"up at 999", 0x0999, 0, true, true},
        {"down at 199", 0x0199, 0, false, false},
        {"down at 299", 0x0299, 0, false, true},
        {"down at 1099", 0x0099, 256, false, true},
        {"down at 1000", 0x0000, 256, false, true},
    };
    GaugeInstance& adf = place(adf_gauge);
    press(adf, adf_on_label);
    for (const Case& c : cases) {
        for (Point point : c.up ? std::vector<Point>{knob_hundreds_up, display_hundreds_up}
                                : std::vector<Point>{knob_hundreds_down, display_hundreds_down}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(point.x) + "," + std::to_string(point.y));
            tune_adf(c.frequency, c.extension);
            // The limit is tested against the frequency of the last update, so a frame must follow
            // the tuning. That frame also sends a tone event, which is cleared before the press.
            frames();
            take_events();
            press(adf, point);
            const Events expected = c.sends ? Events{{c.up ? hundreds_up : hundreds_down, 0}} : Events{};
            EXPECT_EQ(take_events(), expected);
        }
    }
}

TEST_F(AdfXpdrTest, AdfHundredsTestTheFrequencyOfTheLastUpdateNotTheToken) {
    GaugeInstance& adf = place(adf_gauge);
    press(adf, adf_on_label);
    tune_adf(0x0599, 256);  // 1599 on the last update
    frames();
    take_events();
    tune_adf(0x0699, 256);  // 1699 in the token, not yet seen
    // The head still holds 1599, below the limit, so the step goes out although the token already
    // reads 1699. After the next frame the same press is refused.
    press(adf, knob_hundreds_up);
    EXPECT_EQ(take_events(), (Events{{hundreds_up, 0}}));
    frames();
    take_events();
    press(adf, knob_hundreds_up);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(AdfXpdrTest, AdfDigitsAreLitOnlyWhileOn) {
    GaugeInstance& adf = place(adf_gauge);
    tune_adf(0x0379, 0x0105);
    // Setting the mark by hand gives the check below something to prove: it can read 0 only if the
    // mark was cleared during the frame.
    for (std::size_t e : adf_digit_elements) adf.elements()[e]->image_flags |= on_screen;
    frames();
    for (std::size_t e : adf_digit_elements) {
        EXPECT_FALSE(lit(adf, e)) << e;
        EXPECT_EQ(adf.state(e).image_flags & on_screen, 0u) << e;
    }
    // The drums keep turning while dark: 9 is the units digit of 1379.5.
    EXPECT_EQ(drum(adf, units_drum), 9);
    press(adf, adf_on_label);
    frames();
    for (std::size_t e : adf_digit_elements) EXPECT_TRUE(lit(adf, e)) << e;
    // The knob rings are not lit by the set.
    EXPECT_EQ(adf.state(outer_ring).image_flags & panel_lit, 0u);
}

// ---------------------------------------------------------------------------
// Transponder

TEST_F(AdfXpdrTest, TransponderThumbwheelsShowTheCode) {
    // Each hexadecimal digit of the code is one wheel, the highest being the first: 0x1234 shows
    // 1, 2, 3, 4. Codes with a zero in front, such as 0x0007, still set all four.
    struct Case {
        double code;
        double first, second, third, fourth;
    };
    const Case cases[] = {
        {0x7700, 7, 7, 0, 0},
        {0x1200, 1, 2, 0, 0},
        {0x1234, 1, 2, 3, 4},
        {0x0007, 0, 0, 0, 7},
    };
    GaugeInstance& xpdr = place(xpdr_gauge);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        set(transponder_code, c.code);
        frames();
        EXPECT_EQ(drum(xpdr, first_digit), c.first);
        EXPECT_EQ(drum(xpdr, second_digit), c.second);
        EXPECT_EQ(drum(xpdr, third_digit), c.third);
        EXPECT_EQ(drum(xpdr, fourth_digit), c.fourth);
    }
}

TEST_F(AdfXpdrTest, TransponderStepsOnlyWhileOnAndItsSwitchToggles) {
    GaugeInstance& xpdr = place(xpdr_gauge);
    set(transponder_code, 0x1200);
    frames();
    // A frame has run by now, so this covers the update as well as the install. The ADF, by
    // contrast, sends its tone event on both occasions.
    EXPECT_TRUE(take_events().empty());  // install sends nothing
    EXPECT_EQ(value(xpdr, on_off_switch), 0);
    EXPECT_EQ(value(xpdr, xpdr_lamp), -1);
    for (const auto& [point, event] : thumbwheels) {
        press(xpdr, point);
        EXPECT_TRUE(take_events().empty()) << point.x << "," << point.y;
    }
    EXPECT_EQ(plays(), 0u);

    press(xpdr, xpdr_power_switch);
    frames();
    EXPECT_EQ(value(xpdr, on_off_switch), 1);
    EXPECT_EQ(value(xpdr, xpdr_lamp), 0);
    for (const auto& [point, event] : thumbwheels) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        press(xpdr, point);
        EXPECT_EQ(take_events(), (Events{{event, 0}}));
        press(xpdr, point, host::mouse_flags::left_release);
        EXPECT_EQ(take_events(), (Events{{event, 0}}));
    }
    EXPECT_EQ(plays(), 1u);  // thumbwheels are silent

    // The same rectangle now switches off. It sounds in both directions, hence the second play,
    // and the thumbwheels are dead again at once.
    press(xpdr, xpdr_power_switch);
    frames();
    EXPECT_EQ(value(xpdr, on_off_switch), 0);
    EXPECT_EQ(plays(), 2u);
    press(xpdr, thumbwheels[0].first);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(AdfXpdrTest, TransponderIdentDoesNothing) {
    GaugeInstance& xpdr = place(xpdr_gauge);
    press(xpdr, xpdr_power_switch);
    frames();
    take_events();
    // The power switch has already sounded, so the check compares with this count and not with
    // zero.
    const std::size_t played = plays();
    const auto result = click(xpdr, ident_button.x, ident_button.y);
    // Calls click() directly because press() drops the result. Seeing that the rectangle's
    // function ran shows that the click reached the switch, so the lack of events, sound and
    // movement is not just a missed target.
    EXPECT_TRUE(result.called_function);
    frames();
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(plays(), played);
    EXPECT_EQ(value(xpdr, ident_switch), 0);
    EXPECT_EQ(xpdr.state(ident_switch).image_id, 4150u);
    // The help comes from the parent rectangle around the switch; the child that takes the click
    // has no help id of its own.
    EXPECT_EQ(host().hover(xpdr, ident_button.x, ident_button.y).help_id, 0xAA65u);
}

TEST_F(AdfXpdrTest, TransponderDigitsAreLitOnlyWhileOn) {
    GaugeInstance& xpdr = place(xpdr_gauge);
    set(transponder_code, 0x7700);
    // As in the ADF test, the marks are set by hand so that their clearing during the frame can be
    // seen.
    for (std::size_t e : {first_digit, second_digit, third_digit, fourth_digit})
        xpdr.elements()[e]->image_flags |= on_screen;
    frames();
    for (std::size_t e : {first_digit, second_digit, third_digit, fourth_digit}) {
        EXPECT_FALSE(lit(xpdr, e)) << e;
        EXPECT_EQ(xpdr.state(e).image_flags & on_screen, 0u) << e;
    }
    EXPECT_EQ(drum(xpdr, first_digit), 7);
    press(xpdr, xpdr_power_switch);
    frames();
    for (std::size_t e : {first_digit, second_digit, third_digit, fourth_digit}) EXPECT_TRUE(lit(xpdr, e)) << e;
}

// ---------------------------------------------------------------------------
// Click sounds

TEST_F(AdfXpdrTest, EachHeadHoldsItsClickFromInstallToRemoval) {
    GaugeInstance& adf = place(adf_gauge);
    GaugeInstance& xpdr = place(xpdr_gauge);
    // Two heads give two devices and two buffers: each opens its own at install, before any click,
    // and shares nothing with the other.
    EXPECT_EQ(host().sound_system().device_count(), 2u);
    EXPECT_EQ(host().sound_system().buffer_count(), 2u);
    press(adf, adf_on_label);
    press(xpdr, xpdr_power_switch);
    // The sounds are listed in the order they were played, so the ADF, pressed first, is entry 0.
    // The assertion stops the test before the indexing if an entry is absent.
    ASSERT_EQ(host().sounds().size(), 2u);
    EXPECT_EQ(host().sounds()[0].gauge, adf.id());
    EXPECT_EQ(host().sounds()[1].gauge, xpdr.id());
    // Removing the heads one at a time shows that each releases its own buffer and leaves the
    // other head's in place.
    host().remove(adf);
    EXPECT_EQ(host().sound_system().buffer_count(), 1u);
    host().remove(xpdr);
    EXPECT_EQ(host().sound_system().buffer_count(), 0u);
    EXPECT_EQ(host().sound_system().device_count(), 0u);
}

TEST_F(AdfXpdrTest, WithoutTheirClickSoundTheHeadsStillAct) {
    using panelhost::SoundOperation;
    for (SoundOperation failing : {SoundOperation::create_device, SoundOperation::create_buffer,
                                   SoundOperation::play}) {
        // Each failure gets a fresh host, so no head or failure from the round before remains. The
        // failure has to be set before place(), because the device and buffer are created at
        // install.
        reset_host(options());
        host().sound_system().fail(failing);
        SCOPED_TRACE(panelhost::sound_operation_name(failing));
        GaugeInstance& adf = place(adf_gauge);
        GaugeInstance& xpdr = place(xpdr_gauge);
        press(adf, adf_on_label);
        press(adf, tone_toggle);
        press(xpdr, xpdr_power_switch);
        frames();
        EXPECT_EQ(value(adf, mode_knob), 1);
        EXPECT_EQ(value(adf, tone_switch), 1);
        EXPECT_EQ(value(xpdr, on_off_switch), 1);
        // Also holds when only the play call fails: a sound that did not start is not listed as a
        // sound.
        EXPECT_TRUE(host().sounds().empty());
    }
}

// ---------------------------------------------------------------------------
// With the aircraft model

TEST_F(AdfXpdrTest, AircraftModelStepsTheAdfAndTheCode) {
    auto o = options();
    o.aircraft_model = true;
    // The option takes effect through the new host, so the reset comes before the heads are
    // placed. With the model present, the events sent by the heads change the tokens they read,
    // which closes the loop.
    reset_host(o);
    GaugeInstance& adf = place(adf_gauge);
    GaugeInstance& xpdr = place(xpdr_gauge);
    tune_adf(0x0599, 0x0109);  // 1599.9 kHz
    set(transponder_code, 0x7077);
    press(adf, adf_on_label);
    press(xpdr, xpdr_power_switch);
    // The heads must see the starting values first, since the hundreds limit uses the frequency of
    // the last update: 1599 still allows one step up.
    frames();

    press(adf, knob_hundreds_up);
    // Brings the stepped 1699.9 kHz back to the head. Without this frame it would still hold 1599
    // and let the next hundreds step through.
    frames();
    EXPECT_EQ(value(adf, thousands_icon), 1);
    EXPECT_EQ(drum(adf, hundreds_drum), 6);
    press(adf, knob_hundreds_up);  // stops at 1600
    press(adf, {128, 73});         // tenths up wraps within the digit
    press(adf, {108, 73});         // units up wraps within the digit
    frames();
    EXPECT_EQ(drum(adf, hundreds_drum), 6);
    EXPECT_EQ(drum(adf, tenths_drum), 0);
    EXPECT_EQ(drum(adf, units_drum), 0);
    // Units going from 9 to 0 must not carry into the tens. The result is 1690.0 kHz, from 1699.9
    // with tenths and units each wrapped.
    EXPECT_EQ(drum(adf, tens_drum), 9);

    press(xpdr, thumbwheels[1].first);  // first digit up: 7 wraps to 0
    press(xpdr, thumbwheels[6].first);  // fourth digit down: 7 to 6
    frames();
    // The code goes from 7077 to 0076: each wheel changes its own digit and leaves its neighbours
    // alone.
    EXPECT_EQ(drum(xpdr, first_digit), 0);
    EXPECT_EQ(drum(xpdr, fourth_digit), 6);
    EXPECT_EQ(drum(xpdr, third_digit), 7);
}

}  // namespace
