// Flight controls and hydraulics through the panel host: the flap indicator's
// lag, the gear levers and lamps, the hydraulic and brake pressure needles,
// the pitch trim wheels, the events their rectangles send, and what the
// aircraft model does with those events.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using host::ElementKind;
using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

// The elements take these tokens as channels and the tests set them through the host. Token 0, by
// contrast, stands in the listings where no single variable feeds an element, as with the red
// transit lamp and the mean pressure needle, whose values the gauge works out from several tokens.
constexpr host::TokenId flap_position = 330;
constexpr host::TokenId gear_handle = 331;
constexpr host::TokenId nose_gear = 332;
constexpr host::TokenId left_gear = 333;
constexpr host::TokenId right_gear = 334;
constexpr host::TokenId running_seconds = 604;
constexpr host::TokenId left_system_pressure = 732;
constexpr host::TokenId right_system_pressure = 734;
constexpr host::TokenId left_pedal = 320;
constexpr host::TokenId right_pedal = 321;
constexpr host::TokenId pitch_trim = 783;

// These are the ids a mouse rectangle sends and the aircraft model reacts to. The lower half of a
// trim wheel trims nose up and the upper half nose down.
constexpr host::EventId gear_up = 66079;
constexpr host::EventId gear_down = 66080;
constexpr host::EventId trim_upper_half = 65607;
constexpr host::EventId trim_lower_half = 65615;

// Each mouse flag is one bit, so a rectangle can accept several kinds of click by joining them
// with |, as the trim wheels do.
constexpr std::uint32_t left_click = 0x20000000;
constexpr std::uint32_t left_release = 0x00200000;
constexpr std::uint32_t right_click = 0x80000000;

constexpr double pi = 3.14159265358979323846;

// The direction from a needle's pivot to a dial point: 0 up, clockwise, [0, 360).
double direction(host::Point pivot, host::Point point) {
    // Screen y grows downwards, hence the minus sign. Passing x first and y second turns the usual
    // angle into one counted clockwise from up: from pivot (100, 101) to (242, 101) the arguments
    // are 142 and 0, which gives 90.
    double degrees = std::atan2(point.x - pivot.x, -(point.y - pivot.y)) * 180.0 / pi;
    // atan2 gives negative angles for points left of the pivot. A point straight to the left comes
    // out as -90 and becomes 270.
    if (degrees < 0) degrees += 360.0;
    return degrees;
}

// The shorter way round between two angles, from 0 to 180. A plain subtraction would call 1 and
// 359 degrees 358 apart. Here fmod gives -358, the next line makes it 2, and the smaller of 2 and
// 358 is returned.
double circular_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < 0) d += 360.0;
    return std::min(d, 360.0 - d);
}

// The case tables below use short gauge names and pass them through here, while makeups() spells
// out the full names.
std::string gauge_name(const std::string& name) { return "Pelmar_Instr!" + name; }

// ---------------------------------------------------------------------------
// What each gauge is made of, element by element in tree order.

namespace makeup = gauge_makeup;
using makeup::Row;

constexpr auto parent = host::MouseRectKind::parent;
constexpr auto child = host::MouseRectKind::child;
constexpr auto end_of_parent = host::MouseRectKind::end_of_parent;
constexpr auto end = host::MouseRectKind::end;
constexpr std::int32_t no_cursor = host::cursor::none;
constexpr std::int32_t up_cursor = host::cursor::up_arrow;
constexpr std::int32_t down_cursor = host::cursor::down_arrow;

// The list is flat: a parent entry opens a group, end_of_parent closes it and end finishes the
// list. Rectangles are x, y, width and height, so the lower child covers y 82 to 163. The help id
// sits on the parent alone, yet hovering over a child reports it too.
std::vector<makeup::Mouse> lever_mouse() {
    return {{parent, {0, 0, 60, 164}, no_cursor, 0xAB30},
            {child, {0, 0, 60, 82}, up_cursor, 0, left_click, gear_up},
            {child, {0, 82, 60, 82}, down_cursor, 0, left_click, gear_down},
            {end_of_parent},
            {end}};
}

// The parent has no size of its own, but the click test still expects its help id at y 348, below
// both children. Each half accepts the press and the release, so one full click of the button
// sends its event twice.
std::vector<makeup::Mouse> trim_mouse() {
    return {{parent, {0, 0, 0, 0}, no_cursor, 0xAB53},
            {child, {0, 0, 56, 174}, up_cursor, 0, left_click | left_release, trim_upper_half},
            {child, {0, 174, 56, 174}, down_cursor, 0, left_click | left_release, trim_lower_half},
            {end_of_parent},
            {end}};
}

// Everything hangs on the background (depth 1).
makeup::Element background(std::uint32_t image, std::uint32_t flags, std::size_t depth = 1) {
    // The bottom image of a gauge is listed with depth 0. Plates drawn over the needles keep the
    // default depth 1.
    return {depth, ElementKind::static_image, image, {0, 0}, flags};
}

// The callback flag tells whether the gauge computes the value shown. Without it the element shows
// its token unchanged, as the two system pressure needles do. The images argument is the number of
// consecutive image ids, starting at image, that the value can choose from.
makeup::Element icon(std::uint32_t image, host::Point at, std::uint32_t flags, host::TokenId token, bool callback,
                     std::uint32_t images, makeup::Failures failures = {}) {
    return {.depth = 1, .kind = ElementKind::icon, .image = image, .position = at, .flags = flags,
            .failures = std::move(failures), .channels = {{token, 0, callback}}, .image_count = images};
}

