// Turned and scaled art laid straight onto pixels looks as Cairo's own
// bilinear drawing of it does: same place, same edges, channel values a few
// units apart at most (its weights are kept to 7 bits), whatever part of the
// picture is drawn.
#include "panelhost/render/affine_blend.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "panelhost/render/renderer.h"

namespace panelhost {
namespace {

// Rings of colour and clear, so edges inside and outside the art both show.
Image rings(int size) {
    // The twelve discs share one centre and shrink by size/26 each: at size 64 the radii run from
    // 32 down to about 4.9. Painting them largest first is what leaves a ring of each one visible.
    Image art(size, size);
    cairo_t* cr = cairo_create(art.surface());
    for (int i = 0; i < 12; ++i) {
        // Discs 3, 7 and 11 have alpha 0, so the art has two clear rings and a clear middle; the
        // others take alpha 0.4, 0.6 or 0.8 from i % 3.
        cairo_set_source_rgba(cr, (i % 3) / 2.0, (i % 5) / 4.0, (i % 7) / 6.0, i % 4 == 3 ? 0.0 : 0.4 + 0.2 * (i % 3));
        // SOURCE replaces what lies under the disc. With the default OVER a disc of alpha 0 would
        // change nothing, and the clear rings would be missing.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - i * size / 26.0, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo may hold drawing back until a flush, and the tests read and write the bitmap memory
    // directly.
    cairo_surface_flush(art.surface());
    return art;
}

// A flat, translucent picture, so that blending has to get the alpha of the target right as well
// as its colours. Equal sizes give equal pixels, which lets a second call serve as the untouched
// reference.
Image background(int width, int height) {
    Image picture(width, height);
    cairo_t* cr = cairo_create(picture.surface());
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.surface());
    return picture;
}

// Gives the worst difference of any one 8-bit channel, alpha included, over all pixels; 0 means
// the pictures are identical. The loops follow the size of a, so b must be at least as large.
int largest_difference(const Image& a, const Image& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The stride counts bytes, so the row offset is added before the cast to 32-bit
            // pixels.
            const auto* pa = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a.surface()) +
                                                                    y * cairo_image_surface_get_stride(a.surface()));
            const auto* pb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b.surface()) +
                                                                    y * cairo_image_surface_get_stride(b.surface()));
            // Each channel is turned into an int before subtracting, since an unsigned difference
            // such as 3 - 5 would wrap round to a huge value.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((pa[x] >> shift) & 0xFF) -
                                                     static_cast<int>((pb[x] >> shift) & 0xFF)));
        }
    return largest;
}

// The pointer is borrowed from the image's surface and can be written through even though the
// image is const. It must not be used after the image is gone.
std::uint32_t* pixels(const Image& image) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image.surface()));
}

TEST(AffineBlendTest, LooksAsCairosBilinearDrawingAtEveryTurnAndScale) {
    const Image art = rings(64);
    // x and y say where the centre of the art lands in the 100 by 100 picture.
    struct Case {
        double degrees, scale, x, y;
    };
    // Fractional centres make the bilinear weights uneven. The last case runs off the picture: a
    // disc of radius 32 around (90.2, 10.1) reaches x 122.2 and y -21.9, so it is cut at the top
    // and right edges.
    const Case cases[] = {{0, 1.0, 40.3, 40.7}, {17, 1.0, 50.5, 48.25}, {-133, 0.8, 47.1, 52.9},
                          {90, 1.5, 50, 50},    {251, 0.6, 20.4, 75.6}, {45, 1.0, 90.2, 10.1}};
    for (const Case& c : cases) {
        Image expected = background(100, 100), laid = background(100, 100);
        cairo_t* cr = cairo_create(expected.surface());
        cairo_translate(cr, c.x, c.y);
        cairo_rotate(cr, c.degrees * std::numbers::pi / 180);
        cairo_scale(cr, c.scale, c.scale);
        // Cairo applies the latest transform first: the middle of the 64 by 64 art moves to the
        // origin, is scaled and turned there, and then goes to (c.x, c.y).
        cairo_translate(cr, -32, -32);
        cairo_matrix_t to_art;
        cairo_get_matrix(cr, &to_art);
        // The context's matrix leads from art to picture, while the blend takes the way back, from
        // a target pixel to the place in the art it samples. The matrix is a copy, so inverting it
        // leaves Cairo's own drawing alone.
        ASSERT_EQ(cairo_matrix_invert(&to_art), CAIRO_STATUS_SUCCESS);
        cairo_set_source_surface(cr, art.surface(), 0, 0);
        // The filter belongs to the source pattern, so it can only be set once
        // cairo_set_source_surface has made that pattern.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(expected.surface());
        // Strides are passed in pixels, hence the division of Cairo's byte stride by 4. The box is
        // left, top, right, bottom.
        blend_affine_bilinear(pixels(laid), cairo_image_surface_get_stride(laid.surface()) / 4, {0, 0, 100, 100},
                              pixels(art), 64, 64, cairo_image_surface_get_stride(art.surface()) / 4, to_art);
        EXPECT_LE(largest_difference(laid, expected), 4) << c.degrees << " degrees at " << c.scale;
    }
}

