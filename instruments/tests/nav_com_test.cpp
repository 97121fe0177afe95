// The NAV/COM heads and the source levers through the panel host: frequency
// decoding onto drums and knobs, lit digits, knob bounds and step events of
// both sets, the power labels with their sound, install, the power flags as
// the flight instruments see them, and the aircraft model behind the knobs.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "instruments/tests/gauge_makeup.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;
using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

// The label that a recorded sound call carries for the click; plays() checks every play call
// against it.
constexpr std::uint32_t click_wave = 10;
constexpr std::uint32_t panel_lit = host::image_flags::panel_lit;
constexpr std::uint32_t on_screen = host::image_flags::on_screen;
constexpr std::uint32_t left_click = host::mouse_flags::left_click;
constexpr std::uint32_t left_release = host::mouse_flags::left_release;

// Elements of a head in tree order.
constexpr std::size_t com_hundredths_units = 1;
// These constants index both gauge.elements() and gauge.state(), so they must keep the order of
// the list in head_makeup(). Index 0 is the background plate, which is why the digits start at 1.
constexpr std::size_t com_hundredths_tens = 2;
constexpr std::size_t com_decimal_point = 3;
constexpr std::size_t com_whole_units = 4;
constexpr std::size_t com_whole_tens = 5;
constexpr std::size_t com_leading_one = 6;
constexpr std::size_t nav_hundredths_units = 7;
constexpr std::size_t nav_hundredths_tens = 8;
constexpr std::size_t nav_decimal_point = 9;
constexpr std::size_t nav_whole_units = 10;
constexpr std::size_t nav_whole_tens = 11;
constexpr std::size_t nav_leading_one = 12;
constexpr std::size_t nav_power_ring = 13;
constexpr std::size_t nav_hundredths_knob = 14;
constexpr std::size_t nav_whole_knob = 15;
constexpr std::size_t com_power_ring = 16;
constexpr std::size_t com_hundredths_knob = 17;
constexpr std::size_t com_whole_knob = 18;
constexpr std::size_t nav_power_lamp = 19;
constexpr std::size_t com_power_lamp = 20;
// Indices 0 to 20, the plate included. EachHeadIsMadeAsListed compares this count with the written
// list, so an element added to one and not the other is noticed.
constexpr std::size_t head_elements = 21;

// The elements of a window that light and go dark with their half's power: the four drums and also
// the fixed decimal point and leading one.
constexpr std::size_t com_window[] = {com_hundredths_units, com_hundredths_tens, com_decimal_point,
                                      com_whole_units,      com_whole_tens,      com_leading_one};
constexpr std::size_t nav_window[] = {nav_hundredths_units, nav_hundredths_tens, nav_decimal_point,
                                      nav_whole_units,      nav_whole_tens,      nav_leading_one};

// Points in gauge pixels: the left and right halves of each knob, the labels.
struct Point {
    int x;
    int y;
};
// A knob is 54 pixels square and split at its middle. This one starts at x 27, so its down half
// covers 27 to 53 and its up half 54 to 80; 37 and 67 fall well inside, and y 126 is the middle of
// its height.
constexpr Point com_whole_down{37, 126};
constexpr Point com_whole_up{67, 126};
constexpr Point com_hundredths_down{137, 126};
constexpr Point com_hundredths_up{167, 126};
constexpr Point nav_whole_down{228, 126};
constexpr Point nav_whole_up{258, 126};
constexpr Point nav_hundredths_down{331, 126};
constexpr Point nav_hundredths_up{361, 126};
// Each of these lies inside its label's 30 by 15 rectangle. For COM off that is x 8 to 37 and y 84
// to 98, which holds the point (20, 91).
constexpr Point com_off{20, 91};
constexpr Point com_pwr{57, 84};
constexpr Point nav_off{210, 91};
constexpr Point nav_pwr{247, 84};

// What differs between the two heads; the tests loop over both sets and take tokens, events and
// help ids from here. The table below fills the fields by position, so a reordered field needs
// reordered rows.
struct NavComSet {
    const char* gauge;
    host::TokenId com_frequency;
    host::TokenId nav_frequency;
    host::EventId com_whole_down, com_whole_up, com_hundredths_down, com_hundredths_up;
    host::EventId nav_whole_down, nav_whole_up, nav_hundredths_down, nav_hundredths_up;
    // There is no COM counterpart: switching COM off sends no event.
    host::EventId nav_off;
    std::uint32_t background;
    std::uint32_t gauge_help, window_help, knob_help;
};

// The event ids are written out in full because they do not run on evenly: the second set goes
// from 0x10386 to 0x10388 within its COM knobs.
const NavComSet sets[] = {
    {"Pelmar_Instr!Pelmar_NAV_COM_1", 23, 24, 0x10064, 0x10065, 0x10066, 0x10067, 0x10068, 0x10069, 0x1006A,
     0x1006B, 0x10128, 4000, 0xA700, 0xA715, 0xA714},
    {"Pelmar_Instr!Pelmar_NAV_COM_2", 870, 27, 0x10384, 0x10385, 0x10386, 0x10388, 0x1006C, 0x1006D, 0x1006E,
     0x1006F, 0x10129, 4010, 0xA702, 0xA717, 0xA716},
};

