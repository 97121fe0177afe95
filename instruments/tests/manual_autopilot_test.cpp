// The autopilot light panel and the manual autopilot through the panel host:
// their records, the lamp rules, the wheel and knob actions with their engage
// rule, and the four routines the light panel runs on each pre-update (the
// disconnect monitor, the vertical-mode pitch drive, the roll and pitch
// channels) with the values they send.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// Comparisons with NaN are false, so it shows which way each rule falls when a token holds no
// usable number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Token numbers as the gauges read them. The lamp table further down uses the bare numbers for the
// same tokens, so 103 there is this autopilot token.
constexpr host::TokenId autopilot = 103;
constexpr host::TokenId pitch_couple = 104;
constexpr host::TokenId vertical = 105;
constexpr host::TokenId heading = 106;
constexpr host::TokenId altitude_hold = 108;
constexpr host::TokenId roll_couple = 110;
constexpr host::TokenId glideslope = 111;
constexpr host::TokenId approach = 112;
constexpr host::TokenId reverse = 113;
constexpr host::TokenId yaw_damper = 114;
constexpr host::TokenId further_pitch_mode = 119;
constexpr host::TokenId glideslope_deviation = 41;
constexpr host::TokenId glideslope_received = 44;
constexpr host::TokenId monitor_gate = 60;
constexpr host::TokenId pitch_attitude = 78;
constexpr host::TokenId bank_attitude = 80;
constexpr host::TokenId monitored = 322;
constexpr host::TokenId trim_radians = 783;
constexpr host::TokenId pitch_target = 793;

// The three commands the channels send. The vertical drive and the pitch channel share
// pitch_command, so that event alone does not tell which of them ran.
constexpr host::EventId pitch_command = 0x100E2;
constexpr host::EventId trim_command = 0x100AA;
constexpr host::EventId roll_command = 0x100E3;

// Events with their values in the order sent. The tests compare whole lists, so a change of order
// fails just as a missing event does.
const Events pitch_engage_events = {{0x10114, 0}, {0x10118, 0}};
// The same two events with 0x10116 added last, sent when the glideslope is coupled at the moment
// of the wheel action.
const Events pitch_engage_on_glideslope = {{0x10114, 0}, {0x10118, 0}, {0x10116, 0}};
const Events roll_engage_events = {{0x10117, 0}, {0x1011B, 0}, {0x10116, 0}, {0x10119, 0}, {0x1011A, 0}};
// The trip sends 0x10115 first and then each event found in the pitch and roll engage lists,
// 0x10116 once although both lists hold it.
const Events monitor_trip_events = {{0x10115, 0}, {0x10117, 0}, {0x10119, 0}, {0x1011A, 0},
                                    {0x1011B, 0}, {0x10114, 0}, {0x10118, 0}, {0x10116, 0}};
const Events monitor_low_events = {{0x1010C, 0}, {0x10119, 0}};

// Points inside the Manual_Autopilot's action rectangles, in gauge pixels.
struct Spot {
    int x;
    int y;
};
// The wheel rectangle starts at 33, 31 and each half is 24 by 26, so this is the centre of the
// upper half and the next point, 26 lower, the centre of the lower one.
constexpr Spot descend_half{45, 44};
constexpr Spot climb_half{45, 70};
// The knob rectangle starts at 129, 23 and is split into thirds 21 wide. The three points are 21
// apart, so each falls in its own third at offset 10, 15.
constexpr Spot knob_left{139, 38};
constexpr Spot knob_middle{160, 38};
constexpr Spot knob_right{181, 38};

// What the host units of a pitch or trim command are for degrees.
constexpr double units_per_degree = 16384.0 / 20;

class ManualAutopilotTest : public GaugeTest {
protected:
    void SetUp() override { place_both(); }

    // Tests call this again after reset_host, so that both pointers refer to gauges of the new
    // host. The light panel goes first.
    void place_both() {
        lights_ = &place("Pelmar_Instr!Autopilot_Lights");
        manual_ = &place("Pelmar_Instr!Manual_Autopilot");
    }

    GaugeInstance& lights() { return *lights_; }
    GaugeInstance& manual() { return *manual_; }

    // The assertion makes sure the point hit a rectangle with a function, otherwise a test
    // expecting no events could pass on a missed click. A failed ASSERT leaves only this helper,
    // not the calling test.
    void act(Spot spot, std::uint32_t flags = host::mouse_flags::left_click) {
        const panelhost::MouseResult result = click(manual(), spot.x, spot.y, flags);
        ASSERT_TRUE(result.called_function) << "at " << spot.x << ", " << spot.y;
    }
    // A plain int as second argument selects this overload and means a count; mouse flags select
    // the one above. A count of 0 does nothing, which the wheel table relies on.
    void act(Spot spot, int times) {
        for (int i = 0; i < times; ++i) act(spot);
    }

    // Events of one update, split by kind.
    Events update() {
        // Throws away events still waiting, such as those of an engage action, so that the result
        // holds only what this one update sent.
        take_events();
        frames();
        return take_events();
    }
    // Keeps the order and the values of the matching events, so the result can be compared with a
    // list literal.
    Events only(const Events& events, host::EventId id) {
        Events result;
        for (const auto& e : events)
            if (e.first == id) result.push_back(e);
        return result;
    }

    // Autopilot on, no mode of the simulator on; the pitch channel engaged by
    // a CLIMB action then a DESCEND action, so its reference is the attitude.
    void engage_pitch_level() {
        set(autopilot, 1);
        // An update with the autopilot on comes before the action, because an update that sees it
        // off takes the channel out again.
        frames();
        // The first action engages and adds half a degree to the reference, the second takes it
        // away again. Both are needed, as a single action leaves an error of 0.5.
        act(climb_half);
        act(descend_half);
        take_events();
    }

    // The needle's angle, not the bank command: 27.5 degrees of command turn the knob by 90, so a
    // command of 1 reads about 3.27.
    double knob_degrees() { return manual().state(2).values.at(0); }
    // A picture number from 0 to 5 that goes round with the wheel actions.
    double wheel_picture() { return manual().state(3).values.at(0); }