// The position is the point on the dial about which the needle turns, and the angle tests measure
// from that same point. The pivot argument is a separate setting. Each table row pairs a dial
// point to aim at with the value that belongs to it.
makeup::Element needle(std::uint32_t image, host::Point at, host::TokenId token, bool callback,
                       std::vector<Row> table, host::Point pivot = {0, 2}, makeup::Failures failures = {}) {
    return {.depth = 1, .kind = ElementKind::needle, .image = image, .position = at, .flags = 0x4083,
            .failures = std::move(failures), .channels = {{token, 0, callback}}, .pivot = pivot,
            .table = std::move(table)};
}

const makeup::Failures lamp_failures = {{20, 3}, {21, 3}};

// With a single image a lamp has two states: value 0 draws the image and -1 draws nothing. The
// lamp tests check both the value and the drawing.
makeup::Element gear_lamp(std::uint32_t image, host::Point at, host::TokenId token) {
    return icon(image, at, 0x7, token, true, 1, lamp_failures);
}

// Pressures are in pounds per square foot: 720000 is 5000 psi times 144. The rows at 720000 and
// 864000 share a point, as do those at 0 and -1, so the needle stands still beyond either end of
// the scale. In each needle table here the rows run clockwise round the pivot, so where rising
// pressure turns the needle anticlockwise, as here, the values fall from row to row.
const std::vector<Row> mean_pressure_table = {{{140, 151}, 864000}, {{140, 151}, 720000}, {{110, 157}, 432000},
                                              {{93, 159}, 288000},  {{77, 156}, 144000},  {{63, 150}, 0},
                                              {{63, 150}, -1}};
// The needle turns about (72, 116). From 0 to 720000 it swings anticlockwise, from about 88 to
// about 35 degrees, so the highest pressure comes first.
const std::vector<Row> right_system_table = {{{123, 42}, 864000}, {{123, 42}, 720000}, {{145, 67}, 432000},
                                             {{153, 83}, 288000}, {{158, 98}, 144000}, {{161, 113}, 0},
                                             {{161, 113}, -1}};
// The needle turns about (128, 116) and swings clockwise as pressure rises, so this table starts
// at its low end, unlike the one for the other system.
const std::vector<Row> left_system_table = {{{39, 113}, -1},    {{39, 113}, 0},     {{42, 98}, 144000},
                                            {{47, 82}, 288000}, {{57, 67}, 432000}, {{77, 43}, 720000},
                                            {{77, 43}, 864000}};
// The brake tables have a mark at 576000 that the hydraulic tables lack. With a released pedal 80
// percent of the pressure is shown, so a full 720000 stands exactly on this mark.
const std::vector<Row> right_brake_table = {{{118, 146}, -1},    {{118, 146}, 0},     {{113, 131}, 144000},
                                            {{110, 111}, 288000}, {{110, 85}, 432000}, {{117, 65}, 576000},
                                            {{123, 50}, 720000},  {{123, 50}, 864000}};
const std::vector<Row> left_brake_table = {{{77, 54}, 864000},  {{77, 54}, 720000},  {{84, 65}, 576000},
                                           {{87, 86}, 432000},  {{86, 109}, 288000}, {{81, 129}, 144000},
                                           {{75, 142}, 0},      {{75, 142}, -1}};
// The scale is not even: 3300 is a fifth of the full 16380 but turns the needle only 11 of its 90
// degrees. There are no spare rows beyond the ends, because the lagged value stays between 0 and
// 16380 for the settings tested here.
const std::vector<Row> flaps_table = {{{242, 101}, 0}, {{234, 127}, 3300}, {{209, 185}, 6750}, {{100, 242}, 16380}};

// None of these gauges has a gauge callback or a mouse function: the host sends the events.
std::vector<makeup::Makeup> makeups() {
    // The left and right levers differ only in name and images. The lever icon has two images, the
    // first for up and the second for down, and both levers read the same handle token.
    auto lever = [](const char* name, std::uint32_t plate, std::uint32_t lever_image) {
        return makeup::Makeup{name,
                              {background(plate, 0x3, 0), icon(lever_image, {0, 0}, 0x3, gear_handle, true, 2)},
                              lever_mouse(),
                              45};
    };
    // The wheel icon has three images, which follow one another as the trim moves and then start
    // again.
    auto trim = [](const char* name, std::uint32_t plate, std::uint32_t wheel) {
        return makeup::Makeup{
            name, {background(plate, 0x3, 0), icon(wheel, {0, 0}, 0x3, pitch_trim, true, 3)}, trim_mouse(), 40};
    };
    // The order of the elements matters beyond the make-up test, because the other tests address
    // them by position. Index 0 is the background. In the lamps gauge 1 is red, 2 right, 3 left
    // and 4 nose. In the hydraulic gauge 1 is the mean, 2 the right system, 3 the left and 4 the
    // hub plate. In the brake gauge 1 is the right needle and 2 the left. Moving a row means
    // changing those tests as well.
    return {
        {"Pelmar_Instr!Flaps_Position",
         {background(2270, 0x4003, 0), needle(2280, {100, 101}, flap_position, true, flaps_table, {0, 4}, {{20, 0}}),
          background(2290, 0x3)},
         makeup::help_only(0xAB24)},
        lever("Pelmar_Instr!Gear_Lever_Left", 2440, 2450),
        lever("Pelmar_Instr!Gear_Lever_Right", 2460, 2470),
        {"Pelmar_Instr!Gear_Lamps",
         {background(4390, 0x3, 0), gear_lamp(4420, {48, 86}, 0), gear_lamp(4410, {80, 35}, right_gear),
          gear_lamp(4410, {10, 35}, left_gear), gear_lamp(4400, {31, 14}, nose_gear)},
         makeup::help_only(0xAB31),
         40},
        {"Pelmar_Instr!Hydr_Press_Indicator",
         {background(4230, 0x4003, 0), needle(4240, {100, 72}, 0, true, mean_pressure_table),
          needle(4240, {72, 116}, right_system_pressure, false, right_system_table),
          needle(4240, {128, 116}, left_system_pressure, false, left_system_table),
          icon(4250, {50, 50}, 0x4003, 0, false, 1), background(4260, 0x3)},
         makeup::help_only(0xA41B)},
        {"Pelmar_Instr!Brake_Pressure",
         {background(3470, 0x4003, 0), needle(3480, {168, 98}, right_system_pressure, true, right_brake_table),
          needle(3480, {32, 98}, left_system_pressure, true, left_brake_table), background(3490, 0x3)},
         makeup::help_only(0)},
        trim("Pelmar_Instr!Pitch_Trim_Wheel_Left", 4270, 4280),
        trim("Pelmar_Instr!Pitch_Trim_Wheel_Right", 4290, 4300),
    };
}