class NavComTest : public GaugeTest {
protected:
    // The first channel carries the value of the knobs, rings, lamps and levers. On a digit drum
    // that channel stays put, so a digit has to be read with drum().
    double value(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(0); }
    // A drum slides vertically: its second channel.
    double drum(GaugeInstance& gauge, std::size_t element) { return gauge.state(element).values.at(1); }
    bool lit(GaugeInstance& gauge, std::size_t element) {
        return (gauge.state(element).image_flags & panel_lit) != 0;
    }
    void press(GaugeInstance& gauge, Point point, std::uint32_t flags = left_click) {
        click(gauge, point.x, point.y, flags);
    }
    // Click sounds played so far; the recording sound backend keeps every call.
    std::size_t plays() {
        // The count covers everything since the host was last reset, so tests that expect exact
        // numbers for both sets reset the host between them.
        const auto calls = host().sound_system().calls_of(panelhost::SoundOperation::play);
        for (const auto& call : calls) EXPECT_EQ(call.label, click_wave);
        return calls.size();
    }
    // Gives the index of the first match in tree order, which matters where several elements share
    // an image.
    std::size_t element_with_image(GaugeInstance& gauge, std::uint32_t image) {
        const auto& elements = gauge.elements();
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [image](const host::ElementHeader* e) { return e->image_id == image; });
        EXPECT_NE(found, elements.end()) << "no element with image " << image;
        return static_cast<std::size_t>(found - elements.begin());
    }
    // A placed head with both halves switched on and the logs cleared.
    GaugeInstance& head_switched_on(const NavComSet& radio) {
        // Both halves are off after install and their knobs would send nothing, so the knob tests
        // start from here.
        GaugeInstance& gauge = place(radio.gauge);
        press(gauge, com_pwr);
        press(gauge, nav_pwr);
        frames();
        // This drops the NAV off event that install sent. The sound log is left as it is, so
        // plays() already stands at 2 for the two PWR clicks.
        take_events();
        return gauge;
    }
};

// ---------------------------------------------------------------------------
// The heads' records

namespace makeup = gauge_makeup;
using makeup::Element;
using makeup::Mouse;

// The host marks what it shows and the sets light their digits while on, so
// those two flags are left out of the records of a head's elements.
constexpr std::uint32_t shown_or_lit = on_screen | panel_lit;

// Each half has one failure record {21, 3} of its own; the knobs have none.
enum Half { com = 1, nav = 2 };

Element plate(std::uint32_t image) {
    return {.depth = 0, .kind = host::ElementKind::static_image, .image = image, .position = {0, 0}, .flags = 0x3,
            .ignored_flags = on_screen, .what = "plate"};
}

// A digit drum, turned by the module from 0 to its highest and masked by the next image.
Element drum(const char* what, std::size_t depth, std::uint32_t image, host::Point at, Half half, double highest) {
    // The ranges are one pair per channel: 0 to 0 for the first, which does not move, and 0 to the
    // highest digit for the slide. The mask follows from the image number, so drum 4050 is masked
    // by 4051.
    return {.depth = depth, .kind = host::ElementKind::moving_image, .image = image, .position = at, .flags = 0x83,
            .failures = {{21, 3}}, .channels = {{0}, {0, 0, true}}, .ranges = {0, 0, 0, highest},
            .mask = image + 1, .ignored_flags = shown_or_lit, .failure_record = half, .what = what};
}

Element icon(const char* what, std::size_t depth, std::uint32_t image, host::Point at, std::uint32_t flags,
             Half half, std::uint32_t images) {
    // A ring has two images, chosen by the values 0 and 1. A lamp has one image, shown at value 0,
    // and stands at -1 while its half is off.
    return {.depth = depth, .kind = host::ElementKind::icon, .image = image, .position = at, .flags = flags,
            .failures = {{21, 3}}, .channels = {{0, 0, true}}, .image_count = images,
            .ignored_flags = shown_or_lit, .failure_record = half, .what = what};
}

// A knob face: its first value straight above the pivot, the second below.
Element knob(const char* what, std::size_t depth, host::Point at, std::vector<makeup::Row> table) {
    // The pivot is the middle of the 54 pixel face, and the rows are points in gauge pixels around
    // it. For COM whole megahertz 118 lies at (54, 99) and 122 at (54, 153) about (54, 126), so
    // four megahertz make half a turn and 120 a quarter.
    return {.depth = depth, .kind = host::ElementKind::needle, .image = 4020, .position = at, .flags = 0x83,
            .channels = {{0, 0, true}}, .pivot = {27, 27}, .table = std::move(table),
            .ignored_flags = shown_or_lit, .what = what};
}

using Kind = host::MouseRectKind;