    // Both are set by place_both and refer to gauges that belong to the host; the fixture does not
    // delete them.
    GaugeInstance* lights_ = nullptr;
    GaugeInstance* manual_ = nullptr;
};

// ---------------------------------------------------------------------------
// Records

struct LampRow {
    const char* label;
    std::uint32_t image;
    host::Point position;
};

// The light panel's lamps in tree order.
const LampRow lamp_rows[] = {
    {"Y/D ENG", 5300, {312, 55}}, {"A/P ENG", 5290, {267, 55}}, {"GS", 5260, {132, 55}},
    {"APP ARM", 5250, {87, 55}},  {"V/L", 5240, {42, 55}},      {"ROL CPL", 5230, {312, 10}},
    {"PTC CPL", 5220, {267, 10}}, {"S/R", 5210, {222, 10}},     {"REV", 5200, {177, 10}},
    {"IAS", 5190, {132, 10}},     {"ALT", 5180, {87, 10}},      {"HDG", 5170, {42, 10}},
};
// Element 0 is the background, so row i of the table is element i + 1 of the gauge. The lamp tests
// below count lamps from 1 for the same reason.
constexpr std::size_t lamp_count = std::size(lamp_rows);

TEST_F(ManualAutopilotTest, LightPanelRecords) {
    const host::GaugeHeader& header = lights().header();
    EXPECT_EQ(header.version, host::header_version_800);
    EXPECT_EQ(header.size_mm, 200u);
    EXPECT_NE(header.callback, nullptr);

    const auto& elements = lights().elements();
    ASSERT_EQ(elements.size(), 1 + lamp_count);
    EXPECT_EQ(elements[0]->kind, host::ElementKind::static_image);
    EXPECT_EQ(elements[0]->image_id, 5160u);
    // The on_screen bit is masked out here and in the checks below, so the comparison covers only
    // the remaining flags, whatever that bit holds.
    EXPECT_EQ(elements[0]->image_flags & ~host::image_flags::on_screen, 0x3u);
    EXPECT_EQ(lights().pixel_size().width, 390);
    EXPECT_EQ(lights().pixel_size().height, 108);
    for (std::size_t i = 0; i < lamp_count; ++i) {
        SCOPED_TRACE(lamp_rows[i].label);
        const auto& icon = lights().element<host::IconElement>(i + 1);
        EXPECT_EQ(icon.header.kind, host::ElementKind::icon);
        EXPECT_EQ(icon.header.image_id, lamp_rows[i].image);
        EXPECT_EQ(icon.header.position.x, lamp_rows[i].position.x);
        EXPECT_EQ(icon.header.position.y, lamp_rows[i].position.y);
        EXPECT_EQ(icon.header.image_flags & ~host::image_flags::on_screen, 0x7u);
        EXPECT_EQ(icon.image_count, 1u);
        ASSERT_NE(icon.header.failures, nullptr);
        // One failure entry, key 20 with action 3, followed by a zero entry that closes the list.
        // The engage lamp of the other gauge has the same key but action 2.
        EXPECT_EQ(icon.header.failures[0].key, 20u);
        EXPECT_EQ(icon.header.failures[0].action, 3u);
        EXPECT_EQ(icon.header.failures[1].key, 0u);
        EXPECT_EQ(icon.header.failures[1].action, 0u);
    }

    const host::MouseRect* rects = lights().mouse_rects();
    // The light panel has a single rectangle without function or event: it gives help and takes no
    // clicks. The two end records must follow, as the list has no stored length.
    EXPECT_EQ(rects[0].kind, host::MouseRectKind::parent);
    EXPECT_EQ(rects[0].help_id, 0xAB3Bu);
    EXPECT_EQ(rects[0].function, nullptr);
    EXPECT_EQ(rects[0].event, 0u);
    EXPECT_EQ(rects[1].kind, host::MouseRectKind::end_of_parent);
    EXPECT_EQ(rects[2].kind, host::MouseRectKind::end);
    EXPECT_EQ(host().hover(lights(), 200, 50).help_id, 0xAB3Bu);
}

TEST_F(ManualAutopilotTest, ManualAutopilotRecords) {
    const host::GaugeHeader& header = manual().header();
    EXPECT_EQ(header.size_mm, 150u);
    EXPECT_EQ(header.callback, nullptr);
    EXPECT_EQ(manual().pixel_size().width, 208);
    EXPECT_EQ(manual().pixel_size().height, 110);

    const auto& elements = manual().elements();
    ASSERT_EQ(elements.size(), 4u);
    const auto& lamp = manual().element<host::IconElement>(1);
    EXPECT_EQ(lamp.header.image_id, 5340u);
    EXPECT_EQ(lamp.header.position.x, 97);
    EXPECT_EQ(lamp.header.position.y, 81);
    EXPECT_EQ(lamp.header.image_flags & ~host::image_flags::on_screen, 0x7u);
    EXPECT_EQ(lamp.image_count, 2u);
    ASSERT_NE(lamp.header.failures, nullptr);
    EXPECT_EQ(lamp.header.failures[0].key, 20u);
    EXPECT_EQ(lamp.header.failures[0].action, 2u);
    EXPECT_EQ(lamp.header.failures[1].key, 0u);

    const auto& knob = manual().element<host::NeedleElement>(2);
    EXPECT_EQ(knob.header.kind, host::ElementKind::needle);
    EXPECT_EQ(knob.header.image_id, 5330u);
    EXPECT_EQ(knob.header.position.x, 161);
    EXPECT_EQ(knob.header.position.y, 55);
    EXPECT_EQ(knob.pivot.x, 32);
    EXPECT_EQ(knob.pivot.y, 32);
    EXPECT_EQ(knob.row_count, 0u);
    EXPECT_EQ(knob.header.image_flags & ~host::image_flags::on_screen, 0x83u);

    const auto& wheel = manual().element<host::IconElement>(3);
    EXPECT_EQ(wheel.header.image_id, 5320u);
    EXPECT_EQ(wheel.header.position.x, 33);
    EXPECT_EQ(wheel.header.position.y, 31);
    EXPECT_EQ(wheel.header.image_flags & ~host::image_flags::on_screen, 0x3u);
    // Six pictures, which is why the wheel tests count actions modulo 6.
    EXPECT_EQ(wheel.image_count, 6u);
}

