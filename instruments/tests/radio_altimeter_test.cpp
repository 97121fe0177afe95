// Radio altimeter, its height callouts and its power switch through the panel host.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// Heights are in metres, both here and in the decision height token. A bare number in a test, such
// as 62, is therefore metres, while dial marks go through feet().
constexpr host::TokenId radio_height = 614;
constexpr host::TokenId decision_height = 615;
constexpr host::TokenId dh_lamp_image = 616;
constexpr host::TokenId radio_altimeter_failure = 279;
constexpr host::TokenId on_ground = 60;
// Counts 256 to the metre per second and is negative going down, so a descent of 500 ft/min is
// about -650.
constexpr host::TokenId vertical_speed = 65;
constexpr host::TokenId bus_voltage = 755;

// The event's value picks the step: 1 for the fine step below 300 ft, 0 for the coarse step from
// 300 ft up.
constexpr host::EventId dh_increase = 0x10311;
constexpr host::EventId dh_decrease = 0x10312;

// Radio_Altimeter elements in tree order.
constexpr std::size_t warning_flag = 1;
constexpr std::size_t height_pointer = 2;
constexpr std::size_t dh_marker = 3;
constexpr std::size_t dh_lamp = 5;
constexpr std::size_t knob_index = 6;

constexpr double metres_per_foot = 0.3048;

// Takes feet and returns metres, so feet(300) is 91.44.
double feet(double value) { return value * metres_per_foot; }

// Token 65 for a vertical speed in feet per minute.
double vertical_speed_token(double feet_per_minute) { return feet_per_minute / 60 / 3.28084 * 256; }

// Holds the click positions, so a change of panel layout is made here and not in the tests.
class RadioAltimeterTest : public GaugeTest {
protected:
    panelhost::GaugeInstance& place_switch() { return place("Pelmar_Instr!Radio_Altimeter_Switch"); }
    // Toggles the switch. A freshly placed switch is off, so one flip turns the altimeter on and a
    // second turns it off again.
    void flip(panelhost::GaugeInstance& radio_switch) { click(radio_switch, 16, 23); }
    // The knob's left half (x 260) lowers the decision height and its right half (x 290) raises
    // it. Pass left_release as the flags to send the other end of the same click.
    void click_down(panelhost::GaugeInstance& gauge, std::uint32_t flags = host::mouse_flags::left_click) {
        click(gauge, 260, 30, flags);
    }
    void click_up(panelhost::GaugeInstance& gauge, std::uint32_t flags = host::mouse_flags::left_click) {
        click(gauge, 290, 30, flags);
    }
};

// The tokens ask for 150 m and a lit lamp from the start, so the zeros before the flip can come
// only from the switch being off. For the flag, 0 means shown and -1 hidden.
TEST_F(RadioAltimeterTest, SwitchedOffShowsZeroTheFlagAndADarkLamp) {
    set(radio_height, 150);
    set(radio_altimeter_failure, 0);
    set(dh_lamp_image, 1);
    set(on_ground, 0);
    auto& gauge = place("Pelmar_Instr!Radio_Altimeter");
    auto& radio_switch = place_switch();
    frames();
    EXPECT_EQ(gauge.state(height_pointer).values.at(0), 0);
    EXPECT_EQ(gauge.state(warning_flag).values.at(0), 0);
    EXPECT_EQ(gauge.state(dh_lamp).values.at(0), 0);

    flip(radio_switch);
    frames();
    EXPECT_EQ(gauge.state(height_pointer).values.at(0), 150);
    EXPECT_EQ(gauge.state(warning_flag).values.at(0), -1);
    EXPECT_EQ(gauge.state(dh_lamp).values.at(0), 1);
    EXPECT_EQ(radio_switch.state(1).values.at(0), 1);

    set(radio_altimeter_failure, 1);
    set(on_ground, 1);
    // Power is still on here: the failure token alone brings the flag back, and being on the
    // ground darkens the lamp although its image token still says 1.
    frames();
    EXPECT_EQ(gauge.state(warning_flag).values.at(0), 0);
    EXPECT_EQ(gauge.state(dh_lamp).values.at(0), 0);

    flip(radio_switch);
    frames();
    EXPECT_EQ(gauge.state(height_pointer).values.at(0), 0);
    EXPECT_EQ(radio_switch.state(1).values.at(0), 0);
}

