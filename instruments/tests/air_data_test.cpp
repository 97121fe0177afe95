// Airspeed, altimeter and vertical speed through the panel host.
#include <cmath>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::testing::GaugeTest;

constexpr host::TokenId airspeed_knots = 61;
constexpr host::TokenId altitude_feet = 74;
constexpr host::TokenId setting_mb = 75;
constexpr host::TokenId vertical_speed = 65;

// Element indexes in tree order.
constexpr std::size_t airspeed_needle = 1;
// Each index counts from 0 in its own instrument's element list in makeups(), so 1 names a
// different element in each of the three. Adding or moving a row there shifts the indexes after
// it.
constexpr std::size_t millibar_card = 1;
constexpr std::size_t ten_thousands_pointer = 2;
constexpr std::size_t thousands_pointer = 3;
constexpr std::size_t hundreds_pointer = 4;
constexpr std::size_t setting_index = 6;
constexpr std::size_t vsi_needle = 1;

// Angle of a dial point seen from a pivot, 0 up and clockwise.
double mark(host::Point pivot, host::Point point) {
    // The x difference goes first, and y is taken as pivot minus point because y grows downwards,
    // which puts 0 at the top. From (140, 140) to (206, 44) this is atan2(66, 96), about 34.5
    // degrees.
    double angle = std::atan2(point.x - pivot.x, pivot.y - point.y) * 180.0 / M_PI;
    // Points left of the pivot come out negative. (76, 47) seen from (140, 140) gives about -34.5
    // and becomes 325.5, the form the gauge's angles are compared in.
    return angle < 0 ? angle + 360.0 : angle;
}

double fraction_of_turn(double angle, double value_per_turn, double value) {
    return std::fmod(value / value_per_turn * 360.0, 360.0) - angle;
}

class AirDataTest : public GaugeTest {};

// The needle's table repeats its end points, at -1 and 0 and again at 300 and 400. Past its last
// row a needle carries on along the last segment, and a segment between two equal marks has no
// slope, so -100 and 1000 still show the stops.
TEST_F(AirDataTest, AirspeedRestsAtZeroAndStopsAt300) {
    auto& gauge = place("Pelmar_Instr!Airspeed");
    const host::Point pivot{140, 140};
    struct Case {
        double knots;
        host::Point mark;
    };
    const Case cases[] = {
        {0, {101, 256}}, {-5, {101, 256}}, {-100, {101, 256}}, {100, {76, 47}},
        {150, {206, 44}}, {300, {120, 254}}, {350, {120, 254}}, {1000, {120, 254}},
    };
    for (const Case& c : cases) {
        set(airspeed_knots, c.knots);
        frames();
        EXPECT_NEAR(gauge.state(airspeed_needle).angle, mark(pivot, c.mark), 1e-9) << c.knots << " kt";
    }
}

TEST_F(AirDataTest, AirspeedInterpolatesBetweenMarks) {
    auto& gauge = place("Pelmar_Instr!Airspeed");
    const host::Point pivot{140, 140};
    set(airspeed_knots, 75);
    frames();
    // Half-way between the 50 and 100 marks, turning clockwise from one to the next.
    const double from = mark(pivot, {44, 206});
    // The marks lie near 235.5 and 325.5 degrees, a turn of about 90, so 75 knots is expected near
    // 280.5.
    double turn = mark(pivot, {76, 47}) - from;
    // A segment that passes the top gives a negative difference: from the 100 mark to the 150 mark
    // it would be about -291, which is 69 clockwise.
    if (turn < 0) turn += 360;
    EXPECT_NEAR(gauge.state(airspeed_needle).angle, std::fmod(from + turn / 2, 360.0), 1e-9);
    EXPECT_EQ(gauge.state(airspeed_needle).source_ids.at(0), airspeed_knots);
    EXPECT_EQ(gauge.state(airspeed_needle).values.at(0), 75);
}