class FlightControlsTest : public GaugeTest {
protected:
    // Each needle and icon listed above has exactly one channel, so entry 0 is its whole value. It
    // is the value after the gauge's callback, if there is one.
    double value(GaugeInstance& gauge, std::size_t index) { return gauge.state(index).values.at(0); }
    // An empty image_drawn means that the icon drew nothing in the last update, which is how a
    // dark lamp appears.
    bool drawn(GaugeInstance& gauge, std::size_t index) { return gauge.state(index).image_drawn.has_value(); }
};

// ---------------------------------------------------------------------------
// Make-up of every gauge

TEST_F(FlightControlsTest, EveryGaugeIsMadeAsListed) {
    for (const makeup::Makeup& want : makeups()) makeup::expect_made_as_listed(place(want.name), want);
}

// ---------------------------------------------------------------------------
// Clicks: the host sends the rectangle's event with value 0; nothing sounds.

TEST_F(FlightControlsTest, ClicksSendTheRectanglesEventsWithValueZero) {
    // A missing event means that the click must send nothing at all. The cursor and help id
    // describe the spot under the mouse and do not depend on the click flags.
    struct Case {
        const char* gauge;
        int x, y;
        std::uint32_t flags;
        std::optional<host::EventId> event;
        std::int32_t cursor;
        std::uint32_t help_id;
    };
    // The cases sit on the borders of the rectangles. A rectangle includes its first row and
    // column but not the one at x plus width or y plus height: y 81 still raises the gear and y 82
    // already lowers it.
    const Case cases[] = {
        // Gear levers: upper half raises, lower half lowers, on a left click only.
        {"Gear_Lever_Left", 30, 10, left_click, gear_up, up_cursor, 0xAB30},
        {"Gear_Lever_Left", 59, 81, left_click, gear_up, up_cursor, 0xAB30},
        {"Gear_Lever_Left", 0, 82, left_click, gear_down, down_cursor, 0xAB30},
        {"Gear_Lever_Left", 30, 163, left_click, gear_down, down_cursor, 0xAB30},
        {"Gear_Lever_Left", 30, 10, left_release, std::nullopt, up_cursor, 0xAB30},
        {"Gear_Lever_Left", 30, 120, right_click, std::nullopt, down_cursor, 0xAB30},
        // The bitmap's last column and row lie outside the levers' rectangles.
        {"Gear_Lever_Left", 60, 40, left_click, std::nullopt, no_cursor, 0},
        {"Gear_Lever_Left", 30, 164, left_click, std::nullopt, no_cursor, 0},
        {"Gear_Lever_Right", 30, 40, left_click, gear_up, up_cursor, 0xAB30},
        {"Gear_Lever_Right", 30, 120, left_click, gear_down, down_cursor, 0xAB30},
        {"Gear_Lever_Right", 30, 120, left_release, std::nullopt, down_cursor, 0xAB30},
        // Trim wheels: both halves act on the press and on the release.
        {"Pitch_Trim_Wheel_Left", 28, 0, left_click, trim_upper_half, up_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 28, 173, left_click, trim_upper_half, up_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 28, 100, left_release, trim_upper_half, up_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 28, 174, left_click, trim_lower_half, down_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 55, 347, left_release, trim_lower_half, down_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 28, 100, right_click, std::nullopt, up_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Left", 28, 348, left_click, std::nullopt, no_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Right", 28, 100, left_click, trim_upper_half, up_cursor, 0xAB53},
        {"Pitch_Trim_Wheel_Right", 28, 250, left_release, trim_lower_half, down_cursor, 0xAB53},
        // The indicators take no clicks.
        {"Flaps_Position", 150, 150, left_click, std::nullopt, no_cursor, 0xAB24},
        {"Gear_Lamps", 50, 50, left_click, std::nullopt, no_cursor, 0xAB31},
        {"Hydr_Press_Indicator", 100, 100, left_click, std::nullopt, no_cursor, 0xA41B},
        {"Brake_Pressure", 100, 100, left_click, std::nullopt, no_cursor, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.gauge) + " at (" + std::to_string(c.x) + ", " +
                                 std::to_string(c.y) + ") flags " + std::to_string(c.flags);
        // The reset comes before the gauge is placed, so each case has its own gauge and no event
        // or sound from an earlier case can count in this one.
        reset_host(options());
        GaugeInstance& gauge = place(gauge_name(c.gauge));
        frames();
        const panelhost::MouseResult hovered = host().hover(gauge, c.x, c.y);
        EXPECT_EQ(hovered.cursor, c.cursor) << what;
        EXPECT_EQ(hovered.help_id, c.help_id) << what;
        click(gauge, c.x, c.y, c.flags);
        // The whole list is compared, so a click that sent its event twice, or sent another one
        // besides, would fail just like a click that sent nothing.
        std::vector<std::pair<host::EventId, std::int32_t>> expected;
        if (c.event) expected.emplace_back(*c.event, 0);
        EXPECT_EQ(take_events(), expected) << what;
        EXPECT_TRUE(host().sounds().empty()) << what;
    }
}

