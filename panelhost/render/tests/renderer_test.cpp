// The renderer on hand-built elements, element states and in-memory bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/core/needle.h"
#include "panelhost/render/renderer.h"
#include "platform/resources.h"

namespace panelhost {
namespace {

using host::ElementKind;

// PNG bytes of a picture drawn with Cairo.
std::vector<unsigned char> png(int width, int height, const std::function<void(cairo_t*)>& draw) {
    // The context is destroyed before the bytes are taken, so the drawing is finished by then.
    // Pixels that draw leaves alone keep what a new Image holds, and the sprite and ring pictures
    // rely on that being clear.
    Image image(width, height);
    cairo_t* cr = cairo_create(image.surface());
    draw(cr);
    cairo_destroy(cr);
    return image.png_bytes();
}

// Returns a painter for png(). The colour is captured by value because the lambda is called after
// fill() has returned and its parameters are gone. Channels run from 0 to 1, as Cairo takes them.
std::function<void(cairo_t*)> fill(double r, double g, double b) {
    return [=](cairo_t* cr) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
    };
}

// A resource directory in memory, as a module carries one.
class Bitmaps {
public:
    // bytes_ and ids_ grow in step, so index i names one bitmap in both. An added bitmap is not
    // listed in the directory until handle() is called again.
    void add(std::uint32_t id, std::vector<unsigned char> bytes) {
        bytes_.push_back(std::move(bytes));
        ids_.push_back(id);
    }
    // Builds the directory and returns its address as an integer. The directory points into this
    // object's own vectors, so the object has to stay alive and in place while the handle is in
    // use. A second call returns the same address with the contents rebuilt.
    std::uintptr_t handle() {
        // Without the clear, a second call would list the earlier bitmaps twice.
        entries_.clear();
        for (std::size_t i = 0; i < ids_.size(); ++i)
            entries_.push_back({ids_[i], "BITMAP", bytes_[i].data(), bytes_[i].size()});
        // The pointer to the entries is taken only after the last push_back, since growth can move
        // the array.
        directory_ = {platform::resource_directory_magic, static_cast<std::uint32_t>(entries_.size()), entries_.data()};
        return reinterpret_cast<std::uintptr_t>(&directory_);
    }

private:
    std::vector<std::vector<unsigned char>> bytes_;
    std::vector<std::uint32_t> ids_;
    std::vector<platform::Resource> entries_;
    platform::ResourceDirectory directory_{};
};

// Draws elements (with their states) on a transparent canvas.
Image draw(Renderer& renderer, std::uintptr_t handle, const std::vector<host::ElementHeader*>& elements,
           const std::vector<ElementState>& states, int width = 100, int height = 100,
           Lighting lighting = {}, std::optional<std::uint32_t> background = std::nullopt) {
    Image canvas(width, height);
    cairo_t* cr = cairo_create(canvas.surface());
    if (background) {
        cairo_set_source_rgb(cr, (*background >> 16 & 0xFF) / 255.0, (*background >> 8 & 0xFF) / 255.0,
                             (*background & 0xFF) / 255.0);
        cairo_paint(cr);
    }
    renderer.draw_elements(cr, {elements, states, handle}, lighting);
    // A Cairo context keeps its first error and ignores drawing calls after it. This one check
    // therefore catches a bad matrix or surface from an element anywhere in the list, even when
    // the pixels a test looks at happen to be right.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    return canvas;
}

// Builds the state an element has when nothing has acted on it, from its header alone. Angle,
// offsets, rotation, text and the chosen icon image stay as ElementState sets them up, so a test
// that needs them fills them in afterwards.
ElementState state_for(const host::ElementHeader& element) {
    ElementState state;
    state.kind = element.kind;
    state.image_id = element.image_id;
    state.image_flags = element.image_flags;
    state.hidden = (element.image_flags & host::image_flags::hidden) != 0;
    return state;
}

// The margins let a slightly blended pixel still count as red. is_empty has no margin: a trace of
// alpha counts as drawn.
bool is_red(Image::Pixel p) { return p.alpha > 200 && p.red > 200 && p.green < 60 && p.blue < 60; }
bool is_empty(Image::Pixel p) { return p.alpha == 0; }

// Finds the pixel at a distance from a centre, with degrees running clockwise from straight up.
// The cosine is subtracted because y grows downwards. From (50, 50), 90 degrees and 36 px give
// (86, 50); 225 degrees and 36 px give (25, 75).
std::pair<int, int> along(double cx, double cy, double degrees, double distance) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {static_cast<int>(std::lround(cx + distance * std::sin(a))),
            static_cast<int>(std::lround(cy - distance * std::cos(a)))};
}

class RendererTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests can reuse a bitmap id for different
    // pictures: 70 is red in one test and white in another.
    Renderer renderer;
    Bitmaps bitmaps;
};

// ---------------------------------------------------------------------------
// Needles

struct NeedleCase {
    const char* name;
    // A row pairs a tip position on the canvas with the value that puts the needle there.
    std::vector<host::NeedleRow> rows;  // empty: the value is the angle
    double value;
    host::Point tip;  // where the table (or the angle) puts the tip, 40 px from (50, 50)
};

// Takes a value through the same steps for each case: angles for the rows, an angle for the value,
// then a picture. It checks the picture against the expected tip position, not against the
// computed angle, so a mistake in either the table maths or the drawing shows up.
TEST_F(RendererTest, NeedleTipLandsOnThePointItsTableGives) {
    // A 40 x 6 needle drawn pointing right, pivot at its left end; and the
    // same needle drawn pointing up for needles without a table.
    bitmaps.add(10, png(40, 6, fill(1, 0, 0)));
    // The bitmap and pivot have to match. The right-pointing needle turns about (0, 3), the middle
    // of its left end, and the upright one about (3, 40), the middle of its bottom end.
    bitmaps.add(11, png(6, 40, fill(1, 0, 0)));
    const std::uintptr_t handle = bitmaps.handle();

    // Halfway: the rows point up (0 degrees) and right (90), so value 50 of 100 gives 45 degrees,
    // and 40 px along that is (78, 22). Over the top: the rows point left (270) and down (180),
    // and the sweep goes clockwise through 270 degrees. Value 100 of 300 is a third of it, 90
    // degrees on from left, which is straight up at (50, 10). The short way round would put the
    // tip at the lower left.
    const std::vector<NeedleCase> cases = {
        {"first row", {{{50, 10}, 0}, {{90, 50}, 100}}, 0, {50, 10}},
        {"last row", {{{50, 10}, 0}, {{90, 50}, 100}}, 100, {90, 50}},
        {"halfway turns half the span", {{{50, 10}, 0}, {{90, 50}, 100}}, 50, {78, 22}},
        {"lower left to lower right over the top", {{{10, 50}, 0}, {{50, 90}, 300}}, 100, {50, 10}},
        {"ends down", {{{10, 50}, 0}, {{50, 90}, 300}}, 300, {50, 90}},
        {"descending table", {{{50, 90}, 10}, {{10, 50}, 0}}, 10, {50, 90}},
        {"no table: 90 degrees is right", {}, 90, {90, 50}},
        {"no table: 225 degrees is lower left", {}, 225, {22, 78}},
    };
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so each gets its own copy of the rows. The element holds a pointer
        // into that copy, which must neither grow nor go away before the draw.
        std::vector<host::NeedleRow> rows = c.rows;
        host::NeedleElement needle{
            .header = {.kind = ElementKind::needle, .image_id = rows.empty() ? 11u : 10u, .position = {50, 50},
                       .image_flags = 0x4083},
            .pivot = rows.empty() ? host::Point{3, 40} : host::Point{0, 3},
            .table = rows.empty() ? nullptr : rows.data(),
            .row_count = static_cast<std::uint32_t>(rows.size()),
        };
        // Tip positions become angles about the needle's position here, so this has to come before
        // needle_angle. With no rows, needle_angle gives the value back as the angle.
        derive_row_angles(needle.header.position, rows);
        ElementState state = state_for(needle.header);
        state.angle = normalize_degrees(needle_angle(rows, c.value));

        const Image picture = draw(renderer, handle, {&needle.header}, {state});
        // Samples three points on the line through the pivot. For a tip at (90, 50) they are (86,
        // 50), inside the 40 px needle, (95, 50), past its end, and (30, 50), behind the pivot.
        // The last one catches a needle turned by half a circle, and 180 can be added without
        // wrapping because sine and cosine repeat.
        const double direction = direction_degrees({50, 50}, c.tip);
        const auto [near_x, near_y] = along(50, 50, direction, 36);
        const auto [beyond_x, beyond_y] = along(50, 50, direction, 45);
        const auto [back_x, back_y] = along(50, 50, direction + 180, 20);
        EXPECT_TRUE(is_red(picture.pixel(near_x, near_y))) << "no needle just inside " << c.tip.x << "," << c.tip.y;
        EXPECT_TRUE(is_empty(picture.pixel(beyond_x, beyond_y))) << "needle reaches past its tip";
        EXPECT_TRUE(is_empty(picture.pixel(back_x, back_y))) << "needle drawn the wrong way round";
    }
}

