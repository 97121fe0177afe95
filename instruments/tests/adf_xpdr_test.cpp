// The ADF and transponder heads through the panel host: decoding onto drums
// and knob rings, the identifier tone events of every update, the tuning
// rectangles with the hundreds limits, the power controls with their sound,
// lit digits, and the aircraft model behind the steps.
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

constexpr const char* adf_gauge = "Pelmar_Instr!Pelmar_ADF";
constexpr const char* xpdr_gauge = "Pelmar_Instr!Pelmar_XPDR";

constexpr host::TokenId adf_frequency = 16;
constexpr host::TokenId adf_extension = 18;
constexpr host::TokenId transponder_code = 38;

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

struct Point {
    int x;
    int y;
};

constexpr Point adf_off_label{148, 125};
constexpr Point adf_on_label{200, 113};
constexpr Point tone_toggle{182, 82};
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

class AdfXpdrTest : public GaugeTest {
protected:
    double value(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(0); }
    double drum(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(1); }
    bool lit(GaugeInstance& gauge, std::size_t element) {
        return (gauge.state(element).image_flags & panel_lit) != 0;
    }
    void press(GaugeInstance& gauge, Point point, std::uint32_t flags = host::mouse_flags::left_click) {
        click(gauge, point.x, point.y, flags);
    }
    // Click sounds played so far; the recording sound backend keeps every call.
    std::size_t plays() {
        const auto calls = host().sound_system().calls_of(panelhost::SoundOperation::play);
        for (const auto& call : calls) EXPECT_EQ(call.label, click_wave);
        return calls.size();
    }
    void tune_adf(double khz_register, double extension) {
        set(adf_frequency, khz_register);
        set(adf_extension, extension);
    }
};

// ---------------------------------------------------------------------------
// The heads' records

// One element below a head's background, in tree order.
struct ElementRow {
    const char* what;
    host::ElementKind kind;
    std::uint32_t image;
    int x, y;
    std::uint32_t flags;
    bool failure;            // the head's failure record {20, 3}
    host::TokenId source;    // declared on the element (a drum's vertical channel)
    std::uint32_t images;    // icons: how many images; 0 for an icon without a callback
    int width, height;       // the image's size where it matters, 0 otherwise
};

constexpr auto drum_kind = host::ElementKind::moving_image;
constexpr auto icon_kind = host::ElementKind::icon;
constexpr auto needle_kind = host::ElementKind::needle;

const ElementRow adf_rows[] = {
    {"tenths drum", drum_kind, 1260, 121, 45, 0x83, true, adf_extension, 0, 14, 275},
    {"decimal point", icon_kind, 1280, 116, 45, 0x83, true, 0, 1, 0, 0},
    {"units drum", drum_kind, 1260, 102, 45, 0x83, true, adf_frequency, 0, 14, 275},
    {"tens drum", drum_kind, 1260, 88, 45, 0x83, true, 0, 0, 14, 275},
    {"hundreds drum", drum_kind, 1260, 74, 45, 0x83, true, adf_frequency, 0, 14, 275},
    {"thousands digit", icon_kind, 1270, 60, 45, 0x83, true, adf_frequency, 2, 0, 0},
    {"outer ring", needle_kind, 1250, 97, 131, 0x83, false, adf_frequency, 0, 60, 60},
    {"middle ring", needle_kind, 1240, 97, 131, 0x83, false, adf_frequency, 0, 46, 46},
    {"inner knob", needle_kind, 1230, 97, 131, 0x83, false, adf_frequency, 0, 32, 32},
    {"TONE switch", icon_kind, 1310, 170, 74, 0x3, false, 880, 2, 0, 0},
    {"power lamp", icon_kind, 1300, 90, 11, 0x7, true, 0, 1, 12, 12},
    {"mode knob", icon_kind, 1290, 157, 122, 0x3, false, 0, 2, 54, 54},
};

const ElementRow xpdr_rows[] = {
    {"fourth digit", drum_kind, 4120, 187, 59, 0x83, true, transponder_code, 0, 9, 187},
    {"third digit", drum_kind, 4120, 164, 59, 0x83, true, 0, 0, 9, 187},
    {"second digit", drum_kind, 4120, 141, 59, 0x83, true, transponder_code, 0, 9, 187},
    {"first digit", drum_kind, 4120, 118, 59, 0x83, true, transponder_code, 0, 9, 187},
    {"IDENT switch", icon_kind, 4150, 209, 29, 0x3, true, 0, 0, 0, 0},
    {"power lamp", icon_kind, 4140, 53, 79, 0x7, true, 0, 1, 12, 12},
    {"ON/OFF switch", icon_kind, 4130, 28, 9, 0x3, false, 0, 2, 28, 68},
};