TEST(AffineBlendTest, DrawingInPartsGivesTheSamePixelsAsDrawingWhole) {
    const Image art = rings(64);
    cairo_matrix_t to_art;
    // The cairo_matrix_ calls compose in the same order as the context calls in the test above, so
    // this too centres the art before turning it, here by 0.71 radians.
    cairo_matrix_init_translate(&to_art, 50.37, 49.81);
    cairo_matrix_rotate(&to_art, 0.71);
    cairo_matrix_scale(&to_art, 0.93, 0.93);
    cairo_matrix_translate(&to_art, -32, -32);
    ASSERT_EQ(cairo_matrix_invert(&to_art), CAIRO_STATUS_SUCCESS);
    Image whole = background(100, 100), parts = background(100, 100);
    const int stride = cairo_image_surface_get_stride(whole.surface()) / 4;
    const int art_stride = cairo_image_surface_get_stride(art.surface()) / 4;
    blend_affine_bilinear(pixels(whole), stride, {0, 0, 100, 100}, pixels(art), 64, 64, art_stride, to_art);
    // The right and bottom ends are exclusive, so these four tiles cover each pixel exactly once;
    // an overlap would blend translucent art twice. The seams sit at x 37 above y 41 and x 63
    // below it, so rows start and end at uneven places.
    const BlendBox tiles[] = {{0, 0, 37, 41}, {37, 0, 100, 41}, {0, 41, 63, 100}, {63, 41, 100, 100}};
    for (const BlendBox& tile : tiles)
        blend_affine_bilinear(pixels(parts), stride, tile, pixels(art), 64, 64, art_stride, to_art);
    // No tolerance here: the sample for a pixel must depend on its place in the picture, not on
    // where the tile begins. A position accumulated from the tile's left edge could round
    // differently and show up as a seam.
    EXPECT_EQ(largest_difference(parts, whole), 0);
}

