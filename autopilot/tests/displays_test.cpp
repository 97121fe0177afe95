// "Autopilot display" and "Autopilot ADIdisplay": their chains of text
// fields, the annunciators, readouts and labels, each cut to its field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "autopilot/tests/autopilot_fixture.h"

namespace autopilot_test {
namespace {

// Element indices of "Autopilot display" (0 is the background).
constexpr std::size_t yd_text = 1, ias_text = 2, alt_text = 3, app_text = 4, nav_text = 5, hdg_text = 6,
                      ap_text = 7, heading_readout = 8, altitude_readout = 10, course_readout = 12,
                      airspeed_readout = 14, airspeed_label = 15, vs_readout = 16;

// Places the two display gauges on first use and keeps them, so a test chooses which gauges exist
// and when. Modes are driven through the controls gauge of the base class.
class DisplaysTest : public AutopilotTest {
protected:
    panelhost::GaugeInstance& shown() {
        if (display_ == nullptr) display_ = &place(display);
        return *display_;
    }
    panelhost::GaugeInstance& overlay() {
        if (overlay_ == nullptr) overlay_ = &place(adi_display);
        return *overlay_;
    }
    std::string text(std::size_t index) { return shown().state(index).text; }
    // The cached gauges belong to the host about to be reset, so they are forgotten with it;
    // fresh_host() does the same for the controls panel. A test must call shown() or overlay()
    // again to have a gauge in the new host.
    void renew() {
        display_ = overlay_ = nullptr;
        fresh_host();
    }

private:
    panelhost::GaugeInstance* display_ = nullptr;
    panelhost::GaugeInstance* overlay_ = nullptr;
};

TEST_F(DisplaysTest, DisplayChainAsBuilt) {
    struct Expected {
        host::Point position;
        host::Size size;
        std::uint32_t colour;
        std::uint32_t max_length;
        host::TokenId source;
        const char* text;  // with every source 0
    };
    // Row i describes element i + 1, because element 0 is the background. The APP and NAV
    // annunciators share one position, and the IAS and ALT ones share source 108. Each readout is
    // followed by its label, which has the same source but a fixed text.
    const Expected expected[] = {
        {{288, 83}, {70, 20}, 0x969696, 5, 114, ""},
        {{243, 83}, {70, 20}, 0x969696, 5, 108, ""},
        {{198, 83}, {70, 20}, 0x969696, 5, 108, ""},
        {{153, 83}, {70, 20}, 0x969696, 5, 112, ""},
        {{153, 83}, {70, 20}, 0x969696, 5, 105, ""},
        {{103, 83}, {70, 20}, 0x969696, 5, 106, ""},
        {{63, 83}, {70, 20}, 0x969696, 5, 103, ""},
        {{101, 28}, {70, 20}, 0x32C832, 5, 107, "000"},
        {{46, 28}, {200, 20}, 0x0A960A, 18, 107, "HDG      "},
        {{223, 28}, {70, 20}, 0x32C832, 5, 109, "00000"},
        {{134, 28}, {200, 20}, 0x0A960A, 18, 109, "ALTSEL      FT"},
        {{101, 56}, {70, 20}, 0x32C832, 5, 45, "000"},
        {{46, 56}, {200, 20}, 0x0A960A, 18, 45, "CRS      "},
        {{214, 108}, {43, 20}, 0x32C832, 3, 116, "000"},
        {{137, 108}, {150, 20}, 0x0A960A, 11, 116, "IAS      KT"},  // cut to its 11 characters
        {{174, 56}, {70, 20}, 0x32C832, 5, 120, "    0"},
        {{134, 56}, {200, 20}, 0x0A960A, 18, 120, "VS       FT/MIN"},
    };
    panelhost::GaugeInstance& g = shown();
    frames(1);
    // The extra one is the background; a wrong count stops the test before the loop indexes past
    // the end.
    ASSERT_EQ(g.elements().size(), std::size(expected) + 1);
    EXPECT_EQ(g.elements()[0]->image_id, 10496u);
    EXPECT_EQ(g.elements()[0]->image_flags, 0x1u);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("field " + std::to_string(i + 1));
        const std::size_t index = i + 1;
        const auto& field = g.element<host::StringElement>(index);
        EXPECT_EQ(g.state(index).depth, index);  // each the first child of the one before
        EXPECT_EQ(field.header.position.x, expected[i].position.x);
        EXPECT_EQ(field.header.position.y, expected[i].position.y);
        EXPECT_EQ(field.header.image_flags, 0x7u);
        EXPECT_EQ(field.size.width, expected[i].size.width);
        EXPECT_EQ(field.size.height, expected[i].size.height);
        EXPECT_EQ(field.text_colour, expected[i].colour);
        EXPECT_EQ(field.background_colour, 0x000000u);
        EXPECT_EQ(field.highlight_colour, 0x5C5C5Cu);
        EXPECT_STREQ(field.font, "Quartz");
        EXPECT_EQ(field.draw_flags, 0x25u);
        EXPECT_EQ(field.max_length, expected[i].max_length);
        // Only the first source differs between the fields; tokens 1 and 135 follow it in each.
        EXPECT_EQ(g.state(index).source_ids, (std::vector<host::TokenId>{expected[i].source, 1, 135}));
        ASSERT_NE(field.header.failures, nullptr);
        EXPECT_EQ(field.header.failures[0].key, 21u);
        EXPECT_EQ(field.header.failures[0].action, 3u);
        // With the sources at 0 the annunciators are empty, while readouts show padded zeros and
        // labels keep their text.
        EXPECT_EQ(g.state(index).text, expected[i].text);
    }
}

TEST_F(DisplaysTest, ReadoutsOfLargeNegativeAndBoundaryValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // `text` is what the field draws, `returned` the number it passes on; they part where a value
    // is truncated or cut to the field.
    struct Case {
        host::TokenId token;
        double reading;
        std::size_t field;
        std::string text;
        double returned;
    };
    // Vertical speed is limited to 6000 either way in both text and value. Heading and course turn
    // negatives into 0 but have no upper limit, so 123456 is returned whole and drawn as its first
    // five characters. Airspeed keeps its sign, with -5 drawn as "-05", and is cut to three
    // characters. Fractions are dropped from the text alone: -250.9 shows -250 and returns -250.9.
    const Case cases[] = {
        {autopilot_vertical_speed, -7500, vs_readout, "-6000", -6000},
        {autopilot_vertical_speed, 250, vs_readout, "  250", 250},
        {autopilot_vertical_speed, -250.9, vs_readout, " -250", -250.9},
        {autopilot_vertical_speed, 6000, vs_readout, " 6000", 6000},
        {autopilot_vertical_speed, 6000.5, vs_readout, " 6000", 6000},
        {autopilot_vertical_speed, -6000, vs_readout, "-6000", -6000},
        {autopilot_vertical_speed, 1e300, vs_readout, " 6000", 6000},
        {autopilot_heading, -5, heading_readout, "000", 0},
        {autopilot_heading, 7.9, heading_readout, "007", 7.9},
        {autopilot_heading, 359.99, heading_readout, "359", 359.99},
        {autopilot_heading, 123456, heading_readout, "12345", 123456},
        {autopilot_heading, 1e20, heading_readout, "21474", 1e20},  // saturated, cut to 5
        {selected_course, -0.5, course_readout, "000", 0},
        {selected_course, 45, course_readout, "045", 45},
        {autopilot_airspeed, 95, airspeed_readout, "095", 95},
        {autopilot_airspeed, 1234, airspeed_readout, "123", 1234},
        {autopilot_airspeed, -5, airspeed_readout, "-05", -5},
    };
    for (const Case& c : cases) {
        // A new host for each row keeps the previous row's token from carrying over.
        renew();
        shown();
        set(c.token, c.reading);
        frames(1);
        EXPECT_EQ(text(c.field), c.text) << c.token << " = " << c.reading;
        EXPECT_EQ(shown().state(c.field).values.at(0), c.returned) << c.token << " = " << c.reading;
    }
    // A reading that is no number shows 0 and is passed on.
    renew();
    shown();
    set(autopilot_vertical_speed, nan);
    set(autopilot_heading, nan);
    frames(1);
    EXPECT_EQ(text(vs_readout), "    0");
    EXPECT_EQ(text(heading_readout), "000");
    // NaN is not equal to itself, so an equality check could not confirm that it was passed on.
    EXPECT_TRUE(std::isnan(shown().state(vs_readout).values.at(0)));
}

TEST_F(DisplaysTest, SelectedAltitudeComesFromTheModuleNotTheToken) {
    struct Case {
        double autopilot_ft;  // taken once as the selection
        std::string text;
        double returned;
    };
    // A negative altitude becomes 0 in text and value. Above five digits only the text is cut:
    // 123456 shows 12345 but returns unchanged, and 99999.9 keeps its fraction in the value.
    const Case cases[] = {{12300, "12300", 12300}, {-100, "00000", 0},   {0, "00000", 0},
                          {99999.9, "99999", 99999.9}, {123456, "12345", 123456}, {850, "00850", 850}};
    for (const Case& c : cases) {
        renew();
        set(autopilot_altitude, c.autopilot_ft);
        // The display alone is not enough here: the controls gauge takes the selection from the
        // autopilot's altitude on its first update, and the display reads it from the module.
        panel();
        shown();
        frames(1);
        EXPECT_EQ(text(altitude_readout), c.text) << c.autopilot_ft;
        EXPECT_EQ(shown().state(altitude_readout).values.at(0), c.returned) << c.autopilot_ft;
        // Later changes of the autopilot's altitude leave the selection alone.
        set(autopilot_altitude, 500);
        // This second update sees 500 in the token, yet the text must still be the value taken in
        // the first.
        frames(1);
        EXPECT_EQ(text(altitude_readout), c.text) << c.autopilot_ft;
    }
}

TEST_F(DisplaysTest, AnnunciatorsShowTheirLabelsAboveZero) {
    struct Case {
        host::TokenId token;
        std::size_t field;
        const char* label;
    };
    // The IAS annunciator has no row because it follows the module's mode and not a token; it is
    // still in the list below, so it must stay empty throughout.
    const Case cases[] = {{yaw_damper_on, yd_text, "YD"},  {altitude_hold_on, alt_text, "ALT"},
                          {approach_on, app_text, "APP"},  {nav_on, nav_text, "NAV"},
                          {heading_on, hdg_text, "HDG"},   {autopilot_on, ap_text, "AP"}};
    const std::size_t annunciators[] = {yd_text, ias_text, alt_text, app_text, nav_text, hdg_text, ap_text};
    // All empty when every source is 0 or negative.
    for (double reading : {0.0, -1.0}) {
        renew();
        shown();
        for (const Case& c : cases) set(c.token, reading);
        frames(1);
        // A reading of -1 leaves these texts empty, although it lights the matching lamps on the
        // controls gauge.
        for (std::size_t field : annunciators) EXPECT_EQ(text(field), "") << field << " at " << reading;
    }
    for (const Case& c : cases) {
        // 0.01 shows the label as fully as 1 does: the reading is compared with zero without being
        // truncated first.
        for (double reading : {1.0, 0.01}) {
            renew();
            shown();
            set(c.token, reading);
            frames(1);
            // All seven fields are checked for each token, so a label appearing in the wrong field
            // also fails.
            for (std::size_t field : annunciators)
                EXPECT_EQ(text(field), field == c.field ? c.label : "") << c.label << " at " << reading;
        }
    }
}

TEST_F(DisplaysTest, ModeFieldsFollowTheModuleModes) {
    // Overlay indices: 1 VS, 2 IAS, 3 ALT, 4 LOC, 5 VOR, 6 HDG.
    struct Case {
        // `overlay` holds the six texts in element order, and `display_ias` the IAS annunciator of
        // the other display, which must agree with the overlay's second text.
        const char* name;
        Spot button;            // pressed with the simulator's hold off
        double aircraft_ft;     // selected altitude 9000
        std::vector<std::string> overlay;
        const char* display_ias;
    };
    // The first three rows stay at 5000 ft, far from the selected 9000, and keep the pressed mode.
    // The last has the aircraft at 9000 ft, inside the window, so the pressed IAS has already
    // become ALT when the texts are read.
    const Case cases[] = {
        {"VS, far", vs_button, 5000, {"VS", "", "", "", "", ""}, ""},
        {"IAS, far", ias_button, 5000, {"", "IAS", "", "", "", ""}, "IAS"},
        {"ALT", alt_button, 5000, {"", "", "ALT", "", "", ""}, ""},
        {"IAS, captured", ias_button, 9000, {"", "", "ALT", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        renew();
        set(autopilot_altitude, 9000);
        set(aircraft_altitude, c.aircraft_ft);
        // The controls gauge has to be there as well: its buttons set the modes that the two
        // displays only show.
        panel();
        shown();
        overlay();
        // Takes the 9000 ft selection before the button is pressed.
        frames(1);
        press(c.button);
        set(altitude_hold_on, 1);
        // One update with the hold on is enough for the mode, or its capture, to reach both
        // displays.
        frames(1);
        std::vector<std::string> texts;
        for (std::size_t i = 1; i <= 6; ++i) texts.push_back(overlay().state(i).text);
        EXPECT_EQ(texts, c.overlay) << c.name;
        EXPECT_EQ(text(ias_text), c.display_ias) << c.name;
    }
    renew();
    set(approach_on, 1);
    set(nav_on, 1);
    set(heading_on, 1);
    frames(1);
    const auto& o = overlay();
    frames(1);
    // These three follow tokens directly, so they light with no controls gauge placed and no
    // button pressed.
    EXPECT_EQ(o.state(4).text, "LOC");
    EXPECT_EQ(o.state(5).text, "VOR");
    EXPECT_EQ(o.state(6).text, "HDG");
    for (std::size_t i = 1; i <= 6; ++i) {
        const auto& field = o.element<host::StringElement>(i);
        EXPECT_EQ(o.state(i).depth, i);
        EXPECT_EQ(field.size.width, 70);
        EXPECT_EQ(field.size.height, 30);
        EXPECT_EQ(field.text_colour, 0x32FA32u);
        EXPECT_EQ(field.background_colour, 0x010101u);
        EXPECT_EQ(field.max_length, 5u);
        // VS, IAS and ALT lie on the same spot, which works because at most one vertical mode is
        // set. LOC, VOR and HDG share the other spot, though here all three have text at once.
        EXPECT_EQ(field.header.position.x, i <= 3 ? 288 : 50);
        EXPECT_EQ(field.header.position.y, 50);
    }
    // The first source is the yaw damper's token, but the text follows the module's VS mode: the
    // first row above shows VS without that token being set.
    EXPECT_EQ(o.state(1).source_ids, (std::vector<host::TokenId>{114, 1, 135}));
    EXPECT_EQ(o.elements()[0]->image_id, 10512u);
}

TEST_F(DisplaysTest, ClickRectangleDoesNothing) {
    for (const char* gauge : {display, adi_display}) {
        renew();
        panelhost::GaugeInstance& g = place(gauge);
        frames(1);
        // Discards what placing and updating the gauge sent, so the final check concerns the two
        // clicks alone.
        take_events();
        const panelhost::MouseResult inside = click(g, 25, 24);
        // The point (25, 24) does hit a rectangle with a function, but that function sends no
        // event, and the cursor there is the normal one instead of a button's hand.
        EXPECT_TRUE(inside.called_function) << gauge;
        EXPECT_EQ(inside.cursor, host::cursor::normal) << gauge;
        // Outside the rectangle no function is called at all, so the area does not cover the whole
        // gauge.
        EXPECT_FALSE(click(g, 60, 60).called_function) << gauge;
        EXPECT_TRUE(take_events().empty()) << gauge;
    }
}

}  // namespace
}  // namespace autopilot_test
