// bmp_from_png, which turns the generated PNG bitmaps into the BMP files the
// Windows build compiles as BITMAP resources: header, row order, colour order,
// straight alpha, and pure black where the picture is fully transparent.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t u32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::filesystem::path scratch(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("bmp_from_png_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

int convert(const std::string& arguments) {
    return std::system((std::string(BMP_FROM_PNG) + " " + arguments + " 2>/dev/null").c_str());
}

TEST(BmpFromPng, WritesA32BitBottomUpBitmapWithStraightAlpha) {
    // Top row: opaque red, half-transparent green, fully transparent white;
    // bottom row: opaque blue, opaque black, opaque white.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    cairo_surface_flush(surface);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    pixels[0] = 0xFFFF0000;
    pixels[1] = 0x80008000;  // premultiplied: green 0x80 at alpha 0x80 is full green
    pixels[2] = 0x00000000;
    pixels[stride + 0] = 0xFF0000FF;
    pixels[stride + 1] = 0xFF000000;
    pixels[stride + 2] = 0xFFFFFFFF;
    cairo_surface_mark_dirty(surface);
    const auto png = scratch("in.png");
    const auto bmp = scratch("out.bmp");
    ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    ASSERT_EQ(convert(png.string() + " " + bmp.string()), 0);
    std::ifstream file(bmp, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size(), 54u + 3 * 2 * 4);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), bytes.size());
    EXPECT_EQ(u32(bytes, 10), 54u);  // pixels right after the two headers
    EXPECT_EQ(u32(bytes, 14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(u32(bytes, 18), 3u);
    EXPECT_EQ(u32(bytes, 22), 2u);  // positive: bottom-up
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 32);
    EXPECT_EQ(u32(bytes, 30), 0u);  // BI_RGB

    // B, G, R, A; the bottom row first.
    const std::vector<unsigned char> expected = {
        0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // blue, black, white
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,  // red, green at half, nothing
    };
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 54, bytes.end()), expected);
    std::filesystem::remove_all(png.parent_path());
}

TEST(BmpFromPng, RefusesWhatItCannotConvert) {
    const auto text = scratch("not.png");
    std::ofstream(text) << "not a picture";
    EXPECT_NE(convert(text.string() + " " + scratch("out.bmp").string()), 0);
    EXPECT_NE(convert(scratch("missing.png").string() + " " + scratch("out.bmp").string()), 0);
    EXPECT_NE(convert(text.string()), 0);  // a pair without its output
    std::filesystem::remove_all(text.parent_path());
}

}  // namespace