// Each pointer drops its whole turns. At 12345 feet the hundreds pointer is past 12 turns and
// shows the remaining 345, or 124.2 degrees; the thousands pointer shows 2345 of 10000, or 84.42;
// the ten thousands pointer is still in its first turn at 44.442.
TEST_F(AirDataTest, AltimeterPointersShowTheirTurns) {
    auto& gauge = place("Pelmar_Instr!Altimeter_Mb");
    set(altitude_feet, 12345);
    frames();
    EXPECT_NEAR(gauge.state(hundreds_pointer).angle, 345.0 / 1000 * 360, 1e-9);
    EXPECT_NEAR(gauge.state(thousands_pointer).angle, 2345.0 / 10000 * 360, 1e-9);
    EXPECT_NEAR(gauge.state(ten_thousands_pointer).angle, 12345.0 / 100000 * 360, 1e-9);
    (void)fraction_of_turn;
}

TEST_F(AirDataTest, MillibarCardIsLimitedButTheIndexIsNot) {
    auto& gauge = place("Pelmar_Instr!Altimeter_Mb");
    struct Case {
        double setting;
        double card_value;
    };
    // The card value is the setting less 1013, held between -61 and 61: 952 and 1074 are the exact
    // limits, 940 and 1080 lie beyond them.
    const Case cases[] = {{940, -61}, {952, -61}, {1013, 0}, {1050, 37}, {1074, 61}, {1080, 61}};
    for (const Case& c : cases) {
        set(setting_mb, c.setting);
        frames();
        const auto& card = gauge.state(millibar_card);
        EXPECT_DOUBLE_EQ(card.values.at(2), c.card_value) << c.setting;
        EXPECT_NEAR(card.rotation, c.card_value * 2.95, 1e-9) << c.setting;
    }
    // The index needle follows its two-row table past its ends: 57 mb per half turn.
    set(setting_mb, 940);
    frames();
    const double index_angle = gauge.state(setting_index).angle;
    const double at_1013 = 90.0;  // (53, 223) is right of the pivot (33, 223)
    // 73 mb below 1013 is about 230.5 degrees back from 90, so the sum is near -140.5. std::fmod
    // keeps that sign, and adding 360 gives 219.5.
    double expected = std::fmod(at_1013 + (940.0 - 1013.0) / 57.0 * 180.0, 360.0);
    if (expected < 0) expected += 360;
    EXPECT_NEAR(index_angle, expected, 1e-9);
}

TEST_F(AirDataTest, SettingKnobSendsItsEvents) {
    auto& gauge = place("Pelmar_Instr!Altimeter_Mb");
    // The knob's parent sits at (13, 203); its left half lowers, its right half raises.
    click(gauge, 13 + 5, 203 + 10);
    click(gauge, 13 + 25, 203 + 10);
    click(gauge, 13 + 25, 203 + 10, host::mouse_flags::left_release);
    click(gauge, 13 + 25, 203 + 10, host::mouse_flags::right_click);  // not taken
    click(gauge, 100, 100);                                           // outside the knob
    // The release repeats the right half's event, so a full press and release there sends it
    // twice.
    const std::vector<std::pair<host::EventId, std::int32_t>> expected = {
        {0x1015C, 0}, {0x1015B, 0}, {0x1015B, 0}};
    EXPECT_EQ(take_events(), expected);
    // The right half has no help id of its own, so the help comes from the knob's parent rectangle
    // and the cursor from the half itself. Outside the knob the outermost rectangle answers.
    const auto under = host().hover(gauge, 13 + 25, 203 + 10);
    EXPECT_EQ(under.help_id, 0xAB3Au);
    EXPECT_EQ(under.cursor, host::cursor::up_arrow);
    EXPECT_EQ(host().hover(gauge, 100, 100).help_id, 0xAB07u);
}

TEST_F(AirDataTest, VerticalSpeedStopsAtThe2500Marks) {
    auto& gauge = place("Pelmar_Instr!Vertical_Speed");
    const host::Point pivot{145, 147};
    // Feet per minute become 256ths of a metre per second: 2500 gives about 3251.2, the value of
    // the 2500 row in the needle's table.
    const double feet_per_minute = 256.0 / 3.28084 / 60.0;
    struct Case {
        double fpm;
        host::Point mark;
    };
    // 3000 ft/min has its own table row at the same point as 2500, so the flat end segment also
    // holds the needle for 6000 and -9000.
    const Case cases[] = {
        {2500, {263, 137}}, {3000, {263, 137}}, {6000, {263, 137}},
        {-2500, {266, 157}}, {-3000, {266, 157}}, {-9000, {266, 157}},
        {500, {64, 64}}, {-500, {60, 233}},
    };
    for (const Case& c : cases) {
        set(vertical_speed, c.fpm * feet_per_minute);
        frames();
        EXPECT_NEAR(gauge.state(vsi_needle).angle, mark(pivot, c.mark), 0.01) << c.fpm << " ft/min";
    }
}