TEST_F(RadioAltimeterTest, PointerStopsAt2500Feet) {
    auto& gauge = place("Pelmar_Instr!Radio_Altimeter");
    flip(place_switch());
    set(radio_height, feet(2500));
    frames();
    // The stop is compared with the angle measured at 2500 ft, so the test holds whatever that
    // angle is.
    const double at_2500 = gauge.state(height_pointer).angle;
    set(radio_height, feet(5000));
    frames();
    EXPECT_NEAR(gauge.state(height_pointer).angle, at_2500, 1e-9);
    set(radio_height, 91.43999707);
    frames();
    // The height just set is about 0.000003 m under feet(300), and the tolerance of 1e-9 ties the
    // mark to that constant. Swapping in feet(300) may not stay within it.
    EXPECT_NEAR(gauge.state(height_pointer).angle, 180, 1e-9);  // the 300 ft mark is straight down
}

// One knob click: the decision height before it in metres, the direction, and the value the event
// should carry.
struct KnobCase {
    double decision_height;
    bool up;
    std::optional<std::int32_t> value;  // none: no event
};

// The 300 ft limit belongs to the coarse side in both directions: 250 ft gives 1, 300 ft gives 0.
// Turning up at 2500 ft, or down at 0 or below, sends nothing, yet 2499 ft still steps up.
TEST_F(RadioAltimeterTest, KnobStepsFineBelow300FeetAndStopsAtTheEnds) {
    const KnobCase cases[] = {
        {feet(250), true, 1},  {feet(300), true, 0},  {feet(2500), true, std::nullopt},
        {feet(2499), true, 0}, {feet(250), false, 1}, {feet(300), false, 0},
        {feet(2500), false, 0}, {0, false, std::nullopt}, {-1, false, std::nullopt},
        {0, true, 1},
    };
    auto& gauge = place("Pelmar_Instr!Radio_Altimeter");
    for (const KnobCase& c : cases) {
        set(decision_height, c.decision_height);
        // Empties the event list, so the comparison below sees just this case's two clicks.
        take_events();
        // The click and the release both act.
        if (c.up) {
            click_up(gauge);
            click_up(gauge, host::mouse_flags::left_release);
        } else {
            click_down(gauge);
            click_down(gauge, host::mouse_flags::left_release);
        }
        const host::EventId event = c.up ? dh_increase : dh_decrease;
        // Click and release carry the same value, so a case yields two equal events or none at
        // all.
        const Events expected = c.value ? Events{{event, *c.value}, {event, *c.value}} : Events{};
        EXPECT_EQ(take_events(), expected) << c.decision_height << " m, " << (c.up ? "up" : "down");
    }
}

TEST_F(RadioAltimeterTest, KnobIndexTurnsTwentyTimesAsFastAsTheMarker) {
    auto& gauge = place("Pelmar_Instr!Radio_Altimeter");
    const double heights[] = {-5,        feet(-1), 0,          feet(50),  feet(100),  feet(200),
                              feet(300), feet(400), feet(500), feet(750), feet(1000), feet(1500),
                              feet(2000), feet(2250), feet(2500), feet(10000), feet(99999), 1e6,
                              // Far out: no rounding to the wrong end, no overflow.
                              -1e21,      1e21,       -1e308,    1e308};
    // Checks the ratio alone, so heights beyond either end of the scale can share the loop without
    // a table of expected angles.
    for (double height : heights) {
        set(decision_height, height);
        frames();
        // The index is read as a raw value and not as a drawn angle, because it passes 360
        // degrees: a marker at 180 needs 3600.
        EXPECT_NEAR(gauge.state(knob_index).values.at(0), 20 * gauge.state(dh_marker).angle, 1e-6)
            << height << " m";
    }
    set(decision_height, feet(300));
    frames();
    // Pins the ratio to a real position. Without it, a marker and an index both stuck at 0 would
    // pass the loop above.
    EXPECT_NEAR(gauge.state(knob_index).values.at(0), 20 * 180, 1e-4);
}