// Equal events in a row must not be merged: three trim events and two gear events have to arrive
// one by one, in the order of the clicks, even across two gauges.
TEST_F(FlightControlsTest, EveryClickSendsItsOwnEvent) {
    GaugeInstance& wheel = place(gauge_name("Pitch_Trim_Wheel_Right"));
    GaugeInstance& lever = place(gauge_name("Gear_Lever_Right"));
    frames();
    click(wheel, 20, 300, left_click);
    // The release counts here because the trim rectangles accept it. The levers accept only the
    // press.
    click(wheel, 20, 300, left_release);
    click(wheel, 20, 300, left_click);
    click(lever, 20, 20, left_click);
    click(lever, 20, 20, left_click);
    const std::vector<std::pair<host::EventId, std::int32_t>> expected = {
        {trim_lower_half, 0}, {trim_lower_half, 0}, {trim_lower_half, 0}, {gear_up, 0}, {gear_up, 0}};
    // Taking the events also empties the list, so the check after the five further updates sees
    // only what those updates might have sent.
    EXPECT_EQ(take_events(), expected);
    frames(5);
    EXPECT_TRUE(take_events().empty()) << "nothing is sent without a click";
}

// ---------------------------------------------------------------------------
// Flap indicator

TEST_F(FlightControlsTest, FlapNeedleClosesAnEighthOfTheGapEachUpdate) {
    GaugeInstance& flaps = place(gauge_name("Flaps_Position"));
    set(flap_position, 16380);
    // Each update takes an eighth of the token and seven eighths of the previous indication, which
    // starts at 0. First 16380 / 8 = 2047.5, then 2047.5 + 0.875 x 2047.5 = 3839.0625, then 2047.5
    // + 0.875 x 3839.0625 = 5406.6796875.
    const double expected_first[] = {2047.5, 3839.0625, 5406.6796875};
    for (double expected : expected_first) {
        frames();
        EXPECT_DOUBLE_EQ(value(flaps, 1), expected);
    }
    // The lag never overshoots and approaches the stop.
    double previous = value(flaps, 1);
    // After these 63 updates in all, the gap is 16380 x 0.875^63, about 3.6. That is still far
    // larger than rounding errors, so the strict comparisons hold. Many more rounds would bring
    // the value to a standstill and break them.
    for (int n = 0; n < 60; ++n) {
        frames();
        EXPECT_GT(value(flaps, 1), previous);
        EXPECT_LT(value(flaps, 1), 16380.0);
        previous = value(flaps, 1);
    }
    // Back to 0: the needle winds down the same way.
    set(flap_position, 0);
    frames();
    // With the token at 0 the new share is nothing, and seven eighths of the previous indication
    // remain.
    EXPECT_DOUBLE_EQ(value(flaps, 1), previous * 0.875);
}

TEST_F(FlightControlsTest, FlapNeedleIsWithinOnePercentOfTheStopAfter35Updates) {
    GaugeInstance& flaps = place(gauge_name("Flaps_Position"));
    set(flap_position, 16380);
    // The remaining gap is 0.875^n of the full travel: about 1.07 percent after 34 updates and
    // 0.93 percent after 35. The one percent line is therefore crossed in exactly the next update.
    frames(34);
    EXPECT_LT(value(flaps, 1), 0.99 * 16380) << "0.875^34 is still above 0.01";
    frames();
    EXPECT_GE(value(flaps, 1), 0.99 * 16380);
}

TEST_F(FlightControlsTest, FlapNeedleStartsAtTheZeroMarkAndPointsByItsTable) {
    GaugeInstance& flaps = place(gauge_name("Flaps_Position"));
    // The same point as the needle's position in the make-up list. If the needle is moved there,
    // this has to follow.
    const host::Point pivot{100, 101};
    set(flap_position, 0);
    frames();
    EXPECT_EQ(value(flaps, 1), 0.0);
    EXPECT_NEAR(circular_difference(flaps.state(1).angle, direction(pivot, {242, 101})), 0, 1e-9);
    frames(400);  // settled on the token: the lag has run out in double precision
    for (const Row& row : flaps_table) {
        set(flap_position, row.value);
        // One update would show only an eighth of the step to the next mark. After 400 the factor
        // 0.875^400 is below 1e-23, so the lag has no visible part in the value or the angle.
        frames(400);
        EXPECT_NEAR(value(flaps, 1), row.value, 1e-6);
        EXPECT_NEAR(circular_difference(flaps.state(1).angle, direction(pivot, row.point)), 0, 1e-6)
            << "flaps " << row.value;
    }
}