// Builds the full expected record of one head. Only the name, the background and the three help
// ids come from the set; the rest is common to both heads.
makeup::Makeup head_makeup(const NavComSet& radio) {
    // The position in this list is the element's index, so the order has to match the constants at
    // the top of the tests. The depths run along with it from 0 to 20.
    const std::vector<Element> elements = {
        plate(radio.background),
        drum("COM hundredths units", 1, 4100, {129, 41}, com, 10),
        drum("COM hundredths tens", 2, 4050, {115, 41}, com, 10),
        icon("COM decimal point", 3, 4080, {107, 41}, 0x83, com, 1),
        drum("COM whole units", 4, 4050, {93, 41}, com, 10),
        drum("COM whole tens", 5, 4090, {79, 41}, com, 3),
        icon("COM leading one", 6, 4070, {65, 41}, 0x83, com, 1),
        drum("NAV hundredths units", 7, 4050, {317, 41}, nav, 10),
        drum("NAV hundredths tens", 8, 4050, {303, 41}, nav, 10),
        icon("NAV decimal point", 9, 4080, {295, 41}, 0x83, nav, 1),
        drum("NAV whole units", 10, 4050, {281, 41}, nav, 10),
        drum("NAV whole tens", 11, 4060, {267, 41}, nav, 1),
        icon("NAV leading one", 12, 4070, {253, 41}, 0x83, nav, 1),
        icon("NAV power ring", 13, 4030, {215, 90}, 0x3, nav, 2),
        knob("NAV hundredths knob", 14, {348, 126}, {{{348, 99}, 0}, {{348, 153}, 50}}),
        knob("NAV whole knob", 15, {245, 126}, {{{245, 99}, 108}, {{245, 153}, 112}}),
        icon("COM power ring", 16, 4030, {24, 90}, 0x3, com, 2),
        knob("COM hundredths knob", 17, {154, 126}, {{{154, 99}, 0}, {{154, 153}, 50}}),
        knob("COM whole knob", 18, {54, 126}, {{{54, 99}, 118}, {{54, 153}, 122}}),
        icon("NAV power lamp", 19, 4040, {291, 156}, 0x7, nav, 1),
        icon("COM power lamp", 20, 4040, {98, 156}, 0x7, com, 1),
    };
    // The whole gauge, the two windows, the four knobs with their down and
    // up halves, then the four power labels.
    constexpr std::uint32_t knob_click = left_click | left_release;
    // The halves are placed relative to their knob, so one array serves all four. They have no
    // event of their own and go to the module's callback, on click and on release alike; the last
    // entry closes the knob's rectangle.
    const Mouse knob_halves[] = {
        {Kind::child, {0, 0, 27, 54}, host::cursor::down_arrow, 0, knob_click, 0, true},
        {Kind::child, {27, 0, 27, 54}, host::cursor::up_arrow, 0, knob_click, 0, true},
        {Kind::end_of_parent},
    };
    // The first parent, the whole gauge, stays open across the windows, knobs and labels and is
    // closed in the tail. The windows have no children and exist for their help id, so each is
    // closed at once.
    std::vector<Mouse> mouse = {
        {Kind::parent, {0, 0, 0, 0}, host::cursor::none, radio.gauge_help},
        {Kind::parent, {65, 41, 78, 26}, host::cursor::none, radio.window_help},
        {Kind::end_of_parent},
        {Kind::parent, {253, 41, 78, 26}, host::cursor::none, radio.window_help},
        {Kind::end_of_parent},
    };
    // The order is COM whole, COM hundredths, NAV whole, NAV hundredths. With the parent at 127,
    // for example, the up half covers x 154 to 180 of the gauge.
    for (int knob_x : {27, 127, 218, 321}) {
        mouse.push_back({Kind::parent, {knob_x, 99, 54, 54}, host::cursor::none, radio.knob_help});
        mouse.insert(mouse.end(), std::begin(knob_halves), std::end(knob_halves));
    }
    // The labels come in the order COM off, COM PWR, NAV off, NAV PWR. They react to the click
    // alone, not to the release as the knobs do. The last two entries close the whole-gauge
    // rectangle and then the list.
    const Mouse tail[] = {
        {Kind::child, {8, 84, 30, 15}, host::cursor::hand, 0, left_click, 0, true},
        {Kind::child, {42, 78, 30, 15}, host::cursor::hand, 0, left_click, 0, true},
        {Kind::child, {199, 84, 30, 15}, host::cursor::hand, 0, left_click, 0, true},
        {Kind::child, {232, 78, 30, 15}, host::cursor::hand, 0, left_click, 0, true},
        {Kind::end_of_parent},
        {Kind::end},
    };
    mouse.insert(mouse.end(), std::begin(tail), std::end(tail));
    return {.name = radio.gauge, .elements = elements, .mouse = mouse, .callback = true, .pixels = {{400, 180}}};
}

TEST_F(NavComTest, EachHeadIsMadeAsListed) {
    for (const NavComSet& radio : sets) {
        const makeup::Makeup want = head_makeup(radio);
        // ASSERT guards the index constants used by the other tests before the gauge is compared
        // element by element.
        ASSERT_EQ(want.elements.size(), head_elements);
        GaugeInstance& gauge = place(radio.gauge);
        makeup::expect_made_as_listed(gauge, want);
        host().remove(gauge);
    }
}

// A plate and the lever's two images, with one rectangle over both. The
// ILS/TACAN lever's images and click are the module's; the NAV/GPS lever is
// shown from a token and sends an event.
TEST_F(NavComTest, SourceLeversAreMadeAsListed) {
    // The two levers differ in where their image comes from: a channel filled by the module for
    // ILS/TACAN, token 848 for NAV/GPS. Their failure records differ too, and NAV/GPS has none.
    const auto lever = [](std::uint32_t image, const makeup::Failures& failures, makeup::Channel source) {
        return Element{.depth = 1, .kind = host::ElementKind::icon, .image = image, .position = {0, 0},
                       .flags = 0x3, .failures = failures, .channels = {source}, .image_count = 2,
                       .ignored_flags = on_screen, .what = "lever"};
    };
    const makeup::Makeup levers[] = {
        {.name = "Pelmar_Instr!ILS_TACAN_Switch",
         .elements = {plate(280), lever(290, {{20, 2}}, {0, 0, true})},
         .mouse = {{Kind::parent, {0, 0, 0, 0}, host::cursor::none, 0},
                   {Kind::child, {2, 2, 42, 28}, host::cursor::hand, 0, left_click, 0, true},
                   {Kind::end_of_parent},
                   {Kind::end}},
         .size_mm = 30,
         .callback = true,
         .pixels = {{46, 32}}},
        {.name = "Pelmar_Instr!NAV_GPS_Switch",
         .elements = {plate(260), lever(270, {}, {848})},
         .mouse = {{Kind::parent, {0, 0, 0, 0}, host::cursor::none, 0xAB4D},
                   {Kind::child, {2, 2, 42, 28}, host::cursor::hand, 0, left_click, 0x10347},
                   {Kind::end_of_parent},
                   {Kind::end}},
         .size_mm = 30,
         .callback = false,
         .pixels = {{46, 32}}},
    };
    for (const makeup::Makeup& want : levers) {
        GaugeInstance& gauge = place(want.name);
        makeup::expect_made_as_listed(gauge, want);
        host().remove(gauge);
    }
}

// ---------------------------------------------------------------------------
// Decoding

