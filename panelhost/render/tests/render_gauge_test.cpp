// The renderer end to end: real gauges of Pelmar_Instr with their bitmaps,
// the default panel, and the picture commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <set>
#include <sstream>

#include "panelhost/core/module.h"
#include "panelhost/core/needle.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/render/render_commands.h"
#include "panelhost/render/renderer.h"
#include "panelhost/bench/script.h"
#include "panelhost/testing/gauge_test.h"

namespace panelhost {
namespace {

// The script lines and the render settings further down write the same token as plain text ("set
// 61 120", "61=150"); a change here has to be made there too.
constexpr host::TokenId airspeed_knots = 61;

// Adds up how far apart the four channels are: 0 for equal pixels, at most 4 * 255 = 1020 with
// eight-bit channels.
int difference(Image::Pixel a, Image::Pixel b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) +
           std::abs(a.alpha - b.alpha);
}

class RenderGaugeTest : public testing::GaugeTest {
protected:
    Renderer renderer;
};

// Finds the needle by comparing pictures with and without it, then checks the tip's direction
// against the scale mark and its distance from the pivot. A wrong angle, a shifted pivot and a
// stretched needle would each show.
TEST_F(RenderGaugeTest, AirspeedNeedleTipLandsOnItsTablePoint) {
    GaugeInstance& gauge = place("Pelmar_Instr!Airspeed");
    ASSERT_TRUE(gauge.missing_images.empty());
    constexpr std::size_t needle_index = 1;
    ASSERT_EQ(gauge.elements()[needle_index]->kind, host::ElementKind::needle);

    // The dial without its needle, to find the needle's pixels by difference.
    gauge.elements()[needle_index]->image_flags |= host::image_flags::hidden;
    // Frames are run after a change and before the picture, here and for each speed below, so that
    // the picture is taken from the updated gauge.
    frames();
    const Image without_needle = renderer.render_gauge(gauge, 1.0, {});
    // Clears only the hidden bit, so the element's other flags stay; without this the needle would
    // be missing from the pictures below.
    gauge.elements()[needle_index]->image_flags &= ~host::image_flags::hidden;

    struct Case {
        double knots;
        host::Point mark;  // the table point of that speed (below 0 the 0 mark, above 300 the 300 mark)
    };
    // The last three speeds test the ends of the scale: 350 must stay on the 300 mark, and 0 and
    // -20 share the 0 mark.
    const std::vector<Case> cases = {{50, {44, 206}},   {100, {76, 47}},   {150, {206, 44}}, {250, {206, 233}},
                                     {300, {120, 254}}, {350, {120, 254}}, {0, {101, 256}},  {-20, {101, 256}}};
    const host::Point pivot = gauge.elements()[needle_index]->position;
    const auto& needle = gauge.element<host::NeedleElement>(needle_index);
    // The needle's length from its pivot to the right-hand edge of its bitmap, the longest the
    // drawn tip may reach.
    const double needle_length = needle.header.image_size.width - needle.pivot.x;
    std::vector<double> tip_lengths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        set(airspeed_knots, c.knots);
        frames();
        // At scale 1 the picture's pixels are the gauge's own coordinates, so they can be compared
        // with the pivot and the marks directly.
        const Image picture = renderer.render_gauge(gauge, 1.0, {});
        // The needle's tip: the needle pixel farthest from the pivot.
        double tip_distance = -1;
        // Only pixels that differ by more than 90 of the possible 1020 count as needle, which
        // keeps faint blends at its edge from moving the tip outwards.
        host::Point tip{};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (difference(picture.pixel(x, y), without_needle.pixel(x, y)) > 90) {
                    const double d = std::hypot(x - pivot.x, y - pivot.y);
                    if (d > tip_distance) {
                        tip_distance = d;
                        tip = {x, y};
                    }
                }
        // The distance is still -1 if no pixel differed enough, and the checks below would then
        // work on a tip that was never found.
        ASSERT_GT(tip_distance, 0) << "no needle drawn";
        // On the line to the mark, out near the mark, always the same length.
        const double angle = (direction_degrees(pivot, tip) - direction_degrees(pivot, c.mark)) * std::numbers::pi / 180;
        // The tip's distance at right angles from the line through pivot and mark. A tip 160
        // pixels out and 1 degree off is 2.8 pixels from the line, just within the limit of 3.
        const double off_line = std::fabs(std::sin(angle)) * tip_distance;
        EXPECT_LE(off_line, 3.0) << "tip at " << tip.x << "," << tip.y << " for the mark at " << c.mark.x << ","
                                 << c.mark.y;
        // The sine is also near 0 for a needle pointing the opposite way. The cosine would then be
        // near -1, so this check tells the two apart.
        EXPECT_GT(std::cos(angle), 0.99);
        const double mark_distance = std::hypot(c.mark.x - pivot.x, c.mark.y - pivot.y);
        EXPECT_GT(tip_distance, 0.85 * mark_distance);
        // The 1.5 pixels allow for the tip being found on whole pixels.
        EXPECT_LE(tip_distance, needle_length + 1.5);
        tip_lengths.push_back(tip_distance);
    }
    EXPECT_LE(*std::max_element(tip_lengths.begin(), tip_lengths.end()) -
                  *std::min_element(tip_lengths.begin(), tip_lengths.end()),
              3.0)
        << "the needle changes length as it turns";
}

