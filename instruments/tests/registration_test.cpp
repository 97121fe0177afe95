// The registration plate: its text, font and colour from the parameter text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "instruments/frame/gauges.h"
#include "panelhost/testing/gauge_test.h"

namespace {

// Each colour byte starts at 255, so a channel that the parameters leave out stays full: "r0"
// alone turns this into 0xFFFF00.
constexpr std::uint32_t white = 0xFFFFFF;

// One parameter text and the string element it must lead to. Red is the low byte of the colour, so
// r255 g200 b0 is 0x00C8FF, with 200 as 0xC8 in the middle.
struct PlateCase {
    const char* text;
    const char* shown;
    const char* font;
    std::uint32_t colour;  // 0x00BBGGRR
};

// The text is taken only when a small t is the very first character. It ends at the first blank,
// underscores become blanks, and it is cut to seven characters. A colour letter without a number
// counts as 0, while numbers below 0 or above 255 both give 255: g300 yields 0xFF, not the 0x2C
// left by dropping the high bits. A font name is cut to 31 characters.
const PlateCase plate_cases[] = {
    {"", "N700MS", "Arial", white},
    {"tAB_12 r255 g200 b0 fCourier New", "AB 12", "Courier New", 0x00C8FF},
    // After the font letter everything is the font's name.
    {"tAB_12 fCourier New r255", "AB 12", "Courier New r255", white},
    {"tAB_12 fCourier New r0 g0", "AB 12", "Courier New r0 g0", white},
    {"tF_ABCD x", "F ABCD", "Arial", white},
    {"tABCDEFGHI", "ABCDEFG", "Arial", white},
    {"t", "", "Arial", white},
    {"t_A_", " A ", "Arial", white},
    {"N123", "N700MS", "Arial", white},
    {"T123", "N700MS", "Arial", white},
    {" tAB", "N700MS", "Arial", white},
    // Style needs a blank; the registration need not be given.
    {"tAB r0", "AB", "Arial", 0xFFFF00},
    {"tABr0", "ABr0", "Arial", white},
    {"xyz g0 b0", "N700MS", "Arial", 0x0000FF},
    {"tX r-1 g300 b12", "X", "Arial", 0x0CFFFF},
    {"tX r99999999999999999999 g-99999999999999999999 b0", "X", "Arial", 0x00FFFF},
    {"tX r0 # g0", "X", "Arial", 0xFFFF00},
    {"tX r", "X", "Arial", 0xFFFF00},
    {"tX f", "X", "", white},
    {"tX b0 fTimes", "X", "Times", 0x00FFFF},
    {"tX fABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "X", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", white},
    {"tX r0 r255", "X", "Arial", 0xFFFF00},  // the first letter counts
};

using RegistrationTest = panelhost::testing::GaugeTest;

TEST_F(RegistrationTest, ShowsTheTextInTheFontAndColourOfItsParameters) {
    for (const PlateCase& c : plate_cases) {
        SCOPED_TRACE(c.text);
        panelhost::GaugeInstance& plate = place("Pelmar_Instr!Registration", c.text);
        frames(1);
        // Stops here if the tree is not background plus string, because the next lines read
        // element 1 as a string element.
        ASSERT_EQ(plate.elements().size(), 2u);
        const auto& string = plate.element<host::StringElement>(1);
        EXPECT_EQ(plate.state(1).text, c.shown);
        // The font is a character array inside the element, so its contents have to be compared,
        // not its address.
        EXPECT_STREQ(string.font, c.font);
        EXPECT_EQ(string.text_colour, c.colour);
        // The fields after the font name are untouched by a long name.
        EXPECT_EQ(string.weight, 400u);
        EXPECT_EQ(string.charset, 1u);
        EXPECT_EQ(string.draw_flags, 0x25u);
        EXPECT_EQ(string.max_length, 7u);
        host().remove(plate);
    }
}

// Placed without parameters and read before a frame is run, so these are the values the plate has
// as installed.
TEST_F(RegistrationTest, PlateData) {
    panelhost::GaugeInstance& plate = place("Pelmar_Instr!Registration");
    EXPECT_EQ(plate.header().size_mm, 150u);
    EXPECT_EQ(plate.header().version, 800u);
    EXPECT_EQ(plate.elements()[0]->image_id, 60u);
    EXPECT_EQ(plate.elements()[0]->image_flags, 0x3u);
    ASSERT_EQ(plate.elements()[1]->kind, host::ElementKind::string);
    const auto& string = plate.element<host::StringElement>(1);
    EXPECT_EQ(string.header.image_flags, 0x3u);
    EXPECT_EQ(string.size.width, 150);
    EXPECT_EQ(string.size.height, 25);
    EXPECT_EQ(string.background_colour, 0x000000u);
    EXPECT_EQ(string.highlight_colour, 0x5C5C5Cu);
    EXPECT_EQ(string.weight, 400u);
    EXPECT_EQ(string.charset, 1u);
    EXPECT_EQ(string.draw_flags, 0x25u);
    EXPECT_EQ(string.max_length, 7u);
    EXPECT_EQ(plate.mouse_rects()[0].kind, host::MouseRectKind::parent);
    EXPECT_EQ(plate.mouse_rects()[0].help_id, 0u);
}

// Both plates are alive at the same time. The second gives no style, so it would show the first
// one's Courier or magenta if the two shared an element.
TEST_F(RegistrationTest, EachPlacementHasItsOwnTextAndStyle) {
    panelhost::GaugeInstance& first = place("Pelmar_Instr!Registration", "tOK_AB g0 fCourier");
    panelhost::GaugeInstance& second = place("Pelmar_Instr!Registration", "tSP_XYZ");
    frames(2);
    EXPECT_EQ(first.state(1).text, "OK AB");
    EXPECT_EQ(second.state(1).text, "SP XYZ");
    EXPECT_STREQ(first.element<host::StringElement>(1).font, "Courier");
    EXPECT_STREQ(second.element<host::StringElement>(1).font, "Arial");
    EXPECT_EQ(first.element<host::StringElement>(1).text_colour, 0xFF00FFu);
    EXPECT_EQ(second.element<host::StringElement>(1).text_colour, white);
}

// The plate's own callbacks on a private copy of its tree, with a text buffer
// of exactly the element's length plus terminator and guard bytes after it.
TEST(RegistrationCallbacks, NeverWritePastTextOrFont) {
    const host::GaugeHeader& plate = pelmar::registration_gauge;
    ASSERT_NE(plate.root, nullptr);
    ASSERT_NE(plate.root->children, nullptr);
    // The child list holds element headers. The cast relies on the header being at the start of
    // the string element, and the kind is checked straight afterwards.
    const auto& model = *reinterpret_cast<const host::StringElement*>(plate.root->children[0]);
    ASSERT_EQ(model.header.kind, host::ElementKind::string);
    ASSERT_NE(model.callback, nullptr);
    ASSERT_NE(plate.callback, nullptr);

    // A fixed seed repeats the same texts on each run, so a failing round can be reproduced.
    std::mt19937 random(11);
    // Zero is left out because the text is handed over as a C string and would end there.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 120);
    constexpr std::size_t guard = 16;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        if (round % 3 == 0) text = "t";
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            // Even rounds use arbitrary bytes. Odd rounds draw from the 19 characters the
            // parameter syntax is made of, which gets deeper into the parsing.
            text += round % 2 == 0 ? static_cast<char>(byte(random)) : "t_ frgb0123456789-#"[byte(random) % 19];
        }

