// The Radar gauge through the panel host: the screen cover, the power switch
// and its click, the range buttons and read-out, and the tool-tips, over the
// host's simulated traffic.
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"
#include "panelhost/render/renderer.h"
#include "panelhost/sim/traffic.h"
#include "panelhost/testing/gauge_test.h"
#include "platform/drawing.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

constexpr host::TokenId screen_covered = 279;
constexpr host::TokenId converter_bus_volts = 755;
constexpr host::TokenId heading = 86;

// Element indexes in tree order.
constexpr std::size_t screen = 1;
constexpr std::size_t range_readout = 2;
constexpr std::size_t cover = 3;
constexpr std::size_t power_switch = 4;

// Points in the gauge's pixels.
constexpr int power_x = 270, power_y = 30;
constexpr int range_up_x = 269, range_up_y = 68;
constexpr int range_down_x = 269, range_down_y = 92;
// The screen's top left corner plus half of its 192-pixel side. The tests move 48 pixels from here
// to reach half of the current range.
constexpr int screen_centre_x = 52 + 96, screen_centre_y = 10 + 96;

class RadarTest : public GaugeTest {
protected:
    // The traffic is attached before the gauge is placed, as the command does.
    GaugeInstance& place_radar() {
        // Called for its effect on the host; the returned traffic isn't needed here.
        panelhost::traffic(host());
        return place("Pelmar_Instr!Radar");
    }
    panelhost::Traffic& traffic() { return panelhost::traffic(host()); }

    std::string range_text(GaugeInstance& radar) { return radar.state(range_readout).text; }
    double value(GaugeInstance& radar, std::size_t element) { return radar.state(element).values.at(0); }
    std::uint64_t drawing_operations(GaugeInstance& radar) {
        const auto* context = panelhost::drawing_context(*radar.elements()[screen]);
        // The count grows over the gauge's life, so tests compare it with an earlier reading. An
        // element without a drawing context reads as zero operations.
        return context != nullptr ? context->operations : 0;
    }
};

TEST_F(RadarTest, CoverShowsWithoutPowerWhenSwitchedOffOrWhenToken279IsOne) {
    struct Case {
        double volts, covered_token;
        bool switched_on;
        double cover;  // 0 shows the cover, -1 hides it
    };
    // The cover lifts only when three things hold together: at least 20 V (19.9 is too little),
    // token 279 not equal to one (0.5 still leaves the screen open), and the switch on. The cases
    // differ from the open state in a single condition, so each shows that one is enough to cover
    // the screen.
    const Case cases[] = {
        {25.0, 0.0, true, -1.0}, {20.0, 0.0, true, -1.0}, {19.9, 0.0, true, 0.0}, {15.0, 0.0, true, 0.0},
        {25.0, 1.0, true, 0.0},  {25.0, 0.5, true, -1.0}, {25.0, 0.0, false, 0.0},
    };
    GaugeInstance& radar = place_radar();
    bool on = false;
    for (const Case& c : cases) {
        // The cases run on one gauge and a click only toggles, so the switch is clicked just where
        // the wanted state changes: before the first case and before the last.
        if (c.switched_on != on) {
            click(radar, power_x, power_y);
            on = !on;
        }
        set(converter_bus_volts, c.volts);
        set(screen_covered, c.covered_token);
        // The elements take up new tokens and the switch position in a frame, so one has to run
        // before the values are read.
        frames();
        EXPECT_EQ(value(radar, cover), c.cover) << c.volts << " V, token 279 " << c.covered_token << ", on " << on;
        EXPECT_EQ(value(radar, power_switch), on ? 1.0 : 0.0);
    }
}

