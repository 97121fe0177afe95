// Attitude director, standby horizon and turn ball through the panel host.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::testing::GaugeTest;
using TokenValues = std::vector<std::pair<host::TokenId, double>>;

constexpr host::TokenId pitch = 78;
constexpr host::TokenId bank = 80;
constexpr host::TokenId turn_rate = 70;
constexpr host::TokenId ball_displacement = 69;
constexpr host::TokenId reference_bars = 612;
constexpr host::TokenId localizer_deviation = 849;
constexpr host::TokenId glideslope_deviation = 850;
constexpr host::TokenId localizer_source = 851;
constexpr host::TokenId glideslope_valid = 852;
constexpr host::TokenId radio_height = 614;
constexpr host::TokenId decision_height = 615;
constexpr host::TokenId on_ground = 60;
constexpr host::TokenId nav1_station_flags = 46;
constexpr host::TokenId director_active = 792;
constexpr host::TokenId commanded_pitch = 793;
constexpr host::TokenId commanded_bank = 794;
constexpr host::TokenId airspeed = 61;
constexpr host::TokenId selected_speed = 116;
constexpr host::TokenId speed_hold = 123;
constexpr host::TokenId attitude_failure = 276;
constexpr host::TokenId radio_altimeter_failure = 279;
constexpr host::TokenId nav_receiver_failure = 285;
constexpr host::TokenId standby_failure = 288;
constexpr host::TokenId nav_gps_switch = 848;
constexpr host::TokenId bus_voltage = 755;

constexpr host::EventId bars_up = 0x1030E;
constexpr host::EventId bars_down = 0x1030F;

// Attitude elements in tree order.
constexpr std::size_t horizon = 1;
// Each index is a row of the Attitude list in makeups(), counted from 0. The numbers left out, 0,
// 2, 8, 15 and 18, are static images.
constexpr std::size_t rising_runway = 3;
constexpr std::size_t bank_pointer = 4;
constexpr std::size_t reference_bars_slider = 5;
constexpr std::size_t pitch_bar = 6;
constexpr std::size_t roll_bar = 7;
constexpr std::size_t turn_pointer = 9;
constexpr std::size_t glideslope_pointer = 10;
constexpr std::size_t speed_pointer = 11;
constexpr std::size_t gyro_flag = 12;
constexpr std::size_t localizer_flag = 13;
constexpr std::size_t glideslope_flag = 14;
constexpr std::size_t dh_lamp = 16;
constexpr std::size_t attitude_ball = 17;

// Standby_Attitude elements.
constexpr std::size_t standby_ball = 1;
constexpr std::size_t standby_ring = 2;
constexpr std::size_t standby_bars = 3;
constexpr std::size_t standby_off_flag = 4;
constexpr std::size_t standby_bars_knob = 6;

constexpr std::size_t turn_ball_ball = 1;

// Pixels of runway travel per metre of radio height, which comes to 20 pixels over the 152.5 m
// below which the runway shows. The same number stands in the rising runway's row in makeups(),
// and the two must agree.
constexpr double runway_scale = 0.131147541;

class AttitudeTest : public GaugeTest {
protected:
    // A powered aircraft in the air with no failures.
    void set_quiet_aircraft() {
        // Tests put their own tokens on top of these, and the later set wins. The failure tokens
        // are not in the list, so a failure set by one case stays until the host is reset.
        const TokenValues quiet = {
            {pitch, 0}, {bank, 0}, {bus_voltage, 24}, {radio_height, 500}, {decision_height, 60},
            {on_ground, 0}, {glideslope_valid, 1}, {localizer_source, 1},
        };
        for (auto [token, value] : quiet) set(token, value);
    }
    void set_all(const TokenValues& tokens) {
        for (auto [token, value] : tokens) set(token, value);
    }
    // One click flips the switch, so calling this twice turns the radio altimeter on and off
    // again. The gauges show the change at the next frame.
    void switch_radio_altimeter(panelhost::GaugeInstance& radio_switch) { click(radio_switch, 16, 23); }
};

