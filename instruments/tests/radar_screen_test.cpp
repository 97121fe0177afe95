// The traffic display's picture and texts, with the module's code linked into
// the test: the screen draws into a surface made here, over the test's own
// traffic interface.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "instruments/tests/fake_traffic.h"
#include "instruments/traffic/radar_screen.h"
#include "platform/drawing.h"

namespace {

using namespace traffic_testing;
using pelmar::RadarScreen;
using pelmar::TrafficRecord;

constexpr host::TokenId heading_token = 86;
constexpr host::TokenId converter_bus_volts = 755;

TEST(RadarTexts, RelativeAltitudeLabelInHundredsOfFeet) {
    struct Case {
        double relative_altitude;
        const char* label;
    };
    // The value is divided by 100 and rounded, with at least two digits after the sign. 450 is 4.5
    // hundreds and gives +05, so a half rounds away from zero here. -40 rounds to zero but keeps
    // its minus sign. The limit applies to the unrounded value: 9960 still prints as +100, while
    // 10000 in either direction gives an empty label, as do NAN and infinity.
    const Case cases[] = {
        {450.0, "+05"},   {-40.0, "-00"},   {0.0, "+00"},    {49.0, "+00"},    {-151.0, "-02"},
        {9949.0, "+99"},  {9960.0, "+100"}, {-9960.0, "-100"}, {10000.0, ""},  {-10000.0, ""},
        {NAN, ""},        {INFINITY, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the empty-label cases prove the function writes a terminator
        // itself and doesn't just leave the buffer alone.
        char label[16] = "junk";
        pelmar::relative_altitude_label(label, sizeof label, c.relative_altitude);
        EXPECT_STREQ(label, c.label) << c.relative_altitude;
    }
}

TEST(RadarTexts, ToolTipNamesTheAircraftWithAltitudeInHundreds) {
    struct Case {
        const char* callsign;
        double relative_altitude, ground_speed, track, distance;
        std::string text;
    };
    // Altitude is rounded to hundreds of feet and printed in feet: 450 becomes 500 and -1260
    // becomes -1300. Unlike the label, -40 gives a plain 0 without a sign, and NAN also reads 0. A
    // distance of 1.25 is an exact binary tie and prints as 1.2. The degree sign is the single
    // byte B0, and the space after it ends the hex escape.
    const Case cases[] = {
        {"N123AB", 450.0, 250.4, 89.6, 12.34, "ID: N123AB ALT: 500ft GS: 250kt TRK: 90\xB0 DST: 12.3nm"},
        {"D-EFGH", -40.0, 0.0, 0.0, 0.0, "ID: D-EFGH ALT: 0ft GS: 0kt TRK: 0\xB0 DST: 0.0nm"},
        {"", -1260.0, 1.0, 359.4, 1.25, "ID:  ALT: -1300ft GS: 1kt TRK: 359\xB0 DST: 1.2nm"},
        {"X", NAN, 0.0, 0.0, 0.0, "ID: X ALT: 0ft GS: 0kt TRK: 0\xB0 DST: 0.0nm"},
    };
    for (const Case& c : cases) {
        TrafficRecord record{};
        std::strcpy(record.callsign, c.callsign);
        record.relative_altitude = c.relative_altitude;
        record.ground_speed = c.ground_speed;
        record.track = c.track;
        record.distance = c.distance;
        // Room for the longest text, 80 characters, and its terminator.
        char text[81];
        pelmar::traffic_tooltip_text(text, sizeof text, record);
        EXPECT_EQ(text, c.text);
    }
}

TEST(RadarTexts, ToolTipIsCutToEightyCharacters) {
    // Each number is far too large for its field. The altitude stops at the largest 32-bit
    // integer, 2147483647, and the other fields make the text longer than 80 characters.
    TrafficRecord record{};
    std::strcpy(record.callsign, "ABCDEFGHIJ");
    record.relative_altitude = 1e300;
    record.ground_speed = 1e30;
    record.track = 1e30;
    record.distance = 1e30;
    // Larger than the 81 bytes needed, so the cut at 80 must come from the function's own limit
    // and not from the size passed in.
    char text[100];
    // No byte of the buffer is zero before the call, so the length measured below can only come
    // from a terminator the function wrote.
    std::memset(text, 'x', sizeof text);
    pelmar::traffic_tooltip_text(text, sizeof text, record);
    EXPECT_EQ(std::strlen(text), 80u);
    EXPECT_EQ(std::string(text).substr(0, 34), "ID: ABCDEFGHIJ ALT: 2147483647ft G");
}

TEST(RadarTexts, RangeReadOut) {
    struct Case {
        double range;
        const char* text;
    };
    // Each text is six characters long, so the read-out keeps its width. From 10 up the range is a
    // whole number padded to three places; the smaller ranges show one decimal, so 3.75 reads 3.8
    // and 1.875 reads 1.9.
    const Case cases[] = {{120.0, "120 nm"}, {100.0, "100 nm"}, {60.0, " 60 nm"}, {15.0, " 15 nm"},
                          {10.0, " 10 nm"},  {7.5, "7.5 nm"},   {3.75, "3.8 nm"}, {1.875, "1.9 nm"}};
    for (const Case& c : cases) {
        char text[7];
        pelmar::range_text(text, sizeof text, c.range);
        EXPECT_STREQ(text, c.text) << c.range;
    }
}

// A screen drawing into a 192 x 192 surface, as the host sets it up.
class RadarPictureTest : public ::testing::Test {
protected:
    RadarPictureTest() {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 192, 192);
        context_.width = context_.height = 192;
        // The row length is asked of cairo, which may pad rows, and white_near steps through the
        // rows with the same value.
        context_.stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(surface_));
        // The context borrows cairo's own pixel memory. The surface must therefore outlive each
        // screen that draws through the context; the tests keep their screens as locals, which are
        // gone before the fixture is destroyed.
        context_.pixels = cairo_image_surface_get_data(surface_);
        element_.header.kind = host::ElementKind::static_image;
        element_.header.image_size = {192, 192};
        // The on_screen bit starts set so that a test can see it cleared once the screen has been
        // set up and drawn.
        element_.header.image_flags = 0x26 | host::image_flags::on_screen;
        element_.surface = &context_;
        // Enough voltage for the traffic to be drawn; the test without power overrides it.
        fake_.tokens[converter_bus_volts] = 28.0;
    }
    ~RadarPictureTest() override { cairo_surface_destroy(surface_); }

