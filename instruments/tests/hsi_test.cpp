// The horizontal situation indicator: drum counters, pointers and their
// parking, flags, knobs and mouse areas, run through the panel host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// Element indices in tree order.
enum : std::size_t {
    // The values index elements() and state(), so the order must follow the element tree.
    // element_count stands last and comes out as 23, the number of names before it; a new element
    // has to go at its place in the tree, not after it.
    background, compass_card, heading_marker, nav2_pointer, adf_pointer, course_pointer,
    to_from_arrow, deviation_bar, glideslope_pointer, course_units, course_tens, course_hundreds,
    decimal_point, distance_tenths, distance_units, distance_tens, distance_flag, localizer_flag,
    glideslope_flag, heading_flag, bezel, course_knob, heading_knob, element_count,
};

// Sprite channels and moving-image axes in the host's state.
constexpr std::size_t channel_x = 0;
// Also used for the drums: a moving image keeps its y value at index 1, and that is the axis on
// which the digits roll.
constexpr std::size_t channel_y = 1;
constexpr std::size_t channel_rotation = 2;

constexpr host::TokenId heading = 84;
// This token turns the course pointer and the deviation bar, while selected_course feeds the
// course drums and the course knob. A test has to set the one its element reads.
constexpr host::TokenId course = 854;
constexpr host::TokenId lateral_deviation = 849;
constexpr host::TokenId glideslope_deviation = 850;
constexpr host::TokenId localizer_source = 851;
constexpr host::TokenId glideslope_valid = 852;
constexpr host::TokenId to_from = 853;
constexpr host::TokenId selected_heading = 855;
constexpr host::TokenId selected_course = 45;
constexpr host::TokenId distance = 372;
constexpr host::TokenId nav2_bearing = 59;
constexpr host::TokenId adf_bearing = 39;
constexpr host::TokenId nav2_station = 55;
constexpr host::TokenId dme1_distance = 32;
constexpr host::TokenId adf_unusable = 273;
constexpr host::TokenId failure_279 = 279;
constexpr host::TokenId heading_failure = 282;
constexpr host::TokenId failure_285 = 285;
constexpr host::TokenId gps_drives_nav = 848;
constexpr host::TokenId bus_voltage = 755;

constexpr host::EventId set_heading_event = 0x101FA;
constexpr host::EventId set_course_event = 0x100B4;

// The value a pointer takes when its signal is lost. It differs from the values of the healthy
// aircraft, which are 70, 45 and 200, so a parked pointer cannot be mistaken for a working one.
constexpr double parked = 90;
constexpr double tolerance = 1e-9;

// Places one HSI for each test and reads its state by element index. Tests set tokens, run a frame
// and then look at the values, since the element callbacks work on the frame.
class HsiTest : public panelhost::testing::GaugeTest {
protected:
    void SetUp() override { hsi_ = &place("Pelmar_Instr!HSI"); }
    panelhost::GaugeInstance& hsi() { return *hsi_; }
    // A fresh host that applies key events to the tokens, with a fresh HSI.
    void restart_with_aircraft_model() {
        panelhost::HostOptions with_model = options();
        with_model.aircraft_model = true;
        // Cleared before the host is replaced, so that hsi_ does not keep pointing to a gauge of
        // the old host. place then gives the new one.
        hsi_ = nullptr;
        reset_host(with_model);
        hsi_ = &place("Pelmar_Instr!HSI");
    }
    // Channel 0 is the single value of needles and icons. at() throws for a channel the element
    // lacks, which fails the test instead of reading past the vector.
    double value(std::size_t element, std::size_t channel = 0) {
        return hsi().state(element).values.at(channel);
    }
    // Empty when the element drew nothing in the last frame, for instance a hidden arrow or an
    // icon whose value is -1.
    std::optional<std::uint32_t> drawn(std::size_t element) { return hsi().state(element).image_drawn; }

    // A working aircraft: heading 30, course 100, every receiver healthy.
    void set_healthy() {
        set(heading, 30);
        set(course, 100);
        set(lateral_deviation, 0.5);
        set(glideslope_deviation, 0.25);
        set(localizer_source, 1);
        set(glideslope_valid, 1);
        set(to_from, 1);
        set(nav2_bearing, 45);
        set(adf_bearing, 200);
        set(nav2_station, 0);
        set(dme1_distance, 12);
        set(adf_unusable, 0);
        set(bus_voltage, 28);
    }