// What one element should show; unset fields are not checked.
struct Expect {
    std::size_t element = 0;
    // Cases fill these fields by position and skip one with {}: {pitch_bar, {}, 0.0} checks the
    // vertical offset alone, {rising_runway, {}, {}, true} the hidden state alone.
    std::optional<double> offset_x{};
    std::optional<double> offset_y{};
    std::optional<bool> hidden{};
};

struct EdgeCase {
    const char* name;
    TokenValues tokens;
    bool radio_altimeter_on;
    Expect expect;
};

// The stops are easiest to follow before scaling. The pitch bar shows command less pitch, held to
// 10 degrees at 3 pixels each: 23 - 3 is 20, held to 10, so 30 pixels. The roll bar shows command
// less bank, held to 15 degrees at 2 pixels: 30 - (-10) is 40, held to 15, again 30 pixels. The
// speed pointer is held to 20 knots at 1.6 pixels.
TEST_F(AttitudeTest, EdgeCasesOfTheDirector) {
    const double runway_at_100 = 100 * runway_scale;
    // The runway shows when three things hold together: the radio altimeter is switched on, the
    // height is below 152.5 m and bit 0x80 of the station flags is set. 0x7F has the seven lower
    // bits but not that one, and 0x81 shows that an extra bit does no harm. The ball's vertical
    // offset goes with the square of its displacement, so 64 and -64 both give -1.25 pixels.
    const std::vector<EdgeCase> cases = {
        {"pitch 50 stops the ball at 40 degrees", {{pitch, 50}}, false, {horizon, {}, 40 * 3.75}},
        {"pitch -50 stops the ball at -40 degrees", {{pitch, -50}}, false, {horizon, {}, -40 * 3.75}},
        {"pitch 25 moves the ball freely", {{pitch, 25}}, false, {horizon, {}, 25 * 3.75}},
        {"director off centres the pitch bar",
         {{director_active, 0}, {commanded_pitch, 20}}, false, {pitch_bar, {}, 0.0}},
        {"director off centres the roll bar",
         {{director_active, 0}, {commanded_bank, 20}}, false, {roll_bar, 0.0}},
        {"director active only when exactly 1",
         {{director_active, 2}, {commanded_pitch, 5}}, false, {pitch_bar, {}, 0.0}},
        {"pitch command 20 above stops at 30 pixels",
         {{director_active, 1}, {pitch, 3}, {commanded_pitch, 23}}, false, {pitch_bar, {}, 30.0}},
        {"pitch command 20 below stops at -30 pixels",
         {{director_active, 1}, {pitch, 3}, {commanded_pitch, -17}}, false, {pitch_bar, {}, -30.0}},
        {"pitch command 4 above moves 12 pixels",
         {{director_active, 1}, {pitch, 1}, {commanded_pitch, 5}}, false, {pitch_bar, {}, 4 * 3.0}},
        {"bank command 40 right stops at 30 pixels",
         {{director_active, 1}, {bank, -10}, {commanded_bank, 30}}, false, {roll_bar, 30.0}},
        {"bank command 10 left moves -20 pixels",
         {{director_active, 1}, {bank, 5}, {commanded_bank, -5}}, false, {roll_bar, -10 * 2.0}},
        {"rising runway hidden at 160 m",
         {{radio_height, 160}, {nav1_station_flags, 0x80}}, true, {rising_runway, {}, {}, true}},
        {"rising runway shown at 100 m",
         {{radio_height, 100}, {nav1_station_flags, 0x80}}, true, {rising_runway, {}, runway_at_100, false}},
        {"rising runway needs the station bit",
         {{radio_height, 100}, {nav1_station_flags, 0x7F}}, true, {rising_runway, {}, {}, true}},
        {"rising runway needs the radio altimeter",
         {{radio_height, 100}, {nav1_station_flags, 0x80}}, false, {rising_runway, {}, {}, true}},
        {"rising runway shown just below 152.5 m",
         {{radio_height, 152.4}, {nav1_station_flags, 0x81}}, true, {rising_runway, {}, {}, false}},
        {"rising runway hidden at 152.5 m",
         {{radio_height, 152.5}, {nav1_station_flags, 0x80}}, true, {rising_runway, {}, {}, true}},
        {"speed hold off centres the speed pointer",
         {{airspeed, 150}, {selected_speed, 120}, {speed_hold, 0}}, false, {speed_pointer, {}, 0.0}},
        {"speed hold on, 30 kt fast, stops at 32 pixels",
         {{airspeed, 150}, {selected_speed, 120}, {speed_hold, 1}}, false, {speed_pointer, {}, 20 * 1.6}},
        {"speed hold on, 30 kt slow, stops at -32 pixels",
         {{airspeed, 90}, {selected_speed, 120}, {speed_hold, 1}}, false, {speed_pointer, {}, -20 * 1.6}},
        {"speed hold on, 5 kt fast",
         {{airspeed, 125}, {selected_speed, 120}, {speed_hold, 1}}, false, {speed_pointer, {}, 5 * 1.6}},
        {"glideslope pointer hidden without a glideslope",
         {{glideslope_valid, 0}, {glideslope_deviation, 0.5}}, false, {glideslope_pointer, {}, {}, true}},
        {"glideslope pointer follows the deviation",
         {{glideslope_valid, 1}, {glideslope_deviation, 0.5}}, false, {glideslope_pointer, {}, 0.5 * 40, false}},
        {"ball rides up at the end of its tube",
         {{ball_displacement, 64}}, false, {attitude_ball, 64 * 0.234375, 64.0 * 64 * -0.00030517578125}},
        {"ball rides up on the other side too",
         {{ball_displacement, -64}}, false, {attitude_ball, -64 * 0.234375, 64.0 * 64 * -0.00030517578125}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset clears the tokens and the switch position left by the case before, so it has
        // to come before the tokens are set and the gauges placed.
        reset_host(options());
        set_quiet_aircraft();
        set_all(c.tokens);
        auto& gauge = place("Pelmar_Instr!Attitude");
        // The switch starts off in a new host, so a single click leaves it on. In a host kept from
        // an earlier case the same click could turn it off.
        if (c.radio_altimeter_on) switch_radio_altimeter(place("Pelmar_Instr!Radio_Altimeter_Switch"));
        frames();
        const panelhost::ElementState& state = gauge.state(c.expect.element);
        if (c.expect.offset_x) {
            EXPECT_NEAR(state.offset_x, *c.expect.offset_x, 1e-9);
        }
        if (c.expect.offset_y) {
            EXPECT_NEAR(state.offset_y, *c.expect.offset_y, 1e-6);
        }
        if (c.expect.hidden) {
            EXPECT_EQ(state.hidden, *c.expect.hidden);
        }
    }
}

TEST_F(AttitudeTest, HorizonTurnsWithBankAndTheTurnPointerScalesItsToken) {
    set_quiet_aircraft();
    set(bank, 30);
    set(turn_rate, 512);
    auto& gauge = place("Pelmar_Instr!Attitude");
    frames();
    EXPECT_DOUBLE_EQ(gauge.state(horizon).rotation, -30);
    // The token's 512 arrives as 2, a 256th of it, which is the scale of the needle's table with
    // its stops at -4.5 and 4.5.
    EXPECT_DOUBLE_EQ(gauge.state(turn_pointer).values.at(0), 2);
    // The bank pointer turns clockwise from its -90 mark (right) to its 90 mark (left).
    EXPECT_NEAR(gauge.state(bank_pointer).angle, 90 + (30 + 90) / 180.0 * 180, 1e-9);
    set(reference_bars, 50);
    frames();
    EXPECT_DOUBLE_EQ(gauge.state(reference_bars_slider).offset_y, 50 * -0.28);
}

// The lamp lights when the height is at or below the decision height. The ground token darkens it
// at 1, while a value of 2 still lets it light. The radio altimeter switch is not placed in this
// test, so the lamp does not depend on it being turned on.
TEST_F(AttitudeTest, DecisionHeightLamp) {
    struct Case {
        double height, decision, ground;
        bool lit;
    };
    const Case cases[] = {
        {60, 60, 0, true},   // equality lights it
        {59, 60, 0, true},   {61, 60, 0, false},
        {60, 60, 1, false},  // on the ground it stays dark
        {10, 60, 1, false},  {60, 60, 2, true},
    };
    set_quiet_aircraft();
    auto& gauge = place("Pelmar_Instr!Attitude");
    for (const Case& c : cases) {
        set(radio_height, c.height);
        set(decision_height, c.decision);
        set(on_ground, c.ground);
        frames();
        EXPECT_EQ(gauge.state(dh_lamp).values.at(0), c.lit ? 0 : -1)
            << c.height << " m, DH " << c.decision << ", ground " << c.ground;
    }
}

struct FlagCase {
    TokenValues tokens;
    // Value the flag's icon must hold: 0 shows the flag and -1 hides it. The localizer flag
    // instead passes on a 1 when its signal is good.
    double expected;
};

// Any one of three failure tokens above 0, even 0.5, shows the flag. Negative values do not count
// here, though they do for the standby flag, so the two conditions are not interchangeable.
TEST_F(AttitudeTest, GyroFlagShowsOnAnyFailure) {
    const FlagCase cases[] = {
        {{}, -1},
        {{{radio_altimeter_failure, 1}}, 0},
        {{{attitude_failure, 1}}, 0},
        {{{standby_failure, 1}}, 0},
        {{{attitude_failure, 1}, {standby_failure, 1}}, 0},
        {{{radio_altimeter_failure, -1}, {attitude_failure, -1}}, -1},  // only values above 0 count
        {{{standby_failure, 0.5}}, 0},
    };
    for (const FlagCase& c : cases) {
        // Without the reset, the case with the -1 tokens would still carry standby_failure at 1
        // from the case before it, and the flag would show.
        reset_host(options());
        set_quiet_aircraft();
        set_all(c.tokens);
        auto& gauge = place("Pelmar_Instr!Attitude");
        frames();
        EXPECT_EQ(gauge.state(gyro_flag).values.at(0), c.expected) << ::testing::PrintToString(c.tokens);
    }
}

// radio_altimeter_failure forces 0 with the GPS switch on or off. The receiver and bus conditions
// count while the switch is off, and the bus limit is 10 inclusive, so 10 passes and 9.9 does not.
// With nothing wrong the value is the token itself, as the first two cases show.
TEST_F(AttitudeTest, LocalizerFlagPassesItsTokenUnlessFailed) {
    const FlagCase cases[] = {
        {{{localizer_source, 1}}, 1},
        {{{localizer_source, 0}}, 0},
        {{{localizer_source, 1}, {radio_altimeter_failure, 1}}, 0},
        {{{localizer_source, 1}, {nav_gps_switch, 1}, {radio_altimeter_failure, 1}}, 0},
        // Without the GPS a dead receiver or a weak bus shows the flag ...
        {{{localizer_source, 1}, {nav_receiver_failure, 1}}, 0},
        {{{localizer_source, 1}, {bus_voltage, 9.9}}, 0},
        {{{localizer_source, 1}, {bus_voltage, 10}}, 1},
        // ... the GPS feeding the display ignores both.
        {{{localizer_source, 1}, {nav_gps_switch, 1}, {nav_receiver_failure, 1}}, 1},
        {{{localizer_source, 1}, {nav_gps_switch, 1}, {bus_voltage, 0}}, 1},
    };
    for (const FlagCase& c : cases) {
        reset_host(options());
        set_quiet_aircraft();
        set_all(c.tokens);
        auto& gauge = place("Pelmar_Instr!Attitude");
        frames();
        EXPECT_EQ(gauge.state(localizer_flag).values.at(0), c.expected) << ::testing::PrintToString(c.tokens);
    }
}

// The token must be exactly 1 to hide the flag, so 0.5 shows it. The GPS switch works the other
// way round from the localizer flag: at 1 it shows this flag even with a valid glideslope. A
// receiver failure of 2 leaves the flag hidden, and the bus limit is again 10 inclusive.
TEST_F(AttitudeTest, GlideslopeFlagHidesOnlyForAGoodSignal) {
    const FlagCase cases[] = {
        {{{glideslope_valid, 1}}, -1},
        {{{glideslope_valid, 0}}, 0},
        {{{glideslope_valid, 0.5}}, 0},
        {{{glideslope_valid, 1}, {nav_receiver_failure, 1}}, 0},
        {{{glideslope_valid, 1}, {nav_receiver_failure, 2}}, -1},  // only exactly 1 counts
        {{{glideslope_valid, 1}, {radio_altimeter_failure, 1}}, 0},
        {{{glideslope_valid, 1}, {nav_gps_switch, 1}}, 0},
        {{{glideslope_valid, 1}, {bus_voltage, 9.9}}, 0},
        {{{glideslope_valid, 1}, {bus_voltage, 10}}, -1},
    };
    for (const FlagCase& c : cases) {
        reset_host(options());
        set_quiet_aircraft();
        set_all(c.tokens);
        auto& gauge = place("Pelmar_Instr!Attitude");
        frames();
        EXPECT_EQ(gauge.state(glideslope_flag).values.at(0), c.expected) << ::testing::PrintToString(c.tokens);
    }
}

// The two gauges are linked through their host: placing the NAV/COM head changes what the attitude
// gauge shows, though the test touches no token in between. The attitude reference is used after
// the second place(), so it must stay valid when another gauge is added.
TEST_F(AttitudeTest, Nav1SwitchedOffHidesTheGlideslopePointerAndShowsItsFlag) {
    set_quiet_aircraft();
    set(glideslope_valid, 1);
    set(glideslope_deviation, 0.3);
    auto& gauge = place("Pelmar_Instr!Attitude");
    frames();
    // These two stop the test if the pointer is already hidden or the flag already shown, for then
    // the later checks would prove nothing. They also show that NAV 1 counts as on while no head
    // has been placed.
    ASSERT_FALSE(gauge.state(glideslope_pointer).hidden);
    ASSERT_EQ(gauge.state(glideslope_flag).values.at(0), -1);
    // The NAV/COM head installs with its NAV half switched off.
    place("Pelmar_Instr!Pelmar_NAV_COM_1");
    frames();
    EXPECT_TRUE(gauge.state(glideslope_pointer).hidden);
    EXPECT_EQ(gauge.state(glideslope_flag).values.at(0), 0);
}

TEST_F(AttitudeTest, RadioAltimeterSwitchShowsTheRunwayOnTheNextFrame) {
    set_quiet_aircraft();
    set(radio_height, 100);
    set(nav1_station_flags, 0x80);
    // Height and station bit already allow the runway, so from here on the switch alone decides
    // whether it shows.
    auto& attitude = place("Pelmar_Instr!Attitude");
    auto& radio_switch = place("Pelmar_Instr!Radio_Altimeter_Switch");
    frames();
    EXPECT_TRUE(attitude.state(rising_runway).hidden);
    EXPECT_EQ(radio_switch.state(1).values.at(0), 0);

    switch_radio_altimeter(radio_switch);
    EXPECT_TRUE(attitude.state(rising_runway).hidden);  // nothing changes before the next frame
    frames();
    EXPECT_FALSE(attitude.state(rising_runway).hidden);
    EXPECT_EQ(radio_switch.state(1).values.at(0), 1);

    switch_radio_altimeter(radio_switch);
    frames();
    EXPECT_TRUE(attitude.state(rising_runway).hidden);
    EXPECT_EQ(radio_switch.state(1).values.at(0), 0);
}

TEST_F(AttitudeTest, StandbyBallStopsAt45DegreesAndTheRingOnlyTurns) {
    struct Case {
        double pitch;
        double offset;
    };
    // The stop is 45 degrees, or 84.6 pixels, where the director's horizon stops at 40. The 45
    // case sits on the limit, and 10 shows free movement at 18.8 pixels.
    const Case cases[] = {{50, 45 * 1.88}, {-50, -45 * 1.88}, {45, 45 * 1.88}, {10, 10 * 1.88}};
    auto& gauge = place("Pelmar_Instr!Standby_Attitude");
    for (const Case& c : cases) {
        set(pitch, c.pitch);
        set(bank, -20);
        frames();
        EXPECT_NEAR(gauge.state(standby_ball).offset_y, c.offset, 1e-9) << c.pitch;
        EXPECT_DOUBLE_EQ(gauge.state(standby_ball).rotation, 20);
        EXPECT_DOUBLE_EQ(gauge.state(standby_ring).offset_y, 0);
        EXPECT_DOUBLE_EQ(gauge.state(standby_ring).rotation, 20);
    }
}

// Either of two tokens shows the flag when it is not 0, so -1 counts, unlike at the gyro flag.
// standby_failure is the token listed for this icon in makeups(), yet setting it to 1 leaves the
// icon at -1.
TEST_F(AttitudeTest, StandbyFlagShowsOnEitherFailure) {
    const FlagCase cases[] = {
        {{}, -1},
        {{{radio_altimeter_failure, 1}}, 0},
        {{{attitude_failure, 1}}, 0},
        {{{attitude_failure, -1}}, 0},  // any value other than 0 is set
        {{{standby_failure, 1}}, -1},   // its source token alone does not show it
    };
    for (const FlagCase& c : cases) {
        reset_host(options());
        set_all(c.tokens);
        auto& gauge = place("Pelmar_Instr!Standby_Attitude");
        frames();
        EXPECT_EQ(gauge.state(standby_off_flag).values.at(0), c.expected) << ::testing::PrintToString(c.tokens);
    }
}

// The knob spans x 222 to 298 and y 223 to 299, split at 260: 230 falls in the lowering half, 270
// and 290 in the raising half. Each half answers a click and a release with the same event, so
// four of the five calls send one.
TEST_F(AttitudeTest, StandbyBarsKnobSendsItsEventsOnClickAndRelease) {
    auto& gauge = place("Pelmar_Instr!Standby_Attitude");
    click(gauge, 230, 250);
    click(gauge, 230, 250, host::mouse_flags::left_release);
    click(gauge, 270, 250);
    click(gauge, 290, 290, host::mouse_flags::left_release);
    click(gauge, 100, 100);  // outside the knob
    using Events = std::vector<std::pair<host::EventId, std::int32_t>>;
    EXPECT_EQ(take_events(), (Events{{bars_down, 0}, {bars_down, 0}, {bars_up, 0}, {bars_up, 0}}));
}

TEST_F(AttitudeTest, StandbyBarsKnobMovesTheBarsThroughTheAircraft) {
    auto o = options();
    // With the aircraft model on, the host answers the knob's events by changing reference_bars.
    // The option has to be set before reset_host() takes it, and the test writes the token once
    // and then leaves it to the events.
    o.aircraft_model = true;
    reset_host(o);
    set(reference_bars, 0);
    auto& gauge = place("Pelmar_Instr!Standby_Attitude");
    frames();
    click(gauge, 270, 250);
    click(gauge, 270, 250, host::mouse_flags::left_release);
    frames();
    const double bars = host().variables().get(reference_bars);
    // The size of a step is left open: the value is read back, and the slider is checked against
    // it at -0.3 pixels per unit.
    EXPECT_GT(bars, 0);
    EXPECT_DOUBLE_EQ(gauge.state(standby_bars).offset_y, bars * -0.3);
    // The bars start above 0, so -100 is more than 100 units away, and 100 clicks reach it only if
    // a click moves them by more than one unit on average.
    for (int i = 0; i < 100; ++i) click(gauge, 230, 250);
    frames();
    // The bars stop at the knob's end mark.
    EXPECT_DOUBLE_EQ(host().variables().get(reference_bars), -100);
    // The -100 mark (222, 223) lies 38 left of and 38 above the pivot (260, 261), 45 degrees short
    // of the top, which is 315.
    EXPECT_NEAR(gauge.state(standby_bars_knob).angle, 315, 1e-9);
}

// x follows the displacement and y its square, so both ends rise alike: 100 gives 35.16 pixels
// across and -2.44 in height, -100 gives -35.16 and the same -2.44. At 50 the height is a quarter
// of that, -0.61, where a straight line would give half.
TEST_F(AttitudeTest, TurnBallRidesUpAtBothEnds) {
    auto& gauge = place("Pelmar_Instr!Turn_Ball");
    for (double displacement : {-100.0, 0.0, 50.0, 100.0}) {
        set(ball_displacement, displacement);
        frames();
        EXPECT_DOUBLE_EQ(gauge.state(turn_ball_ball).offset_x, displacement * 0.3515625);
        EXPECT_DOUBLE_EQ(gauge.state(turn_ball_ball).offset_y,
                         displacement * displacement * -0.000244140625);
    }
}

// ---------------------------------------------------------------------------
// Make-up of the three instruments

namespace makeup = gauge_makeup;
using host::ElementKind;
using host::MouseRectKind;

std::vector<makeup::Makeup> makeups() {
    constexpr auto needle = ElementKind::needle;
    constexpr auto still = ElementKind::static_image;
    constexpr auto slider = ElementKind::slider;
    constexpr auto sprite = ElementKind::sprite;
    constexpr auto icon = ElementKind::icon;
    constexpr std::uint32_t knob = host::mouse_flags::left_click | host::mouse_flags::left_release;
    // Several elements share these lists: gyro serves moving parts of both Attitude and
    // Standby_Attitude, nav the runway and the glideslope pointer. Changing one changes what is
    // expected of each element that uses it.
    const makeup::Failures gyro{{8, 0}}, nav{{21, 3}};
    // The first number of a row is its depth. In Attitude it goes up by one per row, so each
    // element hangs below the one before it, while in the other two instruments the rows after the
    // background are all at depth 1. A channel with token 0 and a scale has no single token behind
    // it: the pitch bar's {0, 3, true} depends on the command, the pitch and the director state
    // together.
    return {
        {"Pelmar_Instr!Attitude",
         {
             {0, still, 3190, {0, 0}, 0x4003},
             {.depth = 1, .kind = sprite, .image = 3180, .position = {16, 16}, .flags = 0x4083, .failures = gyro,
              .channels = {{0, 0}, {pitch, 3.75, true}, {bank, -1}}, .texture_centre = {150, 131},
              .texture_scale_y = 0.7f},
             {2, still, 3170, {16, 16}, 0x4003},
             {3, slider, 3140, {131, 204}, 0x4083, nav, {{localizer_deviation, 33, true}, {0, 0.131147541, true}}},
             {4, needle, 3160, {150, 131}, 0x4083, gyro, {{bank}}, {83, 11}, {{{160, 131}, -90}, {{140, 131}, 90}}},
             {5, slider, 3150, {47, 126}, 0x4003, {}, {{0, 0}, {reference_bars, -0.28}}},
             {6, slider, 3130, {84, 128}, 0x4083, {}, {{0, 0}, {0, 3, true}}},
             {7, slider, 3120, {126, 16}, 0x4083, {}, {{0, 2, true}, {0, 0}}},
             {8, still, 3110, {16, 16}, 0x4003},
             {9, needle, 3100, {150, 300}, 0x4083, {{18, 1}}, {{turn_rate, 0, true}}, {0, 5},
              {{{117, 267}, -5}, {{117, 267}, -4.5}, {{183, 267}, 4.5}, {{183, 267}, 5}}},
             {10, slider, 3090, {267, 125}, 0x4083, nav, {{glideslope_valid, 0}, {glideslope_deviation, 40, true}}},
             {11, slider, 3080, {26, 125}, 0x4083, gyro, {{0, 0}, {0, 1.6, true}}},
             {12, icon, 3060, {219, 179}, 0x4083, {}, {{0, 0, true}}},
             {13, icon, 3070, {119, 152}, 0x4083, {}, {{localizer_source, 0, true}}},
             {14, icon, 3050, {265, 103}, 0x4083, {}, {{glideslope_valid, 0, true}}},
             {15, still, 3040, {0, 0}, 0x3},
             {16, icon, 3030, {6, 15}, 0x7, {{20, 3}}, {{0, 0, true}}},
             {17, slider, 3010, {146, 276}, 0x4083, {},
              {{ball_displacement, 0.234375}, {ball_displacement, -0.00030517578125, true}}},
             {18, still, 3000, {109, 263}, 0x3},
         },
         {
             {MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB0D},
             {MouseRectKind::parent, {109, 263, 84, 31}, host::cursor::none, 0xAB61},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end},
         }},
        {"Pelmar_Instr!Standby_Attitude",
         {
             {0, still, 2170, {0, 0}, 0x4003},
             {.depth = 1, .kind = sprite, .image = 2180, .position = {13, 13}, .flags = 0x4083, .failures = gyro,
              .channels = {{0, 0}, {pitch, 1.88, true}, {bank, -1}}, .texture_centre = {141, 142}},
             {.depth = 1, .kind = sprite, .image = 2190, .position = {13, 13}, .flags = 0x4083, .failures = gyro,
              .channels = {{0, 0}, {0, 1, true}, {bank, -1}}, .texture_centre = {141, 142}},
             {1, slider, 2210, {22, 135}, 0x3, {}, {{0, 0}, {reference_bars, -0.3}}},
             {1, icon, 2200, {25, 67}, 0x4083, {}, {{standby_failure, 0, true}}},
             {1, still, 2220, {0, 0}, 0x3},
             {1, needle, 2230, {260, 261}, 0x83, gyro, {{reference_bars}}, {38, 38},
              {{{222, 223}, -100}, {{260, 223}, 0}, {{298, 223}, 100}}},
         },
         {
             {MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB0D},
             {MouseRectKind::child, {222, 223, 38, 76}, host::cursor::down_arrow, 0, knob, bars_down},
             {MouseRectKind::child, {260, 223, 38, 76}, host::cursor::up_arrow, 0, knob, bars_up},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end},
         }},
        {"Pelmar_Instr!Turn_Ball",
         {
             {0, still, 300, {0, 0}, 0x4003},
             {1, slider, 310, {79, 27}, 0x4083, {},
              {{ball_displacement, 0.3515625}, {ball_displacement, -0.000244140625, true}}},
             {1, still, 320, {0, 0}, 0x3},
         },
         {
             {MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB61},
             {MouseRectKind::end_of_parent},
             {MouseRectKind::end},
         }},
    };
}

TEST_F(AttitudeTest, EachInstrumentIsMadeAsListed) {
    for (const makeup::Makeup& want : makeups()) makeup::expect_made_as_listed(place(want.name), want);
}

}  // namespace