// Checks the switch twice over: which bitmap the gauge says it drew, and which one the rendered
// pixels resemble. Each click must change both.
TEST_F(RenderGaugeTest, IconShowsTheBitmapItsValueSelects) {
    GaugeInstance& gauge = place("Pelmar_Instr!Radio_Altimeter_Switch");
    const std::uintptr_t handle = gauge.module()->resource_handle();
    BitmapCache bitmaps;
    // The bitmap with this number shows the switch off, the next one shows it on.
    const std::uint32_t off_image = 1330;
    cairo_surface_t* off = bitmaps.get(handle, off_image);
    cairo_surface_t* on = bitmaps.get(handle, off_image + 1);
    ASSERT_NE(off, nullptr);
    ASSERT_NE(on, nullptr);
    // The pixels are not copied: cairo_surface_reference returns the same surface with its count
    // raised by one. That extra reference is for the Image, so the cache keeps its own.
    const Image off_copy(cairo_surface_reference(off));
    const Image on_copy(cairo_surface_reference(on));

    // How far the rendered switch is from each bitmap, over the bitmap's opaque pixels.
    auto distance = [&](const Image& picture, const Image& bitmap) {
        long total = 0;
        // Pixel (x, y) of the bitmap is compared with the same pixel of the picture. That fits
        // only a picture at scale 1 with the bitmap in the gauge's upper left corner.
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                if (bitmap.pixel(x, y).alpha == 255) total += difference(picture.pixel(x, y), bitmap.pixel(x, y));
        return total;
    };
    ASSERT_GT(distance(on_copy, off_copy), 1000) << "the two switch images must differ to tell them apart";

    // The click comes at the end of each turn, so the three turns see the switch after 0, 1 and 2
    // clicks: off, on, off.
    for (int clicks = 0; clicks < 3; ++clicks) {
        SCOPED_TRACE(clicks);
        frames();
        // Must stop the test if nothing was drawn, since the next line reads the value.
        ASSERT_TRUE(gauge.state(1).image_drawn.has_value());
        const bool on_now = *gauge.state(1).image_drawn == off_image + 1;
        EXPECT_EQ(on_now, clicks % 2 == 1);
        const Image picture = renderer.render_gauge(gauge, 1.0, {});
        const long to_shown = distance(picture, on_now ? on_copy : off_copy);
        const long to_other = distance(picture, on_now ? off_copy : on_copy);
        // The picture need not match the bitmap exactly; it has to be more than four times nearer
        // to the right one than to the other.
        EXPECT_LT(to_shown * 4, to_other);
        click(gauge, 10, 10);
    }
}

TEST_F(RenderGaugeTest, GaugeScalesToTheAskedSizeAndNightDimsItsUnlitGlass) {
    GaugeInstance& gauge = place("Pelmar_Instr!Airspeed");
    set(airspeed_knots, 120);
    frames();
    // The gauge measures 278 pixels a side at scale 1: half is 139, double is 556.
    const Image day = renderer.render_gauge(gauge, 0.5, {});
    EXPECT_EQ(day.width(), 139);
    EXPECT_EQ(day.height(), 139);
    const Image big = renderer.render_gauge(gauge, 2.0, {});
    EXPECT_EQ(big.width(), 556);
    // The dial is panel-lit and the glass is not: at night with the panel
    // lights off the whole gauge is darker, with them on the dial's markings glow.
    const Image dark = renderer.render_gauge(gauge, 0.5, {.night = true, .panel_lights = false});
    const Image lit = renderer.render_gauge(gauge, 0.5, {.night = true, .panel_lights = true});
    // Sums the colours weighted by opacity, so that clear pixels add nothing. It is a total and
    // not a mean, so only pictures of equal size may be compared; the three used are all at scale
    // 0.5.
    auto brightness = [](const Image& picture) {
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const Image::Pixel p = picture.pixel(x, y);
                sum += (p.red + p.green + p.blue) * p.alpha / 255.0;
            }
        return sum;
    };
    // Together the three checks fix the order: dark without panel lights, brighter with them,
    // brightest by day. The factors 0.3 and 1.5 demand a clear difference and leave the exact
    // dimming open.
    EXPECT_LT(brightness(dark), brightness(day) * 0.3);
    EXPECT_GT(brightness(lit), brightness(dark) * 1.5);
    EXPECT_LT(brightness(lit), brightness(day));
}