TEST_F(NavComTest, DrumsAndKnobsShowTheDecodedFrequencies) {
    struct Case {
        double com_register;
        double nav_register;
        double com_whole, com_hundredths, nav_whole, nav_hundredths;
        double com_digits[4];  // hundredths units, hundredths tens, whole units, whole tens
        double nav_digits[4];
    };
    // Each hexadecimal digit of a register is one decimal digit, with the leading 1 left out:
    // 0x3597 is 135.97, so the drums, lowest digit first, show 7, 9, 5 and 3. A NAV register of
    // 0x0995 is 109.95 in the same way. The odd cases split alike: a low byte of 0xFF decodes to
    // 15 * 10 + 15 = 165, whose units drum shows 5 and whose tens drum shows 165 / 10 = 16.
    const Case cases[] = {
        {0x3597, 0x0995, 135, 97, 109, 95, {7, 9, 5, 3}, {5, 9, 9, 0}},
        {0x1802, 0x1180, 118, 2, 111, 80, {2, 0, 8, 1}, {0, 8, 1, 1}},
        {0x2345, 0x0850, 123, 45, 108, 50, {5, 4, 3, 2}, {0, 5, 8, 0}},
        {0x3000, 0x1795, 130, 0, 117, 95, {0, 0, 0, 3}, {5, 9, 7, 1}},
        // Below 0x1000 the COM whole megahertz wrap as unsigned arithmetic and
        // show whatever digits result: 110 + (0xFFFFF850 >> 8); nothing is clamped.
        {0x0850, 0x0000, 16777318, 50, 100, 0, {0, 5, 8, 1}, {0, 0, 0, 0}},
        // With the top bit set a register is still the unsigned word: its low
        // byte and its high digits are those of 0xFFFFFFFF and 0x80001180.
        {0xFFFFFFFF, 0x80001180, 16777297, 165, 8388719, 80, {5, 16, 7, 9}, {0, 8, 9, 1}},
    };
    for (const NavComSet& radio : sets) {
        GaugeInstance& gauge = place(radio.gauge);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(radio.gauge) + " COM " + std::to_string(c.com_register));
            set(radio.com_frequency, c.com_register);
            set(radio.nav_frequency, c.nav_register);
            frames();
            // The knob elements hold the whole decoded number, even beyond the two rows of their
            // face: 135 is expected although the COM table ends at 122. This makes them the place
            // to read a frequency in the tests below.
            EXPECT_EQ(value(gauge, com_whole_knob), c.com_whole);
            EXPECT_EQ(value(gauge, com_hundredths_knob), c.com_hundredths);
            EXPECT_EQ(value(gauge, nav_whole_knob), c.nav_whole);
            EXPECT_EQ(value(gauge, nav_hundredths_knob), c.nav_hundredths);
            EXPECT_EQ(drum(gauge, com_hundredths_units), c.com_digits[0]);
            EXPECT_EQ(drum(gauge, com_hundredths_tens), c.com_digits[1]);
            EXPECT_EQ(drum(gauge, com_whole_units), c.com_digits[2]);
            EXPECT_EQ(drum(gauge, com_whole_tens), c.com_digits[3]);
            EXPECT_EQ(drum(gauge, nav_hundredths_units), c.nav_digits[0]);
            EXPECT_EQ(drum(gauge, nav_hundredths_tens), c.nav_digits[1]);
            EXPECT_EQ(drum(gauge, nav_whole_units), c.nav_digits[2]);
            EXPECT_EQ(drum(gauge, nav_whole_tens), c.nav_digits[3]);
        }
        host().remove(gauge);
    }
}

// Both heads stand side by side with frequencies whose eight decoded parts all differ: 118.50,
// 110.10, 132.25 and 105.75. A token or cached value taken from the other set therefore shows up
// in at least one line.
TEST_F(NavComTest, EachSetReadsItsOwnTokensIntoItsOwnValues) {
    GaugeInstance& one = place(sets[0].gauge);
    GaugeInstance& two = place(sets[1].gauge);
    set(23, 0x1850);
    set(24, 0x1010);
    set(870, 0x3225);
    set(27, 0x0575);
    frames();
    EXPECT_EQ(value(one, com_whole_knob), 118);
    EXPECT_EQ(value(one, com_hundredths_knob), 50);
    EXPECT_EQ(value(one, nav_whole_knob), 110);
    EXPECT_EQ(value(one, nav_hundredths_knob), 10);
    EXPECT_EQ(value(two, com_whole_knob), 132);
    EXPECT_EQ(value(two, com_hundredths_knob), 25);
    EXPECT_EQ(value(two, nav_whole_knob), 105);
    EXPECT_EQ(value(two, nav_hundredths_knob), 75);
}

// The knob faces turn half a turn over their two rows: 118 up, 122 down.
TEST_F(NavComTest, KnobFacesTurnWithTheFrequency) {
    GaugeInstance& gauge = place(sets[0].gauge);
    set(23, 0x1800);
    set(24, 0x1050);
    frames();
    // 0x1800 is 118.00, the upper row of both COM knobs, hence no turn. 0x1050 is 110.50, and 50
    // hundredths is the lower row, hence 180 degrees.
    EXPECT_NEAR(gauge.state(com_whole_knob).angle, 0, 1e-9);
    EXPECT_NEAR(gauge.state(com_hundredths_knob).angle, 0, 1e-9);
    EXPECT_NEAR(gauge.state(nav_hundredths_knob).angle, 180, 1e-9);
    set(23, 0x2225);
    frames();
    EXPECT_NEAR(gauge.state(com_whole_knob).angle, 180, 1e-9);
    // 0x2225 is 122.25: 122 is the lower row, and 25 lies halfway between 0 and 50, so the
    // hundredths knob has made half of its half turn.
    EXPECT_NEAR(gauge.state(com_hundredths_knob).angle, 90, 1e-9);
}

// ---------------------------------------------------------------------------
// Lit digits and power indications