TEST_F(RadioAltimeterTest, DecisionHeightKnobMovesTheMarkerThroughTheAircraft) {
    auto o = options();
    o.aircraft_model = true;
    // The option takes effect with the new host, so the token is set and the gauge placed after
    // this call.
    reset_host(o);
    set(decision_height, feet(250));
    auto& gauge = place("Pelmar_Instr!Radio_Altimeter");
    frames();
    const double before = gauge.state(dh_marker).angle;
    click_up(gauge);
    frames();
    EXPECT_GT(host().variables().get(decision_height), feet(250));
    EXPECT_GT(gauge.state(dh_marker).angle, before);
    // Far more clicks than the way down needs. The surplus ones must leave the height at exactly 0
    // and not push it below.
    for (int i = 0; i < 200; ++i) click_down(gauge);
    EXPECT_DOUBLE_EQ(host().variables().get(decision_height), 0);
}

// --- Callouts -----------------------------------------------------------------

constexpr std::uint32_t click_wave = 10;

// Flies the altimeter through heights and reads back which waves started. fly_at sets the decision
// height to 0, which keeps the minimums callout (1470) out of a flight unless the test sets a
// height afterwards.
class CalloutTest : public RadioAltimeterTest {
protected:
    // The radio altimeter with its parameter text, the switch on or off, a
    // 24 V bus and the vertical speed held long enough to settle its filter.
    panelhost::GaugeInstance& fly_at(double height, double feet_per_minute, const std::string& parameters = "s1",
                                     bool switched_on = true) {
        set(radio_height, height);
        set(decision_height, 0);
        set(bus_voltage, 24);
        set(vertical_speed, vertical_speed_token(feet_per_minute));
        // The switch is placed first, so its click is the first sound buffer created; the loading
        // test relies on that order.
        auto& radio_switch = place_switch();
        auto& gauge = place("Pelmar_Instr!Radio_Altimeter", parameters);
        if (switched_on) flip(radio_switch);
        // The smoothed rate closes a tenth of the gap per update, so after 60 frames about 0.2
        // percent is left: 500 ft/min reads about 499.
        frames(60);
        return gauge;
    }
    // One frame per step from the current height to `height`.
    void fly_to(double height, double step) {
        // Starts from the height the host holds now, so successive calls continue one flight. The
        // step is in metres per frame.
        double current = host().variables().get(radio_height);
        const double direction = height < current ? -1 : 1;
        while ((height - current) * direction > 0) {
            current += direction * step;
            // Clamps the last step to the target. A step larger than the whole distance therefore
            // makes the flight a single update, which the large-step tests use.
            if ((current - height) * direction > 0) current = height;
            set(radio_height, current);
            frames();
        }
    }
    // The callouts started so far (click sounds left out).
    std::vector<std::uint32_t> callouts() {
        // Reading does not empty the host's record, so a later call returns the earlier callouts
        // as well.
        std::vector<std::uint32_t> waves;
        for (const panelhost::SoundRecord& sound : host().sounds())
            if (sound.wave_id != click_wave) waves.push_back(sound.wave_id);
        return waves;
    }
    // Labels come in call order. For create_buffer the label is the wave's number, which lets
    // tests check the loading order.
    std::vector<std::uint32_t> labels_of(panelhost::SoundOperation operation) {
        std::vector<std::uint32_t> labels;
        for (const panelhost::SoundCall& call : host().sound_system().calls_of(operation))
            labels.push_back(call.label);
        return labels;
    }
};

using Waves = std::vector<std::uint32_t>;

// Heights are in feet and the rate in feet per minute, negative going down. The voltage applies to
// the descent only, after fly_at has settled at 24 V.
struct CalloutCase {
    const char* name;
    const char* parameters;
    bool switched_on;
    double voltage;
    double feet_per_minute;
    double from_feet;
    double to_feet;
    Waves expected;
};