    // An aircraft with its engine off (white once it has a trend) far above
    // the user (no label), at a bearing and distance from the user at (0, 0).
    void aircraft(std::uint32_t id, double bearing, double distance_nm, double north_knots = 0.0) {
        // One degree is 60 nm along a meridian, and close to the equator the same holds for
        // longitude, so both axes share this scale. 7.5 nm gives 0.125 degrees.
        const double degrees = distance_nm / 60.0;
        // The assignment replaces the whole entry for this id, so extra fields such as atc_id have
        // to be set after the call. 20000 ft above the user is well past the 10000 ft at which the
        // label becomes empty, which leaves only the symbol for the pixel checks.
        traffic_.aircraft[id] = {.latitude = degrees * std::cos(bearing * M_PI / 180.0),
                                 .longitude = degrees * std::sin(bearing * M_PI / 180.0),
                                 .indicated_altitude = fake_.user_altitude + 20000.0,
                                 .velocity_north = north_knots,
                                 .engine = 0.0};
    }

    // Sets the screen up (first refresh), then refreshes a second later,
    // after `between` has moved the traffic.
    void draw_twice(RadarScreen& screen, const std::function<void()>& between = {}) {
        screen.setup(&element_.header, 192, 192);
        if (between) between();
        fake_.seconds += 1.0;
        screen.refresh();
        cairo_surface_mark_dirty(surface_);
    }

    void clear_picture() {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_destroy(cr);
    }

    std::uint32_t pixel_at(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel;
        std::memcpy(&pixel, row + x * 4, 4);
        return pixel;
    }