// The needle comes first in the list on purpose. If its NaN angle reached Cairo as a matrix, the
// context would go into error and the static image after it would be lost too.
TEST_F(RendererTest, NeedleWithoutUsableAngleDrawsNothingAndLaterElementsStillDraw) {
    bitmaps.add(10, png(40, 6, fill(1, 0, 0)));
    bitmaps.add(20, png(10, 10, fill(1, 0, 0)));
    const std::uintptr_t handle = bitmaps.handle();
    host::NeedleElement needle{.header = {.kind = ElementKind::needle, .image_id = 10, .position = {50, 50}},
                               .pivot = {0, 3}};
    host::StaticElement after{.header = {.kind = ElementKind::static_image, .image_id = 20, .position = {0, 0},
                                         .image_flags = 0x3}};
    ElementState needle_state = state_for(needle.header);
    needle_state.angle = std::nan("");
    const Image picture = draw(renderer, handle, {&needle.header, &after.header}, {needle_state, state_for(after.header)});
    // A needle drawn upwards would cover (50, 40), and one drawn as its bitmap lies would cover
    // (70, 50), so both likely fallbacks for a bad angle are ruled out.
    EXPECT_TRUE(is_empty(picture.pixel(50, 40)));
    EXPECT_TRUE(is_empty(picture.pixel(70, 50)));
    EXPECT_TRUE(is_red(picture.pixel(5, 5)));
}

// ---------------------------------------------------------------------------
// Hidden elements, missing bitmaps, transparency

TEST_F(RendererTest, HiddenElementLeavesNoPixelsButItsChildrenStillDraw) {
    // The parent's bitmap is as large as the canvas, so a leak from it anywhere adds to the count
    // below.
    bitmaps.add(20, png(100, 100, fill(1, 0, 0)));
    bitmaps.add(21, png(10, 10, fill(1, 0, 0)));
    const std::uintptr_t handle = bitmaps.handle();
    host::StaticElement child{.header = {.kind = ElementKind::static_image, .image_id = 21, .position = {80, 80},
                                         .image_flags = 0x3}};
    host::StaticElement parent{.header = {.kind = ElementKind::static_image, .image_id = 20,
                                          .image_flags = 0x3 | host::image_flags::hidden}};
    // Parent and child go in as a flat list, each with its own state. Hiding the parent therefore
    // has to skip that one element and not end the drawing or carry over to the next.
    const Image picture = draw(renderer, handle, {&parent.header, &child.header},
                               {state_for(parent.header), state_for(child.header)});
    int drawn = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (!is_empty(picture.pixel(x, y))) ++drawn;
    EXPECT_EQ(drawn, 100) << "only the child's 10 x 10 pixels may show";
    EXPECT_TRUE(is_red(picture.pixel(85, 85)));

    // Hidden in the state alone (as the host reports a callback hiding it).
    ElementState hidden = state_for(child.header);
    // The header's flag stays clear here, so the renderer has to go by the state to leave the
    // element out.
    hidden.hidden = true;
    const Image none = draw(renderer, handle, {&child.header}, {hidden});
    EXPECT_TRUE(is_empty(none.pixel(85, 85)));
}

TEST_F(RendererTest, MissingBitmapIsSkipped) {
    bitmaps.add(21, png(10, 10, fill(1, 0, 0)));
    const std::uintptr_t handle = bitmaps.handle();
    // Id 99 is not in the directory. The element has no position set and sits at (0, 0), so
    // something drawn in its place would show at (5, 5).
    host::StaticElement missing{.header = {.kind = ElementKind::static_image, .image_id = 99, .image_flags = 0x3}};
    host::StaticElement present{.header = {.kind = ElementKind::static_image, .image_id = 21, .position = {20, 20},
                                           .image_flags = 0x3}};
    const Image picture = draw(renderer, handle, {&missing.header, &present.header},
                               {state_for(missing.header), state_for(present.header)});
    EXPECT_TRUE(is_empty(picture.pixel(5, 5)));
    EXPECT_TRUE(is_red(picture.pixel(25, 25)));
}