// The lag lives in the module and not in the single gauge. With two indicators placed it advances
// twice per frame, so the needles close the gap faster and differ slightly until they settle.
TEST_F(FlightControlsTest, AllFlapIndicatorsShareOneLag) {
    GaugeInstance& captain = place(gauge_name("Flaps_Position"));
    GaugeInstance& first_officer = place(gauge_name("Flaps_Position"));
    set(flap_position, 16380);
    // The gauges update in the order they were placed: the first moves the indication to 2047.5,
    // and the second carries on from there to 3839.0625.
    frames();
    // Each update of either indicator moves the shared indication.
    EXPECT_DOUBLE_EQ(value(captain, 1), 2047.5);
    EXPECT_DOUBLE_EQ(value(first_officer, 1), 3839.0625);
    frames();
    // The first indicator continues from what the second one left behind, not from its own last
    // value of 2047.5.
    EXPECT_DOUBLE_EQ(value(captain, 1), 0.125 * 16380 + 0.875 * 3839.0625);
}

TEST_F(FlightControlsTest, FlapLagStartsAgainWithEveryLoadOfTheModule) {
    // The second round is the one that matters. A fresh lag gives 8000 / 8 = 1000 again, while one
    // kept from the first round would give 1000 + 0.875 x 1000 = 1875.
    for (int load = 0; load < 2; ++load) {
        reset_host(options());
        GaugeInstance& flaps = place(gauge_name("Flaps_Position"));
        set(flap_position, 8000);
        frames();
        EXPECT_DOUBLE_EQ(value(flaps, 1), 1000.0) << "load " << load;
    }
}

// ---------------------------------------------------------------------------
// Gear levers

TEST_F(FlightControlsTest, GearLeverShowsDownFrom16000) {
    struct Case {
        double handle;
        int image;  // 0 up, 1 down
    };
    // The limit itself counts as down: 15999.999 is still up and 16000 is down. Values outside the
    // normal travel take the nearer position instead of hiding the lever.
    const Case cases[] = {{0, 0}, {-100, 0}, {15999.999, 0}, {16000, 1}, {16383, 1}, {1e9, 1}};
    const struct {
        const char* gauge;
        std::uint32_t lever;
    } levers[] = {{"Gear_Lever_Left", 2450}, {"Gear_Lever_Right", 2470}};
    for (const auto& lever : levers) {
        reset_host(options());
        GaugeInstance& gauge = place(gauge_name(lever.gauge));
        // One gauge serves all the cases, since the lever follows the handle within one update and
        // has no lag to wait for.
        for (const Case& c : cases) {
            set(gear_handle, c.handle);
            frames();
            EXPECT_EQ(value(gauge, 1), c.image) << lever.gauge << " handle " << c.handle;
            // The image drawn is the lever's first image plus the value, so 2450 is the left lever
            // up and 2451 the same lever down.
            EXPECT_EQ(gauge.state(1).image_drawn, std::optional<std::uint32_t>(lever.lever + c.image))
                << lever.gauge << " handle " << c.handle;
        }
    }
}

// ---------------------------------------------------------------------------
// Gear lamps

TEST_F(FlightControlsTest, GearLampsShowEachLegAndBlinkWhileInTransit) {
    // The legs are given as nose, left, right, but the expected lamps follow the order of the
    // elements: red, right, left, nose. Mind the difference when adding a case.
    struct Case {
        double nose, left, right;
        double seconds;
        bool red, right_green, left_green, nose_green;
    };
    // A leg is locked down above 16350 and up below 50, and both limits themselves count as in
    // transit. The green lamps look at their own leg only. The red one is lit when the legs are
    // neither all down nor all up and the blink is in its lit half, that is when the seconds
    // modulo 0.51 are above 0.255.
    const Case cases[] = {
        // One leg up: the red lamp blinks (lit in this phase) and two green lamps are lit.
        {16383, 16383, 0, 0.3, true, false, true, true},
        {16383, 16383, 0, 0.2, false, false, true, true},
        // All up: everything dark, whatever the blink phase.
        {0, 0, 0, 0.3, false, false, false, false},
        {49.999, 0, 10, 0.3, false, false, false, false},
        // All down and locked: three greens, no red.
        {16383, 16383, 16383, 0.3, false, true, true, true},
        {16350.001, 16351, 16383, 0.4, false, true, true, true},
        // Exactly 16350 is not locked down, exactly 50 not up: in transit.
        {16350, 16383, 16383, 0.3, true, true, true, false},
        {16350, 16350, 16350, 0.3, true, false, false, false},
        {50, 0, 0, 0.3, true, false, false, false},
        {0, 50, 0, 0.3, true, false, false, false},
        {0, 0, 50, 0.3, true, false, false, false},
        {8000, 8000, 8000, 0.3, true, false, false, false},
        {8000, 8000, 8000, 0.0, false, false, false, false},
        {0, 16383, 0, 0.3, true, false, true, false},
        {0, 0, 16383, 0.3, true, true, false, false},
        // The blink: dark for the first 0.255 s of every 0.51 s, lit for the rest.
        {8000, 8000, 8000, 0.255, false, false, false, false},
        {8000, 8000, 8000, 0.256, true, false, false, false},
        {8000, 8000, 8000, 0.509, true, false, false, false},
        {8000, 8000, 8000, 0.52, false, false, false, false},
        {8000, 8000, 8000, 0.77, true, false, false, false},
        {8000, 8000, 8000, 100.0, false, false, false, false},  // 100 = 196 x 0.51 + 0.04
        {8000, 8000, 8000, 100.3, true, false, false, false},
    };
    GaugeInstance& lamps = place(gauge_name("Gear_Lamps"));
    // The clock token is set again in each case because the host moves it on with every update.
    // The value set just before the update is the one the lamps see.
    for (const Case& c : cases) {
        set(nose_gear, c.nose);
        set(left_gear, c.left);
        set(right_gear, c.right);
        set(running_seconds, c.seconds);
        frames();
        const std::string what = "legs " + std::to_string(c.nose) + ", " + std::to_string(c.left) + ", " +
                                 std::to_string(c.right) + " at " + std::to_string(c.seconds) + " s";
        const bool expected[] = {c.red, c.right_green, c.left_green, c.nose_green};
        for (std::size_t lamp = 0; lamp < 4; ++lamp) {
            EXPECT_EQ(value(lamps, lamp + 1), expected[lamp] ? 0.0 : -1.0) << what << ", lamp " << lamp;
            EXPECT_EQ(drawn(lamps, lamp + 1), expected[lamp]) << what << ", lamp " << lamp;
        }
    }
}