// The ADF knob rings: pivot and the two rows, 0 straight above and 5 below.
struct Ring {
    std::size_t element;
    int pivot;
    int top_y, bottom_y;
};
const Ring adf_rings[] = {
    {outer_ring, 30, 101, 161},
    {middle_ring, 23, 108, 154},
    {inner_knob, 16, 101, 161},
};

void expect_head(GaugeInstance& head, std::uint32_t background, int width, int height,
                 const ElementRow* rows, std::size_t row_count) {
    EXPECT_EQ(head.header().version, host::header_version_800);
    EXPECT_EQ(head.header().size_mm, 100u);
    EXPECT_NE(head.header().callback, nullptr);
    ASSERT_EQ(head.elements().size(), row_count + 1);
    const host::ElementHeader& plate = *head.elements()[0];
    EXPECT_EQ(plate.kind, host::ElementKind::static_image);
    EXPECT_EQ(plate.image_id, background);
    EXPECT_EQ(plate.position.x, 0);
    EXPECT_EQ(plate.position.y, 0);
    EXPECT_EQ(plate.image_flags & ~on_screen, 0x3u);
    EXPECT_EQ(head.pixel_size().width, width);
    EXPECT_EQ(head.pixel_size().height, height);
    const host::FailureRecord* record = nullptr;
    for (std::size_t i = 0; i < row_count; ++i) {
        const ElementRow& row = rows[i];
        SCOPED_TRACE(row.what);
        const std::size_t index = i + 1;
        const host::ElementHeader& element = *head.elements()[index];
        EXPECT_EQ(head.state(index).depth, index) << "each element's list holds the next one";
        EXPECT_EQ(element.kind, row.kind);
        EXPECT_EQ(element.image_id, row.image);
        EXPECT_EQ(element.position.x, row.x);
        EXPECT_EQ(element.position.y, row.y);
        EXPECT_EQ(element.image_flags & ~(on_screen | panel_lit), row.flags);
        if (row.width != 0) {
            EXPECT_EQ(element.image_size.width, row.width);
            EXPECT_EQ(element.image_size.height, row.height);
        }
        if (row.failure) {
            ASSERT_NE(element.failures, nullptr);
            EXPECT_EQ(element.failures[0].key, 20u);
            EXPECT_EQ(element.failures[0].action, 3u);
            EXPECT_EQ(element.failures[1].key, 0u);
            EXPECT_EQ(element.failures[1].action, 0u);
            if (record == nullptr) record = element.failures;
            EXPECT_EQ(element.failures, record) << "one record for the head";
        } else {
            EXPECT_EQ(element.failures, nullptr);
        }
        if (row.kind == drum_kind) {
            const auto& drum = head.element<host::MovingImageElement>(index);
            EXPECT_EQ(drum.mask_id, row.image + 1);
            EXPECT_EQ(drum.source_y.id, row.source);
            EXPECT_EQ(drum.source_x.id, 0u);
            EXPECT_EQ(drum.y.min, 0);
            EXPECT_EQ(drum.y.max, 10);
            EXPECT_EQ(drum.x.min, 0);
            EXPECT_EQ(drum.x.max, 0);
            EXPECT_EQ(drum.callback_x, nullptr);
            EXPECT_NE(drum.callback_y, nullptr);
        } else if (row.kind == icon_kind) {
            const auto& icon = head.element<host::IconElement>(index);
            EXPECT_EQ(icon.source.id, row.source);
            EXPECT_EQ(icon.image_count, row.images == 0 ? 2u : row.images);
            EXPECT_EQ(icon.callback != nullptr, row.images != 0);
        } else if (row.kind == needle_kind) {
            const auto& needle = head.element<host::NeedleElement>(index);
            EXPECT_EQ(needle.source.id, row.source);
            EXPECT_NE(needle.callback, nullptr);
            EXPECT_EQ(needle.max_degrees_per_tick, 0);
        }
    }
}