    // Places the gauge that owns a power flag; it switches its receiver off
    // when installed. False when the module does not carry that gauge.
    bool switch_off_with(const std::string& gauge) {
        // Looks before placing, so that a module without the gauge leads to a skipped test in the
        // callers.
        if (host().load_module("Pelmar_Instr").find_gauge(gauge) == nullptr) return false;
        place("Pelmar_Instr!" + gauge);
        return true;
    }

private:
    panelhost::GaugeInstance* hsi_ = nullptr;
};

TEST_F(HsiTest, ElementsAndMouseAreasInDrawingOrder) {
    // Image 3370 appears six times because the three course drums and the three distance drums
    // share it.
    const std::uint32_t images[element_count] = {
        3210, 3220, 3240, 3340, 3330, 3250, 3230, 3260, 3310, 3370, 3370, 3370,
        3380, 3370, 3370, 3370, 3350, 3290, 3320, 3300, 3360, 3280, 3270,
    };
    // Has to hold before the loop, which indexes the gauge's elements up to element_count.
    ASSERT_EQ(hsi().elements().size(), element_count);
    for (std::size_t i = 0; i < element_count; ++i) EXPECT_EQ(hsi().elements()[i]->image_id, images[i]) << i;
    EXPECT_EQ(hsi().header().size_mm, 120u);

    // Help ids of the areas, and the tool-tip record of the whole gauge.
    EXPECT_EQ(host().hover(hsi(), 150, 150).help_id, 0xAB36u);
    EXPECT_EQ(host().hover(hsi(), 40, 240).help_id, 0xAB33u);
    EXPECT_EQ(host().hover(hsi(), 250, 240).help_id, 0xAB38u);
    EXPECT_EQ(host().hover(hsi(), 30, 50).help_id, 0xA704u);
    // Child boxes count from their parent's corner. The heading knob's area starts at x 31, so 40
    // is 9 pixels in and falls in the left half, while 60 is 29 pixels in and falls in the right
    // half, which begins at 22.
    EXPECT_EQ(host().hover(hsi(), 40, 240).cursor, host::cursor::down_arrow);
    EXPECT_EQ(host().hover(hsi(), 60, 240).cursor, host::cursor::up_arrow);
    // The tool-tip record comes right after the parent that opens the list, hence index 1.
    EXPECT_EQ(hsi().mouse_rects()[1].kind, host::MouseRectKind::tool_tip);
    EXPECT_EQ(hsi().mouse_rects()[1].help_id, 0x3094u);
}