// Sixteen or eight pixels at a time and one by one give the same pixels:
// thin needles (rows shorter than eight), wide cards, art smaller than a
// pixel's neighbourhood, turned and scaled, over a translucent picture, with
// clips that end anywhere.
TEST(AffineBlendTest, SixteenOrEightAtATimeGivesThePixelsOfOneByOne) {
    std::vector<BlendPath> wide_paths;
    // Paths the processor lacks are left out, so the comparison below covers just those it can
    // run.
    for (const BlendPath path : {BlendPath::sixteen_at_a_time, BlendPath::eight_at_a_time})
        if (blend_path_available(path)) wide_paths.push_back(path);
    if (wide_paths.empty()) GTEST_SKIP() << "this processor works one pixel at a time only";
    struct Case {
        int width, height;
        double degrees, scale;
        BlendBox clip;
    };
    // The 3 wide needle at 33 degrees crosses a row in about 3 / cos 33 = 3.6 pixels, too few for
    // a group of eight. The clip from 40 to 61 is 21 pixels wide, which is one group of sixteen
    // and five left over.
    const Case cases[] = {{3, 40, 33, 1.0, {0, 0, 100, 100}},     {7, 60, 118, 0.9, {5, 3, 97, 99}},
                          {24, 80, -71, 1.2, {0, 0, 100, 100}},   {64, 64, 17, 1.0, {13, 7, 61, 90}},
                          {90, 90, 200, 1.05, {0, 0, 100, 100}},  {1, 1, 45, 3.0, {0, 0, 100, 100}},
                          {2, 2, 0, 1.0, {40, 40, 61, 61}},       {50, 9, 90, 0.5, {0, 0, 100, 100}}};
    for (const Case& c : cases) {
        // The bitmap is a square of the longer side, but the blend is told c.width by c.height and
        // so sees just its top left part. That is why art_stride comes from the surface and not
        // from c.width.
        const Image art = rings(std::max(c.width, c.height));
        cairo_matrix_t to_art;
        cairo_matrix_init_translate(&to_art, 50.3, 49.6);
        cairo_matrix_rotate(&to_art, c.degrees * std::numbers::pi / 180);
        cairo_matrix_scale(&to_art, c.scale, c.scale);
        // Dividing by 2.0 keeps the half pixel of odd sizes: a width of 3 is centred on 1.5, not
        // 1.
        cairo_matrix_translate(&to_art, -c.width / 2.0, -c.height / 2.0);
        ASSERT_EQ(cairo_matrix_invert(&to_art), CAIRO_STATUS_SUCCESS);
        Image single = background(100, 100);
        const int stride = cairo_image_surface_get_stride(single.surface()) / 4;
        const int art_stride = cairo_image_surface_get_stride(art.surface()) / 4;
        blend_affine_bilinear(pixels(single), stride, c.clip, pixels(art), c.width, c.height, art_stride, to_art,
                              BlendPath::one_by_one);
        // Without this check a case that misses the clip would pass, as two untouched pictures are
        // equal too.
        EXPECT_GT(largest_difference(single, background(100, 100)), 0) << "nothing drawn";
        for (const BlendPath path : wide_paths) {
            Image wide = background(100, 100);
            blend_affine_bilinear(pixels(wide), stride, c.clip, pixels(art), c.width, c.height, art_stride, to_art,
                                  path);
            EXPECT_EQ(largest_difference(wide, single), 0)
                << c.width << "x" << c.height << " at " << c.degrees << ", path " << static_cast<int>(path);
        }
    }
}

// Art whose picture fills only part of it (a needle in a wide clear bitmap):
// visiting only the target pixels that sample that part gives the pixels of
// visiting them all, turned, scaled and clipped, one at a time or eight.
TEST(AffineBlendTest, OnlyThePartOfTheArtThatIsNotClearIsVisitedWithTheSamePixels) {
    Image art(90, 70);
    const Image inner = rings(30);
    cairo_t* cr = cairo_create(art.surface());
    // Whole-number offsets copy the rings pixel for pixel, into columns 37 to 66 and rows 21 to 50
    // of the otherwise clear bitmap.
    cairo_set_source_surface(cr, inner.surface(), 37, 21);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(art.surface());
    const int art_stride = cairo_image_surface_get_stride(art.surface()) / 4;
    const BlendBox content = art_content(pixels(art), 90, 70, art_stride);
    // The box may be tighter than the 30 by 30 square pasted in, as pixels at its rim can be
    // clear, but it must not reach beyond it or be empty.
    EXPECT_TRUE(content.x0 >= 37 && content.y0 >= 21 && content.x1 <= 67 && content.y1 <= 51 &&
                content.x0 < content.x1 && content.y0 < content.y1)
        << content.x0 << "," << content.y0 << " to " << content.x1 << "," << content.y1;
    // The temporary image lives until the end of this statement, long enough for the call; the box
    // is returned by value.
    const BlendBox none = art_content(pixels(Image(5, 5)), 5, 5, 5);
    EXPECT_FALSE(none.x0 < none.x1) << "a clear art has no content";
    struct Case {
        double degrees, scale;
        BlendBox clip;
    };
    // In the last case the clip cuts through the rings: their centre lands near x 43.8 with a
    // radius of about 15.8, so they begin near x 28 while the clip begins at 40.
    const Case cases[] = {{0, 1.0, {0, 0, 100, 100}}, {33, 1.0, {0, 0, 100, 100}}, {118, 0.7, {5, 3, 97, 99}},
                          {-71, 1.6, {0, 0, 100, 100}}, {200, 1.05, {40, 30, 70, 80}}};
    for (const Case& c : cases) {
        cairo_matrix_t to_art;
        cairo_matrix_init_translate(&to_art, 50.3, 49.6);
        cairo_matrix_rotate(&to_art, c.degrees * std::numbers::pi / 180);
        cairo_matrix_scale(&to_art, c.scale, c.scale);
        // This centres the whole 90 by 70 bitmap, not the rings, whose middle at (52, 36)
        // therefore swings around the turning point.
        cairo_matrix_translate(&to_art, -45, -35);
        ASSERT_EQ(cairo_matrix_invert(&to_art), CAIRO_STATUS_SUCCESS);
        for (const BlendPath path :
             {BlendPath::sixteen_at_a_time, BlendPath::eight_at_a_time, BlendPath::one_by_one}) {
            Image whole = background(100, 100), part = background(100, 100);
            const int stride = cairo_image_surface_get_stride(whole.surface()) / 4;
            blend_affine_bilinear(pixels(whole), stride, c.clip, pixels(art), 90, 70, art_stride, to_art, path);
            // The content box is the sole difference between the two calls. It is given in art
            // pixels, whereas the clip is in picture pixels.
            blend_affine_bilinear(pixels(part), stride, c.clip, pixels(art), 90, 70, art_stride, to_art, path,
                                  &content);
            EXPECT_EQ(largest_difference(whole, part), 0) << "at " << c.degrees;
            EXPECT_GT(largest_difference(part, background(100, 100)), 0) << "nothing drawn at " << c.degrees;
        }
    }
}