TEST_F(ManualAutopilotTest, ManualAutopilotMouseList) {
    using Kind = host::MouseRectKind;
    struct Row {
        Kind kind;
        host::Box box;
        std::int32_t cursor;
        bool function;
    };
    // The rows are in list order and nested: an outer parent, then the wheel and the knob, each
    // closed by its own end_of_parent. A child's box is relative to its parent, so the lower wheel
    // half at 0, 26 lies at 33, 57 in the gauge.
    const Row rows[] = {
        {Kind::parent, {0, 0, 0, 0}, host::cursor::none, false},
        {Kind::parent, {33, 31, 24, 53}, host::cursor::none, false},
        {Kind::child, {0, 0, 24, 26}, host::cursor::down_arrow, true},
        {Kind::child, {0, 26, 24, 26}, host::cursor::up_arrow, true},
        {Kind::end_of_parent, {}, host::cursor::none, false},
        {Kind::parent, {129, 23, 64, 30}, host::cursor::none, false},
        {Kind::child, {0, 0, 21, 30}, host::cursor::down_arrow, true},
        {Kind::child, {21, 0, 21, 30}, host::cursor::hand, true},
        {Kind::child, {42, 0, 21, 30}, host::cursor::up_arrow, true},
        {Kind::end_of_parent, {}, host::cursor::none, false},
        {Kind::end_of_parent, {}, host::cursor::none, false},
        {Kind::end, {}, host::cursor::none, false},
    };
    const host::MouseRect* rects = manual().mouse_rects();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        EXPECT_EQ(rects[i].kind, rows[i].kind);
        EXPECT_EQ(rects[i].box.x, rows[i].box.x);
        EXPECT_EQ(rects[i].box.y, rows[i].box.y);
        EXPECT_EQ(rects[i].box.width, rows[i].box.width);
        EXPECT_EQ(rects[i].box.height, rows[i].box.height);
        // The end records carry no cursor, function, event or flags of interest, so these fields
        // are compared for parents and children only.
        if (rows[i].kind == Kind::parent || rows[i].kind == Kind::child) {
            EXPECT_EQ(rects[i].cursor, rows[i].cursor);
            EXPECT_EQ(rects[i].function != nullptr, rows[i].function);
            EXPECT_EQ(rects[i].event, 0u);
            // A rectangle with a function asks for the press and the release, so one full click by
            // a user calls the function twice.
            EXPECT_EQ(rects[i].flags, rows[i].function
                                          ? host::mouse_flags::left_click | host::mouse_flags::left_release
                                          : 0u);
        }
    }
    EXPECT_EQ(rects[0].help_id, 0xAB3Bu);
    // The wheel's own rectangles are not checked for a help id; hovering over one shows that the
    // gauge's help reaches there as well.
    EXPECT_EQ(host().hover(manual(), climb_half.x, climb_half.y).help_id, 0xAB3Bu);
}

// ---------------------------------------------------------------------------
// Lamps

struct LampCase {
    // The tokens are set over a background of zeros and lit lists, in ascending order, the lamps
    // that must be drawn.
    const char* what;
    std::vector<std::pair<host::TokenId, double>> tokens;
    std::vector<std::size_t> lit;  // lamp indexes (1 = Y/D ENG ... 12 = HDG)
};

// A mode counts when it is above 0: the autopilot at 0.5 lights its lamp, while -1, -0.5 and NaN
// do not. An inhibitor works at -1 too, as the V/L row shows. An inhibitor darkens its own lamp
// only, so heading with 282 set loses lamp 12 and keeps lamp 6.
const LampCase lamp_cases[] = {
    {"nothing on", {}, {}},
    {"yaw damper", {{114, 1}}, {1}},
    {"yaw damper inhibited by 279", {{114, 1}, {279, 1}}, {}},
    {"autopilot", {{103, 0.5}}, {2}},
    {"autopilot inhibited by 279", {{103, 1}, {279, 1}}, {}},
    {"autopilot and yaw damper light both couplings", {{103, 1}, {114, 1}}, {1, 2, 6, 7}},
    {"glideslope", {{111, 1}}, {3}},
    {"glideslope inhibited by 285", {{111, 1}, {285, 1}}, {}},
    {"approach armed", {{112, 1}}, {4}},
    {"V/L", {{105, 1}}, {5}},
    {"V/L inhibited by 285", {{105, 1}, {285, -1}}, {}},
    {"heading lights ROL CPL and HDG", {{106, 1}}, {6, 12}},
    {"heading inhibited: ROL CPL stays lit", {{106, 1}, {282, 1}}, {6}},
    {"pitch couple lights ROL CPL and S/R", {{104, 1}}, {6, 8}},
    {"S/R inhibited by 287", {{104, 1}, {287, 1}}, {6}},
    {"roll couple lights PTC CPL", {{110, 1}}, {7}},
    {"PTC CPL ignores 276", {{110, 1}, {276, 1}}, {7}},
    {"altitude hold lights PTC CPL and ALT", {{108, 1}}, {7, 11}},
    {"ALT inhibited by 275", {{108, 1}, {275, 1}}, {7}},
    {"reverse", {{113, 1}}, {9}},
    {"reverse inhibited by 285", {{113, 1}, {285, 1}}, {}},
    {"airspeed", {{115, 1}}, {10}},
    {"airspeed inhibited by 274", {{115, 1}, {274, 1}}, {}},
    {"279 darkens only the engage lamps", {{111, 1}, {115, 1}, {279, 1}}, {3, 10}},
    {"negative and NaN modes stay dark", {{106, -1}, {108, nan}, {114, -0.5}}, {}},
};

