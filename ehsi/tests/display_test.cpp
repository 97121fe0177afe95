// The EHSI display through the panel host: element tree, texts, source
// selection between the simulator and the navigation add-on, glideslope and
// wind visibility.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ehsi/tests/ehsi_test_support.h"

namespace ehsi_test {
namespace {

using host::ElementKind;

// Builds an add-on record for publishing. The defaults give a centred deviation, a TO/FROM flag of
// 0 and an empty second text, so a test spells out just the fields it looks at.
panelhost::NavigationGuidance guidance(bool valid, double track, const std::string& waypoint, double distance,
                                       double deviation = 0.0, std::int32_t to_from = 0,
                                       const std::string& second_text = "") {
    panelhost::NavigationGuidance g;
    g.valid = valid;
    g.desired_track = track;
    g.waypoint = waypoint;
    g.distance = distance;
    g.deviation = deviation;
    g.to_from = to_from;
    g.second_text = second_text;
    return g;
}

// ---- the gauge and its tree ---------------------------------------------------------------

TEST_F(EhsiTest, HeaderIsAVersion610GaugeOf57MillimetresWithoutCallbackOrStaticRectangles) {
    panelhost::GaugeInstance& ehsi = place_ehsi();
    const host::GaugeHeader& header = ehsi.header();
    EXPECT_EQ(header.version, host::header_version_610);
    EXPECT_STREQ(header.name, "Solvane EHSI");
    EXPECT_EQ(header.size_mm, 57u);
    EXPECT_EQ(header.callback, nullptr);
    EXPECT_EQ(header.mouse_rects, nullptr);  // the install routine registers them
    ASSERT_NE(header.root_pointer, nullptr);
    // The header holds the address of the root variable rather than of the root itself, so one
    // dereference must give the first element of the flattened tree.
    EXPECT_EQ(*header.root_pointer, ehsi.elements().front());
    // The gauge takes its pixel size from the root, whose background bitmap 4096 measures 311 by
    // 307.
    EXPECT_EQ(ehsi.pixel_size().width, 311);
    EXPECT_EQ(ehsi.pixel_size().height, 307);
    EXPECT_TRUE(ehsi.missing_images.empty()) << ehsi.missing_images.front();
}

// What the tree test expects of one element. Failures are kept as a plain vector without the
// closing zero record that the gauge's own lists carry.
struct ListedElement {
    ElementKind kind;
    std::uint32_t image_id;
    host::Point position;
    std::uint32_t flags;
    std::vector<host::FailureRecord> failures;
};

// The five failure lists that the elements share. They are named here so that the table below
// shows which elements react to the same failures; a record is a key followed by an action.
const std::vector<host::FailureRecord> list_a = {{20, 3}};
const std::vector<host::FailureRecord> list_b = {{21, 3}};
const std::vector<host::FailureRecord> list_c = {{21, 3}, {14, 2}};
const std::vector<host::FailureRecord> list_d = {{21, 3}, {15, 2}};
const std::vector<host::FailureRecord> list_e = {{21, 3}, {5, 2}};

// Copies an element's failure list up to its terminator. A null list gives an empty vector, and
// the list ends at the first record whose key and action are both 0, so a record with one of them
// non-zero still counts.
std::vector<host::FailureRecord> failures_of(const host::ElementHeader* element) {
    std::vector<host::FailureRecord> records;
    for (const host::FailureRecord* r = element->failures; r && (r->key != 0 || r->action != 0); ++r)
        records.push_back(*r);
    return records;
}

// No frame may run before this comparison: the update routine and the element callbacks change the
// hidden bit, and the flags are compared whole. The order of the table matters as well, since the
// element numbers used by the other tests are positions in it, counted from 1.
TEST_F(EhsiTest, TreeHoldsTheTwentySixElementsInDrawingOrderBeforeAnyUpdate) {
    const std::vector<ListedElement> listed = {
        {ElementKind::static_image, 4096, {0, 0}, 0x5, list_a},
        {ElementKind::needle, 4102, {155, 153}, 0x87, list_a},
        {ElementKind::needle, 12288, {155, 153}, 0x87, list_a},
        {ElementKind::needle, 12294, {155, 153}, 0x87, list_e},
        {ElementKind::needle, 16384, {155, 153}, 0x87, list_d},
        {ElementKind::needle, 20480, {155, 153}, 0x87, list_c},
        {ElementKind::sprite, 24576, {79, 77}, 0x87, list_c},
        {ElementKind::sprite, 28672, {79, 77}, 0x40000087, list_c},
        {ElementKind::needle, 20486, {155, 153}, 0x87, list_c},
        {ElementKind::static_image, 8192, {282, 92}, 0x40000006, list_c},
        {ElementKind::slider, 8198, {285, 146}, 0x40000087, list_c},
        {ElementKind::needle, 4108, {231, 280}, 0x40000087, list_a},
        {ElementKind::string, 0, {140, 6}, 0x6, list_a},
        {ElementKind::string, 0, {241, 6}, 0x6, list_b},
        {ElementKind::string, 0, {241, 28}, 0x6, list_c},
        {ElementKind::string, 0, {8, 6}, 0x6, list_c},
        {ElementKind::string, 0, {8, 28}, 0x6, list_c},
        {ElementKind::string, 0, {8, 50}, 0x6, list_c},
        {ElementKind::string, 0, {8, 239}, 0x6, list_d},
        {ElementKind::string, 0, {8, 261}, 0x6, list_d},
        {ElementKind::string, 0, {8, 283}, 0x6, list_d},
        {ElementKind::string, 0, {275, 283}, 0x6, list_e},
        {ElementKind::string, 0, {275, 261}, 0x6, list_e},
        {ElementKind::string, 0, {275, 239}, 0x6, list_e},
        {ElementKind::string, 0, {159, 283}, 0x6, list_a},
        {ElementKind::needle, 16390, {155, 153}, 0x7, list_a},
    };
    panelhost::GaugeInstance& ehsi = place_ehsi();
    // Stops before the loop if the counts differ, because both lists are indexed together.
    ASSERT_EQ(ehsi.elements().size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const host::ElementHeader* element = ehsi.elements()[i];
        EXPECT_EQ(element->kind, listed[i].kind);
        EXPECT_EQ(element->image_id, listed[i].image_id);
        EXPECT_EQ(element->position.x, listed[i].position.x);
        EXPECT_EQ(element->position.y, listed[i].position.y);
        EXPECT_EQ(element->image_flags, listed[i].flags);
        const auto failures = failures_of(element);
        ASSERT_EQ(failures.size(), listed[i].failures.size());
        for (std::size_t f = 0; f < failures.size(); ++f) {
            EXPECT_EQ(failures[f].key, listed[i].failures[f].key);
            EXPECT_EQ(failures[f].action, listed[i].failures[f].action);
        }
        // The tree is flat: the background is the root at depth 0 and the other elements hang
        // directly beneath it at depth 1.
        EXPECT_EQ(ehsi.state(i).depth, i == 0 ? 0u : 1u);
    }
}

TEST_F(EhsiTest, NeedlesSpritesAndSliderCarryTheirPivotsSourcesAndScales) {
    panelhost::GaugeInstance& ehsi = place_ehsi();
    // Expected needle data. Source 0 means that no token is attached, and callback records just
    // whether a function is present, since its address means nothing outside the module.
    struct ListedNeedle {
        int number;
        host::Point pivot;
        host::TokenId source;
        bool callback;
        host::Point pair;
    };
    // Card, course and wind arrow have no token and get their angle from a callback, the two
    // bearing pointers have a token and no callback, and the aircraft has neither, so it stays at
    // angle 0.
    const ListedNeedle needles[] = {
        {el::card, {109, 109}, 0, true, {155, 31}},        {el::bearing_marker, {12, 120}, 855, true, {155, 31}},
        {el::adf_pointer, {12, 115}, 39, false, {155, 31}}, {el::second_pointer, {14, 115}, 59, false, {155, 31}},
        {el::course, {56, 95}, 0, true, {155, 31}},         {el::to_from, {12, 35}, 853, true, {155, 31}},
        {el::wind_arrow, {6, 16}, 0, true, {10, 88}},       {el::aircraft, {18, 17}, 0, false, {155, 31}},
    };
    for (const ListedNeedle& listed : needles) {
        SCOPED_TRACE("element " + std::to_string(listed.number));
        // Element numbers count from 1 while element() counts from 0, hence the subtraction here
        // and in the tests below.
        const auto& needle = ehsi.element<host::NeedleElement>(listed.number - 1);
        EXPECT_EQ(needle.pivot.x, listed.pivot.x);
        EXPECT_EQ(needle.pivot.y, listed.pivot.y);
        EXPECT_EQ(needle.source.id, listed.source);
        EXPECT_EQ(needle.callback != nullptr, listed.callback);
        EXPECT_EQ(needle.row_count, 0u);  // the value is the angle
        EXPECT_EQ(needle.extra.x, listed.pair.x);
        EXPECT_EQ(needle.extra.y, listed.pair.y);
    }
    // Both bars must agree in geometry, token and scales, because the update routine swaps one for
    // the other and the deviation shown may not jump when it does.
    for (int number : {el::white_bar, el::magenta_bar}) {
        SCOPED_TRACE("bar " + std::to_string(number));
        const auto& bar = ehsi.element<host::SpriteElement>(number - 1);
        EXPECT_EQ(bar.texture_centre.x, 155);
        EXPECT_EQ(bar.texture_centre.y, 153);
        EXPECT_EQ(bar.texture_scale_x, 1.0f);
        EXPECT_EQ(bar.texture_scale_y, 1.0f);
        // Token 849 moves the bar along x: a deviation of 0.5 becomes 0.5 x -64.7 = -32.35. With
        // neither a source nor a callback on y, the bar has no movement of its own on that axis.
        EXPECT_EQ(bar.x.source.id, 849u);
        EXPECT_DOUBLE_EQ(bar.x.scale, -64.7);
        EXPECT_NE(bar.x.callback, nullptr);
        EXPECT_EQ(bar.y.source.id, 0u);
        EXPECT_EQ(bar.y.callback, nullptr);
        EXPECT_EQ(bar.y.scale, 0.0);
        EXPECT_EQ(bar.rotation.source.id, 0u);
        EXPECT_NE(bar.rotation.callback, nullptr);
        // The rotation callback returns the same angle the course needle uses, and this scale
        // negates it, so 310 reaches the sprite as -310.
        EXPECT_DOUBLE_EQ(bar.rotation.scale, -1.0);
    }
    const auto& pointer = ehsi.element<host::SliderElement>(el::glideslope_pointer - 1);
    // The pointer moves along y with token 850, so a value of 0.5 shifts it by 34.2. There is no
    // callback, which means that hiding it is left entirely to the update routine.
    EXPECT_EQ(pointer.y.source.id, 850u);
    EXPECT_DOUBLE_EQ(pointer.y.scale, 68.4);
    EXPECT_EQ(pointer.y.callback, nullptr);
    // The window is the bitmap and the position of the glideslope scale element, so the pointer
    // travels within the scale's own area.
    EXPECT_EQ(pointer.window_image_id, 8192u);
    EXPECT_EQ(pointer.window_position.x, 282);
    EXPECT_EQ(pointer.window_position.y, 92);
}

TEST_F(EhsiTest, StringsCarryTheirFontColoursSizesLengthsAndSources) {
    // Expected text data. max_length decides what is seen, because longer texts are cut to it:
    // seven characters hold "CRS 045" and nine hold "DME 123.4".
    struct ListedString {
        int number;
        host::Size size;
        std::uint32_t colour;
        std::uint32_t max_length;
        host::TokenId first, second;
    };
    // The ADF bearing alone has a second token: 39 gives the angle, and 20 tells whether there is
    // a signal, without which the field stays blank.
    const ListedString strings[] = {
        {el::heading, {36, 24}, 0xF8F8F8, 3, 81, 0},
        {el::course_text, {62, 18}, 0xF8F8F8, 7, 854, 0},
        {el::ground_speed, {62, 18}, 0xF8F8F8, 7, 859, 0},
        {el::distance, {79, 18}, 0xF8F8F8, 9, 860, 0},
        {el::first_frequency, {53, 18}, 0xF8F8F8, 6, 24, 0},
        {el::identifier, {45, 18}, 0xF8F8F8, 5, 861, 0},
        {el::second_identifier, {45, 18}, 0x37E737, 5, 56, 0},
        {el::second_frequency, {53, 18}, 0x37E737, 6, 27, 0},
        {el::second_distance, {79, 18}, 0x37E737, 9, 35, 0},
        {el::adf_bearing, {28, 18}, 0xE0E000, 3, 39, 20},
        {el::adf_frequency, {28, 18}, 0xE0E000, 3, 16, 0},
        {el::adf_identifier, {37, 18}, 0xE0E000, 4, 19, 0},
        {el::wind, {53, 18}, 0xF8F8F8, 6, 343, 0},
    };
    panelhost::GaugeInstance& ehsi = place_ehsi();
    for (const ListedString& listed : strings) {
        SCOPED_TRACE("string " + std::to_string(listed.number));
        const auto& string = ehsi.element<host::StringElement>(listed.number - 1);
        EXPECT_STREQ(string.font, "Quartz");
        EXPECT_EQ(string.weight, 400u);
        EXPECT_EQ(string.charset, 1u);
        EXPECT_EQ(string.draw_flags, 0x25u);
        EXPECT_EQ(string.background_colour, 0x091611u);
        EXPECT_EQ(string.highlight_colour, 0x3C3CFCu);
        EXPECT_EQ(string.text_colour, listed.colour);
        EXPECT_EQ(string.size.width, listed.size.width);
        EXPECT_EQ(string.size.height, listed.size.height);
        EXPECT_EQ(string.max_length, listed.max_length);
        EXPECT_EQ(string.sources[0].id, listed.first);
        EXPECT_EQ(string.sources[1].id, listed.second);
        EXPECT_EQ(string.sources[2].id, 0u);
        EXPECT_NE(string.callback, nullptr);
    }
}

TEST_F(EhsiTest, WholeGaugeIsOneHelpRectangleWithoutCursorOrAction) {
    panelhost::GaugeInstance& ehsi = place_ehsi();
    frames(1);
    // The mouse rectangle's own box is all zeros. The install routine passes the root's image size
    // along with the list, and a point far from the corner must still hit.
    const panelhost::MouseResult hovered = host().hover(ehsi, 200, 250);
    EXPECT_TRUE(hovered.hit);
    EXPECT_EQ(hovered.help_id, 0xAB36u);
    EXPECT_EQ(hovered.cursor, host::cursor::none);
    // The rectangle offers help and nothing else, so a click on it may neither send an event nor
    // call a function, and the host's event list stays empty.
    const panelhost::MouseResult clicked = click(ehsi, 10, 10);
    EXPECT_FALSE(clicked.sent_event);
    EXPECT_FALSE(clicked.called_function);
    EXPECT_TRUE(take_events().empty());
}

// ---- the "FSNAV_ON" variable ----------------------------------------------------------

TEST_F(EhsiTest, FsnavOnLivesFromInstallToKillAsA32BitVariableOfType0x13) {
    // Looked up before the gauge is placed, so that the later find proves the install routine
    // registered the variable and not something earlier.
    EXPECT_FALSE(host().variables().find_named("FSNAV_ON").has_value());
    panelhost::GaugeInstance& ehsi = place_ehsi();
    const auto named = host().variables().find_named("FSNAV_ON");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->type, 0x13u);
    EXPECT_NE(named->address, nullptr);
    EXPECT_EQ(fsnav_on(), 0);
    // Removing the gauge runs its kill routine, which unregisters the name. Without that the host
    // would keep an address inside the module.
    host().remove(ehsi);
    EXPECT_FALSE(host().variables().find_named("FSNAV_ON").has_value());
}

// Only exactly 1 asks for the link: 2, -1 and 0 leave the display on the simulator's tokens.
TEST_F(EhsiTest, OnlyFsnavOnOfExactlyOneActivatesTheLink) {
    // The add-on publishes before the first case, so the value of FSNAV_ON is the one thing that
    // differs between cases. They share one gauge, and the closing 2 after the 1 checks that an
    // active link is dropped again.
    place_ehsi();
    addon().publish(guidance(true, 200, "ALPHA", 20));
    set(854, 45);
    set(848, 0);
    const struct {
        std::int32_t on;
        const char* course;
    } cases[] = {{0, "CRS 045"}, {2, "CRS 045"}, {-1, "CRS 045"}, {1, "DTK 200"}, {2, "CRS 045"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("FSNAV_ON = " + std::to_string(c.on));
        set_fsnav_on(c.on);
        frames(1);
        EXPECT_EQ(text(el::course_text), c.course);
    }
}

// ---- source selection -----------------------------------------------------------------

enum class Link { off, unresolved, invalid, valid };

// One state of the link and what the display must show in it. The deviation is the value before
// scaling, and the same figure is expected of both bars whichever one is visible.
struct SelectionCase {
    Link link;
    const char* course;
    const char* distance;
    const char* identifier;
    const char* first_frequency;
    const char* ground_speed;
    double deviation;
    std::optional<double> to_from;  // the arrow's angle; none: hidden
};

// Turns the link state into the test's name suffix. The return after the switch is reached just
// for a value outside the enumeration.
std::string link_name(const ::testing::TestParamInfo<SelectionCase>& info) {
    switch (info.param.link) {
        case Link::off: return "Off";
        case Link::unresolved: return "Unresolved";
        case Link::invalid: return "LinkedInvalid";
        case Link::valid: return "LinkedValid";
    }
    return "Unknown";
}

class SourceSelection : public EhsiTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SourceSelection, FieldsComeFromTokensTheAddOnOrTheirNoDataValues) {
    // The tokens get the same values for every case, so the unlinked case proves that they are
    // used and the linked cases prove that they are ignored.
    const SelectionCase& c = GetParam();
    place_ehsi();
    set(81, 30);  // heading: the card turns by 330
    set(854, 45);
    set(860, 12.34);
    set(849, 0.5);
    set(853, 1);
    set_text(861, "ABC");
    set(24, 0x1050);
    set(859, 150);
    set(832, 100);  // m/s: 194.43 kt
    set(848, 0);
    // The invalid record carries the same figures and texts as the valid one, so dashes on the
    // display can come from nothing but its valid word. In the unresolved case nothing is
    // published although the link is asked for.
    if (c.link == Link::invalid || c.link == Link::valid)
        addon().publish(guidance(c.link == Link::valid, 123.4, "WPT01", 1234.4, -0.25, 2, "KSEA12"));
    set_fsnav_on(c.link == Link::off ? 0 : 1);
    frames(2);  // the needles turn with the course stored on the frame before
    EXPECT_EQ(text(el::course_text), c.course);
    EXPECT_EQ(text(el::distance), c.distance);
    EXPECT_EQ(text(el::identifier), c.identifier);
    EXPECT_EQ(text(el::first_frequency), c.first_frequency);
    EXPECT_EQ(text(el::ground_speed), c.ground_speed);
    // The second argument picks one of the sprite's values: 0 is the movement along x, 2 the
    // rotation.
    EXPECT_DOUBLE_EQ(value(el::white_bar, 0), c.deviation);
    EXPECT_DOUBLE_EQ(value(el::magenta_bar, 0), c.deviation);
    EXPECT_EQ(hidden(el::to_from), !c.to_from.has_value());
    // The angle is checked while the arrow is shown. The tolerance absorbs the rounding of sums
    // such as 123.4 + 330 + 180.
    if (c.to_from) {
        EXPECT_NEAR(value(el::to_from), *c.to_from, 1e-9);
    }
}

// Arrow angles are the course plus the card, plus 180 when the flag is neither 0 nor 1, and are
// not reduced below 360. With heading 30 the card stands at 330: unlinked, 45 + 330 = 375 for flag
// 1; linked, 123.4 + 330 + 180 = 633.4 for flag 2. An unresolved link leaves the two texts blank,
// while a resolved but invalid one shows dashes.
INSTANTIATE_TEST_SUITE_P(
    Ehsi, SourceSelection,
    ::testing::Values(
        SelectionCase{Link::off, "CRS 045", "DME 12.3 ", "ABC  ", "110.50", "150 KTS", 0.5, 45 + 330.0},
        SelectionCase{Link::unresolved, "DTK ---", "GPS -----", "     ", "      ", "194 KTS", 0.0, std::nullopt},
        // Linked add-on whose valid word is 0: centred bar, no arrow, dashes.
        SelectionCase{Link::invalid, "DTK ---", "GPS -----", "-----", "------", "194 KTS", 0.0, std::nullopt},
        SelectionCase{Link::valid, "DTK 123", "GPS  1234", "WPT01", "KSEA12", "194 KTS", -0.25,
                      123.4 + 330.0 + 180.0}),
    link_name);

// The link counts as active as soon as it is asked for, even with nothing published, so the
// display does not fall back to the tokens meanwhile. The lookup is repeated on each update until
// it succeeds, which is why the add-on may appear later than the request.
TEST_F(EhsiTest, LinkResolvesOnTheFirstUpdateAfterTheAddOnAppearsAndFallsBackWhenSwitchedOff) {
    place_ehsi();
    set(854, 90);
    set_fsnav_on(1);
    frames(1);
    EXPECT_EQ(text(el::identifier), "     ");  // asked for, nothing published yet
    addon().publish(guidance(true, 270, "BRAVO", 5));
    frames(1);
    EXPECT_EQ(text(el::identifier), "BRAVO");
    EXPECT_EQ(text(el::course_text), "DTK 270");
    set_fsnav_on(0);
    frames(1);
    EXPECT_EQ(text(el::course_text), "CRS 090");
    // Token 860 was not set in this test and reads 0, which the distance field shows as dashes.
    EXPECT_EQ(text(el::distance), "DME -----");
    // Back on: the link is still resolved and the add-on's values show at once.
    set_fsnav_on(1);
    frames(1);
    EXPECT_EQ(text(el::course_text), "DTK 270");
}

// A record whose texts fill their fields without a terminating zero never
// shows more than the field holds.
TEST_F(EhsiTest, AddOnTextsWithoutTerminatorStayInsideTheirFields) {
    place_ehsi();
    addon().publish(guidance(true, 10, "", 1));
    // Overwrites both text fields of the published record completely. They adjoin each other, at
    // offsets 24 and 30, so a reader looking for a terminator would run from the first into the
    // second and on into the distance. The copy's last byte is set to zero instead, leaving five
    // of the six W and six of the seven S.
    auto record = addon().record();
    std::memset(record.data() + panelhost::NavigationAddon::waypoint_offset, 'W', 6);
    std::memset(record.data() + panelhost::NavigationAddon::second_text_offset, 'S', 7);
    set_fsnav_on(1);
    frames(1);
    EXPECT_EQ(text(el::identifier), "WWWWW");
    EXPECT_EQ(text(el::first_frequency), "SSSSSS");
}

TEST_F(EhsiTest, AddOnValuesOutsideTheIntegerRangeShowSaturatedWithoutFault) {
    place_ehsi();
    // Neither value can be converted to an integer directly: a NaN as the track and a distance far
    // beyond the 32-bit range.
    addon().publish(guidance(true, std::numeric_limits<double>::quiet_NaN(), "", 1e300));
    set_fsnav_on(1);
    // The second frame matters because the needles then turn with the course stored during the
    // first.
    frames(2);
    // The distance saturates at 2147483647, and "GPS 2147483647" is cut to the field's nine
    // characters. The NaN course comes out as 0, padded with blanks.
    EXPECT_EQ(text(el::distance), "GPS 21474");
    EXPECT_EQ(text(el::course_text), "DTK   0");
}

// ---- text fields --------------------------------------------------------------------------

struct TextCase {
    // Also becomes the test's name, so it may hold letters and digits but no spaces.
    const char* what;
    int field;
    // Numeric and text values of tokens are set separately. IdentifierWithoutText gives token 861
    // a number alone and expects a blank field.
    std::vector<std::pair<host::TokenId, double>> tokens;
    std::vector<std::pair<host::TokenId, std::string>> texts;
    const char* shown;
    // What the field's callback returns, which is not always the number shown: a heading of 0
    // shows 360 but returns 0, while a course of 0 shows 360 and returns 360.
    double returned;
};

class TextFields : public EhsiTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFields, ShowTheirFormattedValueCutToTheirLength) {
    // Token 848 is set to 0 before the case's own tokens, so that a case can override it with 1
    // and put the display on GPS.
    const TextCase& c = GetParam();
    place_ehsi();
    set(848, 0);
    for (const auto& [token, v] : c.tokens) set(token, v);
    for (const auto& [token, t] : c.texts) set_text(token, t);
    frames(1);
    EXPECT_EQ(text(c.field), c.shown);
    EXPECT_DOUBLE_EQ(value(c.field), c.returned);
}