TEST_F(RadarTest, PowerSwitchClicksAndFlipsTheSharedSwitch) {
    GaugeInstance& first = place_radar();
    // Placed directly, since the first display has already attached the traffic to this host.
    GaugeInstance& second = place("Pelmar_Instr!Radar");
    click(first, power_x, power_y);
    frames();
    EXPECT_EQ(first.state(power_switch).image_drawn, 5381u);
    EXPECT_EQ(second.state(power_switch).image_drawn, 5381u);  // one switch for every display
    // An assertion that stops the test, because the next lines index the first sound. One click
    // makes one sound, credited to the clicked gauge, although both displays change.
    ASSERT_EQ(host().sounds().size(), 1u);
    EXPECT_EQ(host().sounds()[0].wave_id, 10u);
    EXPECT_EQ(host().sounds()[0].gauge, first.id());
    // A click on the second display turns off the switch that the first turned on, which shows
    // that neither gauge keeps a position of its own.
    click(second, power_x, power_y);
    frames();
    EXPECT_EQ(first.state(power_switch).image_drawn, 5380u);
}

TEST_F(RadarTest, RangeButtonsStepFromOneAndSevenEighthsToOneHundredTwenty) {
    GaugeInstance& radar = place_radar();
    frames();
    EXPECT_EQ(range_text(radar), " 15 nm");
    // Each click halves or doubles the range: 15, 7.5, 3.75, 1.875 on the way down and 15, 30, 60,
    // 120 on the way up. The doubled entries at both ends are clicks that change nothing. Going up
    // from 1.875 brings back exactly 3.75, so no rounding from the read-out gets into the range
    // itself.
    const std::vector<std::pair<bool, std::string>> steps = {
        {false, "7.5 nm"}, {false, "3.8 nm"}, {false, "1.9 nm"}, {false, "1.9 nm"}, {true, "3.8 nm"},
        {true, "7.5 nm"},  {true, " 15 nm"},  {true, " 30 nm"},  {true, " 60 nm"},  {true, "120 nm"},
        {true, "120 nm"},
    };
    for (const auto& [up, text] : steps) {
        click(radar, up ? range_up_x : range_down_x, up ? range_up_y : range_down_y);
        frames();
        EXPECT_EQ(range_text(radar), text);
    }
    // The element's value is the plain number, and the tool-tip prints that without the unit.
    EXPECT_EQ(value(radar, range_readout), 120.0);
    EXPECT_EQ(host().hover(radar, range_up_x, range_up_y).tooltip, "RANGE: 120");
}

TEST_F(RadarTest, ScreenIsDrawnFromTenVoltsAndOnEveryRangeChange) {
    GaugeInstance& radar = place_radar();
    set(converter_bus_volts, 15.0);  // drawn, though still covered
    frames();
    const std::uint64_t powered = drawing_operations(radar);
    // The black fill alone is one operation, so more than one means that the picture itself was
    // drawn.
    EXPECT_GT(powered, 1u);
    frames(17);  // no refresh before the 18th tick
    EXPECT_EQ(drawing_operations(radar), powered);
    // No frame runs between this click and the count below, so the range change has to redraw at
    // once and not wait for the periodic refresh.
    click(radar, range_down_x, range_down_y);
    EXPECT_GT(drawing_operations(radar), powered);
    const std::uint64_t after_click = drawing_operations(radar);
    set(converter_bus_volts, 10.0);  // only the black fill
    // 17 frames have passed since the powered refresh, so this one brings the periodic refresh. At
    // exactly 10 V it adds a single operation.
    frames();
    EXPECT_EQ(drawing_operations(radar), after_click + 1);
}