// The slow cases sit between two limits: 80 ft/min is too little for the 1000 ft callout, which
// needs 100, but enough for the 500 ft one, which needs 50.
TEST_F(CalloutTest, EachCalloutSoundsOnceGoingDownFastEnough) {
    const CalloutCase cases[] = {
        {"descending through 1000 ft at 500 ft/min", "s1", true, 24, -500, 1010, 950, {1350}},
        {"climbing through 1000 ft", "s1", true, 24, 500, 990, 1050, {}},
        {"descending at 50 ft/min", "s1", true, 24, -50, 1010, 950, {}},
        {"the 500 ft callout needs only 50 ft/min", "s1", true, 24, -80, 510, 490, {1360}},
        {"the 50 ft callout needs only 10 ft/min", "s1", true, 24, -30, 55, 45, {1420}},
        {"down to 10 ft", "s1", true, 24, -600, 2550, 5, {1340, 1350, 1360, 1370, 1380, 1400, 1410, 1420, 1430,
                                                        1440, 1450, 1460}},
        {"20 V is enough", "s1", true, 20, -500, 1010, 950, {1350}},
        {"below 20 V", "s1", true, 19.9, -500, 1010, 950, {}},
        {"switched off", "s1", false, 24, -500, 1010, 950, {}},
        {"without parameters", "", true, 24, -500, 1010, 950, {}},
        {"with s0", "s0", true, 24, -500, 1010, 950, {}},
        {"with s12", "s12", true, 24, -500, 1010, 950, {}},
        {"with s1 commented out", "# s1", true, 24, -500, 1010, 950, {}},
        {"with s1 among other letters", "x3 s1 y", true, 24, -500, 1010, 950, {1350}},
    };
    for (const CalloutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host clears the sound record, the switch position and the smoothed rate, which
        // would otherwise leak into the next case.
        reset_host(options());
        fly_at(feet(c.from_feet), c.feet_per_minute, c.parameters, c.switched_on);
        set(bus_voltage, c.voltage);
        fly_to(feet(c.to_feet), 0.5);
        // Runs on after the descent, so a callout that started late would also show up in the
        // list.
        frames(40);
        EXPECT_EQ(callouts(), c.expected);
    }
}

struct FilterCase {
    int crossing_update;  // the update, after the step into the descent, that passes 1000 ft
    Waves expected;
};

// From level flight into a 500 ft/min descent the smoothed rate takes a tenth
// of each update: 50, 95, 135.5, 171.95 ft/min after one to four updates,
// while the 1000 ft callout needs 100.
TEST_F(CalloutTest, TheSmoothedRateTakesATenthOfEachUpdate) {
    // In case 2 the aircraft passes 1000 ft at a smoothed 95 ft/min and gets no callout; in case 3
    // it passes at 135.5 and does.
    const FilterCase cases[] = {{1, {}}, {2, {}}, {3, {1350}}, {4, {1350}}};
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.crossing_update);
        reset_host(options());
        // Settles in level flight, so the smoothed rate starts from 0 when the descent is set.
        fly_at(feet(1010), 0);
        set(vertical_speed, vertical_speed_token(-500));
        // Uses up the updates before the crossing one foot at a time, staying above 1000 ft: case
        // 4 flies 1009, 1008 and 1007 ft and then drops to 995.
        for (int update = 1; update < c.crossing_update; ++update) {
            set(radio_height, feet(1010 - update));
            frames();
        }
        set(radio_height, feet(995));
        frames();
        // The rate climbs well past 100 ft/min here, but the height has already been passed, so a
        // missed callout must stay missed.
        frames(40);
        EXPECT_EQ(callouts(), c.expected);
    }
}

TEST_F(CalloutTest, ALargeStepPlaysOnlyTheFirstQualifyingEntry) {
    fly_at(feet(520), -500);
    fly_to(feet(380), 1000);  // passes 500 and 400 ft in one update
    EXPECT_EQ(callouts(), Waves{1360});
    // Continues down in small steps to show that the 400 ft callout is not made up later.
    fly_to(feet(320), 5);
    frames(40);
    EXPECT_EQ(callouts(), Waves{1360});  // the 400 ft callout is lost
}

TEST_F(CalloutTest, MinimumsComeFirstAndTheStepPastBothLosesThe200FeetCallout) {
    // Has to come before the decision height is set, since fly_at resets it to 0.
    fly_at(62, -500);
    set(decision_height, 60);
    // The step of 10 m exceeds the 2.5 m to fly, so both heights are passed in the same update.
    fly_to(59.5, 10);  // passes 60.96 m (200 ft) and 60 m in one update
    EXPECT_EQ(callouts(), Waves{1470});
    fly_to(50, 0.5);
    frames(40);
    EXPECT_EQ(callouts(), Waves{1470});
}