    // Pixels of the picture, white-ish (the threat colour of an engine-off
    // aircraft; nothing else on the screen has red and blue).
    bool white_near(double x, double y, double reach) {
        for (int py = static_cast<int>(std::floor(y - reach)); py <= static_cast<int>(std::ceil(y + reach)); ++py)
            for (int px = static_cast<int>(std::floor(x - reach)); px <= static_cast<int>(std::ceil(x + reach)); ++px) {
                if (px < 0 || py < 0 || px >= 192 || py >= 192) continue;
                const std::uint32_t pixel = pixel_at(px, py);
                const unsigned red = (pixel >> 16) & 0xFF;
                const unsigned blue = pixel & 0xFF;
                if (red > 80 && blue > 80) return true;
            }
        return false;
    }

    FakeTraffic traffic_;
    FakeHost fake_;
    // Declared after the two fakes it refers to: members are destroyed in reverse order, so the
    // scope ends while both still exist.
    FakeHostScope scope_{fake_, traffic_};
    cairo_surface_t* surface_ = nullptr;
    platform::drawing::DrawingContext context_{};
    host::StaticElement element_{};
};

TEST_F(RadarPictureTest, SymbolsLieAtBearingLessHeadingAndDistanceOverRange) {
    struct Case {
        const char* what;
        double heading, bearing, distance;
        double x, y;  // where the symbol's centre lands in the 192 x 192 picture
    };
    const Case cases[] = {
        {"bearing = heading at full range: top edge", 90.0, 90.0, 15.0, 96.0, 0.0},
        {"behind at full range: bottom edge", 0.0, 180.0, 15.0, 96.0, 192.0},
        {"to the right at half range", 270.0, 0.0, 7.5, 144.0, 96.0},
        {"ahead-left at a third of the range", 30.0, 330.0, 5.0, 96.0 - 32.0 * std::sin(M_PI / 3.0),
         96.0 - 32.0 * std::cos(M_PI / 3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_picture();
        traffic_.aircraft.clear();
        aircraft(1, c.bearing, c.distance);
        fake_.tokens[heading_token] = c.heading;
        RadarScreen screen;
        draw_twice(screen);
        EXPECT_TRUE(white_near(c.x, c.y, 2.0));
        // ... and nowhere on the opposite side.
        EXPECT_FALSE(white_near(192.0 - c.x, 192.0 - c.y, 2.0));
    }
    EXPECT_EQ(element_.header.image_flags & host::image_flags::on_screen, 0u);
}

TEST_F(RadarPictureTest, VelocityLineOnlyWithGroundSpeed) {
    // Heading 0, bearing 60 at half range: the symbol sits off every spoke at
    // (96 + 48 sin 60, 96 - 48 cos 60); a northbound line would reach 4 up.
    const double x = 96.0 + 48.0 * std::sin(M_PI / 3.0);
    const double y = 96.0 - 48.0 * std::cos(M_PI / 3.0);
    for (double speed : {0.0, 200.0}) {
        SCOPED_TRACE(speed);
        traffic_.aircraft.clear();
        aircraft(1, 60.0, 7.5, speed);
        RadarScreen screen;
        draw_twice(screen);
        EXPECT_TRUE(white_near(x, y + 1.5, 0.5));           // the circle's bottom
        // This looks at rows 68 and 69 around y = 72, above the circle, so white there can only
        // come from the velocity line.
        EXPECT_EQ(white_near(x, y - 3.5, 0.5), speed > 0);  // the line's far end
    }
}

TEST_F(RadarPictureTest, SymbolColourFollowsTheThreatLevel) {
    // Heading 0, bearing 60 at half range, 20000 ft above (no label) and still
    // (no line): the circle sits off every ring and spoke at
    // (96 + 48 sin 60, 96 - 48 cos 60). Between the two refreshes, a second
    // apart, the slant range shrinks by `closing` of itself.
    const double x = 96.0 + 48.0 * std::sin(M_PI / 3.0);
    const double y = 96.0 - 48.0 * std::cos(M_PI / 3.0);
    const double height = 20000.0;
    const double horizontal = 7.5 * pelmar::metres_per_nautical_mile * pelmar::feet_per_metre;
    const double slant = std::sqrt(height * height + horizontal * horizontal);
    struct Case {
        const char* what;
        double engine;
        double closing;  // closure rate over slant range, per second
        bool red, green, blue;
    };
    const Case cases[] = {
        {"holding its range: green", 1.0, 0.0, false, true, false},
        {"within 35 s: yellow", 1.0, 0.04, true, true, false},
        {"within 20 s: red", 1.0, 0.06, true, false, false},
        {"engine off: white", 0.0, 0.06, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_picture();
        traffic_.aircraft.clear();
        aircraft(1, 60.0, 7.5);
        traffic_.aircraft[1].engine = c.engine;
        const double before = slant * (1.0 + c.closing);
        traffic_.aircraft[1].indicated_altitude =
            fake_.user_altitude + std::sqrt(before * before - horizontal * horizontal);
        RadarScreen screen;
        draw_twice(screen, [&] { traffic_.aircraft[1].indicated_altitude = fake_.user_altitude + height; });
        ASSERT_EQ(screen.collector()->count(), 1u);
        ASSERT_NEAR(screen.collector()->records()[0].slant_range, slant, 1.0);
        // The brightest pixel of the circle's bottom, channel by channel.
        unsigned red = 0, green = 0, blue = 0;
        for (int py = static_cast<int>(y); py <= static_cast<int>(y) + 3; ++py)
            for (int px = static_cast<int>(x) - 1; px <= static_cast<int>(x) + 2; ++px) {
                const std::uint32_t pixel = pixel_at(px, py);
                const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                if (r + g + b > red + green + blue) red = r, green = g, blue = b;
            }
        ASSERT_GT(red + green + blue, 80u);
        const unsigned brightest = std::max({red, green, blue});
        EXPECT_EQ(red * 2 > brightest, c.red) << red << "," << green << "," << blue;
        EXPECT_EQ(green * 2 > brightest, c.green) << red << "," << green << "," << blue;
        EXPECT_EQ(blue * 2 > brightest, c.blue) << red << "," << green << "," << blue;
    }
}

TEST_F(RadarPictureTest, WithoutPowerOnlyTheBlackScreenIsDrawn) {
    aircraft(1, 0.0, 7.5);
    // Exactly 10 V still counts as no power.
    fake_.tokens[converter_bus_volts] = 10.0;
    RadarScreen screen;
    draw_twice(screen);
    EXPECT_EQ(screen.collector()->count(), 0u);  // the collector is not even asked
    // The place where the aircraft would appear: 7.5 nm straight ahead is 48 pixels above the
    // centre.
    EXPECT_FALSE(white_near(96.0, 48.0, 3.0));
    EXPECT_STREQ(screen.tooltip_text(), "place cursor over symbol");
}

TEST_F(RadarPictureTest, TheNearestSymbolWithinThreeUnitsOfTheCursorNamesItself) {
    fake_.user_latitude = 0.0;
    aircraft(1, 0.0, 7.5);    // at (0, -48)
    aircraft(2, 0.0, 7.0);    // at (0, -44.8)
    traffic_.aircraft[1].atc_id = "FAR";
    traffic_.aircraft[2].atc_id = "NEAR";
    struct Case {
        double nx, ny;  // cursor as fractions of the screen
        const char* starts;
    };
    // The cursor is at (0, -48), (0, -44) and (3.5, -48) from the centre. The first is on FAR and
    // 3.2 from NEAR, the second is 0.8 from NEAR and 4 from FAR, and the third is 3.5 from FAR and
    // farther still from NEAR, so no symbol is within reach.
    const Case cases[] = {
        {0.5, (96.0 - 48.0) / 192.0, "ID: FAR "},
        {0.5, (96.0 - 44.0) / 192.0, "ID: NEAR "},
        {0.5 + 3.5 / 192.0, (96.0 - 48.0) / 192.0, "place cursor over symbol"},
    };
    for (const Case& c : cases) {
        RadarScreen screen;
        screen.setup(&element_.header, 192, 192);  // the cursor is taken in the set-up screen's units
        screen.record_cursor(c.nx, c.ny);
        // The tool-tip is worked out while drawing, so the recorded cursor takes effect at this
        // refresh.
        screen.refresh();
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(screen.tooltip_text()).rfind(c.starts, 0), 0u) << screen.tooltip_text();
    }
}

}  // namespace
