// The light switches through the panel host: each mirrors its simulator
// token and sends one toggle event per click.
#include <string>
#include <vector>

#include "panelhost/core/sound_system.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

// Index of the icon in every gauge of the table; the tests read both its value and its drawn image
// through this one number.
constexpr std::size_t switch_icon = 1;
constexpr std::uint32_t click_wave = 10;

// One row per switch. off_image is the picture shown at token value 0, and any other value shows
// the picture numbered one higher. The click box is in gauge pixels and its right and bottom edges
// are exclusive, so {2, 2, 58, 46} covers x 2 to 59 and y 2 to 47.
struct LightSwitchCase {
    const char* gauge;
    host::TokenId state;
    host::EventId toggle;
    std::uint32_t off_image;
    std::uint32_t help_id;
    host::Box click;
};

// Four rows share picture 5410 and the same click box, so only the token, the event and the help
// id tell those switches apart. A row copied without changing all three would test the wrong
// lights.
const LightSwitchCase light_switches[] = {
    {"Pelmar_Instr!Landing_Lights_Switch", 14, 65751, 2490, 0xAB3E, {2, 2, 58, 46}},
    {"Pelmar_Instr!Nav_Lights_Switch", 619, 66379, 5410, 0xAB3F, {3, 3, 41, 64}},
    {"Pelmar_Instr!Strobe_Lights_Switch", 11, 65560, 5410, 0xAB42, {3, 3, 41, 64}},
    {"Pelmar_Instr!Beacon_Lights_Switch", 368, 66239, 5410, 0xAB3D, {3, 3, 41, 64}},
    {"Pelmar_Instr!Wing_Lights_Switch", 621, 66378, 5410, 0xAB82, {3, 3, 41, 64}},
    {"Pelmar_Instr!Panel_Lights_Button", 10, 65750, 5430, 0xAB40, {2, 2, 33, 33}},
};

// Integer halves round down and stay inside the box: {2, 2, 58, 46} gives the point 31, 25.
int centre_x(const host::Box& box) { return box.x + box.width / 2; }
int centre_y(const host::Box& box) { return box.y + box.height / 2; }

class LightSwitchTest : public GaugeTest {};

TEST_F(LightSwitchTest, ImageMirrorsTheTokenWhateverTheClicks) {
    for (const LightSwitchCase& c : light_switches) {
        // A new host for each row keeps tokens, logs and gauges of the previous switch out of this
        // one.
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        // The repeated 1.0 covers a token that does not change between updates, next to one change
        // in each direction.
        for (double state : {0.0, 1.0, 1.0, 0.0}) {
            set(c.state, state);
            frames();
            EXPECT_EQ(gauge.state(switch_icon).values.at(0), state) << c.gauge;
            // For the landing lights this expects picture 2490 at 0 and 2491 at 1. Comparing with
            // an optional also fails when no picture was drawn at all.
            EXPECT_EQ(gauge.state(switch_icon).image_drawn,
                      std::optional<std::uint32_t>(c.off_image + (state != 0.0 ? 1 : 0)))
                << c.gauge;
            // A click the simulator ignores leaves the image where the token is.
            click(gauge, centre_x(c.click), centre_y(c.click));
            // The update after the click is what would show a switch that flips its own picture
            // instead of reading the token again.
            frames();
            EXPECT_EQ(gauge.state(switch_icon).values.at(0), state) << c.gauge << " after a click";
        }
    }
}

TEST_F(LightSwitchTest, EveryClickSendsOneToggleEventAndThenClicks) {
    for (const LightSwitchCase& c : light_switches) {
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        frames();
        click(gauge, centre_x(c.click), centre_y(c.click));
        // The first and last pixels of the box, 2, 2 and 59, 47 for the landing lights, prove that
        // the edges belong to the click area.
        click(gauge, c.click.x, c.click.y);
        click(gauge, c.click.x + c.click.width - 1, c.click.y + c.click.height - 1);
        const auto& events = host().key_events();
        // The size is asserted before the loop, because a loop over an empty log would pass
        // without checking anything.
        ASSERT_EQ(events.size(), 3u) << c.gauge;
        for (const auto& event : events) {
            EXPECT_EQ(event.id, c.toggle) << c.gauge;
            EXPECT_EQ(event.value, 0) << c.gauge;
        }
        // Each click plays the click sound once.
        const auto plays = host().sound_system().calls_of(panelhost::SoundOperation::play);
        ASSERT_EQ(plays.size(), 3u) << c.gauge;
        for (const auto& play : plays) EXPECT_EQ(play.label, click_wave) << c.gauge;
        ASSERT_FALSE(host().sounds().empty()) << c.gauge;
        EXPECT_EQ(host().sounds()[0].gauge, gauge.id()) << c.gauge;
    }
}