// Every element and rectangle with its data, as the host installs them.
TEST_F(HsiTest, EveryElementAndRectangleAsListed) {
    namespace makeup = gauge_makeup;
    using host::ElementKind;
    using host::MouseRectKind;
    constexpr auto needle = ElementKind::needle;
    constexpr auto still = ElementKind::static_image;
    constexpr auto icon = ElementKind::icon;
    constexpr auto drum = ElementKind::moving_image;
    const makeup::Failures card{{20, 1}}, counter{{21, 3}};
    // The two points lie 100 pixels above and below the pivot position {155, 145}, so value 0
    // points up and 180 points down.
    const std::vector<makeup::Row> bearing = {{{155, 45}, 0}, {{155, 245}, 180}};
    // Place and band travel in x.min and x.max, although the x channel has no source; only the y
    // range 0 to cycle describes movement. For the tens drum that gives place 10, band 1 and cycle
    // 100.
    auto course_drum = [&](host::Point at, double place, double band, double cycle) {
        return makeup::Element{.depth = 1, .kind = drum, .image = 3370, .position = at, .flags = 0x4083,
                               .failures = counter, .channels = {{0}, {selected_course, 0, true}},
                               .ranges = {place, band, 0, cycle}, .mask = 3371};
    };
    auto distance_drum = [&](host::Point at, double place, double band, double cycle) {
        makeup::Element element = course_drum(at, place, band, cycle);
        // Index 1 is the y channel. Callback, failures and mask stay those of the course drums.
        element.channels[1].token = distance;
        return element;
    };
    // The background is the root at depth 0, and the other elements are its children at depth 1.
    // Rows without special fields are filled by position, those with a texture centre by name.
    const std::vector<makeup::Element> elements = {
        {0, still, 3210, {0, 0}, 0x3},
        {.depth = 1, .kind = ElementKind::sprite, .image = 3220, .position = {55, 45}, .flags = 0x4083,
         .failures = card, .channels = {{0, 1}, {0, 1}, {heading, 1}}, .texture_centre = {155, 145}},
        {1, needle, 3240, {155, 145}, 0x4083, card, {{selected_heading, 0, true}}, {11, 103}},
        {1, needle, 3340, {155, 145}, 0x4083, card, {{nav2_bearing, 0, true}}, {105, 12}, bearing},
        {1, needle, 3330, {155, 145}, 0x4083, {}, {{adf_bearing, 0, true}}, {84, 13}, bearing},
        {1, needle, 3250, {155, 145}, 0x4083, card, {{course, 0, true}}, {100, 100}},
        {1, needle, 3230, {155, 145}, 0x4083, card, {{to_from, 0, true}}, {20, 35}},
        {.depth = 1, .kind = ElementKind::sprite, .image = 3260, .position = {55, 45}, .flags = 0x4083,
         .failures = card, .channels = {{lateral_deviation, -45, true}, {0, 1}, {course, -1, true}},
         .texture_centre = {155, 145}},
        {1, ElementKind::slider, 3310, {20, 139}, 0x4083, counter,
         {{glideslope_valid, 1}, {glideslope_deviation, 38, true}}},
        course_drum({277, 42}, 1, 0.1, 10),
        course_drum({262, 42}, 10, 1, 100),
        course_drum({247, 42}, 100, 1, 1000),
        {1, icon, 3380, {51, 42}, 0x4003, {}, {{distance, 0, true}}},
        distance_drum({54, 42}, 0.1, 0.01, 1),
        distance_drum({38, 42}, 1, 0.01, 10),
        distance_drum({23, 42}, 10, 0.01, 100),
        {1, icon, 3350, {23, 53}, 0x4003, {}, {{localizer_source, 0, true}}},
        {1, icon, 3290, {270, 100}, 0x4003, {}, {{localizer_source, 0, true}}},
        {1, icon, 3320, {26, 100}, 0x4003, {}, {{glideslope_valid, 0, true}}},
        {1, icon, 3300, {108, 25}, 0x4003, {}, {{heading_failure, 0, true}}},
        {1, still, 3360, {0, 0}, 0x3},
        {1, needle, 3280, {252, 246}, 0x83, {}, {{selected_course}}, {22, 22}, {{{252, 226}, 0}, {{252, 266}, 50}}},
        {1, needle, 3270, {53, 246}, 0x83, {}, {{selected_heading}}, {22, 22}, {{{53, 226}, 0}, {{53, 266}, 50}}},
    };
    // The knob areas also ask for the release of the left button, so their function is called for
    // it too; KnobReleaseSendsNothing covers that call.
    constexpr std::uint32_t knob = host::mouse_flags::right_click | host::mouse_flags::left_click |
                                   host::mouse_flags::left_release;
    // The first parent spans the list: the areas nest inside it, each closed by its own
    // end_of_parent, and the last end_of_parent closes the outer one. Each knob box is 44 pixels
    // wide and split into two halves of 22.
    const std::vector<makeup::Mouse> mouse = {
        {MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB36},
        {MouseRectKind::tool_tip, {}, host::cursor::none, 0x3094},
        {MouseRectKind::parent, {31, 224, 44, 44}, host::cursor::none, 0xAB33},
        {MouseRectKind::child, {0, 0, 22, 44}, host::cursor::down_arrow, 0, knob, 0, true},
        {MouseRectKind::child, {22, 0, 22, 44}, host::cursor::up_arrow, 0, knob, 0, true},
        {MouseRectKind::end_of_parent},
        {MouseRectKind::parent, {230, 224, 44, 44}, host::cursor::none, 0xAB38},
        {MouseRectKind::child, {0, 0, 22, 44}, host::cursor::down_arrow, 0, knob, 0, true},
        {MouseRectKind::child, {22, 0, 22, 44}, host::cursor::up_arrow, 0, knob, 0, true},
        {MouseRectKind::end_of_parent},
        {MouseRectKind::parent, {23, 42, 44, 33}, host::cursor::none, 0xA704},
        {MouseRectKind::end_of_parent},
        {MouseRectKind::end_of_parent},
        {MouseRectKind::end},
    };
    // The pixel size is left out and so not checked, and the header must have no callback, which
    // is the default of Makeup.
    makeup::expect_made_as_listed(
        hsi(), {.name = "Pelmar_Instr!HSI", .elements = elements, .mouse = mouse, .size_mm = 120});
}

// A selected course with the y value expected of each drum. Each drum counts in degrees within its
// own cycle: units up to 10, tens up to 100, hundreds up to 1000.
struct CourseDrumCase {
    double course;
    double units, tens, hundreds;
};

// Each drum rolls to its next digit only within the last band of its step.
const CourseDrumCase course_drum_cases[] = {
    {0, 0, 0, 0},
    {123.95, 3.5, 20, 100},
    {359.95, 9.5, 59.5, 300},
    {360, 0, 0, 0},          // a whole turn is course 0
    {729.95, 9.5, 9.5, 0},   // two turns and 9.95
    {-0.5, 9, 95, 950},      // the remainder keeps the sign; the drums wrap below 0
};