TEST_F(ManualAutopilotTest, LampRules) {
    // The host is not reset between cases, so every token a case may use is cleared first. A new
    // case with another token needs that token added here.
    const host::TokenId all_tokens[] = {103, 104, 105, 106, 108, 110, 111, 112, 113, 114, 115,
                                        274, 275, 276, 279, 282, 285, 287};
    for (const LampCase& c : lamp_cases) {
        SCOPED_TRACE(c.what);
        for (host::TokenId token : all_tokens) set(token, 0);
        for (const auto& [token, value] : c.tokens) set(token, value);
        frames();
        std::vector<std::size_t> lit;
        for (std::size_t i = 1; i <= lamp_count; ++i) {
            const panelhost::ElementState& state = lights().state(i);
            // Ties the value to the picture: 0 when the lamp is drawn, -1 when it is hidden. The
            // icon has one picture, so 0 is the only valid picture number.
            EXPECT_EQ(state.values.at(0), state.image_drawn ? 0.0 : -1.0);
            if (state.image_drawn) {
                EXPECT_EQ(*state.image_drawn, lamp_rows[i - 1].image);
                lit.push_back(i);
            }
        }
        EXPECT_EQ(lit, c.lit);
    }
}

// While the selector's standby runs every lamp is lit, with the autopilot off
// and the lamps inhibited; the first update after the run finds them dark.
TEST_F(ManualAutopilotTest, EveryLampLightsDuringStandby) {
    // The selector first, so the light panel sees each standby update in the same frame.
    reset_host(options());
    GaugeInstance& selector = place("Pelmar_Instr!Autopilot_FD_Selector");
    place_both();
    set(279, 1);
    set(285, 1);
    click(selector, 54, 105);  // SBY
    // Standby lasts 18 updates; the update after the loop is the nineteenth and must find every
    // lamp dark.
    for (int update = 1; update <= 18; ++update) {
        frames();
        for (std::size_t i = 1; i <= lamp_count; ++i)
            ASSERT_EQ(lights().state(i).values.at(0), 0.0) << lamp_rows[i - 1].label << ", update " << update;
    }
    frames();
    for (std::size_t i = 1; i <= lamp_count; ++i) EXPECT_EQ(lights().state(i).values.at(0), -1.0);
}

TEST_F(ManualAutopilotTest, EngageLampNeedsAutopilotAndYawDamper) {
    struct Case {
        double autopilot;
        double yaw_damper;
        double value;
    };
    // Both tokens must be above 0, not exactly 1: 0.5 with 2 lights the lamp, while 0, -1 or NaN
    // in the autopilot keeps it dark.
    const Case cases[] = {{1, 1, 1}, {0.5, 2, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {nan, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.autopilot) + ", " + std::to_string(c.yaw_damper));
        set(autopilot, c.autopilot);
        set(yaw_damper, c.yaw_damper);
        frames();
        EXPECT_EQ(manual().state(1).values.at(0), c.value);
        // The lit picture is 5341, one above the dark one. When nothing is drawn, value_or gives
        // 0, which matches neither number.
        EXPECT_EQ(manual().state(1).image_drawn.value_or(0), c.value == 1 ? 5341u : 5340u);
    }
}

// ---------------------------------------------------------------------------
// Pitch wheel