TEST_F(LightSwitchTest, AFailedClickSoundLeavesEverySwitchWorking) {
    using panelhost::SoundOperation;
    for (SoundOperation failing :
         {SoundOperation::create_device, SoundOperation::create_buffer, SoundOperation::play}) {
        reset_host(options());
        // The failure is set after the reset, which would otherwise replace the sound system it
        // applies to, and before the gauges are placed, so it is already in force when they start
        // up.
        host().sound_system().fail(failing);
        const std::string what = panelhost::sound_operation_name(failing);
        std::vector<GaugeInstance*> gauges;
        for (const LightSwitchCase& c : light_switches) gauges.push_back(&place(c.gauge));
        frames();
        // Drops whatever placing and the first update logged, so that the checks below count the
        // clicks alone.
        host().clear_logs();
        for (std::size_t i = 0; i < gauges.size(); ++i) {
            const host::Box& box = light_switches[i].click;
            click(*gauges[i], centre_x(box), centre_y(box));
            click(*gauges[i], centre_x(box), centre_y(box));
        }
        std::vector<std::pair<host::EventId, std::int32_t>> expected;
        // Two clicks per switch, in table order, give each toggle event twice in a row with value
        // 0.
        for (const LightSwitchCase& c : light_switches) expected.insert(expected.end(), 2, {c.toggle, 0});
        EXPECT_TRUE(host().sounds().empty()) << what;
        EXPECT_EQ(take_events(), expected) << what;
        // The gauges are removed while the failure still stands, so their shutdown also runs
        // without working sound.
        for (GaugeInstance* gauge : gauges) host().remove(*gauge);
    }
}

TEST_F(LightSwitchTest, OutsideTheClickAreaNothingHappensButTheHelpShows) {
    for (const LightSwitchCase& c : light_switches) {
        reset_host(options());
        GaugeInstance& gauge = place(c.gauge);
        frames();
        // Each point lies one pixel beyond one edge and centred on the other axis. For the landing
        // lights these are x 1, y 1, x 60 and y 48.
        const std::pair<int, int> outside[] = {
            {c.click.x - 1, centre_y(c.click)},
            {centre_x(c.click), c.click.y - 1},
            {c.click.x + c.click.width, centre_y(c.click)},
            {centre_x(c.click), c.click.y + c.click.height},
        };
        for (auto [x, y] : outside) click(gauge, x, y);
        EXPECT_TRUE(host().key_events().empty()) << c.gauge;
        EXPECT_TRUE(host().sounds().empty()) << c.gauge;
        // The pixel diagonally outside the corner still carries the help id, so the help belongs
        // to a larger area than the click box.
        EXPECT_EQ(host().hover(gauge, c.click.x - 1, c.click.y - 1).help_id, c.help_id) << c.gauge;
        const auto inside = host().hover(gauge, centre_x(c.click), centre_y(c.click));
        EXPECT_EQ(inside.cursor, host::cursor::hand) << c.gauge;
        EXPECT_EQ(inside.help_id, c.help_id) << c.gauge;
    }
}

TEST_F(LightSwitchTest, WithTheAircraftModelEachClickTogglesTheLights) {
    auto o = options();
    o.aircraft_model = true;
    for (const LightSwitchCase& c : light_switches) {
        reset_host(o);
        GaugeInstance& gauge = place(c.gauge);
        frames();
        // The token starts at 0 and the model answers each toggle event, so three clicks read 1,
        // 0, 1. Token and icon are both checked, since either could lag behind the other.
        for (double expected : {1.0, 0.0, 1.0}) {
            click(gauge, centre_x(c.click), centre_y(c.click));
            frames();
            EXPECT_EQ(host().variables().get(c.state), expected) << c.gauge;
            EXPECT_EQ(gauge.state(switch_icon).values.at(0), expected) << c.gauge;
        }
    }
}

TEST_F(LightSwitchTest, EachSwitchTogglesOnlyItsOwnLights) {
    auto o = options();
    o.aircraft_model = true;
    // A single host holds all the switches here, because the test is about one switch disturbing
    // another.
    reset_host(o);
    std::vector<GaugeInstance*> gauges;
    for (const LightSwitchCase& c : light_switches) gauges.push_back(&place(c.gauge));
    frames();
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const host::Box& box = light_switches[i].click;
        click(*gauges[i], centre_x(box), centre_y(box));
        frames();
        for (std::size_t j = 0; j < gauges.size(); ++j) {
            // Clicks add up: after clicking switch i, switches 0 to i are on and the later ones
            // still off. With i at 2, the first three read 1 and the other three read 0.
            const double expected = j <= i ? 1.0 : 0.0;
            EXPECT_EQ(gauges[j]->state(switch_icon).values.at(0), expected)
                << light_switches[j].gauge << " after clicking " << light_switches[i].gauge;
        }
    }
}

}  // namespace