TEST_F(HsiTest, CourseDrums) {
    for (const CourseDrumCase& c : course_drum_cases) {
        SCOPED_TRACE(c.course);
        set(selected_course, c.course);
        // The drums take the new token value only when a frame runs.
        frames(1);
        // For 123.95 the units drum has gone 0.95 into its step of 1. The last 0.1 of the step is
        // the roll band, and 0.95 lies halfway through it, so the drum stands at 3.5.
        EXPECT_NEAR(value(course_units, channel_y), c.units, 1e-6);
        // For 359.95 the rest within the step of 10 is 9.95, which is 0.95 into the band from 9 to
        // 10; 50 + 0.95 * 10 gives 59.5. For 123.95 the rest is 3.95, outside the band, and the
        // drum stays at 20.
        EXPECT_NEAR(value(course_tens, channel_y), c.tens, 1e-6);
        // For -0.5 the step begins at -100 and the rest is 99.5, halfway through the last degree.
        // The drum would stand at -50, which wraps to 950 in its cycle of 1000.
        EXPECT_NEAR(value(course_hundreds, channel_y), c.hundreds, 1e-6);
    }
}

// A distance with the drum values and the decimal point it should give. The drums are named for
// the places they show below 100; above that each shows a digit ten times as high.
struct DistanceDrumCase {
    double distance;
    double tenths, units, tens;
    bool point_shown;
};

// Above 100 nm the drums show whole miles and the decimal point goes out.
const DistanceDrumCase distance_drum_cases[] = {
    {99.99, 0.9, 9, 90, true},
    {123.4, 0.3, 2, 10, false},
    {100, 0, 0, 0, true},
    {0, 0, 0, 0, true},
    {9.995, 0.95, 9.5, 5, true},  // all three drums halfway through their roll band
};

TEST_F(HsiTest, DistanceDrumsAndDecimalPoint) {
    for (const DistanceDrumCase& c : distance_drum_cases) {
        SCOPED_TRACE(c.distance);
        set(distance, c.distance);
        frames(1);
        // For 123.4 the three drums must read 1, 2 and 3, which is the display of 12.3 with the
        // point out: tens at 10, units at 2 and tenths at 0.3.
        EXPECT_NEAR(value(distance_tenths, channel_y), c.tenths, 1e-6);
        EXPECT_NEAR(value(distance_units, channel_y), c.units, 1e-6);
        // The roll stretches a band of 0.01 over a step of 10, so a rounding error in the distance
        // grows a thousandfold. That is why the comparison allows 1e-6.
        EXPECT_NEAR(value(distance_tens, channel_y), c.tens, 1e-6);
        // Exactly 100 still counts as the lower range: the point is lit and the drums have wrapped
        // to 0.
        EXPECT_EQ(value(decimal_point), c.point_shown ? 0 : -1);
        EXPECT_EQ(drawn(decimal_point), c.point_shown ? std::optional<std::uint32_t>(3380) : std::nullopt);
    }
}

TEST_F(HsiTest, HeadingMarkerIsRelativeToHeading) {
    set(heading, 350);
    set(selected_heading, 10);
    frames(1);
    // The callback gives the plain difference 10 - 350 = -340 without bringing it into a turn. The
    // needle's angle below shows the same direction as 20.
    EXPECT_DOUBLE_EQ(value(heading_marker), -340);
    EXPECT_NEAR(hsi().state(heading_marker).angle, 20, 1e-6);
    EXPECT_DOUBLE_EQ(hsi().state(compass_card).rotation, 350);
}

// A case lists only what differs from the healthy aircraft, then which of the three pointers must
// park.
struct PointerCase {
    const char* name;
    std::vector<std::pair<host::TokenId, double>> tokens;  // over the healthy aircraft
    bool course_parked, nav2_parked, adf_parked;
};

// The pairs sit on either side of a limit. 19.9 parks the pointers and 20 does not, so 20 belongs
// to the working range; 0x81 has bit 0x80 set and 0x7F has all the lower bits without it, so that
// bit alone decides.
const PointerCase pointer_cases[] = {
    {"healthy", {}, false, false, false},
    {"bus at 19.9 V", {{bus_voltage, 19.9}}, true, true, true},
    {"bus at 20 V", {{bus_voltage, 20}}, false, false, false},
    {"localizer on NAV 2", {{nav2_station, 0x81}}, false, true, false},
    {"NAV 2 station flags without the localizer bit", {{nav2_station, 0x7F}}, false, false, false},
    {"ADF unusable", {{adf_unusable, 1}}, false, false, true},
};