// Here the clock is set once and then runs by itself. With the left leg up and the others down the
// gear stays in transit throughout, so changes of the red lamp come from the blink alone.
TEST_F(FlightControlsTest, TransitLampBlinksWithTheRunningClock) {
    GaugeInstance& lamps = place(gauge_name("Gear_Lamps"));
    set(nose_gear, 16383);
    set(left_gear, 0);
    set(right_gear, 16383);
    set(running_seconds, 0);
    // 18 updates per second: frames 0 to 4 (up to 0.222 s) dark, 5 to 9 (0.278 to 0.5 s) lit, then dark again.
    std::vector<bool> lit;
    // Frame n is drawn at n / 18 seconds. Frame 10 falls at 0.556 s, which is 0.046 s into the
    // second cycle, so the lamp is dark again.
    for (int frame = 0; frame < 12; ++frame) {
        frames();
        lit.push_back(value(lamps, 1) == 0.0);
    }
    const std::vector<bool> expected = {false, false, false, false, false, true,
                                        true,  true,  true,  true,  false, false};
    EXPECT_EQ(lit, expected);
}

// ---------------------------------------------------------------------------
// Hydraulic pressure

TEST_F(FlightControlsTest, HydraulicNeedlesShowTheMeanAndEachSystem) {
    struct Case {
        double left, right;
        double mean;
    };
    // The mean is taken from the raw pressures, without limits or rounding: -1000 and 1000 give 0,
    // and an odd sum keeps its half. The two system needles report their tokens unchanged, and
    // limiting is left to the needle tables.
    const Case cases[] = {
        {432000, 288000, 360000}, {0, 0, 0}, {720000, 0, 360000}, {0, 864000, 432000}, {-1000, 1000, 0},
        {576000, 576001, 576000.5},
    };
    GaugeInstance& gauge = place(gauge_name("Hydr_Press_Indicator"));
    for (const Case& c : cases) {
        set(left_system_pressure, c.left);
        set(right_system_pressure, c.right);
        frames();
        const std::string what = "systems " + std::to_string(c.left) + " and " + std::to_string(c.right);
        EXPECT_DOUBLE_EQ(value(gauge, 1), c.mean) << what;
        EXPECT_EQ(value(gauge, 2), c.right) << what;
        EXPECT_EQ(value(gauge, 3), c.left) << what;
        EXPECT_TRUE(drawn(gauge, 4)) << "the hub plate always shows";
    }
}

TEST_F(FlightControlsTest, HydraulicNeedlesPointAtTheirMarksAndStopAt5000Psi) {
    struct Case {
        std::size_t needle;
        host::Point pivot;
        double left, right;
        host::Point aims_at;
    };
    // For the mean needle both systems get the same pressure, so the mean equals the number in the
    // table. Each group goes past both ends, for instance 1000000 and -100, where the needle must
    // rest on its last mark.
    const Case cases[] = {
        // Mean of the systems.
        {1, {100, 72}, 144000, 144000, {77, 156}},
        {1, {100, 72}, 432000, 432000, {110, 157}},
        {1, {100, 72}, 720000, 720000, {140, 151}},
        {1, {100, 72}, 864000, 864000, {140, 151}},
        {1, {100, 72}, 0, 0, {63, 150}},
        {1, {100, 72}, -50000, -50000, {63, 150}},
        // System 2 (token 734) on the needle turning about (72, 116).
        {2, {72, 116}, 0, 0, {161, 113}},
        {2, {72, 116}, 0, 288000, {153, 83}},
        {2, {72, 116}, 0, 720000, {123, 42}},
        {2, {72, 116}, 0, 1000000, {123, 42}},
        {2, {72, 116}, 0, -100, {161, 113}},
        // System 1 (token 732) on the needle turning about (128, 116).
        {3, {128, 116}, 0, 0, {39, 113}},
        {3, {128, 116}, 432000, 0, {57, 67}},
        {3, {128, 116}, 720000, 0, {77, 43}},
        {3, {128, 116}, 2000000, 0, {77, 43}},
        {3, {128, 116}, -500, 0, {39, 113}},
    };
    GaugeInstance& gauge = place(gauge_name("Hydr_Press_Indicator"));
    for (const Case& c : cases) {
        set(left_system_pressure, c.left);
        set(right_system_pressure, c.right);
        frames();
        EXPECT_NEAR(circular_difference(gauge.state(c.needle).angle, direction(c.pivot, c.aims_at)), 0, 1e-6)
            << "needle " << c.needle << ", systems " << c.left << " and " << c.right;
    }
}

// ---------------------------------------------------------------------------
// Brake pressure