TEST_F(NavComTest, DigitsOfAHalfAreLitOnlyWhileItIsOnAndKeepShowingTheFrequency) {
    for (const NavComSet& radio : sets) {
        SCOPED_TRACE(radio.gauge);
        GaugeInstance& gauge = place(radio.gauge);
        set(radio.com_frequency, 0x2345);
        set(radio.nav_frequency, 0x1180);
        // The host clears the on-screen flag only through the callbacks.
        for (std::size_t e : com_window) gauge.elements()[e]->image_flags |= on_screen;
        for (std::size_t e : nav_window) gauge.elements()[e]->image_flags |= on_screen;
        frames();
        // The flag was set by hand just before the frame, so finding it clear shows that the
        // callbacks of these elements ran and took it away.
        for (std::size_t e : com_window) {
            EXPECT_FALSE(lit(gauge, e)) << e;
            EXPECT_EQ(gauge.state(e).image_flags & on_screen, 0u) << e;
        }
        for (std::size_t e : nav_window) EXPECT_FALSE(lit(gauge, e)) << e;
        // Dark digits still follow the registers: 0x2345 is 123.45 with whole units 3, and 0x1180
        // is 111.80 with hundredths tens 8.
        EXPECT_EQ(drum(gauge, com_whole_units), 3);
        EXPECT_EQ(drum(gauge, nav_hundredths_tens), 8);
        EXPECT_EQ(value(gauge, com_power_ring), 0);
        EXPECT_EQ(value(gauge, nav_power_ring), 0);
        EXPECT_EQ(value(gauge, com_power_lamp), -1);
        EXPECT_EQ(value(gauge, nav_power_lamp), -1);

        // COM goes on alone first, so a flag shared by the two halves would light the NAV window
        // as well and fail here.
        press(gauge, com_pwr);
        frames();
        for (std::size_t e : com_window) EXPECT_TRUE(lit(gauge, e)) << e;
        for (std::size_t e : nav_window) EXPECT_FALSE(lit(gauge, e)) << e;
        EXPECT_EQ(value(gauge, com_power_ring), 1);
        EXPECT_EQ(value(gauge, com_power_lamp), 0);
        EXPECT_EQ(value(gauge, nav_power_ring), 0);

        // Both halves now change between two frames, in opposite directions; the next frame has to
        // show NAV lit and COM dark together.
        press(gauge, nav_pwr);
        press(gauge, com_off);
        for (std::size_t e : com_window) gauge.elements()[e]->image_flags |= on_screen;
        frames();
        for (std::size_t e : com_window) {
            EXPECT_FALSE(lit(gauge, e)) << e;
            EXPECT_EQ(gauge.state(e).image_flags & on_screen, 0u) << e;
        }
        for (std::size_t e : nav_window) EXPECT_TRUE(lit(gauge, e)) << e;
        EXPECT_EQ(value(gauge, nav_power_ring), 1);
        EXPECT_EQ(value(gauge, nav_power_lamp), 0);
        EXPECT_EQ(value(gauge, com_power_lamp), -1);
        // The COM digit is unchanged by going on and off: power affects the lighting, not the
        // decoded frequency.
        EXPECT_EQ(drum(gauge, com_whole_units), 3);
        host().remove(gauge);
    }
}

// ---------------------------------------------------------------------------
// Knobs

TEST_F(NavComTest, EveryKnobHalfSendsItsSetsStepEventOnClickAndRelease) {
    for (const NavComSet& radio : sets) {
        const std::pair<Point, host::EventId> knobs[] = {
            {com_whole_down, radio.com_whole_down},         {com_whole_up, radio.com_whole_up},
            {com_hundredths_down, radio.com_hundredths_down}, {com_hundredths_up, radio.com_hundredths_up},
            {nav_whole_down, radio.nav_whole_down},         {nav_whole_up, radio.nav_whole_up},
            {nav_hundredths_down, radio.nav_hundredths_down}, {nav_hundredths_up, radio.nav_hundredths_up},
        };
        // The frequencies set next, 125.50 and 112.50, are in the middle of their bands, so no
        // knob is held back by an edge while the events are compared.
        GaugeInstance& gauge = head_switched_on(radio);
        set(radio.com_frequency, 0x2550);
        set(radio.nav_frequency, 0x1250);
        for (const auto& [point, event] : knobs) {
            SCOPED_TRACE(std::string(radio.gauge) + " event " + std::to_string(event));
            press(gauge, point, left_click);
            // take_events() also empties the log, so the release below is judged by its own event
            // alone.
            EXPECT_EQ(take_events(), (Events{{event, 0}}));
            press(gauge, point, left_release);
            EXPECT_EQ(take_events(), (Events{{event, 0}}));
        }
        EXPECT_EQ(plays(), 2u);  // the two PWR clicks only: knobs make no sound
        // Starts the second set with an empty sound log; otherwise its count of 2 would include
        // the clicks of the first.
        reset_host(options());
    }
}

TEST_F(NavComTest, WholeMegahertzKnobsStopAtTheBandEdgesTestedOnTheFreshFrequency) {
    struct Case {
        const char* what;
        bool com;
        double frequency;
        Point point;
        bool sends;
    };
    // The edge is tested on the whole megahertz before the step. COM up is refused at both 135.00
    // and 135.97 but sent at 134.95, and COM down is refused at 118 but sent at 119. The NAV edges
    // are 108 and 117 in the same way.
    const Case cases[] = {
        {"COM up at 135", true, 0x3500, com_whole_up, false},
        {"COM up at 135.97", true, 0x3597, com_whole_up, false},
        {"COM up at 134", true, 0x3495, com_whole_up, true},
        {"COM down at 118", true, 0x1800, com_whole_down, false},
        {"COM down at 119", true, 0x1900, com_whole_down, true},
        {"NAV up at 117", false, 0x1700, nav_whole_up, false},
        {"NAV up at 116", false, 0x1695, nav_whole_up, true},
        {"NAV down at 108", false, 0x0800, nav_whole_down, false},
        {"NAV down at 109", false, 0x0900, nav_whole_down, true},
        // The hundredths have no bound: the simulator wraps them.
        {"COM hundredths up at .95", true, 0x3595, com_hundredths_up, true},
        {"COM hundredths down at .00", true, 0x1800, com_hundredths_down, true},
        {"NAV hundredths up at .95", false, 0x1795, nav_hundredths_up, true},
        {"NAV hundredths down at .00", false, 0x0800, nav_hundredths_down, true},
    };
    for (const NavComSet& radio : sets) {
        GaugeInstance& gauge = head_switched_on(radio);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(radio.gauge) + ": " + c.what);
            const host::TokenId token = c.com ? radio.com_frequency : radio.nav_frequency;
            // The last frame saw a mid-band frequency; the click must decode afresh.
            set(token, c.com ? 0x2500 : 0x1200);
            // Leaves 125.00 or 112.00 as the frequency decoded last. From there every knob would
            // send, so a click that relied on it would give one event where the edge cases want
            // none.
            frames();
            take_events();
            set(token, c.frequency);
            // No frame runs between setting the token and this click, so the callback itself has
            // to read the new value.
            press(gauge, c.point);
            // The count is enough here; which event belongs to which knob half is settled by the
            // test before.
            EXPECT_EQ(take_events().size(), c.sends ? 1u : 0u);
        }
        host().remove(gauge);
    }
}