// Headings are truncated, so 7.9 shows 007, while distances are rounded to a tenth, so 5.26 shows
// 5.3, and from the 1234.4 case on the decimal is dropped. Frequencies hold one decimal digit per
// four bits behind an implied leading 1: 0x1395 is 113.95. Just the low 16 bits count, so 0x71085
// shows 110.85 although the callback returns the full number. A wind that blows returns its speed
// plus a half, 3.5 for 3, and calm returns 0. Short texts are padded with blanks to the field's
// length.
INSTANTIATE_TEST_SUITE_P(
    Ehsi, TextFields,
    ::testing::Values(
        TextCase{"HeadingZeroIs360", el::heading, {{81, 0}}, {}, "360", 0},
        TextCase{"HeadingSevenPointNine", el::heading, {{81, 7.9}}, {}, "007", 7.9},
        TextCase{"HeadingTwoDigits", el::heading, {{81, 45.5}}, {}, "045", 45.5},
        TextCase{"HeadingThreeDigits", el::heading, {{81, 359.9}}, {}, "359", 359.9},
        TextCase{"CourseBelowZeroTurnsOnce", el::course_text, {{854, -10}}, {}, "CRS 350", 350},
        TextCase{"CourseZeroIs360", el::course_text, {{854, 0}}, {}, "CRS 360", 360},
        TextCase{"CourseOneDigit", el::course_text, {{854, 5}}, {}, "CRS 005", 5},
        TextCase{"CourseOnGps", el::course_text, {{854, 150}, {848, 1}}, {}, "DTK 150", 150},
        TextCase{"GroundSpeedOneDigit", el::ground_speed, {{859, 5.5}}, {}, "  5 KTS", 5.5},
        TextCase{"GroundSpeedTwoDigits", el::ground_speed, {{859, 42}}, {}, " 42 KTS", 42},
        TextCase{"GroundSpeedNegative", el::ground_speed, {{859, -1}}, {}, "--- KTS", -1},
        TextCase{"DistanceKeepsItsSpace", el::distance, {{860, 12.34}}, {}, "DME 12.3 ", 12.34},
        TextCase{"DistanceThreeDigitsCut", el::distance, {{860, 123.44}}, {}, "DME 123.4", 123.44},
        TextCase{"DistanceAbove1000", el::distance, {{860, 1234.4}}, {}, "DME  1234", 1234.4},
        TextCase{"DistanceNone", el::distance, {{860, 0}}, {}, "DME -----", 0},
        TextCase{"DistanceOnGps", el::distance, {{860, 2.5}, {848, 1}}, {}, "GPS 2.5 ", 2.5},
        TextCase{"FirstFrequency", el::first_frequency, {{24, 0x1395}}, {}, "113.95", 0x1395},
        TextCase{"FirstFrequencyHighBitsIgnored", el::first_frequency, {{24, 0x71085}}, {}, "110.85", 0x71085},
        TextCase{"FirstFrequencyBlankOnGps", el::first_frequency, {{24, 0x1395}, {848, 1}}, {}, "      ", 0x1395},
        TextCase{"Identifier", el::identifier, {}, {{861, "SEA"}}, "SEA  ", 0},
        TextCase{"IdentifierCut", el::identifier, {}, {{861, "ABCDEFG"}}, "ABCDE", 0},
        TextCase{"IdentifierWithoutText", el::identifier, {{861, 5}}, {}, "     ", 5},
        TextCase{"SecondIdentifier", el::second_identifier, {}, {{56, "OLM"}}, "OLM  ", 0},
        TextCase{"SecondFrequency", el::second_frequency, {{27, 0x0880}}, {}, "108.80", 0x0880},
        TextCase{"SecondDistance", el::second_distance, {{35, 5.26}}, {}, "DME 5.3 ", 5.26},
        TextCase{"SecondDistanceNone", el::second_distance, {{35, -3}}, {}, "DME -----", -3},
        TextCase{"AdfBearingWithoutSignal", el::adf_bearing, {{39, 123}, {20, 0}}, {}, "   ", 123},
        TextCase{"AdfBearingNegative", el::adf_bearing, {{39, -90}, {20, 1}}, {}, "270", 270},
        TextCase{"AdfBearingOneDigit", el::adf_bearing, {{39, 5}, {20, 1}}, {}, "005", 5},
        TextCase{"AdfBearingTwoDigits", el::adf_bearing, {{39, 45}, {20, 1}}, {}, "045", 45},
        TextCase{"AdfFrequency", el::adf_frequency, {{16, 0x0345}}, {}, "345", 0x0345},
        TextCase{"AdfIdentifier", el::adf_identifier, {}, {{19, "AB"}}, "AB  ", 0},
        TextCase{"AdfIdentifierCut", el::adf_identifier, {}, {{19, "ABCDE"}}, "ABCD", 0},
        TextCase{"WindCalm", el::wind, {{343, 0}, {344, 45}}, {}, "      ", 0},
        TextCase{"WindThreeFrom45", el::wind, {{343, 3}, {344, 45}}, {}, "045/03", 3.5},
        TextCase{"WindTwelveFrom5", el::wind, {{343, 12}, {344, 5}}, {}, "005/12", 12.5},
        TextCase{"WindOneFrom5", el::wind, {{343, 1}, {344, 5}}, {}, "005/01", 1.5},
        TextCase{"WindFifteenFrom45", el::wind, {{343, 15}, {344, 45}}, {}, "045/15", 15.5},
        TextCase{"WindThreeFrom270", el::wind, {{343, 3}, {344, 270}}, {}, "270/03", 3.5},
        TextCase{"WindTwentyFrom270", el::wind, {{343, 20}, {344, 270}}, {}, "270/20", 20.5}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- host version and wind ----------------------------------------------------------------

TEST_F(EhsiTest, WindSpeedDoublesOnlyOnTheOldestHostVersion) {
    // An empty version stands for a host program without version information. The pairs around 7.9
    // and 7.10 pin down the integer division of the minor number, which decides whether the result
    // is still 70.
    const struct {
        std::optional<std::pair<int, int>> version;
        const char* shown;
    } cases[] = {
        {std::pair{7, 0}, "045/06"},
        {std::pair{8, 0}, "045/03"},
        {std::pair{9, 1}, "045/03"},
        {std::pair{7, 9}, "045/06"},   // 7.9: 70 + 9 / 10 = 70
        {std::pair{7, 10}, "045/03"},  // 7.10: 71
        {std::nullopt, "045/03"},      // no version information: 80 stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? std::to_string(c.version->first) + "." + std::to_string(c.version->second)
                               : std::string("none"));
        // The version is read once, when the gauge is initialized, so each case needs a fresh host
        // and must set the version before placing the gauge.
        reset_host(options());
        if (c.version)
            set_host_version(static_cast<std::uint16_t>(c.version->first),
                             static_cast<std::uint16_t>(c.version->second));
        else
            host().platform().set_program_version(std::nullopt);
        place_ehsi();
        set(343, 3);
        set(344, 45);
        frames(1);
        EXPECT_EQ(text(el::wind), c.shown);
    }
}

// ---- needles --------------------------------------------------------------------------

TEST_F(EhsiTest, CardAndPointersTurnWithTheHeadingAndCourseOfTheFrameBefore) {
    // The needles come before the text fields in the tree, so within a frame they run on the
    // heading and course left by the frame before. Tests that look at such angles therefore run
    // two frames.
    place_ehsi();
    set(81, 90);
    set(854, 40);
    frames(1);
    // The initial 0 differs from what a stored heading of 0 would give, which is a card angle of
    // 360.
    EXPECT_DOUBLE_EQ(value(el::card), 0.0);  // nothing stored yet
    EXPECT_DOUBLE_EQ(value(el::course), 0.0);
    frames(1);
    // The card turns against the heading: 360 - 90 = 270. The course needle and the bars add the
    // course to that, 40 + 270 = 310.
    EXPECT_DOUBLE_EQ(value(el::card), 270.0);
    EXPECT_DOUBLE_EQ(value(el::course), 40 + 270.0);
    EXPECT_DOUBLE_EQ(value(el::white_bar, 2), 40 + 270.0);
    // state() gives the rotation after its scale of -1, whereas value() gives what the callback
    // returned.
    EXPECT_DOUBLE_EQ(state(el::white_bar).rotation, -(40 + 270.0));
}

TEST_F(EhsiTest, BearingMarkerAddsTheCardAndReducesOnlyAbove360) {
    // The angle is the bug plus the card, less 360 if the sum is above 360. Bug 10 on heading 10
    // gives 10 + 350 = 360, which stays; bug 20 gives 370 and becomes 10; bug 350 on heading 0
    // gives 350 + 360 = 710 and becomes 350.
    const struct {
        double bug, heading, angle;
    } cases[] = {{10, 10, 360}, {20, 10, 10}, {0, 90, 270}, {350, 0, 350}};
    for (const auto& c : cases) {
        SCOPED_TRACE("bug " + std::to_string(c.bug) + " heading " + std::to_string(c.heading));
        reset_host(options());
        place_ehsi();
        set(855, c.bug);
        set(81, c.heading);
        frames(2);
        EXPECT_DOUBLE_EQ(value(el::bearing_marker), c.angle);
    }
}

TEST_F(EhsiTest, BearingPointersShowTheirTokensAsAngles) {
    // These needles read their tokens without a callback, so a single frame is enough and neither
    // heading nor course enters into the result.
    place_ehsi();
    set(39, 75);
    set(59, -20);
    frames(1);
    EXPECT_DOUBLE_EQ(value(el::adf_pointer), 75);
    EXPECT_DOUBLE_EQ(state(el::adf_pointer).angle, 75);
    // The host brings a negative angle into the circle: -20 becomes 340.
    EXPECT_DOUBLE_EQ(state(el::second_pointer).angle, 340);
    EXPECT_DOUBLE_EQ(state(el::aircraft).angle, 0);
}

TEST_F(EhsiTest, ToFromArrowHidesAtZeroPointsAlongTheCourseForToAndOppositeOtherwise) {
    place_ehsi();
    set(81, 0);  // the card turns by 360
    set(854, 100);
    // The flag is truncated before it is compared, so 1.9 counts as 1 and 0.5 as 0. With the card
    // at 360, a 1 gives 100 + 360 = 460, and any other non-zero value, -1 included, gives 640. The
    // cases share one gauge, so the arrow must also reappear after having been hidden.
    const struct {
        double flag;
        std::optional<double> angle;
    } cases[] = {{0, std::nullopt}, {1, 460}, {2, 640}, {-1, 640}, {1.9, 460}, {0.5, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE("token 853 = " + std::to_string(c.flag));
        set(853, c.flag);
        frames(2);
        EXPECT_EQ(hidden(el::to_from), !c.angle.has_value());
        if (c.angle) {
            EXPECT_DOUBLE_EQ(value(el::to_from), *c.angle);
        }
    }
}

TEST_F(EhsiTest, WindArrowShowsTheRelativeWindAndHidesInCalm) {
    panelhost::GaugeInstance& ehsi = place_ehsi();
    // Read from the flags directly, before a frame has run, so this is the state the tree is built
    // with and not a decision of the callback.
    EXPECT_TRUE(ehsi.elements()[el::wind_arrow - 1]->image_flags & host::image_flags::hidden);  // until a wind blows
    // The angle is the wind's direction plus the card, less 360 once it reaches 360: 45 + 270 =
    // 315, and 90 + 315 = 405 becomes 45. A wind from dead ahead gives 360 and shows 0, unlike the
    // bearing marker, which keeps 360. Calm comes last, so that an arrow already showing has to
    // hide.
    const struct {
        double heading, direction, speed;
        std::optional<double> angle;
    } cases[] = {{90, 45, 10, 315}, {45, 90, 10, 45}, {90, 90, 10, 0}, {90, 45, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + " wind " + std::to_string(c.direction));
        set(81, c.heading);
        set(344, c.direction);
        set(343, c.speed);
        frames(2);
        // A hidden arrow's angle is left unchecked, since the cases without a wind promise none.
        if (c.angle) {
            EXPECT_FALSE(hidden(el::wind_arrow));
            EXPECT_DOUBLE_EQ(value(el::wind_arrow), *c.angle);
        } else {
            EXPECT_TRUE(hidden(el::wind_arrow));
        }
    }
}

// ---- glideslope ---------------------------------------------------------------------------

struct GlideslopeCase {
    // One combination of inputs to the update routine and the four visibilities it must lead to.
    // The first three inputs decide whether the glideslope is allowed at all; magenta and received
    // matter just when it is.
    const char* what;
    double capabilities;  // token 46
    double gps;           // token 848
    bool linked;          // "FSNAV_ON" = 1
    double magenta;       // token 851
    double received;      // token 852
    bool white_shown, magenta_shown, scale_shown, pointer_shown;
};

class Glideslope : public EhsiTest, public ::testing::WithParamInterface<GlideslopeCase> {};

TEST_P(Glideslope, UpdateDecidesBarsScaleAndPointerBeforeTheElementsRun) {
    // One frame is enough, because the update routine reads the tokens and sets the hidden bits
    // before it runs the element list.
    const GlideslopeCase& c = GetParam();
    place_ehsi();
    set(46, c.capabilities);
    set(848, c.gps);
    set(851, c.magenta);
    set(852, c.received);
    set(850, 0.5);
    set_fsnav_on(c.linked ? 1 : 0);
    frames(1);
    EXPECT_EQ(!hidden(el::white_bar), c.white_shown);
    EXPECT_EQ(!hidden(el::magenta_bar), c.magenta_shown);
    EXPECT_EQ(!hidden(el::glideslope_scale), c.scale_shown);
    EXPECT_EQ(!hidden(el::glideslope_pointer), c.pointer_shown);
    // Checked in the hidden cases too: the slider follows token 850 whether or not it is shown,
    // here to 34.2, so it is already in place when it reappears.
    EXPECT_DOUBLE_EQ(state(el::glideslope_pointer).offset_y, 0.5 * 68.4);
}

// The refused cases keep magenta and received at 1, so the white bar shows that the refusal
// outranks both. 0x7F has the seven bits below 0x80 set and not that bit itself. 4294967296 is 2
// to the 32nd, so adding 0x80 leaves exactly 0x80 in the low word. A NaN yields a low word of 0.
// The linked case publishes no record: asking for the link is enough to refuse the glideslope.
INSTANTIATE_TEST_SUITE_P(
    Ehsi, Glideslope,
    ::testing::Values(
        GlideslopeCase{"MagentaWithPointer", 0x80, 0, false, 1, 1, false, true, true, true},
        GlideslopeCase{"WhiteWithPointer", 0x80, 0, false, 0, 1, true, false, true, true},
        GlideslopeCase{"MagentaWithoutPointer", 0x80, 0, false, 1, 0, false, true, true, false},
        GlideslopeCase{"OtherBitsOnly", 0x7F, 0, false, 1, 1, true, false, false, false},
        GlideslopeCase{"GpsDrivesTheDisplay", 0x80, 1, false, 1, 1, true, false, false, false},
        GlideslopeCase{"AddOnLinked", 0x80, 0, true, 1, 1, true, false, false, false},
        GlideslopeCase{"BitInTheLowWordOfALargeValue", 4294967296.0 + 0x80, 0, false, 1, 1, false, true, true, true},
        // 0xFFFFFF00: not saturated to 0x7FFFFFFF, whose bit 0x80 is set.
        GlideslopeCase{"LowWordWithoutTheBit", 4294967040.0, 0, false, 1, 1, true, false, false, false},
        GlideslopeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, false, 1, 1, true, false, false,
                       false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EhsiTest, GlideslopeHidesAgainWhenItIsNoLongerAllowed) {
    place_ehsi();
    set(46, 0x80);
    set(851, 1);
    set(852, 1);
    set(848, 0);
    frames(1);
    // Makes sure the scale was showing; otherwise the checks after the switch would pass without
    // anything having changed.
    ASSERT_FALSE(hidden(el::glideslope_scale));
    set(848, 1);
    // Handing the display to the GPS takes effect on the very next update. Token 851 still asks
    // for magenta, yet the white bar has to return, so that one deviation bar stays visible.
    frames(1);
    EXPECT_TRUE(hidden(el::glideslope_scale));
    EXPECT_TRUE(hidden(el::glideslope_pointer));
    EXPECT_TRUE(hidden(el::magenta_bar));
    EXPECT_FALSE(hidden(el::white_bar));
}

// ---- unloading ------------------------------------------------------------------------------

// Unloading and loading again starts from the module's initial state: the card
// stored nothing yet, "FSNAV_ON" is 0 and the host version is read afresh.
TEST_F(EhsiTest, ReloadedModuleStartsFresh) {
    // Set before the gauge is placed so that initialize stores 70, a value the reloaded module
    // must not have kept.
    set_host_version(7, 0);
    panelhost::GaugeInstance& first = place_ehsi();
    set(81, 90);
    set(343, 3);
    set(344, 45);
    set(854, 20);
    set_fsnav_on(1);
    frames(2);
    // These three confirm that the module's state really was changed: a stored heading, host
    // version 70 and an active link without a record. Without them the checks after the reload
    // could pass on a module that had never left its initial state.
    ASSERT_DOUBLE_EQ(value(el::card), 270.0);
    ASSERT_EQ(text(el::wind), "045/06");
    ASSERT_EQ(text(el::course_text), "DTK ---");
    host().remove(first);
    // Removing the gauge runs its kill routine but does not reset the module's variables; the
    // fresh start comes from unloading. The gauge has to be removed first, while its routines are
    // still loaded.
    host().unload_module("EHSI");

    // Without a version check_host_version keeps the number it finds, so a wind of 03 proves that
    // the variable started again at 80 and not at the earlier 70.
    host().platform().set_program_version(std::nullopt);  // no version: 80 from the initial state
    place_ehsi();
    EXPECT_EQ(fsnav_on(), 0);
    // A single frame on purpose: a heading left over from the first load would already turn the
    // card to 270 here. Tokens 343, 344 and 854 belong to the host and keep their values across
    // the unload, so they are not set again.
    frames(1);
    EXPECT_DOUBLE_EQ(value(el::card), 0.0);
    EXPECT_EQ(text(el::wind), "045/03");
    EXPECT_EQ(text(el::course_text), "CRS 020");
}

}  // namespace
}  // namespace ehsi_test