TEST_F(AdfXpdrTest, AdfHeaderAndElementTreeAsDrawn) {
    GaugeInstance& adf = place(adf_gauge);
    expect_head(adf, 1220, 362, 192, adf_rows, std::size(adf_rows));
    for (const Ring& ring : adf_rings) {
        SCOPED_TRACE(adf_rows[ring.element - 1].what);
        const auto& needle = adf.element<host::NeedleElement>(ring.element);
        EXPECT_EQ(needle.pivot.x, ring.pivot);
        EXPECT_EQ(needle.pivot.y, ring.pivot);
        ASSERT_EQ(needle.row_count, 2u);
        EXPECT_EQ(needle.table[0].point.x, 97);
        EXPECT_EQ(needle.table[0].point.y, ring.top_y);
        EXPECT_EQ(needle.table[0].value, 0);
        EXPECT_EQ(needle.table[1].point.x, 97);
        EXPECT_EQ(needle.table[1].point.y, ring.bottom_y);
        EXPECT_EQ(needle.table[1].value, 5);
    }
}

TEST_F(AdfXpdrTest, TransponderHeaderAndElementTreeAsDrawn) {
    GaugeInstance& xpdr = place(xpdr_gauge);
    expect_head(xpdr, 4110, 261, 99, xpdr_rows, std::size(xpdr_rows));
}

struct MouseRow {
    host::MouseRectKind kind;
    host::Box box;
    std::int32_t cursor;
    std::uint32_t help;
    std::uint32_t flags;
    bool function;
};