TEST_F(NavComTest, KnobsOfAHalfThatIsOffSendNothing) {
    for (const NavComSet& radio : sets) {
        SCOPED_TRACE(radio.gauge);
        GaugeInstance& gauge = place(radio.gauge);
        set(radio.com_frequency, 0x2550);
        set(radio.nav_frequency, 0x1250);
        frames();
        // The COM half stays off as install left it. Both frequencies are mid-band, so the silence
        // of its knobs can come from the power flag alone and not from a band edge.
        press(gauge, nav_pwr);  // only NAV on
        take_events();
        for (Point point : {com_whole_down, com_whole_up, com_hundredths_down, com_hundredths_up})
            press(gauge, point);
        EXPECT_TRUE(take_events().empty());
        // The NAV knob must still send, which shows that the clicks reach the head and that COM
        // being off does not silence the other half.
        press(gauge, nav_whole_up);
        EXPECT_EQ(take_events(), (Events{{radio.nav_whole_up, 0}}));
        press(gauge, nav_off);
        // Drops the event that switching NAV off has just sent, so that the check after the knob
        // clicks can expect an empty log.
        take_events();
        for (Point point : {nav_whole_down, nav_whole_up, nav_hundredths_down, nav_hundredths_up})
            press(gauge, point);
        EXPECT_TRUE(take_events().empty());
        host().remove(gauge);
    }
}

// ---------------------------------------------------------------------------
// Power labels, install

TEST_F(NavComTest, PowerLabelsSoundOnlyOnAChangeAndNavOffTellsTheSimulator) {
    for (const NavComSet& radio : sets) {
        SCOPED_TRACE(radio.gauge);
        GaugeInstance& gauge = place(radio.gauge);
        frames();
        // Install sends the NAV off event; it is removed here so that the first steps can expect
        // none.
        take_events();
        struct Step {
            Point label;
            std::size_t sounds_after;
            Events events;
        };
        // The sounds are a running total while the events are those of the single step. Pressing
        // COM PWR twice therefore reads 1 and 1, and the second NAV off adds neither a sound nor
        // an event because NAV is off already.
        const Step steps[] = {
            {com_off, 0, {}},  // already off after install
            {nav_off, 0, {}},
            {com_pwr, 1, {}},
            {com_pwr, 1, {}},
            {nav_pwr, 2, {}},
            {nav_pwr, 2, {}},
            {com_off, 3, {}},  // COM has no off event
            {nav_off, 4, {{radio.nav_off, 0}}},
            {nav_off, 4, {}},
        };
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            press(gauge, steps[i].label);
            EXPECT_EQ(plays(), steps[i].sounds_after) << "step " << i;
            EXPECT_EQ(take_events(), steps[i].events) << "step " << i;
        }
        host().remove(gauge);
        reset_host(options());
    }
}

TEST_F(NavComTest, InstallSwitchesBothHalvesOffAndSendsNavOffOnce) {
    for (const NavComSet& radio : sets) {
        SCOPED_TRACE(radio.gauge);
        GaugeInstance& gauge = place(radio.gauge);
        // Read before any frame has run, so the event comes from install itself. The three frames
        // that follow must not repeat it.
        EXPECT_EQ(take_events(), (Events{{radio.nav_off, 0}}));
        frames(3);
        EXPECT_TRUE(take_events().empty());
        EXPECT_EQ(value(gauge, com_power_ring), 0);
        EXPECT_EQ(value(gauge, nav_power_ring), 0);
        EXPECT_EQ(gauge.elements().size(), head_elements);
        EXPECT_EQ(gauge.state(0).image_id, radio.background);
        EXPECT_EQ(plays(), 0u);

        // Installing the head again switches the halves off again.
        press(gauge, com_pwr);
        press(gauge, nav_pwr);
        // The head is removed with both halves on, so the zeros after the second placing show that
        // install resets the flags and does not take over what was left.
        host().remove(gauge);
        GaugeInstance& again = place(radio.gauge);
        frames();
        EXPECT_EQ(value(again, com_power_ring), 0);
        EXPECT_EQ(value(again, nav_power_ring), 0);
        reset_host(options());
    }
}