// Laying pixels over others gives pixman's OVER to the bit, sixteen at a
// time and one by one: clear, opaque and translucent pixels mixed, in groups
// all clear and all opaque too, rows of every length up to past three groups.
TEST(AffineBlendTest, OverGivesThePixelsOfPixmansOver) {
    // A fixed seed repeats the same pixels on every run with the same C library, so a failure can
    // be reproduced.
    std::srand(7);
    auto pixel = [](int kind) -> std::uint32_t {
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint32_t>(std::rand() % 256);
        std::uint32_t value = alpha << 24;
        // Colours are premultiplied, so no channel may exceed alpha: an alpha of 100 allows 0 to
        // 100, and an alpha of 0 forces all three to 0.
        for (int c = 0; c < 3; ++c) value |= static_cast<std::uint32_t>(std::rand() % (alpha + 1)) << (8 * c);
        return value;
    };
    for (int count = 1; count <= 50; ++count) {
        std::vector<std::uint32_t> source(static_cast<std::size_t>(count)), under(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Runs of sixteen alike (clear, opaque, translucent), then mixed.
            const int kind = count > 32 && i < 16 ? 0 : count > 32 && i < 32 ? 1 : std::rand() % 3;
            source[i] = pixel(kind);
            under[i] = pixel(std::rand() % 3);
        }
        std::vector<std::uint32_t> expected = under;
        // Pixman works directly on the vectors' memory, so the composite writes its result into
        // expected, and the unrefs release the image objects but not the pixels.
        pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, count, 1, source.data(), count * 4);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, count, 1, expected.data(), count * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, count, 1);
        pixman_image_unref(from);
        pixman_image_unref(to);
        for (const BlendPath path : {BlendPath::sixteen_at_a_time, BlendPath::one_by_one}) {
            // The row is blended in place, so each path needs a fresh copy of under.
            std::vector<std::uint32_t> laid = under;
            blend_over_row(laid.data(), source.data(), count, path);
            EXPECT_EQ(laid, expected) << count << " pixels, path " << static_cast<int>(path);
        }
    }
}

TEST(AffineBlendTest, MapsThatAreNotNumbersOrOutOfRangeDrawNothing) {
    const Image art = rings(16);
    const double nan = std::nan("");
    // The fields are xx, yx, xy, yy, x0, y0, and these maps already lead from picture to art. With
    // xx at 1e9, column 3 lands around 3e9, past the range of a 32-bit int as well as far outside
    // the 16 pixel art.
    const cairo_matrix_t maps[] = {{nan, 0, 0, 1, 0, 0}, {1, 0, 0, 1, INFINITY, 0}, {1e9, 0, 0, 1, 0, 0}};
    for (const cairo_matrix_t& map : maps) {
        Image picture = background(20, 20), untouched = background(20, 20);
        blend_affine_bilinear(pixels(picture), cairo_image_surface_get_stride(picture.surface()) / 4, {0, 0, 20, 20},
                              pixels(art), 16, 16, cairo_image_surface_get_stride(art.surface()) / 4, map);
        EXPECT_EQ(largest_difference(picture, untouched), 0);
    }
}

}  // namespace
}  // namespace panelhost