void expect_mouse_list(GaugeInstance& head, const MouseRow* rows, std::size_t row_count) {
    using Kind = host::MouseRectKind;
    const host::MouseRect* rects = head.mouse_rects();
    for (std::size_t i = 0; i < row_count; ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        const MouseRow& row = rows[i];
        ASSERT_EQ(rects[i].kind, row.kind);
        EXPECT_EQ(rects[i].box.x, row.box.x);
        EXPECT_EQ(rects[i].box.y, row.box.y);
        EXPECT_EQ(rects[i].box.width, row.box.width);
        EXPECT_EQ(rects[i].box.height, row.box.height);
        if (row.kind != Kind::parent && row.kind != Kind::child) continue;
        EXPECT_EQ(rects[i].cursor, row.cursor);
        EXPECT_EQ(rects[i].help_id, row.help);
        EXPECT_EQ(rects[i].flags, row.flags);
        EXPECT_EQ(rects[i].event, 0u);
        EXPECT_EQ(rects[i].function != nullptr, row.function);
    }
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
constexpr std::uint32_t step = host::mouse_flags::left_click | host::mouse_flags::left_release;

TEST_F(AdfXpdrTest, AdfMouseListInItsOrder) {
    const MouseRow rows[] = {
        {parent_rect, {0, 0, 0, 0}, no_cursor, 0xA709, 0, false},
        {child_rect, {135, 117, 27, 17}, hand, 0, single, true},
        {child_rect, {187, 105, 27, 17}, hand, 0, single, true},
        {parent_rect, {60, 45, 75, 33}, no_cursor, 0xAA56, 0, false},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {parent_rect, {61, 115, 72, 32}, no_cursor, 0xAA55, 0, false},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {child_rect, {85, 115, 12, 32}, down, 0, step, true},
        {child_rect, {97, 115, 12, 32}, up, 0, step, true},
        {child_rect, {73, 115, 12, 32}, down, 0, step, true},
        {child_rect, {109, 115, 12, 32}, up, 0, step, true},
        {child_rect, {61, 115, 12, 32}, down, 0, step, true},
        {child_rect, {121, 115, 12, 32}, up, 0, step, true},
        {parent_rect, {170, 74, 24, 16}, no_cursor, 0xAA57, 0, false},
        {child_rect, {0, 0, 24, 16}, hand, 0, single, true},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {child_rect, {117, 23, 18, 18}, down, 0, step, true},
        {child_rect, {117, 74, 18, 18}, up, 0, step, true},
        {child_rect, {102, 31, 14, 10}, down, 0, step, true},
        {child_rect, {102, 69, 14, 10}, up, 0, step, true},
        {child_rect, {88, 31, 14, 10}, down, 0, step, true},
        {child_rect, {88, 69, 14, 10}, up, 0, step, true},
        {child_rect, {74, 31, 14, 10}, down, 0, step, true},
        {child_rect, {74, 69, 14, 10}, up, 0, step, true},
        {child_rect, {121, 31, 14, 10}, down, 0, step, true},
        {child_rect, {121, 69, 14, 10}, up, 0, step, true},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {end_of_list, {}, no_cursor, 0, 0, false},
    };
    GaugeInstance& adf = place(adf_gauge);
    expect_mouse_list(adf, rows, std::size(rows));
}

TEST_F(AdfXpdrTest, TransponderMouseListInItsOrder) {
    const MouseRow rows[] = {
        {parent_rect, {0, 0, 0, 0}, no_cursor, 0xA70A, 0, false},
        {child_rect, {30, 13, 24, 60}, hand, 0, single, true},
        {parent_rect, {118, 59, 78, 17}, no_cursor, 0xAA62, 0, false},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {child_rect, {111, 76, 23, 15}, down, 0, step, true},
        {child_rect, {111, 44, 23, 15}, up, 0, step, true},
        {child_rect, {134, 76, 23, 15}, down, 0, step, true},
        {child_rect, {134, 44, 23, 15}, up, 0, step, true},
        {child_rect, {157, 76, 23, 15}, down, 0, step, true},
        {child_rect, {157, 44, 23, 15}, up, 0, step, true},
        {child_rect, {180, 76, 23, 15}, down, 0, step, true},
        {child_rect, {180, 44, 23, 15}, up, 0, step, true},
        {parent_rect, {209, 29, 26, 32}, no_cursor, 0xAA65, 0, false},
        {child_rect, {0, 0, 26, 32}, hand, 0, single, true},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {end_of_parent, {}, no_cursor, 0, 0, false},
        {end_of_list, {}, no_cursor, 0, 0, false},
    };
    GaugeInstance& xpdr = place(xpdr_gauge);
    expect_mouse_list(xpdr, rows, std::size(rows));
}

// ---------------------------------------------------------------------------
// ADF

TEST_F(AdfXpdrTest, AdfDigitsAndRingsShowTheDecodedFrequency) {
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
    GaugeInstance& adf = place(adf_gauge);
    for (const Case& c : cases) {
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
    const Point steps[] = {tone_toggle, adf_on_label, tone_toggle};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (i > 0) press(adf, steps[i - 1]);
        take_events();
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
    tune_adf(0x0379, 0);
    frames();
    take_events();
    for (const auto& [point, event] : adf_tuning) {
        press(adf, point);
        EXPECT_TRUE(take_events().empty()) << point.x << "," << point.y;
    }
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
    for (std::size_t e : adf_digit_elements) adf.elements()[e]->image_flags |= on_screen;
    frames();
    for (std::size_t e : adf_digit_elements) {
        EXPECT_FALSE(lit(adf, e)) << e;
        EXPECT_EQ(adf.state(e).image_flags & on_screen, 0u) << e;
    }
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
    const std::size_t played = plays();
    const auto result = click(xpdr, ident_button.x, ident_button.y);
    EXPECT_TRUE(result.called_function);
    frames();
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(plays(), played);
    EXPECT_EQ(value(xpdr, ident_switch), 0);
    EXPECT_EQ(xpdr.state(ident_switch).image_id, 4150u);
    EXPECT_EQ(host().hover(xpdr, ident_button.x, ident_button.y).help_id, 0xAA65u);
}

TEST_F(AdfXpdrTest, TransponderDigitsAreLitOnlyWhileOn) {
    GaugeInstance& xpdr = place(xpdr_gauge);
    set(transponder_code, 0x7700);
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
    EXPECT_EQ(host().sound_system().device_count(), 2u);
    EXPECT_EQ(host().sound_system().buffer_count(), 2u);
    press(adf, adf_on_label);
    press(xpdr, xpdr_power_switch);
    ASSERT_EQ(host().sounds().size(), 2u);
    EXPECT_EQ(host().sounds()[0].gauge, adf.id());
    EXPECT_EQ(host().sounds()[1].gauge, xpdr.id());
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
        EXPECT_TRUE(host().sounds().empty());
    }
}

// ---------------------------------------------------------------------------
// With the aircraft model

TEST_F(AdfXpdrTest, AircraftModelStepsTheAdfAndTheCode) {
    auto o = options();
    o.aircraft_model = true;
    reset_host(o);
    GaugeInstance& adf = place(adf_gauge);
    GaugeInstance& xpdr = place(xpdr_gauge);
    tune_adf(0x0599, 0x0109);  // 1599.9 kHz
    set(transponder_code, 0x7077);
    press(adf, adf_on_label);
    press(xpdr, xpdr_power_switch);
    frames();

    press(adf, knob_hundreds_up);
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
    EXPECT_EQ(drum(adf, tens_drum), 9);

    press(xpdr, thumbwheels[1].first);  // first digit up: 7 wraps to 0
    press(xpdr, thumbwheels[6].first);  // fourth digit down: 7 to 6
    frames();
    EXPECT_EQ(drum(xpdr, first_digit), 0);
    EXPECT_EQ(drum(xpdr, fourth_digit), 6);
    EXPECT_EQ(drum(xpdr, third_digit), 7);
}

}  // namespace