TEST_F(FlightControlsTest, BrakeNeedlesShowSystemPressureScaledByTheirPedal) {
    struct Case {
        double left_system, right_system, left_pedal, right_pedal;
        double left_shown, right_shown;
    };
    // The pressure shown is the system pressure times 0.8 + 0.2 x pedal / 32768. A half pedal of
    // 16384 lets 0.9 through, so 720000 shows as 648000. A pedal of 65536 gives 1.2 and one of
    // -32768 gives 0.6, because the share is not cut off at either end.
    const Case cases[] = {
        // A released pedal lets 80 percent through, a full pedal all of it.
        {432000, 432000, 0, 0, 345600, 345600},
        {432000, 432000, 32768, 32768, 432000, 432000},
        {720000, 720000, 16384, 0, 648000, 576000},
        {720000, 720000, 0, 16384, 576000, 648000},
        // Each needle has its own system and pedal.
        {432000, 0, 32768, 32768, 432000, 0},
        {0, 288000, 0, 8192, 0, 244800},
        {0, 0, 32768, 32768, 0, 0},
        // The pedal share is not limited.
        {100000, 100000, 65536, -32768, 120000, 60000},
    };
    GaugeInstance& gauge = place(gauge_name("Brake_Pressure"));
    for (const Case& c : cases) {
        set(left_system_pressure, c.left_system);
        set(right_system_pressure, c.right_system);
        set(left_pedal, c.left_pedal);
        set(right_pedal, c.right_pedal);
        frames();
        const std::string what = "systems " + std::to_string(c.left_system) + "/" + std::to_string(c.right_system) +
                                 ", pedals " + std::to_string(c.left_pedal) + "/" + std::to_string(c.right_pedal);
        // The right needle comes first in the element list, so index 1 is right and index 2 is
        // left.
        EXPECT_NEAR(value(gauge, 1), c.right_shown, 1e-6) << what;
        EXPECT_NEAR(value(gauge, 2), c.left_shown, 1e-6) << what;
    }
}

TEST_F(FlightControlsTest, BrakeNeedlesPointAtTheirMarksAndStopAt5000Psi) {
    struct Case {
        std::size_t needle;
        double system;  // with a full pedal the needle shows the system pressure
        host::Point aims_at;
    };
    const Case cases[] = {
        {1, 0, {118, 146}},      {1, -1000, {118, 146}}, {1, 288000, {110, 111}},
        {1, 576000, {117, 65}},  {1, 720000, {123, 50}}, {1, 900000, {123, 50}},
        {2, 0, {75, 142}},       {2, -1000, {75, 142}},  {2, 144000, {81, 129}},
        {2, 432000, {87, 86}},   {2, 720000, {77, 54}},  {2, 900000, {77, 54}},
    };
    // Needle numbers start at 1, because element 0 is the background. The empty first entry only
    // fills that place so that the needle number can serve as the index.
    const host::Point pivots[] = {{}, {168, 98}, {32, 98}};
    GaugeInstance& gauge = place(gauge_name("Brake_Pressure"));
    set(left_pedal, 32768);
    set(right_pedal, 32768);
    // The full pedals set above make the factor 1 for both needles. Both systems get the same
    // pressure, so a case does not need to say which one its needle reads.
    for (const Case& c : cases) {
        set(left_system_pressure, c.system);
        set(right_system_pressure, c.system);
        frames();
        EXPECT_NEAR(circular_difference(gauge.state(c.needle).angle, direction(pivots[c.needle], c.aims_at)), 0,
                    1e-6)
            << "needle " << c.needle << ", system " << c.system;
    }
}

// ---------------------------------------------------------------------------
// Pitch trim wheels

TEST_F(FlightControlsTest, TrimWheelStepsOneImagePerFifthOfADegree) {
    // The wheel's frame counts fifths of a degree from -65.656 degrees
    // (-1.1459155902616465 rad), round a cycle of 0.6 degrees.
    constexpr double offset = 1.1459155902616465;
    constexpr double degree = pi / 180.0;
    struct Case {
        double trim;  // radians
        double frame;
        std::optional<int> image;
    };
    // The frame is the trim in degrees plus 65.656, modulo 0.6, times 5. For the offset plus 0.7
    // degrees 0.1 remains, which gives 0.5. The image is the frame rounded down, so 2.5 shows
    // image 2 and -0.5 shows none. The first case needs the offset digit for digit, since a trim
    // slightly below it would give a negative frame and no image. The other frames keep clear of
    // whole numbers, where rounding could tip the image.
    const Case cases[] = {
        {-offset, 0.0, 0},
        {-offset + 0.1 * degree, 0.5, 0},
        {-offset + 0.25 * degree, 1.25, 1},
        {-offset + 0.5 * degree, 2.5, 2},
        {-offset + 0.7 * degree, 0.5, 0},
        {-offset + 600.3 * degree, 1.5, 1},
        // At level trim the wheel is 65.656 degrees = 109 cycles + 0.256 degrees round.
        {0.0, 1.28064, 1},
        {2.0 * degree, 2.28064, 2},
        // Below the offset the remainder turns negative and the wheel shows no image.
        {-offset - 0.1 * degree, -0.5, std::nullopt},
    };
    const struct {
        const char* gauge;
        std::uint32_t wheel;
    } wheels[] = {{"Pitch_Trim_Wheel_Left", 4280}, {"Pitch_Trim_Wheel_Right", 4300}};
    for (const auto& wheel : wheels) {
        reset_host(options());
        GaugeInstance& gauge = place(gauge_name(wheel.gauge));
        for (const Case& c : cases) {
            set(pitch_trim, c.trim);
            frames();
            const std::string what = std::string(wheel.gauge) + " trim " + std::to_string(c.trim);
            // The tolerance allows for the expected frames at level trim and at 2 degrees, which
            // are written with five decimals only.
            EXPECT_NEAR(value(gauge, 1), c.frame, 1e-4) << what;
            // This stays empty when the case expects no image, and then matches an icon that drew
            // nothing.
            std::optional<std::uint32_t> image;
            if (c.image) image = wheel.wheel + static_cast<std::uint32_t>(*c.image);
            EXPECT_EQ(gauge.state(1).image_drawn, image) << what;
        }
    }
}