TEST_F(HsiTest, PointersParkOnVoltageAndSignal) {
    for (const PointerCase& c : pointer_cases) {
        SCOPED_TRACE(c.name);
        // Runs for each case, so that the overrides of the previous one do not carry over.
        set_healthy();
        for (auto [token, v] : c.tokens) set(token, v);
        frames(1);
        // The healthy value is course minus heading, 100 - 30 = 70.
        EXPECT_DOUBLE_EQ(value(course_pointer), c.course_parked ? parked : 70);
        // A parked bar is centred as well as turned to 90, so a stale deviation does not stay on
        // show.
        EXPECT_DOUBLE_EQ(value(deviation_bar, channel_x), c.course_parked ? 0 : 0.5);
        EXPECT_DOUBLE_EQ(value(deviation_bar, channel_rotation), c.course_parked ? parked : 70);
        // The drawn offset is the channel's value times its scale of -45, here -22.5 pixels.
        EXPECT_DOUBLE_EQ(hsi().state(deviation_bar).offset_x, c.course_parked ? 0 : 0.5 * -45);
        // The two bearing pointers show their tokens unchanged; the heading is not subtracted as
        // it is for the course.
        EXPECT_DOUBLE_EQ(value(nav2_pointer), c.nav2_parked ? parked : 45);
        EXPECT_DOUBLE_EQ(value(adf_pointer), c.adf_parked ? parked : 200);
        // With the bus down the distance and glideslope flags show.
        const bool bus_down = c.tokens.size() == 1 && c.tokens[0].first == bus_voltage &&
                              c.tokens[0].second < 20;
        // The flags have values of their own: 0 draws the image, -1 draws nothing.
        EXPECT_EQ(value(distance_flag), bus_down ? 0 : -1);
        EXPECT_EQ(value(glideslope_flag), bus_down ? 0 : -1);
    }
}

TEST_F(HsiTest, Nav1OffParksCourseAndHidesArrowAndGlideslope) {
    set_healthy();
    // Placed before the frame, because the pointers decide about parking when the frame runs.
    if (!switch_off_with("Pelmar_NAV_COM_1")) GTEST_SKIP() << "Pelmar_NAV_COM_1 not in the module yet";
    frames(1);
    EXPECT_DOUBLE_EQ(value(course_pointer), parked);
    EXPECT_DOUBLE_EQ(value(deviation_bar, channel_x), 0);
    EXPECT_DOUBLE_EQ(value(deviation_bar, channel_rotation), parked);
    // to_from is still 1 here, so it is the receiver being off that hides the arrow, not the
    // signal.
    EXPECT_TRUE(hsi().state(to_from_arrow).hidden);
    EXPECT_TRUE(hsi().state(glideslope_pointer).hidden);
    EXPECT_EQ(value(glideslope_flag), 0);
    EXPECT_EQ(value(distance_flag), 0);
    // The other receivers keep working.
    EXPECT_DOUBLE_EQ(value(nav2_pointer), 45);
    EXPECT_DOUBLE_EQ(value(adf_pointer), 200);
    // set_healthy leaves selected_heading alone, so the expected value is worked out from what the
    // host holds, minus the heading of 30.
    EXPECT_DOUBLE_EQ(value(heading_marker), host().variables().get(selected_heading) - 30);
}

TEST_F(HsiTest, Nav2OffParksOnlyTheNav2Pointer) {
    set_healthy();
    if (!switch_off_with("Pelmar_NAV_COM_2")) GTEST_SKIP() << "Pelmar_NAV_COM_2 not in the module yet";
    frames(1);
    // The course and ADF pointers below keep their healthy values, which shows that each receiver
    // parks only its own pointer.
    EXPECT_DOUBLE_EQ(value(nav2_pointer), parked);
    EXPECT_DOUBLE_EQ(value(course_pointer), 70);
    EXPECT_DOUBLE_EQ(value(adf_pointer), 200);
}

TEST_F(HsiTest, AdfOffParksOnlyTheAdfPointer) {
    set_healthy();
    if (!switch_off_with("Pelmar_ADF")) GTEST_SKIP() << "Pelmar_ADF not in the module yet";
    frames(1);
    // The bus is at 28 and adf_unusable is 0, so the pointer parks because of the switched-off
    // receiver alone.
    EXPECT_DOUBLE_EQ(value(adf_pointer), parked);
    EXPECT_DOUBLE_EQ(value(nav2_pointer), 45);
    EXPECT_DOUBLE_EQ(value(course_pointer), 70);
}