TEST_F(RadarTest, ToolTipNamesTheAircraftUnderTheCursor) {
    // The user's altitude of 10000 ft puts the aircraft at 10450 ft 450 ft higher, which the
    // tool-tip rounds to 500. At the equator 0.125 degrees is 7.5 nm, and a velocity of 250 due
    // east gives both the speed and the track of 90.
    panelhost::run_traffic_command(traffic(), {"user", "0", "0", "10000"});
    // Half the 15 nm range straight ahead (heading 90, the aircraft due east).
    panelhost::run_traffic_command(traffic(), {"add", "7", "0", "0.125", "10450", "north", "0", "east", "250",
                                               "callsign", "N123AB"});
    GaugeInstance& radar = place_radar();
    set(converter_bus_volts, 28.0);
    set(heading, 90.0);
    // Set up (and drawn once) before the bus had power: no aircraft yet.
    EXPECT_EQ(host().hover(radar, screen_centre_x, screen_centre_y - 48).tooltip, "place cursor over symbol");
    // The hover above has left the cursor on the aircraft's place, so the refresh in this frame
    // finds the symbol there and changes the text.
    frames();
    EXPECT_EQ(host().hover(radar, screen_centre_x, screen_centre_y - 48).tooltip,
              "ID: N123AB ALT: 500ft GS: 250kt TRK: 90\u00B0 DST: 7.5nm");
    // Ten pixels to the side is beyond the three units within which a symbol is picked, yet the
    // text stays until the next refresh.
    host().hover(radar, screen_centre_x + 10, screen_centre_y - 48);
    EXPECT_EQ(host().under_cursor(radar)->tooltip, "ID: N123AB ALT: 500ft GS: 250kt TRK: 90\u00B0 DST: 7.5nm")
        << "the text follows the picture, not the cursor";
    // 18 frames are enough for the periodic refresh, which looks again at the cursor's new place.
    frames(18);
    EXPECT_EQ(host().under_cursor(radar)->tooltip, "place cursor over symbol");
}

TEST_F(RadarTest, ModeOneNamesTheAircraftByItsLabel) {
    panelhost::run_traffic_command(traffic(), {"mode", "1"});
    panelhost::run_traffic_command(traffic(), {"user", "0", "0", "10000"});
    // The aircraft is 7.5 nm south, so its symbol lies 48 pixels below the centre. It is 40 ft
    // below the user, which rounds to 0. No velocity is given, so the speed is 0 and the track
    // shown is the heading of 270.
    panelhost::run_traffic_command(traffic(), {"add", "3", "-0.125", "0", "9960", "heading", "270", "callsign",
                                               "IGNORED", "label", "Pelmar_700_Regional"});
    GaugeInstance& radar = place_radar();
    set(converter_bus_volts, 28.0);
    // The cursor is placed before the frame because the tool-tip is chosen while that frame draws
    // the screen.
    host().hover(radar, screen_centre_x, screen_centre_y + 48);
    frames();
    // The label appears with a space for the underscore and ends after ten characters; the
    // callsign isn't used.
    EXPECT_EQ(host().under_cursor(radar)->tooltip, "ID: Pelmar 700 ALT: 0ft GS: 0kt TRK: 270\u00B0 DST: 7.5nm");
}

TEST_F(RadarTest, ThePanelShowsTheDrawnScreenOnceTheCoverLifts) {
    GaugeInstance& radar = place_radar();
    set(converter_bus_volts, 28.0);
    panelhost::Renderer renderer;
    // A point on the vertical spoke, halfway between the rings, and one in the black beside it.
    const int spoke_x = screen_centre_x, spoke_y = screen_centre_y - 48;
    // The covered state is checked first. The bus already has enough voltage for drawing, so the
    // switch alone decides whether the picture is visible.
    for (bool on : {false, true}) {
        if (on) click(radar, power_x, power_y);
        frames();
        const panelhost::Image picture = renderer.render_gauge(radar, 1.0, {});
        const panelhost::Image::Pixel spoke = picture.pixel(spoke_x, spoke_y);
        const panelhost::Image::Pixel beside = picture.pixel(spoke_x + 20, spoke_y);
        // Green without red is the spoke's colour. With the switch off the cover hides it and the
        // same condition has to be false.
        EXPECT_EQ(spoke.green > 40 && spoke.red < 20, on) << "switched " << (on ? "on" : "off") << ": " << int(spoke.red) << "," << int(spoke.green);
        EXPECT_LT(beside.green, 40);
    }
}

}  // namespace