// ---------------------------------------------------------------------------
// With the aircraft model the clicks show their effect.

TEST_F(FlightControlsTest, WithTheAircraftModelTheGearLeverMovesTheGear) {
    auto o = options();
    // With the model switched on, the events of a click change the variables that the gauges read.
    // Without it the clicks would only be recorded and the levers and lamps would stay as they
    // are.
    o.aircraft_model = true;
    reset_host(o);
    GaugeInstance& lever = place(gauge_name("Gear_Lever_Left"));
    GaugeInstance& other_lever = place(gauge_name("Gear_Lever_Right"));
    GaugeInstance& lamps = place(gauge_name("Gear_Lamps"));
    frames();
    EXPECT_EQ(value(lever, 1), 0.0);
    for (std::size_t lamp = 1; lamp <= 4; ++lamp) EXPECT_FALSE(drawn(lamps, lamp));

    click(lever, 30, 120);
    // The update is needed because gauges read the variables only when they are drawn. A single
    // one is enough here: the model moves the handle and the three legs together, so the gear is
    // never in transit and the red lamp stays dark.
    frames();
    EXPECT_EQ(value(lever, 1), 1.0);
    EXPECT_EQ(value(other_lever, 1), 1.0) << "both levers show the one handle";
    EXPECT_FALSE(drawn(lamps, 1));
    for (std::size_t lamp = 2; lamp <= 4; ++lamp) EXPECT_TRUE(drawn(lamps, lamp)) << "lamp " << lamp;

    // The other lever raises the gear again. Neither lever keeps a position of its own, so either
    // one can undo what the other did.
    click(other_lever, 30, 20);
    frames();
    EXPECT_EQ(value(lever, 1), 0.0);
    for (std::size_t lamp = 1; lamp <= 4; ++lamp) EXPECT_FALSE(drawn(lamps, lamp));
}

TEST_F(FlightControlsTest, WithTheAircraftModelTheTrimWheelTurnsTheTrimOneImageAClick) {
    auto o = options();
    o.aircraft_model = true;
    reset_host(o);
    GaugeInstance& wheel = place(gauge_name("Pitch_Trim_Wheel_Left"));
    frames();
    // At level trim the frame is not 0 but about 1.28, so the steps are measured from this
    // reading.
    const double level = value(wheel, 1);
    click(wheel, 28, 300, left_click);  // lower half: nose up
    frames();
    EXPECT_GT(host().variables().get(pitch_trim), 0.0);
    // The frame starts again after 3, so a step forward may appear as a fall of 2. Adding 3 and
    // taking the remainder gives 1 in both cases.
    EXPECT_NEAR(std::fmod(value(wheel, 1) - level + 3.0, 3.0), 1.0, 1e-6) << "one frame on";
    // The press and the release each send the event, so this one click makes two steps: the first
    // back to level and the second one image below it.
    click(wheel, 28, 20, left_click);  // upper half: nose down, back to level
    click(wheel, 28, 20, left_release);
    frames();
    EXPECT_LT(host().variables().get(pitch_trim), 0.0);
    // The subtraction is turned round here because the wheel has gone backwards. The remainder
    // again takes care of a wrap past 0.
    EXPECT_NEAR(std::fmod(level - value(wheel, 1) + 3.0, 3.0), 1.0, 1e-6) << "one frame back from level";
}

TEST(AircraftControlsTest, GearAndTrimEventsSetTheirTokens) {
    using panelhost::KeyEvent;
    panelhost::Variables v;
    // Hands an event straight to the aircraft model, with no host or gauge between, and returns
    // whether the model took it.
    auto send = [&](host::EventId id) { return panelhost::apply_aircraft_event(KeyEvent{id, 0, 0, 0}, v); };
    ASSERT_TRUE(send(gear_down));
    for (host::TokenId token : {gear_handle, nose_gear, left_gear, right_gear}) {
        // The limits 16350 and 50 are those of the gear lamps, so these values light the green
        // lamps after gear_down and leave them dark after gear_up.
        EXPECT_GT(v.get(token), 16350.0) << token;
    }
    ASSERT_TRUE(send(gear_up));
    for (host::TokenId token : {gear_handle, nose_gear, left_gear, right_gear}) {
        EXPECT_LT(v.get(token), 50.0) << token;
    }
    // The trim stops at the end of its travel either way.
    for (int n = 0; n < 1000; ++n) ASSERT_TRUE(send(trim_lower_half));
    const double nose_up_stop = v.get(pitch_trim);
    // The trim is in radians, so the travel has to be more than about 5.7 degrees each way. The
    // exact stop is left open.
    EXPECT_GT(nose_up_stop, 0.1);
    // At the stop the event still counts as handled. Only the trim no longer changes, and the
    // exact comparison below shows that it does not creep.
    EXPECT_TRUE(send(trim_lower_half));
    EXPECT_EQ(v.get(pitch_trim), nose_up_stop);
    // Twice as many events as before, because the trim now has to travel from one stop through
    // level to the other. The stops are the same distance from level, down to the last bit.
    for (int n = 0; n < 2000; ++n) ASSERT_TRUE(send(trim_upper_half));
    EXPECT_EQ(v.get(pitch_trim), -nose_up_stop);
}

}  // namespace