        host::StringElement string = model;
        host::StaticElement root{};
        // The copied root gets its own null-terminated child list, and the gauge and string are
        // linked to each other, so the callbacks work on these copies and the module's elements
        // stay as they are.
        host::ElementHeader* children[] = {&string.header, nullptr};
        root.header = *plate.root;
        root.header.children = children;
        host::GaugeHeader gauge = plate;
        gauge.root = &root.header;
        gauge.parameters = text.c_str();
        string.header.gauge = &gauge;
        // With a maximum length of 7 this is 8 usable bytes and 16 guards. No byte is zero
        // beforehand, so a terminator found later must have been written by a callback.
        std::vector<char> buffer(model.max_length + 1 + guard, 'Z');
        string.text = buffer.data();

        gauge.callback(&gauge, host::message::pre_install, 0);
        string.callback(&string.header);

        SCOPED_TRACE(text);
        ASSERT_NE(std::memchr(string.text, '\0', model.max_length + 1), nullptr);
        for (std::size_t i = model.max_length + 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << i;
        ASSERT_NE(std::memchr(string.font, '\0', sizeof string.font), nullptr);
        // A font name running past its array would show up in these neighbouring fields.
        ASSERT_EQ(string.weight, model.weight);
        ASSERT_EQ(string.charset, model.charset);
        ASSERT_EQ(string.draw_flags, model.draw_flags);
        ASSERT_EQ(string.max_length, model.max_length);
    }
}

}  // namespace