TEST_F(NavComTest, EachSoundingGaugeHoldsItsClickFromInstallToRemoval) {
    using panelhost::SoundOperation;
    GaugeInstance& one = place(sets[0].gauge);
    GaugeInstance& two = place(sets[1].gauge);
    GaugeInstance& lever = place("Pelmar_Instr!ILS_TACAN_Switch");
    // Both heads and the lever hold a device and a buffer each from the moment they are placed,
    // before a click is made.
    EXPECT_EQ(host().sound_system().device_count(), 3u);
    EXPECT_EQ(host().sound_system().buffer_count(), 3u);
    for (const auto& call : host().sound_system().calls_of(SoundOperation::create_buffer))
        EXPECT_EQ(call.label, click_wave);
    press(one, com_pwr);
    press(two, com_pwr);
    click(lever, 20, 15);
    EXPECT_EQ(host().sounds().size(), 3u);
    std::vector<std::string> sounding;
    for (const auto& sound : host().sounds()) sounding.push_back(sound.gauge);
    // The host lists sounds in the order they were made and under the placed gauge's id, so a
    // click played through another gauge's buffer would be seen.
    EXPECT_EQ(sounding, (std::vector<std::string>{one.id(), two.id(), lever.id()}));
    host().remove(one);
    host().remove(lever);
    // Removing two of the three leaves one device and one buffer, so a gauge gives up its own and
    // the second head keeps its click until it is removed too.
    EXPECT_EQ(host().sound_system().device_count(), 1u);
    EXPECT_EQ(host().sound_system().buffer_count(), 1u);
    host().remove(two);
    EXPECT_EQ(host().sound_system().device_count(), 0u);
    EXPECT_EQ(host().sound_system().buffer_count(), 0u);
}

TEST_F(NavComTest, WithoutTheirClickSoundTheHeadsAndTheLeverStillAct) {
    using panelhost::SoundOperation;
    for (SoundOperation failing : {SoundOperation::create_device, SoundOperation::create_buffer,
                                   SoundOperation::play}) {
        reset_host(options());
        // The failure has to be in force before the gauges are placed, because the device and the
        // buffer are made at install; play is the one operation that fails later, at the click.
        host().sound_system().fail(failing);
        SCOPED_TRACE(panelhost::sound_operation_name(failing));
        GaugeInstance& head = place(sets[1].gauge);
        GaugeInstance& lever = place("Pelmar_Instr!ILS_TACAN_Switch");
        frames();
        take_events();
        press(head, nav_pwr);
        press(head, com_pwr);
        click(lever, 20, 15);
        press(head, nav_off);
        frames();
        // The events and positions are the same for all three failures: NAV went on and off again
        // with one event, COM stayed on and the lever moved to 1. No sound is on record.
        EXPECT_EQ(take_events(), (Events{{sets[1].nav_off, 0}}));
        EXPECT_EQ(value(head, nav_power_ring), 0);
        EXPECT_EQ(value(head, com_power_ring), 1);
        EXPECT_EQ(value(lever, 1), 1);
        EXPECT_TRUE(host().sounds().empty());
    }
}

TEST_F(NavComTest, HelpIdsAndCursorsAreThoseOfTheSet) {
    for (const NavComSet& radio : sets) {
        SCOPED_TRACE(radio.gauge);
        GaugeInstance& gauge = place(radio.gauge);
        // The first two points lie in the COM and NAV windows, which start at x 65 and 253 and are
        // 78 wide. (200, 20) is outside every inner rectangle, so the help of the whole gauge
        // answers.
        EXPECT_EQ(host().hover(gauge, 100, 50).help_id, radio.window_help);
        EXPECT_EQ(host().hover(gauge, 300, 50).help_id, radio.window_help);
        EXPECT_EQ(host().hover(gauge, 200, 20).help_id, radio.gauge_help);
        for (Point point : {com_whole_down, com_hundredths_down, nav_whole_down, nav_hundredths_down}) {
            const auto under = host().hover(gauge, point.x, point.y);
            // The halves are listed with help id 0, so the id found here is that of the knob's
            // rectangle around them, while the cursor is the half's own.
            EXPECT_EQ(under.help_id, radio.knob_help);
            EXPECT_EQ(under.cursor, host::cursor::down_arrow);
        }
        for (Point point : {com_whole_up, com_hundredths_up, nav_whole_up, nav_hundredths_up})
            EXPECT_EQ(host().hover(gauge, point.x, point.y).cursor, host::cursor::up_arrow);
        for (Point point : {com_off, com_pwr, nav_off, nav_pwr})
            EXPECT_EQ(host().hover(gauge, point.x, point.y).cursor, host::cursor::hand);
        host().remove(gauge);
    }
}

// ---------------------------------------------------------------------------
// The power flags as other gauges see them

TEST_F(NavComTest, PlacementsOfOneSetShareItsPowerAndFrequencies) {
    GaugeInstance& first = place(sets[0].gauge);
    // Same gauge name twice on purpose: the clicks go to the first placement and the results are
    // read from the second.
    GaugeInstance& second = place(sets[0].gauge);
    set(23, 0x2000);
    frames();
    take_events();
    press(first, com_pwr);
    set(23, 0x2100);  // read by the click into the shared cached value
    press(first, com_whole_up);
    EXPECT_EQ(take_events(), (Events{{0x10065, 0}}));
    // The second placement was not clicked. It lights and shows 121, from 0x2100, because the
    // power flag and the frequency belong to the set and not to one placement.
    frames();
    EXPECT_TRUE(lit(second, com_whole_units));
    EXPECT_EQ(value(second, com_power_ring), 1);
    EXPECT_EQ(value(second, com_whole_knob), 121);
}

TEST_F(NavComTest, SwitchingNav1OffHidesTheAttitudeGlideslopePointerOnTheNextFrame) {
    constexpr host::TokenId glideslope_valid = 852;
    constexpr std::uint32_t glideslope_pointer_image = 3090;
    set(glideslope_valid, 1);
    GaugeInstance& radio = place(sets[0].gauge);
    GaugeInstance& attitude = place("Pelmar_Instr!Attitude");
    const std::size_t pointer = element_with_image(attitude, glideslope_pointer_image);
    frames();
    // The glideslope token is valid already, so the pointer is hidden by NAV 1 being off after the
    // head's install and by nothing in the simulator's data.
    EXPECT_TRUE(attitude.state(pointer).hidden);  // installed off
    press(radio, nav_pwr);
    frames();
    EXPECT_FALSE(attitude.state(pointer).hidden);
    take_events();
    press(radio, nav_off);
    EXPECT_EQ(take_events(), (Events{{0x10128, 0}}));
    // The attitude gauge follows the flag when it is next drawn, so a frame has to pass before its
    // pointer can be checked; the event to the simulator was sent at the click.
    frames();
    EXPECT_TRUE(attitude.state(pointer).hidden);
}