TEST_F(HsiTest, ToFromArrow) {
    struct Case {
        double to_from;
        bool hidden;
        double angle;
    };
    // The arrow follows the course pointer at 70 for 1 and turns by half a turn to 250 for -1. For
    // 0 it is hidden, yet its angle is still worked out as 70.
    const Case cases[] = {{1, false, 70}, {-1, false, 250}, {0, true, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to_from);
        set_healthy();
        set(to_from, c.to_from);
        frames(1);
        EXPECT_EQ(hsi().state(to_from_arrow).hidden, c.hidden);
        // Confirms that the hidden state takes effect in drawing: no image is recorded for the
        // frame.
        EXPECT_EQ(drawn(to_from_arrow).has_value(), !c.hidden);
        EXPECT_DOUBLE_EQ(value(to_from_arrow), c.angle);
    }
}

TEST_F(HsiTest, GlideslopePointerShowsOnlyWithAValidGlideslope) {
    // The pointer shows from 0.5 upward. The flag has a different limit, as flag_cases expects the
    // glideslope flag to show at 0.5 as well.
    const std::pair<double, bool> cases[] = {{1, false}, {0.5, false}, {0.49, true}, {0, true}};
    for (auto [valid, hidden] : cases) {
        SCOPED_TRACE(valid);
        set_healthy();
        set(glideslope_valid, valid);
        frames(1);
        EXPECT_EQ(hsi().state(glideslope_pointer).hidden, hidden);
        // The value and its offset of 9.5 pixels are kept up even while the pointer is hidden, so
        // they are the same in each case.
        EXPECT_DOUBLE_EQ(value(glideslope_pointer, channel_y), 0.25);
        EXPECT_DOUBLE_EQ(hsi().state(glideslope_pointer).offset_y, 0.25 * 38);
    }
}

// The expected values are the raw icon values, not whether a flag is seen; the test derives the
// drawn image from them.
struct FlagCase {
    const char* name;
    std::vector<std::pair<host::TokenId, double>> tokens;  // over the healthy aircraft
    double distance, localizer, glideslope, heading;
};

// Icons: 0 shows the flag, -1 hides it; the localizer flag passes token 851
// through; the heading flag gives 1, an image the one-image flag does not have.
const FlagCase flag_cases[] = {
    {"healthy", {}, -1, 1, -1, -1},
    {"no distance source", {{dme1_distance, -1}}, 0, 1, -1, -1},
    {"failure 279", {{failure_279, 1}}, 0, 0, 0, 1},
    {"failure 285", {{failure_285, 1}}, 0, 0, 0, -1},
    {"bus at 19.9 V", {{bus_voltage, 19.9}}, 0, 1, 0, -1},
    {"bus at 9.9 V", {{bus_voltage, 9.9}}, 0, 0, 0, -1},
    {"bus at 10 V", {{bus_voltage, 10}}, 0, 1, 0, -1},
    {"GPS on NAV 1 without distance source", {{gps_drives_nav, 1}, {dme1_distance, -1}}, -1, 1, -1, -1},
    {"GPS on NAV 1 with failure 285", {{gps_drives_nav, 1}, {failure_285, 1}}, 0, 1, -1, -1},
    {"GPS on NAV 1 with the bus at 5 V", {{gps_drives_nav, 1}, {bus_voltage, 5}}, 0, 1, -1, -1},
    {"glideslope invalid", {{glideslope_valid, 0}}, -1, 1, 0, -1},
    {"glideslope 0.5", {{glideslope_valid, 0.5}}, -1, 1, 0, -1},
    {"localizer flag source 0", {{localizer_source, 0}}, -1, 0, -1, -1},
    {"heading failure", {{heading_failure, 1}}, -1, 1, -1, 1},
};