// Draws one bitmap with two flag values that differ only in bit 0x1. The ring has to be red both
// times, and only the clear middle may change.
TEST_F(RendererTest, TransparentFlagDecidesWhetherClearPixelsShowBlack) {
    // A red ring with a clear middle.
    bitmaps.add(30, png(20, 20, [](cairo_t* cr) {
                    cairo_set_source_rgb(cr, 1, 0, 0);
                    cairo_rectangle(cr, 0, 0, 20, 20);
                    // The negative height makes this rectangle run the opposite way round to the
                    // outer one. Under Cairo's default winding rule the two cancel where they
                    // overlap, which leaves a hole from (5, 5) to (15, 15). With a height of +10
                    // from y 5 the square would be solid.
                    cairo_rectangle(cr, 5, 15, 10, -10);
                    cairo_fill(cr);
                }));
    const std::uintptr_t handle = bitmaps.handle();
    host::StaticElement image{.header = {.kind = ElementKind::static_image, .image_id = 30, .position = {10, 10}}};
    for (const std::uint32_t flags : {0x3u, 0x2u}) {
        image.header.image_flags = flags;
        const Image picture = draw(renderer, handle, {&image.header}, {state_for(image.header)});
        EXPECT_TRUE(is_red(picture.pixel(11, 11)));
        // The bitmap sits at (10, 10), so canvas pixel (20, 20) is its pixel (10, 10), in the
        // middle of the hole, and (11, 11) above is on the ring.
        const Image::Pixel middle = picture.pixel(20, 20);
        if (flags & host::image_flags::transparent) {
            EXPECT_TRUE(is_empty(middle));
        } else {
            // Without the flag the hole is opaque black, not see-through, so both the alpha and
            // the colour are checked.
            EXPECT_EQ(middle.alpha, 255);
            EXPECT_EQ(middle.red + middle.green + middle.blue, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Icons

TEST_F(RendererTest, IconDrawsTheImageTheHostChose) {
    bitmaps.add(600, png(10, 10, fill(1, 0, 0)));
    bitmaps.add(601, png(10, 10, fill(0, 1, 0)));
    bitmaps.add(602, png(10, 10, fill(0, 0, 1)));
    const std::uintptr_t handle = bitmaps.handle();
    // The header keeps image id 600 in all the cases. Green and blue can therefore only come from
    // the state's image_drawn, and an empty image_drawn means no picture at all, not a fall back
    // to the header's id.
    host::IconElement icon{.header = {.kind = ElementKind::icon, .image_id = 600, .position = {40, 40},
                                      .image_flags = 0x3},
                           .image_count = 3};
    struct Case {
        std::optional<std::uint32_t> drawn;
        Image::Pixel expected;
    };
    const std::vector<Case> cases = {
        {600, {255, 0, 0, 255}}, {601, {0, 255, 0, 255}}, {602, {0, 0, 255, 255}}, {std::nullopt, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        ElementState state = state_for(icon.header);
        state.image_drawn = c.drawn;
        const Image::Pixel p = draw(renderer, handle, {&icon.header}, {state}).pixel(45, 45);
        EXPECT_EQ(p.red, c.expected.red);
        EXPECT_EQ(p.green, c.expected.green);
        EXPECT_EQ(p.blue, c.expected.blue);
        EXPECT_EQ(p.alpha, c.expected.alpha);
    }
}

// ---------------------------------------------------------------------------
// Sprites, sliders, moving images

// The channels move the texture under the window: the picture turns and
// slides the other way.
TEST_F(RendererTest, SpriteTurnsAboutItsTextureCentreAndMovesAlongItsOwnAxes) {
    // 40 x 40, clear, with a red mark at its top centre.
    bitmaps.add(40, png(40, 40, [](cairo_t* cr) {
                    cairo_set_source_rgb(cr, 1, 0, 0);
                    // The mark's centre is (20, 3), 17 px above the texture's centre at (20, 20).
                    // That 17 is the distance behind the expected points below.
                    cairo_rectangle(cr, 17, 0, 6, 6);
                    cairo_fill(cr);
                }));
    const std::uintptr_t handle = bitmaps.handle();
    // The texture's centre lands on (50, 50), so at rest the 40 px picture covers 30 to 70 both
    // ways.
    host::SpriteElement sprite{.header = {.kind = ElementKind::sprite, .image_id = 40, .position = {30, 30},
                                          .image_flags = 0x4083},
                               .texture_centre = {50, 50}};
    struct Case {
        const char* name;
        double rotation, offset_x, offset_y;
        host::Point mark;
    };
    // Half-turn case: the turn takes the mark from 17 px above the centre to 17 px below it, (50,
    // 67). An x offset of 10 would slide an unturned picture left, but the picture's left now
    // points right on the canvas, so the mark ends at (60, 67). In the quarter-turn case the
    // picture's up points left, so the y offset takes the mark from x 33 to x 23.
    const std::vector<Case> cases = {
        {"at rest", 0, 0, 0, {50, 33}},
        {"a rotation of 90 turns the picture a quarter counter-clockwise", 90, 0, 0, {33, 50}},
        {"a y offset of 10 slides it up", 0, 0, 10, {50, 23}},
        {"a y offset of 10 after a quarter turn slides it along its own axis", 90, 0, 10, {23, 50}},
        {"an x offset of 10 after a half turn", 180, 10, 0, {60, 67}},
        {"a clockwise rotation", -90, 0, 0, {67, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElementState state = state_for(sprite.header);
        state.rotation = c.rotation;
        state.offset_x = c.offset_x;
        state.offset_y = c.offset_y;
        const Image picture = draw(renderer, handle, {&sprite.header}, {state});
        EXPECT_TRUE(is_red(picture.pixel(c.mark.x, c.mark.y)));
        // The case at rest has its mark here, so it is left out. In the others this catches a mark
        // drawn both at the old place and at the new one.
        if (c.mark.x != 50 || c.mark.y != 33) {
            EXPECT_TRUE(is_empty(picture.pixel(50, 33))) << "mark left at rest";
        }
    }
    // Texture scale stretches the sprite about its centre: half height puts the mark 8.5 px closer.
    sprite.texture_scale_y = 0.5f;
    const Image squashed = draw(renderer, handle, {&sprite.header}, {state_for(sprite.header)});
    // At half height the mark spans y 40 to 43 instead of 30 to 36. Row 42 is inside the new span,
    // and row 34 was inside the old one only.
    EXPECT_TRUE(is_red(squashed.pixel(50, 42)));
    EXPECT_TRUE(is_empty(squashed.pixel(50, 34)));
    // A zero scale draws nothing rather than breaking the drawing.
    sprite.texture_scale_x = 0.0f;
    // Cairo puts a context into error when given a matrix that cannot be inverted, which a zero
    // scale makes. The status check inside draw() would fail then, so the zero has to be caught
    // before it reaches Cairo.
    const Image flat = draw(renderer, handle, {&sprite.header}, {state_for(sprite.header)});
    EXPECT_TRUE(is_empty(flat.pixel(50, 42)));
}

// A slider moves the same way as its offsets, unlike the sprite above. From (10, 10), offsets of
// 20 and 5 put the 10 px image at x 30 to 40 and y 15 to 25.
TEST_F(RendererTest, SliderMovesByItsOffsetsAndStaysInsideItsWindow) {
    bitmaps.add(50, png(10, 10, fill(1, 0, 0)));
    bitmaps.add(51, png(20, 20, fill(0, 0, 0)));  // the window
    const std::uintptr_t handle = bitmaps.handle();
    host::SliderElement slider{.header = {.kind = ElementKind::slider, .image_id = 50, .position = {10, 10},
                                          .image_flags = 0x4083}};
    ElementState state = state_for(slider.header);
    state.offset_x = 20;
    state.offset_y = 5;
    Image picture = draw(renderer, handle, {&slider.header}, {state});
    EXPECT_TRUE(is_red(picture.pixel(35, 20)));
    EXPECT_TRUE(is_empty(picture.pixel(15, 15)));

    // Seen through a window at (25, 10) of 20 x 20: only the part inside shows.
    slider.window_image_id = 51;
    slider.window_position = {25, 10};
    state.offset_x = 10;  // image spans x 20..30
    picture = draw(renderer, handle, {&slider.header}, {state});
    EXPECT_TRUE(is_red(picture.pixel(27, 18)));
    EXPECT_TRUE(is_empty(picture.pixel(22, 18)));
}

// Covers both uses of a mask: a strip longer than its mask, where the offset picks a cell, and a
// small picture moving inside a longer mask. The mask stays at the element's position while the
// picture moves against the sign of the offset.
TEST_F(RendererTest, MovingImageShowsTheCellItsOffsetBringsUnderTheMask) {
    // A drum strip of three 10-pixel cells (red, green, blue) and a one-cell mask.
    bitmaps.add(60, png(10, 30, [](cairo_t* cr) {
                    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                    for (int i = 0; i < 3; ++i) {
                        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
                        cairo_rectangle(cr, 0, i * 10, 10, 10);
                        cairo_fill(cr);
                    }
                }));
    bitmaps.add(61, png(10, 10, fill(1, 1, 1)));
    const std::uintptr_t handle = bitmaps.handle();
    host::MovingImageElement drum{.header = {.kind = ElementKind::moving_image, .image_id = 60, .position = {20, 20},
                                             .image_flags = 0x83},
                                  .mask_id = 61};
    for (int cell = 0; cell < 3; ++cell) {
        ElementState state = state_for(drum.header);
        // An offset of 10 lifts the strip from y 20 to y 10, which brings the green cell to y 20
        // to 30, under the mask. The red cell is then at 10 to 20 and the blue one at 30 to 40,
        // where the samples at y 15 and y 35 have to find nothing.
        state.offset_y = cell * 10;
        const Image picture = draw(renderer, handle, {&drum.header}, {state});
        const Image::Pixel p = picture.pixel(25, 25);
        EXPECT_EQ(p.red, cell == 0 ? 255 : 0);
        EXPECT_EQ(p.green, cell == 1 ? 255 : 0);
        EXPECT_EQ(p.blue, cell == 2 ? 255 : 0);
        EXPECT_TRUE(is_empty(picture.pixel(25, 15)));
        EXPECT_TRUE(is_empty(picture.pixel(25, 35)));
    }

    // A lever head travelling inside a taller companion mask: a negative
    // offset moves it down the mask, and nothing shows outside the mask.
    bitmaps.add(70, png(10, 10, fill(1, 0, 0)));
    bitmaps.add(71, png(10, 30, fill(1, 1, 1)));
    // The directory built earlier lists only ids 60 and 61, so it has to be rebuilt before the
    // lever can find its two bitmaps.
    const std::uintptr_t lever_handle = bitmaps.handle();
    host::MovingImageElement lever{.header = {.kind = ElementKind::moving_image, .image_id = 70, .position = {20, 20},
                                              .image_flags = 0x3},
                                   .mask_id = 71};
    ElementState lever_state = state_for(lever.header);
    // Minus 20 moves the head from y 20 down to y 40 to 50, the last 10 px of the mask, which
    // covers y 20 to 50. Minus 30 puts it at 50 to 60, wholly outside.
    lever_state.offset_y = -20;
    const Image down = draw(renderer, lever_handle, {&lever.header}, {lever_state});
    EXPECT_TRUE(is_red(down.pixel(25, 45)));
    EXPECT_TRUE(is_empty(down.pixel(25, 25)));
    lever_state.offset_y = -30;  // past the end of the mask: clipped away
    EXPECT_TRUE(is_empty(draw(renderer, lever_handle, {&lever.header}, {lever_state}).pixel(25, 52)));
}

// ---------------------------------------------------------------------------
// Strings

struct InkBox {
    // The start values lie outside the canvas on the far sides, so the first ink pixel replaces
    // all four. With no ink, right stays at -1, which is what any() tests. The centres and edges
    // mean nothing until any() is true.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
    // The edges are inclusive pixel numbers, so 1 is added to get the far side of the last pixel.
    // Ink from 90 to 109 covers 90 to 110 and has its centre at 100.
    double centre_x() const { return (left + right + 1) / 2.0; }
    double centre_y() const { return (top + bottom + 1) / 2.0; }
};

// Finds the smallest box around the bright pixels. Red alone is enough to tell white text from a
// black or clear ground, and the limit of 100 drops the faint edges of smoothed letters. The night
// test for text also depends on this limit.
InkBox ink(const Image& picture) {
    InkBox box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y).red > 100) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class StringTest : public RendererTest {
protected:
    // White Arial text on black in the box (20, 10) 160 x 30.
    Image text(const std::string& shown, std::uint32_t max_length, std::uint32_t draw_flags,
               std::uint32_t image_flags = 0x2, Lighting lighting = {}, const char* font = "Arial") {
        // No directory is needed for a string, so the handle passed below is 0. The default image
        // flags fill the box with opaque black, which ink() does not count.
        host::StringElement string{.header = {.kind = ElementKind::string, .position = {20, 10},
                                              .image_flags = image_flags},
                                   .size = {160, 30},
                                   .text_colour = 0xFFFFFF,
                                   .background_colour = 0x000000,
                                   .draw_flags = draw_flags,
                                   .max_length = max_length};
        // The font name goes into a fixed array in the element. snprintf cuts a name that is too
        // long and still ends it with a zero.
        std::snprintf(string.font, sizeof(string.font), "%s", font);
        ElementState state = state_for(string.header);
        state.text = shown;
        return draw(renderer, 0, {&string.header}, {state}, 200, 50, lighting);
    }
};

TEST_F(StringTest, FontsComeFromTheProjectsOwnConfiguration) {
    // Stops here if the configuration did not load, since the file names below would then say
    // nothing about it. The names asked for and the files found differ: a request for Arial has to
    // end at a LiberationSans file. The positions and sizes checked in the other string tests
    // depend on those fonts.
    ASSERT_TRUE(renderer.fonts_loaded());
    EXPECT_NE(renderer.font_file("Quartz").find("DSEG7"), std::string::npos) << renderer.font_file("Quartz");
    EXPECT_NE(renderer.font_file("Arial").find("LiberationSans"), std::string::npos) << renderer.font_file("Arial");
    EXPECT_NE(renderer.font_file("Courier New").find("LiberationMono"), std::string::npos)
        << renderer.font_file("Courier New");
}

TEST_F(StringTest, TextSitsInItsBoxAsTheDrawFlagsSay) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        double expected_left, expected_centre, expected_right;  // one of them is checked (NaN: not)
    };
    const double none = std::nan("");
    // The three flag values share 0x24 and differ in the low two bits: 1 centres, 0 goes left and
    // 2 goes right. The box runs from x 20 to 180, which gives the expected 20, 100 and 180.
    const std::vector<Case> cases = {
        {"centred both ways, single line (0x25)", 0x25, none, 100.0, none},
        {"left (0x24)", 0x24, 20.0, none, none},
        {"right (0x26)", 0x26, none, none, 180.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InkBox box = ink(text("HUH", 7, c.flags));
        ASSERT_TRUE(box.any());
        // NaN compares unequal even to itself, so isnan is needed to tell which column a case
        // fills in.
        if (!std::isnan(c.expected_centre)) {
            EXPECT_NEAR(box.centre_x(), c.expected_centre, 2.0);
        }
        if (!std::isnan(c.expected_left)) {
            EXPECT_NEAR(box.left, c.expected_left, 3.0);
        }
        if (!std::isnan(c.expected_right)) {
            EXPECT_NEAR(box.right + 1, c.expected_right, 3.0);
        }
        // Inside the box and about its middle vertically.
        EXPECT_GE(box.top, 10);
        EXPECT_LE(box.bottom, 39);
        // The box spans y 10 to 40 with its middle at 25. The slack of 6 px allows for capitals
        // not sitting at the exact middle of their line.
        EXPECT_NEAR(box.centre_y(), 25.0, 0.2 * 30);
    }
}

// An 8 lights all seven segments, so the ink box is the full size of the digits. In a box 30 px
// high they have to be more than 18 and less than 24 px tall, which leaves a margin above and
// below.
TEST_F(StringTest, SevenSegmentReadoutDigitsKeepAMarginInTheirBox) {
    const InkBox digits = ink(text("88", 2, 0x25, 0x2, {}, "Quartz"));
    ASSERT_TRUE(digits.any());
    const double height = digits.bottom - digits.top + 1;
    EXPECT_GT(height, 0.6 * 30);
    EXPECT_LT(height, 0.8 * 30);
    EXPECT_NEAR(digits.centre_y(), 25.0, 2.0);
    EXPECT_NEAR(digits.centre_x(), 100.0, 2.0);
}

TEST_F(StringTest, TextIsCutToItsMaximumLength) {
    const Image cut = text("ABCDEFGHIJ", 4, 0x25);
    const Image four = text("ABCD", 4, 0x25);
    const Image five = text("ABCDE", 5, 0x25);
    // Comparing the encoded pictures asks for identical pixels: the cut text must look as if the
    // rest had never been there, also in where it is centred. The five-letter picture shows that
    // the comparison can tell one more letter apart.
    EXPECT_EQ(cut.png_bytes(), four.png_bytes());
    EXPECT_NE(cut.png_bytes(), five.png_bytes());
    EXPECT_LT(ink(cut).right - ink(cut).left, ink(five).right - ink(five).left);
}

TEST_F(StringTest, BackgroundFillsTheBoxUnlessTransparent) {
    // The text is empty, so what shows at (25, 15) can only be the background. The point (10, 5)
    // lies outside the box and has to stay clear even when the box is filled.
    const Image filled = text("", 4, 0x25, 0x2);
    EXPECT_EQ(filled.pixel(25, 15).alpha, 255);
    EXPECT_TRUE(is_empty(filled.pixel(10, 5)));
    const Image clear = text("", 4, 0x25, 0x3);
    EXPECT_TRUE(is_empty(clear.pixel(25, 15)));
}

// ---------------------------------------------------------------------------
// Lighting

TEST_F(RendererTest, NightDarkensUnlitElementsAndLeavesBrightOnes) {
    bitmaps.add(70, png(10, 10, fill(1, 1, 1)));
    const std::uintptr_t handle = bitmaps.handle();
    enum class Look { white, dark, glowing };
    struct Case {
        const char* name;
        std::uint32_t flags;
        Lighting lighting;
        Look expected;
    };
    const Lighting day{};
    const Lighting night_dark{.night = true, .panel_lights = false};
    const Lighting night_lit{.night = true, .panel_lights = true};
    // Read against the plain 0x3 cases, adding 0x4 keeps an element white at night, and adding
    // 0x4000 makes it glow, but only while the panel lights are on. With both bits, bright wins:
    // the element stays fully white and does not take the glow.
    const std::vector<Case> cases = {
        {"day, unlit overlay", 0x3, day, Look::white},
        {"day, panel-lit dial", 0x4003, day, Look::white},
        {"night, unlit overlay", 0x3, night_dark, Look::dark},
        {"night, unlit overlay under panel lights", 0x3, night_lit, Look::dark},
        {"night, panel-lit dial, lights off", 0x4003, night_dark, Look::dark},
        {"night, panel-lit dial, lights on", 0x4003, night_lit, Look::glowing},
        {"night, bright lamp", 0x7, night_dark, Look::white},
        {"night, bright and panel-lit", 0x4007, night_lit, Look::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::StaticElement image{.header = {.kind = ElementKind::static_image, .image_id = 70, .image_flags = c.flags}};
        const Image::Pixel p = draw(renderer, handle, {&image.header}, {state_for(image.header)}, 10, 10, c.lighting).pixel(5, 5);
        // Lighting may change the colour but not the opacity. The check comes before the colour is
        // judged because a pixel that was not drawn is dark as well and would pass as Look::dark.
        ASSERT_EQ(p.alpha, 255);
        switch (c.expected) {
            case Look::white:
                EXPECT_EQ(p.red + p.green + p.blue, 3 * 255);
                break;
            case Look::dark:
                // The limits for dark and glowing lie far apart, below 64 and above 150, so the
                // exact strength of the lighting can be tuned without touching the test. Glowing
                // also has to fall short of full white, or it could not be told from a bright
                // element.
                EXPECT_LT(std::max({p.red, p.green, p.blue}), 64);
                break;
            case Look::glowing:
                EXPECT_GT(p.red, 150);
                EXPECT_LT(p.red + p.green + p.blue, 3 * 255);
                break;
        }
    }
}

// The two draws differ only in the 0x4 bit of the image flags. White text is 255 in red, so ink()
// finding nothing means it was dimmed to 100 or less, while the bright readout has to stay above
// that.
TEST_F(StringTest, NightDimsUnlitTextButNotBrightReadouts) {
    const Lighting night{.night = true, .panel_lights = false};
    const InkBox unlit = ink(text("888", 3, 0x25, 0x2, night));
    EXPECT_FALSE(unlit.any()) << "unlit white text should be dimmed below half brightness";
    const InkBox bright = ink(text("888", 3, 0x25, 0x6, night));
    EXPECT_TRUE(bright.any());
}

}  // namespace
}  // namespace panelhost