TEST_F(NavComTest, Nav2StaysOnForTheHomingIndicatorUntilTheSecondHeadIsInstalled) {
    constexpr host::TokenId nav2_signal = 58;
    constexpr host::TokenId bus_voltage = 755;
    constexpr std::uint32_t nav_flag_image = 2060;  // the NAV 2 flag comes first
    set(nav2_signal, 300);
    set(bus_voltage, 28);
    // Installing the first head switches off the halves of its own set and leaves NAV 2 alone,
    // which still has the state it had on loading: on.
    GaugeInstance& first_head = place(sets[0].gauge);
    GaugeInstance& homing = place("Pelmar_Instr!Homing_Indicator");
    const std::size_t nav2_flag = element_with_image(homing, nav_flag_image);
    frames();
    EXPECT_EQ(value(homing, nav2_flag), -1);  // NAV 2 on: no flag
    (void)first_head;
    place(sets[1].gauge);
    frames();
    // Placing the second head switched NAV 2 off, so the flag goes from -1, no image, to 0, its
    // first image, although the signal and the bus voltage have not changed.
    EXPECT_EQ(value(homing, nav2_flag), 0);
}

// ---------------------------------------------------------------------------
// Source levers

TEST_F(NavComTest, IlsTacanLeverTogglesWithAClickAndStandsLeftAfterEveryInstall) {
    GaugeInstance& lever = place("Pelmar_Instr!ILS_TACAN_Switch");
    frames();
    EXPECT_EQ(value(lever, 1), 0);
    click(lever, 20, 15);
    frames();
    EXPECT_EQ(value(lever, 1), 1);
    EXPECT_EQ(plays(), 1u);
    // Removed while standing at 1, so the 0 after the next placing comes from install and is not
    // just a position that was never changed.
    host().remove(lever);
    GaugeInstance& again = place("Pelmar_Instr!ILS_TACAN_Switch");
    frames();
    EXPECT_EQ(value(again, 1), 0);
    // Two clicks without a frame between them toggle twice and end at 0, which shows that the
    // lever moves on the click itself. With the first click they make the 3 sounds counted below.
    click(again, 20, 15);
    click(again, 20, 15);
    frames();
    EXPECT_EQ(value(again, 1), 0);
    EXPECT_EQ(plays(), 3u);
    // The position is kept inside the module; the simulator is not told of it, neither by a click
    // nor by an install.
    EXPECT_TRUE(take_events().empty());
}

TEST_F(NavComTest, NavGpsLeverShowsTheSimulatorsSourceAndSendsItsEvent) {
    GaugeInstance& lever = place("Pelmar_Instr!NAV_GPS_Switch");
    set(848, 1);
    frames();
    // The position comes from token 848 through the host, with no callback in the module, and the
    // click sends its event straight from the mouse record.
    EXPECT_EQ(value(lever, 1), 1);
    EXPECT_EQ(lever.state(1).source_ids.at(0), 848u);
    click(lever, 20, 15);
    EXPECT_EQ(take_events(), (Events{{0x10347, 0}}));
    EXPECT_EQ(host().hover(lever, 20, 15).help_id, 0xAB4Du);
    EXPECT_EQ(plays(), 0u);
    // A gauge without a click sound must not open a sound device either, unlike the ILS/TACAN
    // lever.
    EXPECT_EQ(host().sound_system().device_count(), 0u);
}

// ---------------------------------------------------------------------------
// With the aircraft model: a click shows its frequency on the next frame.

TEST_F(NavComTest, AircraftModelStepsTheFrequenciesWithTheSimulatorsWrap) {
    auto o = options();
    o.aircraft_model = true;
    // The option takes effect with the reset, so it has to be set before the head is placed. With
    // the model on, the events sent by the knobs change the frequency tokens, and the next frame
    // shows the result.
    reset_host(o);
    GaugeInstance& gauge = place(sets[1].gauge);
    set(870, 0x3597);  // 135.975
    set(27, 0x1700);
    press(gauge, com_pwr);
    press(gauge, nav_pwr);
    frames();

    press(gauge, com_hundredths_up);  // wraps within the megahertz, no carry
    // 135.975 and one channel of .025 would make 136.000, but the megahertz stay at 135 and the
    // hundredths start again from 0.
    frames();
    EXPECT_EQ(value(gauge, com_whole_knob), 135);
    EXPECT_EQ(value(gauge, com_hundredths_knob), 0);
    press(gauge, com_hundredths_up);  // 25 kHz channels: .025 shows as .02
    frames();
    EXPECT_EQ(value(gauge, com_hundredths_knob), 2);
    press(gauge, com_hundredths_up);
    frames();
    // The step is from .025 to .050, not from the shown .02, so the register must not be the only
    // place where the model keeps the frequency.
    EXPECT_EQ(value(gauge, com_hundredths_knob), 5);
    press(gauge, com_whole_down);
    frames();
    EXPECT_EQ(value(gauge, com_whole_knob), 134);

    press(gauge, nav_hundredths_down);  // 50 kHz channels, wrapping to .95
    frames();
    EXPECT_EQ(value(gauge, nav_whole_knob), 117);
    EXPECT_EQ(value(gauge, nav_hundredths_knob), 95);
    press(gauge, nav_whole_up);  // the head stops at 117
    // Without the stop the pair of clicks would go 117, 118, 117. Ending at 116 shows that the up
    // click was held back by the head and the down click was sent.
    press(gauge, nav_whole_down);
    frames();
    EXPECT_EQ(value(gauge, nav_whole_knob), 116);
    EXPECT_EQ(drum(gauge, nav_whole_units), 6);
}

}  // namespace
