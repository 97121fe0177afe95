// The traffic display draws each refresh as one picture: its calls are kept
// and carried out together, and a picture that repeats the last one over the
// pixels it left unchanged is not carried out again. Whatever it skips, the
// pixels and the count of drawing calls are those of drawing every call at once.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/drawing.h"

namespace {

using namespace platform::drawing;

// A 192 x 192 surface set up as the traffic display sets up its screen.
struct Screen {
    Screen() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 192, 192);
        context.width = context.height = 192;
        context.stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(surface));
        context.pixels = cairo_image_surface_get_data(surface);
        graphics = Graphics::from_context(&context);
        graphics->scale_transform(1.92f, 1.92f);
        graphics->set_smoothing_mode(SmoothingMode::anti_alias);
        graphics->set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
        graphics->translate_transform(50.0f, 50.0f);
        graphics->set_clip_ellipse({-50.0f, -50.0f, 100.0f, 100.0f});
    }
    ~Screen() {
        graphics.reset();
        cairo_surface_destroy(surface);
    }
    bool same_pixels(const Screen& other) const {
        return std::memcmp(context.pixels, other.context.pixels, std::size_t{context.stride} * context.height) == 0;
    }

    cairo_surface_t* surface = nullptr;
    DrawingContext context{};
    std::unique_ptr<Graphics> graphics;
};

// One refresh: the black screen, aircraft symbols with labels (moved by
// `shift`), a ring and spokes over them; only the screen when unpowered.
void refresh(Graphics& graphics, double shift, bool powered) {
    const Pen pen(rgb(0, 255, 0), 0.5f);
    const SolidBrush green(rgb(0, 255, 0));
    const Font font("Courier New", 3.0f, FontStyle::regular, Unit::point);
    graphics.fill_rectangle(SolidBrush(rgb(0, 0, 0)), {-50.0f, -50.0f, 100.0f, 100.0f});
    if (!powered) return;
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.37 + shift;
        const auto x = static_cast<float>(std::sin(a) * (5 + i * 0.8));
        const auto y = static_cast<float>(-std::cos(a) * (5 + i * 0.8));
        const Pen symbol(i % 7 == 0 ? rgb(255, 0, 0) : rgb(255, 255, 255), 0.5f);
        graphics.draw_ellipse(symbol, {x - 1.5f, y - 1.5f, 3.0f, 3.0f});
        graphics.draw_line(symbol, {x, y}, {x + 3.0f, y - 2.0f});
        char label[8];
        std::snprintf(label, sizeof label, "%+03d", i - 30);
        graphics.draw_string(label, font, {x + 2.0f, y - 2.25f}, green);
    }
    graphics.draw_ellipse(pen, {-33.0f, -33.0f, 66.0f, 66.0f});
    graphics.draw_string("10 NM", font, {34.0f, 1.0f}, green);
    graphics.draw_line(pen, {0.0f, -50.0f}, {0.0f, 50.0f});
    graphics.draw_line(pen, {-50.0f, -50.0f}, {50.0f, 50.0f});
}

TEST(DrawingPictures, SkippedRepeatsLeaveThePixelsOfDrawingEveryCall) {
    Screen pictures, at_once;
    struct Phase {
        const char* what;
        int refreshes;
        bool moving, powered;
    };
    // Long enough still for the rim of the round clip to stop changing, so
    // that repeats are skipped; then moving, unpowered, and still again.
    const Phase phases[] = {
        {"still", 220, false, true}, {"moving", 20, true, true}, {"unpowered", 200, false, false},
        {"still again", 200, false, true},
    };
    double shift = 0.0;
    for (const Phase& phase : phases) {
        for (int n = 0; n < phase.refreshes; ++n) {
            if (phase.moving) shift += 0.01;
            pictures.graphics->begin_picture();
            refresh(*pictures.graphics, shift, phase.powered);
            pictures.graphics->end_picture();
            refresh(*at_once.graphics, shift, phase.powered);
            ASSERT_TRUE(pictures.same_pixels(at_once)) << phase.what << ", refresh " << n;
            ASSERT_EQ(pictures.context.operations, at_once.context.operations) << phase.what;
        }
    }
    // A picture settled, then moved by the transform: drawn again where it now lies.
    for (Screen* screen : {&pictures, &at_once}) screen->graphics->translate_transform(2.0f, 0.0f);
    pictures.graphics->begin_picture();
    refresh(*pictures.graphics, shift, true);
    pictures.graphics->end_picture();
    refresh(*at_once.graphics, shift, true);
    EXPECT_TRUE(pictures.same_pixels(at_once));
    // Pixels changed by someone else are drawn over again, not taken as unchanged.
    for (Screen* screen : {&pictures, &at_once}) screen->context.pixels[96 * screen->context.stride + 4 * 3] ^= 0x40;
    pictures.graphics->begin_picture();
    refresh(*pictures.graphics, shift, true);
    pictures.graphics->end_picture();
    refresh(*at_once.graphics, shift, true);
    EXPECT_TRUE(pictures.same_pixels(at_once));
}

}  // namespace