// ---------------------------------------------------------------------------
// Make-up of the three instruments

namespace makeup = gauge_makeup;
using host::ElementKind;
using host::MouseRectKind;

using makeup::help_only;

std::vector<makeup::Makeup> makeups() {
    constexpr auto needle = ElementKind::needle;
    constexpr auto still = ElementKind::static_image;
    constexpr std::uint32_t knob = host::mouse_flags::left_click | host::mouse_flags::left_release;
    // The first row points straight up at 0 and the second straight down. pointer_table() fills in
    // the value of half a turn, so 500 takes the pointer once round in 1000 feet.
    const std::vector<makeup::Row> altimeter_half_turn = {{{135, 77}, 0}, {{135, 177}, 0}};
    auto pointer_table = [&](double half_turn) {
        std::vector<makeup::Row> rows = altimeter_half_turn;
        rows[1].value = half_turn;
        return rows;
    };
    return {
        {"Pelmar_Instr!Airspeed",
         {
             {0, still, 1000, {0, 0}, 0x4003},
             {1, needle, 1010, {140, 140}, 0x4083, {{6, 1}}, {{airspeed_knots}}, {40, 27},
              {{{101, 256}, -1}, {{101, 256}, 0}, {{44, 206}, 50}, {{76, 47}, 100},
               {{206, 44}, 150}, {{206, 233}, 250}, {{120, 254}, 300}, {{120, 254}, 400}}},
             {1, still, 1020, {0, 0}, 0x3},
         },
         help_only(0xAB02)},
        {"Pelmar_Instr!Altimeter_Mb",
         {
             {0, still, 330, {0, 0}, 0x4003},
             {.depth = 1, .kind = ElementKind::sprite, .image = 340, .position = {201, 100}, .flags = 0x4083,
              .channels = {{0, 1}, {0, 1}, {setting_mb, 2.95, true}}, .texture_centre = {131, 127}},
             {1, needle, 370, {135, 127}, 0x4083, {{3, 1}}, {{altitude_feet}}, {0, 6}, pointer_table(50000)},
             {1, needle, 360, {135, 127}, 0x4083, {{3, 1}}, {{altitude_feet}}, {33, 14}, pointer_table(5000)},
             {1, needle, 350, {135, 127}, 0x4083, {{3, 1}}, {{altitude_feet}}, {35, 13}, pointer_table(500)},
             {1, still, 380, {0, 0}, 0x3},
             {1, needle, 390, {33, 223}, 0x83, {}, {{setting_mb}}, {20, 20},
              {{{53, 223}, 1013}, {{13, 223}, 1070}}},
         },
         {
             {MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB07},
             {MouseRectKind::parent, {13, 203, 40, 40}, host::cursor::none, 0xAB3A},
             {MouseRectKind::child, {0, 0, 20, 40}, host::cursor::down_arrow, 0, knob, 0x1015C},
             {MouseRectKind::child, {20, 0, 20, 40}, host::cursor::up_arrow, 0, knob, 0x1015B},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end},
         }},
        {"Pelmar_Instr!Vertical_Speed",
         {
             {0, still, 400, {0, 0}, 0x4003},
             {1, needle, 410, {145, 147}, 0x4083, {{19, 1}}, {{vertical_speed}}, {66, 10},
              {{{266, 157}, -3901.439875}, {{266, 157}, -3251.199896}, {{253, 208}, -2600.959917},
               {{208, 253}, -1950.719938}, {{136, 269}, -1300.479958}, {{60, 233}, -650.2399792},
               {{64, 64}, 650.2399792}, {{136, 31}, 1300.479958}, {{205, 45}, 1950.719938},
               {{248, 89}, 2600.959917}, {{263, 137}, 3251.199896}, {{263, 137}, 3901.439875}}},
             {1, still, 420, {0, 0}, 0x3},
         },
         help_only(0xAB76)},
    };
}

TEST_F(AirDataTest, EachInstrumentIsMadeAsListed) {
    for (const makeup::Makeup& want : makeups()) makeup::expect_made_as_listed(place(want.name), want);
}

}  // namespace