// Moving the decision height below the aircraft arms the callout again: it sounds at 650 ft and
// once more at 550 ft. The flight ends at 540 ft, before the 500 ft callout could join in.
TEST_F(CalloutTest, MinimumsFollowTheDecisionHeightOfEachUpdate) {
    fly_at(feet(700), -500);
    set(decision_height, feet(650));
    fly_to(feet(600), 2);
    set(decision_height, feet(550));
    fly_to(feet(540), 2);
    EXPECT_EQ(callouts(), (Waves{1470, 1470}));
}

TEST_F(CalloutTest, LoadsTheMinimumsEntryThenTheTwelveAndReleasesThemAll) {
    auto& gauge = fly_at(feet(3000), 0);
    EXPECT_EQ(labels_of(panelhost::SoundOperation::create_buffer),
              (Waves{click_wave, 1470, 1340, 1350, 1360, 1370, 1380, 1400, 1410, 1420, 1430, 1440, 1450, 1460}));
    for (const panelhost::SoundCall& call : host().sound_system().calls_of(panelhost::SoundOperation::volume)) {
        EXPECT_EQ(call.argument, -500) << call.label;
        EXPECT_NE(call.label, click_wave);
    }
    // One volume call for the minimums entry and twelve for the heights. The switch's click adds a
    // fourteenth buffer but no volume call.
    EXPECT_EQ(host().sound_system().calls_of(panelhost::SoundOperation::volume).size(), 13u);
    EXPECT_EQ(host().sound_system().buffer_count(), 14u);
    // The switch and the altimeter each open a sound device of their own, so removing one leaves
    // the other's in place.
    EXPECT_EQ(host().sound_system().device_count(), 2u);

    host().remove(gauge);
    EXPECT_EQ(host().sound_system().buffer_count(), 1u);  // the switch keeps its click
    EXPECT_EQ(host().sound_system().device_count(), 1u);
}

// Pairs the sound call that fails with the waves the altimeter still tried to load before giving
// up.
struct FailureCase {
    panelhost::SoundOperation operation;
    Waves buffers_tried;  // by the radio altimeter
};

// A failing device or cooperative level stops loading before the first buffer. The other three
// fail on 1470, the first entry, and the twelve heights are not tried.
TEST_F(CalloutTest, AFailingSoundStopsLoadingAndSilencesTheModule) {
    using panelhost::SoundOperation;
    const FailureCase cases[] = {
        {SoundOperation::create_device, {}},
        {SoundOperation::cooperative_level, {}},
        {SoundOperation::create_buffer, {1470}},
        {SoundOperation::lock, {1470}},
        {SoundOperation::volume, {1470}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(panelhost::sound_operation_name(c.operation));
        reset_host(options());
        set(radio_height, feet(1010));
        set(bus_voltage, 24);
        set(vertical_speed, vertical_speed_token(-500));
        auto& radio_switch = place_switch();  // loads its click before anything fails
        // Drops the switch's own buffer call from the record, so the labels below belong to the
        // altimeter alone.
        host().sound_system().clear_calls();
        host().sound_system().fail(c.operation);
        // Must stay the last gauge placed, because the height check at the end finds it as the
        // last of the host's instances.
        place("Pelmar_Instr!Radio_Altimeter", "s1");
        // Sound calls work again from here on, so the silence that follows comes from the failure
        // during loading.
        host().sound_system().fail(c.operation, false);
        EXPECT_EQ(labels_of(SoundOperation::create_buffer), c.buffers_tried);

        flip(radio_switch);
        frames(60);
        fly_to(feet(950), 0.5);
        EXPECT_EQ(callouts(), Waves{});
        EXPECT_TRUE(host().sounds().empty()) << "the switch's click is silenced too";
        // The gauge goes on showing heights.
        EXPECT_NEAR(host().instances().back()->state(height_pointer).values.at(0), feet(950), 1e-9);
    }
}

}  // namespace
