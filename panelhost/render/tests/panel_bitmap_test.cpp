// Window backgrounds: the BMP formats of real panels, pure black transparent,
// and bytes that are no bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "panelhost/render/panel_bitmap.h"
#include "panelhost/render/tests/bmp_writer.h"

namespace panelhost {
namespace {

using testing_bmp::Rgb;

// 4 x 2, top row first: the black pixels are the holes.
const std::vector<Rgb> pattern = {
    {255, 0, 0}, {0, 0, 0},       {0, 255, 0}, {0, 0, 255},
    {255, 255, 255}, {128, 128, 128}, {0, 0, 0}, {255, 255, 0},
};

// The same eight pixels are written in each format, so the expected result is one and the same and
// only the way of storing them varies.
TEST(PanelBitmapTest, EveryBmpFormatDecodesWithBlackTransparent) {
    struct Case {
        const char* name;
        testing_bmp::Format format;
        int tolerance;  // 16-bit colours keep five bits
    };
    // A five-bit channel moves in steps of about 8 (255 / 31 = 8.2), hence the tolerance of 8 for
    // 16-bit; the other formats must return the exact colours.
    const std::vector<Case> cases = {
        {"8-bit palette", {.bits = 8}, 0},
        {"8-bit palette, run-length encoded", {.bits = 8, .rle = true}, 0},
        {"4-bit palette", {.bits = 4}, 0},
        {"16-bit", {.bits = 16}, 8},
        {"24-bit", {.bits = 24}, 0},
        {"24-bit, rows top down", {.bits = 24, .top_down = true}, 0},
        {"24-bit, old 12-byte header", {.bits = 24, .core_header = true}, 0},
        {"32-bit", {.bits = 32}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Image image = decode_panel_bitmap(testing_bmp::write(4, 2, pattern, c.format), error);
        // Stops before any pixel of an empty image is read, and shows the decoder's reason.
        ASSERT_FALSE(image.empty()) << error;
        ASSERT_EQ(image.width(), 4);
        ASSERT_EQ(image.height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                // The pattern is stored row by row from the top: pixel (2, 1) is entry 1 * 4 + 2 =
                // 6, one of the two holes.
                const Rgb& want = pattern[static_cast<std::size_t>(y * 4 + x)];
                const Image::Pixel got = image.pixel(x, y);
                const bool hole = want.red == 0 && want.green == 0 && want.blue == 0;
                EXPECT_EQ(got.alpha, hole ? 0 : 255) << x << "," << y;
                // For a hole only the alpha is fixed; its colour is left open.
                if (hole) continue;
                EXPECT_NEAR(got.red, want.red, c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.green, want.green, c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.blue, want.blue, c.tolerance) << x << "," << y;
            }
    }
}

TEST(PanelBitmapTest, OneBitPaletteAndNearBlackStaysOpaque) {
    // A checkerboard: black at (0, 0) and (1, 1), white at the other two.
    const std::vector<Rgb> two = {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}};
    std::string error;
    const Image mono = decode_panel_bitmap(testing_bmp::write(2, 2, two, {.bits = 1}), error);
    ASSERT_FALSE(mono.empty()) << error;
    EXPECT_EQ(mono.pixel(0, 0).alpha, 0);
    EXPECT_EQ(mono.pixel(1, 0).alpha, 255);
    EXPECT_EQ(mono.pixel(0, 1).red, 255);
    // Only pure black is a hole.
    const std::vector<Rgb> dark = {{1, 0, 0}, {0, 0, 1}};
    // Each pixel is a single step off black in one channel, the closest a colour can come without
    // being a hole.
    const Image near = decode_panel_bitmap(testing_bmp::write(2, 1, dark, {.bits = 24}), error);
    ASSERT_FALSE(near.empty()) << error;
    EXPECT_EQ(near.pixel(0, 0).alpha, 255);
    EXPECT_EQ(near.pixel(1, 0).alpha, 255);
}

TEST(PanelBitmapTest, BytesThatAreNoUsableBitmapSayWhy) {
    std::string huge = testing_bmp::write(4, 2, pattern, {.bits = 24});
    // Bytes 18 to 21 of a BMP hold the width, lowest byte first: 00 00 01 00 is 0x00010000 =
    // 65536.
    huge[18] = 0x00, huge[19] = 0x00, huge[20] = 0x01, huge[21] = 0x00;  // 65536 pixels wide
    std::string cut = testing_bmp::write(4, 2, pattern, {.bits = 24});
    // 20 bytes end in the middle of the width field, before the header is complete.
    cut.resize(20);
    std::string truncated_rows = testing_bmp::write(64, 64, std::vector<Rgb>(64 * 64, Rgb{9, 9, 9}), {.bits = 24});
    // The PNG case is the 8-byte signature and 16 zero bytes. Width and height stand at offsets 16
    // to 23 of a PNG, so both read as 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GIF89a....", "is neither a BMP nor a PNG file"},
        {"", "is neither a BMP nor a PNG file"},
        {cut, "is a BMP cut short"},
        {huge, "is a BMP of 65536 x 2 pixels (1 to 8192 a side)"},
        {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\0'), "is a PNG of 0 x 0 pixels (1 to 8192 a side)"},
    };
    for (const auto& [bytes, message] : cases) {
        std::string error;
        EXPECT_TRUE(decode_panel_bitmap(bytes, error).empty()) << message;
        EXPECT_EQ(error, message);
    }
    // A file cut short keeps the rows it has (stored bottom first); the rest
    // is transparent.
    std::string error;
    // 54 header bytes, 25 whole rows of 64 * 3 = 192 bytes (a multiple of 4, so no padding) and 10
    // bytes of the next. Stored bottom first, the whole rows are 63 up to 39; row 38 has only its
    // first three pixels, so pixel 10 there is missing.
    truncated_rows.resize(54 + 25 * 64 * 3 + 10);
    const Image partial = decode_panel_bitmap(truncated_rows, error);
    ASSERT_EQ(partial.height(), 64) << error;
    EXPECT_EQ(partial.pixel(10, 38).alpha, 0);
    EXPECT_EQ(partial.pixel(10, 39).red, 9);
    EXPECT_EQ(partial.pixel(10, 63).alpha, 255);
}

}  // namespace
}  // namespace panelhost