TEST_F(HsiTest, Flags) {
    for (const FlagCase& c : flag_cases) {
        SCOPED_TRACE(c.name);
        // set_healthy does not touch the failure tokens or the GPS switch, so they are reset here.
        // Otherwise a failure from one case would still be set in the next.
        set_healthy();
        set(failure_279, 0);
        set(failure_285, 0);
        set(gps_drives_nav, 0);
        set(heading_failure, 0);
        for (auto [token, v] : c.tokens) set(token, v);
        frames(1);
        // With the GPS feeding NAV 1, a missing DME 1 source no longer shows this flag, but
        // failure 285 or a bus at 5 V still does.
        EXPECT_EQ(value(distance_flag), c.distance);
        // The localizer flag has a lower voltage limit than the other two: 10 V still passes the
        // token through and 9.9 V gives 0, while distance and glideslope already show at 19.9 V.
        EXPECT_EQ(value(localizer_flag), c.localizer);
        EXPECT_EQ(value(glideslope_flag), c.glideslope);
        EXPECT_EQ(value(heading_flag), c.heading);
        // One-image flags: only value 0 draws.
        const std::pair<std::size_t, std::uint32_t> flags[] = {
            {distance_flag, 3350}, {localizer_flag, 3290}, {glideslope_flag, 3320}, {heading_flag, 3300}};
        // Value 1, which the localizer and heading flags can give, asks for a second image. These
        // icons have one, so nothing is drawn for it, just as for -1.
        for (auto [element, image] : flags)
            EXPECT_EQ(drawn(element), value(element) == 0 ? std::optional<std::uint32_t>(image) : std::nullopt)
                << element;
    }
}

TEST_F(HsiTest, Nav1OffShowsTheGlideslopeFlagWhateverTheSignal) {
    set_healthy();
    set(gps_drives_nav, 1);
    if (!switch_off_with("Pelmar_NAV_COM_1")) GTEST_SKIP() << "Pelmar_NAV_COM_1 not in the module yet";
    frames(1);
    EXPECT_EQ(value(glideslope_flag), 0);
    // In the earlier NAV 1 test, without the GPS, the same switched-off receiver does show the
    // distance flag.
    EXPECT_EQ(value(distance_flag), -1);  // the GPS feeds the NAV 1 displays
}

// One click on a knob half: the setting before it, then the event and the value that must be sent.
struct KnobCase {
    const char* name;
    int x, y;  // gauge pixels
    std::uint32_t flags;
    host::TokenId token;
    double setting;
    host::EventId event;
    std::int32_t sent;
};

// The areas start at x 31 and 230 and their halves meet 22 pixels further on. 40 and 240 thus fall
// in the lowering halves, 65 and 265 in the raising ones, and y 245 is inside both.
constexpr int heading_down_x = 40, heading_up_x = 65, course_down_x = 240, course_up_x = 265, knob_y = 245;
// The left button changes a setting by 1, the right one by 10.
constexpr std::uint32_t left = host::mouse_flags::left_click;
constexpr std::uint32_t right = host::mouse_flags::right_click;

const KnobCase knob_cases[] = {
    {"heading down left at 0 wraps", heading_down_x, knob_y, left, selected_heading, 0, set_heading_event, 359},
    {"heading down left at 1", heading_down_x, knob_y, left, selected_heading, 1, set_heading_event, 0},
    {"heading down left truncates", heading_down_x, knob_y, left, selected_heading, 200.7, set_heading_event, 199},
    {"heading down right at 5 wraps", heading_down_x, knob_y, right, selected_heading, 5, set_heading_event, 355},
    {"heading down right at 10", heading_down_x, knob_y, right, selected_heading, 10, set_heading_event, 0},
    {"heading up left at 358", heading_up_x, knob_y, left, selected_heading, 358, set_heading_event, 359},
    {"heading up left at 359 wraps", heading_up_x, knob_y, left, selected_heading, 359, set_heading_event, 0},
    {"heading up right at 349", heading_up_x, knob_y, right, selected_heading, 349, set_heading_event, 359},
    {"heading up right at 355 wraps", heading_up_x, knob_y, right, selected_heading, 355, set_heading_event, 5},
    {"course down left at 0 wraps", course_down_x, knob_y, left, selected_course, 0, set_course_event, 359},
    {"course down right at 9", course_down_x, knob_y, right, selected_course, 9, set_course_event, 359},
    {"course up left at 359 wraps", course_up_x, knob_y, left, selected_course, 359, set_course_event, 0},
    {"course up right at 355 wraps", course_up_x, knob_y, right, selected_course, 355, set_course_event, 5},
    {"course up right at 100", course_up_x, knob_y, right, selected_course, 100, set_course_event, 110},
};

// A step that leaves 0 to 359 wraps by a turn: 5 - 10 = -5 becomes 355, and 355 + 10 = 365 becomes
// 5. The fraction of the setting is lost, so 200.7 lowered by 1 sends 199.
TEST_F(HsiTest, KnobsSendTheNewSettingWithTheirWrap) {
    for (const KnobCase& c : knob_cases) {
        SCOPED_TRACE(c.name);
        set(c.token, c.setting);
        // Empties the queue, so that the comparison below sees only what this click sends.
        take_events();
        const panelhost::MouseResult result = click(hsi(), c.x, c.y, c.flags);
        EXPECT_TRUE(result.called_function);
        // Exactly one event is expected, and it carries the new setting itself, not the size of
        // the step.
        EXPECT_EQ(take_events(), (Events{{c.event, c.sent}}));
    }
}