TEST_F(ManualAutopilotTest, WheelPictures) {
    struct Case {
        const char* what;
        int climbs;
        int descends;
        double picture;
    };
    // The picture is climbs minus descends, taken modulo 6 into 0 to 5. One DESCEND gives 5, seven
    // give -7 and so 5 again, and eight CLIMB give 2.
    const Case cases[] = {
        {"at rest", 0, 0, 0},     {"three CLIMB", 3, 0, 3},  {"one DESCEND", 0, 1, 5},
        {"six CLIMB: round", 6, 0, 0}, {"seven DESCEND", 0, 7, 5}, {"eight CLIMB", 8, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wheel position builds up from one action to the next, so each case needs new gauges
        // to start at picture 0.
        reset_host(options());
        place_both();
        act(climb_half, c.climbs);
        act(descend_half, c.descends);
        frames();
        EXPECT_EQ(wheel_picture(), c.picture);
        EXPECT_EQ(manual().state(3).image_drawn.value_or(0), 5320u + static_cast<std::uint32_t>(c.picture));
    }
}

// Press and release each act; a right click does nothing.
TEST_F(ManualAutopilotTest, WheelActsOnPressAndRelease) {
    act(climb_half);
    act(climb_half, host::mouse_flags::left_release);
    EXPECT_FALSE(click(manual(), climb_half.x, climb_half.y, host::mouse_flags::right_click).called_function);
    frames();
    // Press and release moved the wheel by one picture each; had the right click acted too, this
    // would read 3.
    EXPECT_EQ(wheel_picture(), 2);
}

// Every wheel action engages and sends the engage events again; the third is
// sent only while the glideslope is coupled.
TEST_F(ManualAutopilotTest, EveryWheelActionEngages) {
    act(climb_half);
    EXPECT_EQ(take_events(), pitch_engage_events);
    act(descend_half);
    EXPECT_EQ(take_events(), pitch_engage_events);

    struct Case {
        const char* what;
        double approach, glideslope, deviation, received;
        bool coupled;
    };
    // Coupled needs approach, glideslope and the received token each to be other than 0, here even
    // -1, 0.5 and 2, and a deviation from -18 to 18 with both ends included. NaN fails the range
    // check, so it counts as not coupled.
    const Case cases[] = {
        {"coupled", 1, 1, 0, 1, true},
        {"deviation at 18", 1, 1, 18, 1, true},
        {"deviation at -18", -1, 0.5, -18, 2, true},
        {"deviation beyond 18", 1, 1, 18.01, 1, false},
        {"NaN deviation", 1, 1, nan, 1, false},
        {"not armed", 0, 1, 0, 1, false},
        {"no glideslope mode", 1, 0, 0, 1, false},
        {"no glideslope received", 1, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(approach, c.approach);
        set(glideslope, c.glideslope);
        set(glideslope_deviation, c.deviation);
        set(glideslope_received, c.received);
        // The channel is already engaged from the actions above, so this also shows that the
        // glideslope is looked at anew on each action.
        act(climb_half);
        EXPECT_EQ(take_events(), c.coupled ? pitch_engage_on_glideslope : pitch_engage_events);
    }
}

// ---------------------------------------------------------------------------
// Pitch channel

// One CLIMB action with the autopilot on and the attitude unchanged: the
// error is 0.5 degree, the pitch command -491 and the integrator grows by 0.5
// on each update while the error stands.
TEST_F(ManualAutopilotTest, ClimbActionFliesTheWorkedExample) {
    set(autopilot, 1);
    frames();
    // The autopilot being on is not enough: a channel flies only after its wheel or knob has
    // engaged it.
    EXPECT_TRUE(update().empty()) << "disengaged, the channels send nothing";
    act(climb_half);
    take_events();
    // The gain is 1.2 and a degree is 819.2 units, so an error of 0.5 gives -491.52, cut to -491.
    // The trim grows by about 45.5 units per update and is cut only when sent, hence 45, 91, 136
    // and not multiples of 45.
    EXPECT_EQ(update(), (Events{{pitch_command, -491}, {trim_command, 45}}));
    EXPECT_EQ(update(), (Events{{pitch_command, -491}, {trim_command, 91}}));
    EXPECT_EQ(update(), (Events{{pitch_command, -491}, {trim_command, 136}}));
}

TEST_F(ManualAutopilotTest, PitchErrorIsLimitedToFiveDegrees) {
    struct Case {
        double attitude;  // the reference stands at 0
        std::int32_t command;
    };
    // The command is -1.2 x error x 819.2, truncated toward zero. An attitude of 12 is limited to
    // 5 and gives -4915, the same as an attitude of 5; -0.25 gives 245.76 and so 245.
    const Case cases[] = {{12, -4915}, {-12, 4915}, {5, -4915}, {0.5, -491}, {-0.25, 245}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attitude);
        reset_host(options());
        place_both();
        // Engaging comes before the attitude is set, so the reference stays at 0 and the whole
        // attitude shows up as error.
        engage_pitch_level();
        set(pitch_attitude, c.attitude);
        EXPECT_EQ(only(update(), pitch_command), (Events{{pitch_command, c.command}}));
    }
}

// The reference starts at the attitude held and the integrator at the trim
// position, so the first trim command is the trim as it stands.
TEST_F(ManualAutopilotTest, EngagementIsBumpless) {
    struct Case {
        double trim_radians;
        double attitude;
    };
    // A trim of 0.1 radian is 5.7296 degrees or 4693.67 units, so the first trim command is 4693.
    // The signs and the zero row show that neither the trim nor the attitude is assumed positive
    // or other than zero.
    const Case cases[] = {{0.1, 3}, {-0.05, -7.5}, {0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trim_radians);
        reset_host(options());
        place_both();
        set(trim_radians, c.trim_radians);
        set(pitch_attitude, c.attitude);
        // Trim and attitude are set before this call, because engaging is when the channel takes
        // them over.
        engage_pitch_level();
        const std::int32_t trim_units =
            static_cast<std::int32_t>(c.trim_radians * 57.29577951 * units_per_degree);
        EXPECT_EQ(update(), (Events{{pitch_command, 0}, {trim_command, trim_units}}));
    }
}

// The reference stops at +-8 degrees; the wheel picture keeps turning.
TEST_F(ManualAutopilotTest, WheelReferenceStopsAtEightDegrees) {
    engage_pitch_level();
    set(pitch_attitude, -8);  // the reference 8 is reached at this attitude
    // Twenty steps of 0.5 would bring the reference to 10, but it stops at 8. The error is
    // reference plus attitude, so 8 and -8 give a command of 0.
    act(climb_half, 20);
    EXPECT_EQ(only(update(), pitch_command), (Events{{pitch_command, 0}}));
    EXPECT_EQ(wheel_picture(), 2) << "ten degrees of wheel: 20 steps";
    // One step back gives 7.5 at once, an error of -0.5 and the command 491. The steps made
    // against the stop are not stored, or this action would change nothing.
    act(descend_half, 1);
    EXPECT_EQ(only(update(), pitch_command), (Events{{pitch_command, 491}}));
}

// One token and the value that takes a channel out. The tests put the token back afterwards to
// show that the channel does not return by itself.
struct DisengageCase {
    const char* what;
    host::TokenId token;
    double value;
};

// Each condition takes the pitch channel out for good: it stays out when the
// condition clears, until the wheel engages it again.
TEST_F(ManualAutopilotTest, PitchChannelDisengages) {
    const DisengageCase cases[] = {
        {"autopilot not exactly 1", autopilot, 0.5},
        {"autopilot NaN", autopilot, nan},
        {"roll couple", roll_couple, 1},
        {"altitude hold", altitude_hold, 1},
        {"further pitch mode", further_pitch_mode, 1},
        {"glideslope coupled", glideslope_received, 1},
    };
    for (const DisengageCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_host(options());
        place_both();
        set(approach, 1);
        set(glideslope, 1);
        // Approach and glideslope are already on in each case, so the received token alone
        // completes the coupling in the last row. Until then the two leave the channel in.
        engage_pitch_level();
        ASSERT_EQ(only(update(), pitch_command).size(), 1u);
        // The value the token had before the case: the autopilot was at 1, the others at 0.
        const double was = c.token == autopilot ? 1 : 0;
        set(c.token, c.value);
        // The trim command is checked instead of the pitch command, because the vertical drive
        // also sends pitch commands under altitude hold, the further pitch mode and a coupled
        // glideslope.
        EXPECT_TRUE(only(update(), trim_command).empty());
        set(c.token, was);
        EXPECT_TRUE(only(update(), trim_command).empty()) << "stays disengaged";
    }
    // Other modes do not take it out, and values short of exactly 1 do not either.
    reset_host(options());
    place_both();
    engage_pitch_level();
    for (host::TokenId token : {pitch_couple, vertical, heading, reverse, approach})
        set(token, 1);
    set(altitude_hold, 0.999);
    // Altitude hold at 0.999 does not count, as the channel asks for exactly 1, and an armed
    // approach without glideslope is not coupled.
    EXPECT_EQ(only(update(), trim_command).size(), 1u);
}

// Engaged with the autopilot off, the channel is out again on the next update.
TEST_F(ManualAutopilotTest, EngagingWithTheAutopilotOffIsUndone) {
    act(climb_half);
    // This update sees the autopilot off and takes the channel out, so turning the autopilot on
    // afterwards finds nothing engaged.
    frames();
    set(autopilot, 1);
    take_events();
    EXPECT_TRUE(update().empty());
}

// ---------------------------------------------------------------------------
// Turn knob and roll channel

TEST_F(ManualAutopilotTest, KnobEngagesOnlyNearCentre) {
    struct Step {
        Spot spot;
        double bank;
        bool engages;
    };
    // Three right actions and one middle give 2.4; a right action then engages
    // (2.4 is within 3) and gives 3.4; the next only gives 4.4. Then nine left
    // actions from there and the middle third's divisions back towards 0.
    const Step steps[] = {
        {knob_right, 1, true},         {knob_right, 2, true},        {knob_right, 3, true},
        {knob_middle, 2.4, false},     {knob_right, 3.4, true},      {knob_right, 4.4, false},
        {knob_middle, 3.52, false},    {knob_middle, 2.816, false},  {knob_middle, 2.2528, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bank);
        act(step.spot);
        // Read before the update, so the list holds only what the action itself sent.
        EXPECT_EQ(take_events(), step.engages ? roll_engage_events : Events{});
        frames();
        EXPECT_NEAR(knob_degrees(), step.bank / 27.5 * 90, 1e-9);
        take_events();
    }
}

// Nine left actions from 0 give -9, the first three engaging; five middle
// actions then give -7.2 ... -2.94912 without engaging; a sixth engages.
TEST_F(ManualAutopilotTest, LeftThenMiddleWorkedExample) {
    for (int i = 1; i <= 9; ++i) {
        act(knob_left);
        // The third action starts at -2 and engages, the fourth starts at -3 and does not: the
        // limit itself is already outside.
        EXPECT_EQ(take_events(), i <= 3 ? roll_engage_events : Events{}) << "action " << i;
    }
    frames();
    EXPECT_DOUBLE_EQ(knob_degrees(), -9 / 27.5 * 90);
    for (double bank : {-7.2, -5.76, -4.608, -3.6864, -2.94912}) {
        act(knob_middle);
        EXPECT_TRUE(take_events().empty()) << bank;
        frames();
        EXPECT_NEAR(knob_degrees(), bank / 27.5 * 90, 1e-9);
    }
    // This action starts at -2.94912, the first value below 3 in size. The action before it
    // started at -3.6864 and so sent nothing.
    act(knob_middle);
    EXPECT_EQ(take_events(), roll_engage_events);
}

TEST_F(ManualAutopilotTest, KnobStopsAtTwentySevenAndAHalf) {
    // Forty steps would reach -40, but the command stops at -27.5, which is -90 degrees on the
    // knob.
    act(knob_left, 40);
    frames();
    EXPECT_DOUBLE_EQ(knob_degrees(), -90);
    // From -27.5 sixty steps would end at 32.5, so the upper stop is reached with some to spare.
    act(knob_right, 60);
    frames();
    EXPECT_DOUBLE_EQ(knob_degrees(), 90);
}

// Roll command: -3 x (bank command + bank), the sum limited to +-5 degrees,
// 16384 units per 30 degrees, truncated toward zero.
TEST_F(ManualAutopilotTest, RollChannelCommands) {
    set(autopilot, 1);
    // Both actions start within 3 of the centre, so the channel is engaged and its command is -2.
    act(knob_left, 2);  // engaged, bank command -2
    struct Case {
        double bank;
        std::int32_t command;
    };
    // Bank 0 gives a sum of -2, so 6 degrees or 3276.8 units, sent as 3276. Bank -10 gives -12,
    // limited to -5, and so 15 degrees or 8192. A NaN bank sends the value 0 rather than nothing,
    // so the channel stays in.
    const Case cases[] = {{0, 3276}, {2, 0}, {2.1, -163}, {-10, 8192}, {30, -8192}, {nan, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        set(bank_attitude, c.bank);
        EXPECT_EQ(update(), (Events{{roll_command, c.command}}));
    }
}

TEST_F(ManualAutopilotTest, RollChannelDisengages) {
    // A value of 2 in the autopilot takes the channel out, as the channel needs exactly 1 and not
    // merely a value other than 0.
    const DisengageCase cases[] = {
        {"autopilot not exactly 1", autopilot, 2},
        {"pitch couple", pitch_couple, 1},
        {"vertical mode", vertical, 1},
        {"heading", heading, 1},
        {"approach armed", approach, 1},
        {"reverse", reverse, 1},
    };
    for (const DisengageCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_host(options());
        place_both();
        set(autopilot, 1);
        act(knob_right);
        // Proves that the channel was flying before the condition is set; without this the empty
        // lists below would prove nothing.
        ASSERT_EQ(only(update(), roll_command).size(), 1u);
        const double was = c.token == autopilot ? 1 : 0;
        set(c.token, c.value);
        EXPECT_TRUE(update().empty());
        set(c.token, was);
        EXPECT_TRUE(update().empty()) << "stays disengaged";
        frames();
        EXPECT_NEAR(knob_degrees(), 1 / 27.5 * 90, 1e-9) << "the knob keeps its command";
    }
    // Altitude hold, roll couple and the further pitch mode leave it in.
    reset_host(options());
    place_both();
    set(autopilot, 1);
    act(knob_right);
    for (host::TokenId token : {altitude_hold, roll_couple, further_pitch_mode, yaw_damper}) set(token, 1);
    // These modes concern pitch or yaw and do not stop the roll channel. The filter is needed
    // because altitude hold also starts the vertical drive, which sends pitch commands.
    EXPECT_EQ(only(update(), roll_command).size(), 1u);
}

// ---------------------------------------------------------------------------
// The routines in one update, in their order.

TEST_F(ManualAutopilotTest, RoutinesRunInTheirOrder) {
    // Monitor trip, vertical drive, roll channel; the pitch channel is out
    // under altitude hold.
    set(autopilot, 1);
    // Engages the roll channel with a bank command of 1, which at bank 0 gives -3 degrees or -1638
    // units in both parts of the test.
    act(knob_right);
    act(climb_half);
    set(monitored, 16000);
    set(altitude_hold, 1);
    set(pitch_target, 2);
    Events expected = monitor_trip_events;
    // The vertical drive sends 1.2 x (2 - 0) degrees, or 1966 units, ahead of the roll command.
    // The wheel's engagement sends nothing here, since altitude hold at 1 takes the pitch channel
    // out before it commands.
    expected.insert(expected.end(), {{pitch_command, 1966}, {roll_command, -1638}});
    EXPECT_EQ(update(), expected);

    // Roll channel before pitch channel.
    set(monitored, 15000);
    set(altitude_hold, 0);
    // The pitch channel was taken out by altitude hold above, so the wheel must engage it again.
    // It starts afresh at the attitude plus half a degree, which is why the commands are those of
    // a first action.
    act(climb_half);
    take_events();
    EXPECT_EQ(update(), (Events{{roll_command, -1638}, {pitch_command, -491}, {trim_command, 45}}));
}

// The routines run on the light panel's pre-update: without it nothing flies.
TEST_F(ManualAutopilotTest, RoutinesNeedTheLightPanel) {
    // The pointer behind lights() is not used again after this. The wheel still takes its action,
    // but no update flies it or watches the monitored token, though that stands at the trip value.
    host().remove(lights());
    set(autopilot, 1);
    act(climb_half);
    set(monitored, 16000);
    take_events();
    EXPECT_TRUE(update().empty());
}

// ---------------------------------------------------------------------------
// Vertical-mode pitch drive

TEST_F(ManualAutopilotTest, VerticalModeDrive) {
    struct Case {
        const char* what;
        std::vector<std::pair<host::TokenId, double>> tokens;
        std::int32_t command;  // 0: nothing sent
    };
    // The command is 1.2 x (target - attitude) x 819.2, truncated. Target 2 at attitude 1 gives
    // 983. There is no five-degree limit here, unlike the pitch channel: ten degrees give -9830.
    // The autopilot may be any value but 0, while altitude hold must be exactly 1.
    const Case cases[] = {
        {"altitude hold", {{103, 1}, {108, 1}, {793, 2}, {78, 1}}, 983},
        {"glideslope coupled", {{103, 1}, {111, 1}, {112, 1}, {44, 1}, {793, -3}, {78, 0}}, -2949},
        {"further pitch mode", {{103, 1}, {119, 1}, {793, 0}, {78, 10}}, -9830},
        {"any autopilot value but 0", {{103, -1}, {108, 1}, {793, 1}}, 983},
        {"autopilot off", {{108, 1}, {793, 2}}, 0},
        {"altitude hold not exactly 1", {{103, 1}, {108, 2}, {793, 2}}, 0},
        {"glideslope beyond 18", {{103, 1}, {111, 1}, {112, 1}, {44, 1}, {41, -19}, {793, 2}}, 0},
        {"no mode", {{103, 1}, {793, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_host(options());
        place_both();
        for (const auto& [token, value] : c.tokens) set(token, value);
        // A command of 0 in the table stands for an empty list, so a case whose true command is 0
        // cannot be written in this form.
        const Events expected = c.command != 0 ? Events{{pitch_command, c.command}} : Events{};
        EXPECT_EQ(only(update(), pitch_command), expected);
    }
}

// Values from huge or NaN tokens saturate or give 0; nothing is undefined.
TEST_F(ManualAutopilotTest, HugeAndNanTokensSaturate) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    struct Case {
        double target;
        std::int32_t command;
    };
    // Converting a double that does not fit into an int32 is undefined in C++, so the code must
    // limit the value before the conversion. Infinity ends at the same limit as 1e300, and NaN is
    // sent as 0.
    const Case cases[] = {{1e300, top}, {-1e300, bottom}, {nan, 0},
                          {std::numeric_limits<double>::infinity(), top}};
    set(autopilot, 1);
    set(altitude_hold, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        set(pitch_target, c.target);
        EXPECT_EQ(only(update(), pitch_command), (Events{{pitch_command, c.command}}));
    }

    // The trim position feeds the integrator without a limit.
    set(altitude_hold, 0);
    const Case trims[] = {{1e300, top}, {-1e300, bottom}, {nan, 0}};
    for (const Case& c : trims) {
        SCOPED_TRACE(c.target);
        set(trim_radians, c.target);
        frames();
        // Engaging loads the trim token into the integrator. The CLIMB and DESCEND pair leaves no
        // error, so the first trim command shows the loaded value alone.
        act(climb_half);
        act(descend_half);
        EXPECT_EQ(only(update(), trim_command), (Events{{trim_command, c.command}}));
        set(autopilot, 0);
        // An update with the autopilot off takes the channel out. Without it the next case would
        // find the channel engaged and the old integrator value still in it.
        frames();
        set(autopilot, 1);
    }
}

// ---------------------------------------------------------------------------
// Disconnect monitor

TEST_F(ManualAutopilotTest, MonitorTripsOnEveryUpdateAtSixteenThousand) {
    set(autopilot, 1);
    // The trip begins at exactly 16000 and is not a single event on crossing: the same value sends
    // the whole list again on the next update. 15999.5 shows that the value is not rounded before
    // the comparison.
    const struct {
        double value;
        Events events;
    } steps[] = {
        {15999, {}},
        {16000, monitor_trip_events},
        {16000, monitor_trip_events},
        {20000, monitor_trip_events},
        {15999.5, {}},
    };
    for (const auto& step : steps) {
        set(monitored, step.value);
        EXPECT_EQ(update(), step.events) << step.value;
    }
}

TEST_F(ManualAutopilotTest, MonitorSeesTheValueFall) {
    set(autopilot, 1);
    // The low events need a value of at most 100 that is below the previous sample. So 80 after 90
    // sends, 80 after 80 does not, and 100.5 after 101 falls but is still too high. The steps
    // depend on each other and must keep their order.
    const struct {
        double value;
        bool sends;
    } steps[] = {{150, false}, {90, true}, {80, true}, {80, false}, {101, false}, {100.5, false}, {100, true}};
    for (const auto& step : steps) {
        set(monitored, step.value);
        EXPECT_EQ(update(), step.sends ? monitor_low_events : Events{}) << step.value;
    }
}

// Gate at exactly 1 (or the autopilot at 0) stops the monitor before it
// samples: the previous sample stays.
TEST_F(ManualAutopilotTest, MonitorGateFreezesIt) {
    struct Case {
        const char* what;
        host::TokenId token;
        double value;
        bool frozen;
    };
    const Case cases[] = {
        {"gate at 1", monitor_gate, 1, true},
        {"gate just short of 1", monitor_gate, 0.999, false},
        {"autopilot off", autopilot, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_host(options());
        place_both();
        set(autopilot, 1);
        set(monitored, 150);
        // This update takes 150 as the last sample, which the checks below build on.
        frames();
        set(c.token, c.value);
        set(monitored, 16000);
        // The frozen monitor neither trips nor stores 16000; the running one does both, so for it
        // the 90 that follows is a fall.
        EXPECT_EQ(update(), c.frozen ? Events{} : monitor_trip_events);
        set(monitored, 90);
        EXPECT_EQ(update(), c.frozen ? Events{} : monitor_low_events);
        set(monitor_gate, 0);
        set(autopilot, 1);
        // Frozen, the last sample is still 150, so 90 is a fall.
        EXPECT_EQ(update(), c.frozen ? monitor_low_events : Events{});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// With the aircraft model the channels fly it: the attitude settles where the
// wheel or the knob puts it, the commands die away and the trim settles.

class ManualAutopilotModelTest : public ManualAutopilotTest {
protected:
    // Replaces the base SetUp instead of calling it, since the model must be chosen before the
    // gauges are placed.
    void SetUp() override {
        panelhost::HostOptions o = options();
        o.aircraft_model = true;
        reset_host(o);
        place_both();
    }
    // Reads the token from the host, where the model writes its results, and not from a gauge.
    double token(host::TokenId id) { return host().variables().get(id); }
};

TEST_F(ManualAutopilotModelTest, PitchChannelSettlesOnTheWheel) {
    set(autopilot, 1);
    set(pitch_attitude, -2);
    set(trim_radians, 0.02);
    frames();
    // Engaging at attitude -2 sets the reference to 2, and two steps make it 3. The error is
    // reference plus attitude, so it starts at 1, giving the first command -983, and ends at 0
    // with the attitude at -3.
    act(climb_half, 2);  // one degree more nose-up: the attitude goes to -3
    std::vector<std::int32_t> pitch;
    std::vector<std::int32_t> trim;
    for (int update_count = 0; update_count < 90; ++update_count) {
        const Events events = update();
        // Every update must send exactly the pitch command and then the trim command, because the
        // two lines below pick them by position.
        ASSERT_EQ(events.size(), 2u);
        pitch.push_back(events[0].second);
        trim.push_back(events[1].second);
    }
    EXPECT_EQ(pitch.front(), -983);
    // The size of the command may never grow from one update to the next, so a swing past the
    // reference that builds up again fails here.
    for (std::size_t i = 1; i < pitch.size(); ++i) EXPECT_LE(std::abs(pitch[i]), std::abs(pitch[i - 1]));
    // Truncation makes this 0 once the error is below about 0.001 degree, not only when it is
    // exactly gone.
    EXPECT_EQ(pitch.back(), 0);
    EXPECT_NEAR(token(pitch_attitude), -3, 0.01);
    // The trim commands grow with the integrated error, then stand.
    EXPECT_GT(trim.back(), trim.front() + 200);
    // Compares the last trim command with the one nine updates earlier; two units allow for the
    // remaining error and for truncation.
    EXPECT_LE(trim.back() - trim[trim.size() - 10], 2);
    // The model's trim token is in radians and is converted to command units. One unit of
    // tolerance covers the fraction lost when the command was sent.
    EXPECT_NEAR(token(trim_radians) * 57.29577951 * units_per_degree, trim.back(), 1);
}

TEST_F(ManualAutopilotModelTest, RollChannelSettlesOnTheKnob) {
    set(autopilot, 1);
    act(knob_left, 2);
    frames(90);
    EXPECT_NEAR(token(bank_attitude), 2, 0.01) << "the bank is held at minus the bank command";
    // The command is still sent on each update once the bank has settled, with value 0; a channel
    // that had dropped out would send nothing.
    EXPECT_EQ(only(update(), roll_command), (Events{{roll_command, 0}}));
}

// A wheel action takes altitude hold out, and the pitch channel flies.
TEST_F(ManualAutopilotModelTest, WheelTakesAltitudeHoldOut) {
    set(autopilot, 1);
    set(altitude_hold, 1);
    frames();
    act(descend_half);
    // Read without another update: the engage events of the wheel action have already cleared the
    // mode. If it were still 1, the next update would take the pitch channel out.
    EXPECT_EQ(token(altitude_hold), 0);
    EXPECT_EQ(only(update(), trim_command).size(), 1u);
}

// The monitor's trip takes the modes out; the channels are left to fly.
TEST_F(ManualAutopilotModelTest, MonitorTripTakesTheModesOut) {
    // The autopilot token 103 is left out on purpose of this list, as the last check expects it to
    // stay at 1 after the trip.
    const host::TokenId modes[] = {104, 105, 106, 108, 110, 111, 112, 113, 119};
    set(autopilot, 1);
    for (host::TokenId mode : modes) set(mode, 1);
    set(monitored, 16000);
    frames();
    for (host::TokenId mode : modes) EXPECT_EQ(token(mode), 0) << "token " << mode;
    EXPECT_EQ(token(autopilot), 1);
}