TEST_F(RenderGaugeTest, PictureCommandWritesThePngAndRejectsBadArguments) {
    std::ostringstream out;
    ScriptRunner runner(host(), out);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "render_gauge_test_picture.png";
    // A picture left by an earlier run would make the exists() check below pass even if nothing
    // were written.
    std::filesystem::remove(file);
    runner.run_line("place asi Pelmar_Instr!Airspeed");
    runner.run_line("set 61 120");
    runner.run_line("frame");
    // Uses the name "asi" given by the place line, and comes after set and frame so that the
    // picture shows the speed of 120.
    runner.run_line("picture asi " + file.string() + " 0.5 night");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    std::filesystem::remove(file);

    // The instance "asi" is still placed, so apart from the unknown name in the first line these
    // fail on the scale, the missing file name or the folder. Only a part of each message is
    // compared.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"picture nobody " + file.string(), "no gauge instance 'nobody'"},
        {"picture asi " + file.string() + " 0", "picture scale"},
        {"picture asi " + file.string() + " big", "picture scale"},
        {"picture asi", "usage: picture"},
        {"picture asi /nonexistent/folder/x.png", "/nonexistent/folder/x.png"},
    };
    for (const auto& [line, message] : bad) {
        try {
            runner.run_line(line);
            ADD_FAILURE() << "no error for: " << line;
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

// ---------------------------------------------------------------------------
// The default panel

class DefaultPanelTest : public testing::GaugeTest {
protected:
    static std::filesystem::path default_panel() { return std::filesystem::path(PANELHOST_PANELS_DIR) / "default"; }
};

// Compares the gauges placed with the gauge lines read, so a line that was dropped without an
// error is noticed too. The list of names then guards against gauges being taken out of the panel
// file itself.
TEST_F(DefaultPanelTest, EveryGaugeLoadsWithItsBitmaps) {
    const PanelConfig config = load_panel_config(default_panel());
    Panel panel(host(), config);
    // Gathers all messages, so that a failure shows every problem of the panel at once.
    std::string errors;
    for (const ConfigError& error : panel.errors()) errors += error.text() + "\n";
    EXPECT_TRUE(panel.errors().empty()) << errors;
    std::size_t lines = 0;
    for (const WindowConfig& window : config.windows) lines += window.gauges.size();
    std::size_t placed = 0;
    for (const Panel::Window& window : panel.windows()) placed += window.gauges.size();
    EXPECT_EQ(placed, lines);

    // The flight instruments, radios, electrical and light switches, toggles and plate.
    const std::set<std::string> expected = {
        "Registration", "ATC_Toggle", "Kneeboard_Toggle", "Map_Toggle", "Invisible_Toggle", "Radios_Toggle",
        "GPS_Toggle", "Throttle_Toggle", "Compass_Toggle", "Close_Subpanel", "Landing_View_Toggle",
        "Electricity_Toggle", "Overhead_Toggle", "Nav_Instruments_Toggle", "Airspeed", "Altimeter_Mb",
        "Vertical_Speed", "Attitude", "Standby_Attitude", "Turn_Ball", "HSI", "Radio_Altimeter",
        "Radio_Altimeter_Switch", "RMI", "Homing_Indicator", "Marker_Lights", "OAT_Indicator", "Breguet_Timer",
        "Annunciator", "Pelmar_NAV_COM_1", "Pelmar_NAV_COM_2", "ILS_TACAN_Switch", "NAV_GPS_Switch", "Pelmar_ADF",
        "Pelmar_XPDR", "Master_Battery_Switch", "Switch_Alternator_Left", "Switch_Alternator_Right",
        "Left_Converter_Switch", "Right_Converter_Switch", "Elec_Light_Alt_1", "Elec_Light_Alt_2",
        "Elec_Light_Conv_1", "Elec_Light_Conv_2", "Voltmeter_DC", "Voltmeter_AC", "Voltmeter_Switch",
        "Landing_Lights_Switch", "Nav_Lights_Switch", "Strobe_Lights_Switch", "Beacon_Lights_Switch",
        "Wing_Lights_Switch", "Panel_Lights_Button"};
    std::set<std::string> on_panel;
    for (const Panel::Window& window : panel.windows())
        for (const Panel::PlacedGauge& gauge : window.gauges) on_panel.insert(gauge.instance->gauge_name());
    // Looks one way only: the panel may hold further gauges that are not in the list.
    for (const std::string& name : expected) EXPECT_TRUE(on_panel.count(name)) << name << " is not on the panel";
}

// A panel must take away its own gauges and no others, so one gauge is placed directly in the host
// beforehand and has to survive.
TEST_F(DefaultPanelTest, PanelRemovesItsGaugesWhenItGoes) {
    host().place("Pelmar_Instr!Airspeed", {}, "", "not_on_the_panel");
    {
        // The inner block ends the panel's life before the count that follows.
        Panel panel(host(), load_panel_config(default_panel()));
        EXPECT_GT(host().instances().size(), 50u);
    }
    ASSERT_EQ(host().instances().size(), 1u);
    EXPECT_EQ(host().instances().front()->id(), "not_on_the_panel");
}

// The clicks go to the gauges themselves, and the effect is read from the panel's windows: a click
// has to travel from the gauge through the host to the panel.
TEST_F(DefaultPanelTest, ToggleButtonsOpenAndCloseTheirWindows) {
    Panel panel(host(), load_panel_config(default_panel()));
    // Windows are looked up by their ident. The pointers refer to windows owned by the panel and
    // serve only while it lives.
    Panel::Window* radios = panel.find_window(50);
    Panel::Window* compass = panel.find_window(75);
    ASSERT_NE(radios, nullptr);
    ASSERT_NE(compass, nullptr);
    auto toggle = [&](const std::string& gauge_name) -> GaugeInstance& {
        for (const Panel::Window& window : panel.windows())
            for (const Panel::PlacedGauge& gauge : window.gauges)
                if (gauge.instance->gauge_name() == gauge_name) return *gauge.instance;
        // A reference has to be returned, so a gauge that is not found ends the test with an
        // exception that names it.
        throw HostError("no " + gauge_name);
    };
    // The first state is read and not assumed, so the test holds whether the panel file opens this
    // window at the start or not.
    const bool radios_at_start = radios->visible;
    click(toggle("Radios_Toggle"), 9, 9);
    EXPECT_EQ(radios->visible, !radios_at_start);
    click(toggle("Radios_Toggle"), 9, 9);
    EXPECT_EQ(radios->visible, radios_at_start);
    // This button opens both windows whatever their state was, unlike the toggle above, which
    // turns the state round.
    click(toggle("Nav_Instruments_Toggle"), 9, 9);  // o50 o75
    EXPECT_TRUE(radios->visible);
    EXPECT_TRUE(compass->visible);
    click(toggle("Close_Subpanel"), 9, 9);  // c50 c75 c10 c225
    EXPECT_FALSE(radios->visible);
    EXPECT_FALSE(compass->visible);
}

// Calls the command's function directly, without the command line, and looks at the problem counts
// and the file it leaves.
TEST_F(DefaultPanelTest, RenderPanelCommandDrawsTheScreen) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "render_gauge_test_panel.png";
    std::ostringstream errors;
    RenderSettings settings;
    settings.scale = 0.5;
    settings.night = true;
    // Each entry is a token and its value, here 61 for an airspeed of 150.
    settings.assignments = {"61=150", "10=1"};
    const PanelProblems problems =
        render_panel_command(host(), default_panel().string(), file.string(), "", false, settings, errors);
    // Configuration errors and missing modules are counted apart; the text collected in errors is
    // shown if either count is not 0.
    EXPECT_EQ(problems.configuration, 0) << errors.str();
    EXPECT_EQ(problems.missing_modules, 0) << errors.str();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::error_code ignored;
    std::filesystem::remove(file, ignored);

    // An unknown window title is refused with an exception and not merely counted as a problem.
    EXPECT_THROW(render_panel_command(host(), default_panel().string(), file.string(), "No Such Window", false,
                                      settings, errors),
                 HostError);
    // Without "=" and a value the entry is malformed, and the gauge command must refuse it.
    settings.assignments = {"61"};
    EXPECT_THROW(render_gauge_command(host(), "Pelmar_Instr!Airspeed", "", file.string(), settings, errors), HostError);
}

}  // namespace
}  // namespace panelhost