TEST_F(HsiTest, KnobReleaseSendsNothing) {
    set(selected_heading, 100);
    set(selected_course, 100);
    for (int x : {heading_down_x, heading_up_x, course_down_x, course_up_x}) {
        SCOPED_TRACE(x);
        const panelhost::MouseResult result = click(hsi(), x, knob_y, host::mouse_flags::left_release);
        // The release does reach the function, so the empty event list comes from the function's
        // own decision and not from an ignored click.
        EXPECT_TRUE(result.called_function);
        EXPECT_TRUE(take_events().empty());
    }
}

// A setting far outside a turn still gives an event value within the 32-bit
// range, never an undefined conversion.
TEST_F(HsiTest, KnobsSaturateHugeSettings) {
    set(selected_heading, 1e12);
    click(hsi(), heading_up_x, knob_y, left);
    set(selected_heading, -1e12);
    click(hsi(), heading_down_x, knob_y, right);
    set(selected_heading, std::nan(""));
    click(hsi(), heading_up_x, knob_y, left);
    // The events are collected over the three clicks and compared in order. 1e12 raised by 1 gives
    // 0, as 359 does. -1e12 is held at INT32_MIN; taking 10 off and adding a single turn of 360
    // gives INT32_MIN + 350. NaN counts as 0 and sends 1.
    EXPECT_EQ(take_events(), (Events{{set_heading_event, 0},
                                     {set_heading_event, INT32_MIN + 350},
                                     {set_heading_event, 1}}));
}

TEST_F(HsiTest, KnobClickMovesTheMarkerOnTheNextFrameWithTheAircraftModel) {
    // Has to come first, because the tokens set below must go into the new host.
    restart_with_aircraft_model();
    set(heading, 0);
    set(selected_heading, 0);
    set(selected_course, 355);
    frames(1);
    click(hsi(), heading_down_x, knob_y, left);
    click(hsi(), course_up_x, knob_y, right);
    // The click changes only the tokens; the marker and the drums follow when this frame runs.
    frames(1);
    EXPECT_DOUBLE_EQ(host().variables().get(selected_heading), 359);
    // 0 lowered by 1 wraps to 359, and with the heading at 0 the marker takes that value directly.
    EXPECT_DOUBLE_EQ(value(heading_marker), 359);
    // 355 raised by 10 wraps to 5, so the units drum shows 5 and the tens drum 0.
    EXPECT_NEAR(value(course_units, channel_y), 5, 1e-9);
    EXPECT_NEAR(value(course_tens, channel_y), 0, 1e-9);
}

TEST_F(HsiTest, RegisteredBetweenFireLightAndFuelFlow) {
    const auto& gauges = host().load_module("Pelmar_Instr").gauges();
    // The full order to compare with. Gauges listed here may be absent from the module, except for
    // those named at the end of the test.
    const std::vector<std::string> order = {
        "Registration", "Airspeed", "Altimeter_Mb", "EGT_Oil_Indicator", "Fire_Light", "HSI",
        "Fuel_Flow_Left", "Fuel_Temp", "RMI", "Vertical_Speed", "Shut_Down_Engines", "Marker_Lights",
        "ILS_TACAN_Switch", "NAV_GPS_Switch", "Turn_Ball", "Engine_N2", "OAT_Indicator",
        "Homing_Indicator", "Low_Oil_Press_Light", "Standby_Attitude", "Torque", "Breguet_Timer",
        "Flaps_Position", "Voltmeter_Switch", "Annunciator", "Radar", "Master_Battery_Switch",
    };
    // The gauges present stand in the registration order.
    std::size_t next = 0;
    for (const host::GaugeHeader* gauge : gauges) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            // A registered gauge that is not in the list matches nothing and is passed over
            // without a failure.
            if (order[i] != gauge->name) continue;
            // next holds the list position of the last gauge recognised, so positions may skip
            // ahead but not go back. HSI at 5 followed by RMI at 8 passes; the reverse fails.
            EXPECT_GE(i, next) << gauge->name << " registered out of order";
            next = i;
        }
    }
    // The order check accepts absent gauges, so these seven are required separately.
    for (const char* name : {"HSI", "RMI", "Marker_Lights", "OAT_Indicator", "Homing_Indicator",
                             "Breguet_Timer", "Annunciator"})
        EXPECT_NE(host().load_module("Pelmar_Instr").find_gauge(name), nullptr) << name;
}

}  // namespace
