// A renderer that keeps its gauges drawn from frame to frame draws exactly
// what a fresh renderer draws from nothing, whatever changed in between:
// values, lamps, lighting, scale, windows opened and closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>

#include "panelhost/render/panel_config.h"
#include "panelhost/render/renderer.h"
#include "platform/drawing.h"
#include "panelhost/testing/gauge_test.h"

namespace panelhost {
namespace {

// The first row where two pictures differ, or -1 when they are the same.
int first_different_row(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 0;
    // Cairo may still hold drawing that has not reached the pixel memory, so both surfaces are
    // flushed before their bytes are read directly.
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    // Each surface has its own stride, since cairo may pad rows. Only width * 4 bytes of a row are
    // compared, so padding never counts as a difference.
    const int stride_a = cairo_image_surface_get_stride(a.surface());
    const int stride_b = cairo_image_surface_get_stride(b.surface());
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(cairo_image_surface_get_data(a.surface()) + y * stride_a,
                        cairo_image_surface_get_data(b.surface()) + y * stride_b,
                        static_cast<std::size_t>(a.width()) * 4) != 0)
            return y;
    return -1;
}

// Where two pictures of one size first differ ("x,y: kept vs expected"), or "" when they are the same.
std::string first_difference(const Image& a, const Image& b) {
    // Scans from the top row down and from left to right, so the reported pixel lies in the same
    // row that first_different_row() gives.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Image::Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha takes part in the comparison but not in the message: two equal colour triples
            // in a failure mean that only alpha differs.
            if (p.red != q.red || p.green != q.green || p.blue != q.blue || p.alpha != q.alpha)
                return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p.red) + " " +
                       std::to_string(p.green) + " " + std::to_string(p.blue) + " vs " + std::to_string(q.red) + " " +
                       std::to_string(q.green) + " " + std::to_string(q.blue);
        }
    return "";
}

// What a render is asked for, as opposed to the host's variables: both must be the same for the
// kept and the fresh renderer.
struct Scene {
    Lighting lighting;
    double scale = 1.0;
};

// One named change to the host, the scene or the panel. Changes are not undone, so each step
// starts from what the earlier ones left.
struct Step {
    const char* what;
    std::function<void(PanelHost&, Scene&)> change;
};

// Adds nothing of its own: host() and frames(), used throughout, come from GaugeTest.
class KeptDrawingTest : public testing::GaugeTest {};

// One renderer and one picture go through all the steps, and after each step a renderer made on
// the spot draws the same state for comparison.
TEST_F(KeptDrawingTest, EveryFrameMatchesAFreshDrawing) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    // Searches the windows in order for the first gauge of that name. It throws instead of
    // returning null, so a missing gauge ends the test with its name.
    auto gauge = [&](const std::string& name) -> GaugeInstance& {
        for (const Panel::Window& window : panel.windows())
            for (const Panel::PlacedGauge& placed : window.gauges)
                if (placed.instance->gauge_name() == name) return *placed.instance;
        throw HostError("no " + name);
    };
    // The order matters, as the state carries over. Variable 61 stays at 180 from the third step
    // until the needle moves at twice the size, and the day step resets the lighting as well as
    // the scale, so "back to 1x" is by day too.
    const Step steps[] = {
        {"first frame", [](auto&, auto&) {}},
        {"nothing changed", [](auto&, auto&) {}},
        {"airspeed needle moves", [](PanelHost& t, auto&) { t.variables().set(61, 180); }},
        {"heading turns the compass cards", [](PanelHost& t, auto&) { t.variables().set(84, 250); }},
        {"altitude turns the drums and needles", [](PanelHost& t, auto&) { t.variables().set(74, 12345); }},
        {"battery on: lamps and readouts", [](PanelHost& t, auto&) {
             t.variables().set(364, 1);
             t.variables().set(753, 28);
             t.variables().set(755, 28);
         }},
        {"night without panel lights", [](auto&, Scene& s) { s.lighting = {.night = true}; }},
        {"panel lights on", [](auto&, Scene& s) { s.lighting = {.night = true, .panel_lights = true}; }},
        {"day at twice the size", [](auto&, Scene& s) { s = {{}, 2.0}; }},
        {"a needle moves at twice the size", [](PanelHost& t, auto&) { t.variables().set(61, 120); }},
        {"back to 1x", [](auto&, Scene& s) { s.scale = 1.0; }},
        {"radios window toggled", [&](PanelHost& t, auto&) { t.mouse(gauge("Radios_Toggle"), 9, 9, host::mouse_flags::left_click); }},
        {"toggled back", [&](PanelHost& t, auto&) { t.mouse(gauge("Radios_Toggle"), 9, 9, host::mouse_flags::left_click); }},
        {"several things at once", [](PanelHost& t, auto&) {
             // Three variables change before a single render, so several gauges have to be drawn
             // again in the same picture.
             t.variables().set(61, 250);
             t.variables().set(84, 10);
             t.variables().set(364, 0);
         }},
    };
    // These live outside the loop on purpose: what they carry from step to step is the thing under
    // test.
    Renderer kept;
    Image picture;
    Scene scene;
    for (const Step& step : steps) {
        step.change(host(), scene);
        // Gauge code has to run on the new values before the render, or the gauges would still
        // show the old ones.
        frames();
        cairo_surface_t* before = picture.surface();
        panel.render_into(kept, picture, scene.scale, scene.lighting);
        // The same surface can be expected only if the size did not change. Renders at 2x are left
        // out, and so is the return to 1x, where the previous picture was twice as large. That
        // step is found by its text, so renaming it in the table means renaming it here.
        if (before != nullptr && scene.scale == 1.0 && step.what != std::string("back to 1x")) {
            EXPECT_EQ(picture.surface(), before) << step.what << ": the picture was made anew";
        }
        // Made anew for each step, so it has no kept drawings that could hide the same mistake.
        Renderer fresh;
        const Image expected = panel.render(fresh, scene.scale, scene.lighting);
        EXPECT_EQ(first_different_row(picture, expected), -1) << step.what;
    }
}

// Between two renders with no frame (no gauge code ran) a gauge is not looked
// at again, unless where or how it lands changed: a gauge moved in its
// window, the lighting, the scale, a window shown.
TEST_F(KeptDrawingTest, ChangesWithoutAFrameBetweenRendersAreDrawn) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    // The value is set and the gauges run once, before the first render; no frame runs after that
    // in this test.
    host().variables().set(61, 180);
    frames();
    Renderer kept;
    Image picture;
    Scene scene;
    panel.render_into(kept, picture, scene.scale, scene.lighting);
    // The first render draws everything, so its damage says nothing. The second is the one whose
    // damage must be empty.
    panel.render_into(kept, picture, scene.scale, scene.lighting);
    for (const Panel::Window& window : panel.windows())
        for (const Panel::PlacedGauge& placed : window.gauges) {
            // A gauge that the renderer keeps nothing for is passed over.
            if (const std::optional<Renderer::Kept> drawn = kept.kept(*placed.instance)) {
                // A box with no width or no height has the area 0, which is how "nothing drawn" is
                // recognised here.
                EXPECT_EQ(drawn->damage.width * drawn->damage.height, 0)
                    << placed.instance->gauge_name() << " drawn again, though nothing changed";
            }
        }
    // A reference into the panel itself, not a copy: the steps below edit the boxes that the
    // renderer reads.
    Panel::Window& main_window = panel.windows().front();
    // The steps index gauges 0 and 1, so the test stops here if the window has fewer.
    ASSERT_GE(main_window.gauges.size(), 2u);
    const Step steps[] = {
        {"a gauge moved in its window", [&](auto&, auto&) { main_window.gauges[1].box.x += 7; }},
        {"and one made larger", [&](auto&, auto&) { main_window.gauges[0].box.width += 5; }},
        {"night", [](auto&, Scene& s) { s.lighting = {.night = true}; }},
        {"twice the size", [](auto&, Scene& s) { s.scale = 2.0; }},
        {"every window shown", [&](auto&, auto&) {
             // Sets the flag directly instead of sending a window request, so the renderer has to
             // notice the change by itself.
             for (Panel::Window& window : panel.windows()) window.visible = true;
         }},
    };
    // There is no call to frames() in this loop: the renderer must find the change from the boxes,
    // the flags, the lighting and the scale alone. Changes add up, so the last step is drawn at
    // night, at 2x and with the altered boxes.
    for (const Step& step : steps) {
        step.change(host(), scene);
        panel.render_into(kept, picture, scene.scale, scene.lighting);
        Renderer fresh;
        EXPECT_EQ(first_different_row(picture, panel.render(fresh, scene.scale, scene.lighting)), -1) << step.what;
    }
}

// Needles, cards and drums moving frame after frame are drawn again only
// inside the boxes they swept, and the picture stays what a fresh renderer
// draws from nothing, at 1x and 2x.
TEST_F(KeptDrawingTest, MovingNeedlesDrawnOnlyWhereTheySweptMatchAFreshDrawing) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    // Watched below for how much of it is drawn again in each frame.
    const GaugeInstance* airspeed = nullptr;
    for (const Panel::Window& window : panel.windows())
        for (const Panel::PlacedGauge& placed : window.gauges)
            if (placed.instance->gauge_name() == "Airspeed") airspeed = placed.instance;
    ASSERT_NE(airspeed, nullptr);
    host().variables().set(364, 1);  // battery on: lamps and readouts show
    host().variables().set(753, 28);
    // Renderer and picture are made for each scale, so frame 0 draws everything at both.
    for (const double scale : {1.0, 2.0}) {
        Renderer kept;
        Image picture;
        bool limited = false;  // some frame drew the airspeed gauge only in part
        for (int frame = 0; frame < 24; ++frame) {
            // Radians: 24 frames reach 23 * 0.37 = 8.51, more than a full turn of 6.28, so the
            // needles sweep both ways. Airspeed runs between 70 and 230, for instance.
            const double phase = frame * 0.37;
            host().variables().set(61, 150 + 80 * std::sin(phase));     // airspeed
            host().variables().set(84, 180 + 170 * std::sin(phase));    // heading
            host().variables().set(74, 6000 + 4000 * std::sin(phase));  // altitude
            // Cosine puts this needle out of step with the others: at frame 0 it stands at its
            // extreme of 1500 while they are in the middle of their range.
            host().variables().set(65, 1500 * std::cos(phase));         // vertical speed
            frames();
            panel.render_into(kept, picture, scale, {});
            const std::optional<Renderer::Kept> drawn = kept.kept(*airspeed);
            ASSERT_TRUE(drawn);
            const host::Box damage = drawn->damage;
            // Partly drawn means that the damage is not empty and yet smaller than the gauge's
            // box. Frame 0 does not count, since nothing was kept before it.
            if (frame > 0 && damage.width > 0 && damage.width * damage.height < drawn->box.width * drawn->box.height)
                limited = true;
            // The full comparison runs at frames 5, 11, 17 and 23 only. The picture is carried
            // along, so a stale patch from a frame between them still shows unless something has
            // drawn over it.
            if (frame % 6 != 5) continue;
            Renderer fresh;
            const Image expected = panel.render(fresh, scale, {});
            // The search pixel by pixel runs only after the row comparison has failed, and the
            // loop goes on to the later frames.
            if (first_different_row(picture, expected) != -1)
                ADD_FAILURE() << "frame " << frame << " at " << scale << "x differs at " << first_difference(picture, expected);
        }
        // Comparing pictures cannot prove this: a renderer that drew every gauge whole each time
        // would match as well.
        EXPECT_TRUE(limited) << "the airspeed needle was always drawn again with its whole gauge at " << scale << "x";
    }
}

// Drawn on several threads, frame after frame, the picture is the one a
// renderer drawing on the calling thread alone makes, to the byte.
TEST_F(KeptDrawingTest, SeveralThreadsDrawWhatOneThreadDraws) {
    // With a single lane both renderers would draw the same way and the comparison would prove
    // nothing.
    if (RenderWorkers::shared().lanes() < 2) GTEST_SKIP() << "this machine gives the renderer one thread";
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    host().variables().set(364, 1);
    host().variables().set(753, 28);
    for (const double scale : {1.0, 2.0}) {
        Renderer shared, alone;
        alone.set_threads(1);
        // Confirms that the two renderers really differ in lanes before their pictures are
        // compared.
        ASSERT_GE(shared.lanes(), 2);
        ASSERT_EQ(alone.lanes(), 1);
        Image picture, expected;
        for (int frame = 0; frame < 12; ++frame) {
            const double phase = frame * 0.53;
            host().variables().set(61, 150 + 80 * std::sin(phase));
            host().variables().set(84, 180 + 170 * std::sin(phase));
            host().variables().set(74, 6000 + 4000 * std::sin(phase));
            frames();
            // Both are told to redraw in mid-run, once frames 0 to 3 have built up kept drawings,
            // so that they go on from the same state.
            if (frame == 4) {
                shared.redraw_all();
                alone.redraw_all();
            }
            // Frames 0 to 7 are by day, 8 and 9 at night without panel lights, 10 and 11 at night
            // with them, so the lighting changes twice while drawings are kept.
            const Lighting lighting{.night = frame >= 8, .panel_lights = frame >= 10};
            // Both render the same panel after the same frames() call, which leaves the number of
            // threads as the difference between them.
            panel.render_into(shared, picture, scale, lighting);
            panel.render_into(alone, expected, scale, lighting);
            if (first_different_row(picture, expected) != -1)
                ADD_FAILURE() << "frame " << frame << " at " << scale << "x differs at "
                              << first_difference(picture, expected);
        }
    }
}

// A gauge that draws its own picture (the traffic screen) is drawn again
// when it drew, and left alone in the frames it did not.
// The picture composed from the kept drawings (copied in from the highest
// opaque layer of each changed box) is what drawing every window and gauge
// from the bottom up gives: with every window shown over the main panel,
// by day and night, at 1x and 2x.
TEST_F(KeptDrawingTest, ComposedPictureIsWhatDrawingEveryLayerGives) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    host().variables().set(364, 1);
    host().variables().set(753, 28);
    host().variables().set(61, 140);
    frames();
    const Scene scenes[] = {{{}, 1.0}, {{.night = true, .panel_lights = true}, 1.0}, {{}, 2.0}};
    for (const Scene& scene : scenes) {
        // Made for each scene, so the first render composes the whole picture and the second only
        // what the moved needle changed.
        Renderer kept;
        Image composed;
        panel.render_into(kept, composed, scene.scale, scene.lighting, true);
        host().variables().set(61, 220);  // a needle moves: only its box is composed again
        frames();
        panel.render_into(kept, composed, scene.scale, scene.lighting, true);

        Renderer layers;
        // Takes its size from the composed picture, so one pair of loops can index both.
        Image expected(composed.width(), composed.height());
        cairo_t* cr = cairo_create(expected.surface());
        // The reference: windows and gauges drawn from the bottom up by a renderer that has kept
        // nothing.
        panel.draw_every_layer(cr, layers, scene.scale, scene.lighting, true);
        cairo_destroy(cr);
        // The largest gap in any channel of any pixel. Up to 2 of 255 is accepted, because
        // blending in a different order can round differently: 120 against 118 passes, 120 against
        // 117 does not.
        int largest = 0;
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x) {
                const Image::Pixel p = composed.pixel(x, y), q = expected.pixel(x, y);
                largest = std::max({largest, std::abs(p.red - q.red), std::abs(p.green - q.green),
                                    std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
            }
        EXPECT_LE(largest, 2) << "at " << scene.scale << "x, night " << scene.lighting.night;
        // Puts the needle back, so that setting 220 in the next scene is a real move again.
        host().variables().set(61, 140);
        frames();
    }
}

// A string the gauge's code moves, recolours or sets in another font is
// drawn anew, not laid on as it was kept.
TEST_F(KeptDrawingTest, StringsChangedByTheirGaugeAreDrawnAgain) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    // Ends as the last string element of the Registration gauge. The list can hold nulls and
    // elements of other kinds, so both are ruled out before the cast.
    host::StringElement* string = nullptr;
    for (const Panel::Window& window : panel.windows())
        for (const Panel::PlacedGauge& placed : window.gauges)
            if (placed.instance->gauge_name() == "Registration")
                for (host::ElementHeader* element : placed.instance->elements())
                    if (element != nullptr && element->kind == host::ElementKind::string)
                        string = reinterpret_cast<host::StringElement*>(element);
    ASSERT_NE(string, nullptr);
    // Each entry is sure to change something: XOR flips bits whatever the colour was, and the
    // weight switches between 700 and 400. The edits stay, so later pictures contain the earlier
    // ones too.
    const std::function<void()> changes[] = {
        [&] { string->header.position.x += 3; },
        [&] { string->text_colour ^= 0x00FF00; },
        [&] { string->background_colour ^= 0x0000FF; },
        [&] { string->weight = string->weight == 700 ? 400 : 700; },
        [&] { string->draw_flags ^= 0x1; },  // centred or not
    };
    Renderer kept;
    Image picture;
    frames();
    // Without this first render there would be no kept string for the first change to make stale.
    panel.render_into(kept, picture, 1.0, {});
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // The edit comes before frames(), as if the gauge's own code had made it, because a gauge
        // is not looked at again until a frame has run.
        changes[i]();
        frames();
        panel.render_into(kept, picture, 1.0, {});
        Renderer fresh;
        EXPECT_EQ(first_different_row(picture, panel.render(fresh, 1.0, {})), -1) << "change " << i;
    }
}

TEST_F(KeptDrawingTest, SelfDrawnScreenIsDrawnAgainOnlyWhenItDrew) {
    Panel panel(host(), load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));
    ASSERT_TRUE(panel.errors().empty());
    const GaugeInstance* radar = nullptr;
    for (const Panel::Window& window : panel.windows())
        for (const Panel::PlacedGauge& placed : window.gauges)
            if (placed.instance->gauge_name() == "Radar") radar = placed.instance;
    ASSERT_NE(radar, nullptr);
    // The drawing context of the gauge's own picture. Its operations counter tells independently
    // of the renderer whether the gauge drew.
    const platform::drawing::DrawingContext* screen = nullptr;
    for (const host::ElementHeader* element : radar->elements())
        if (element != nullptr && drawing_context(*element) != nullptr) screen = drawing_context(*element);
    ASSERT_NE(screen, nullptr);
    // Pairs of token and value. The tokens share an array with the values and so are doubles,
    // which is why they are cast back when set.
    const double power[][2] = {{364, 1}, {753, 28}, {755, 28}, {759, 28}, {761, 28.5}, {763, 28.5}};
    for (const auto& [token, value] : power) host().variables().set(static_cast<host::TokenId>(token), value);
    Renderer kept;
    Image picture;
    frames();
    // Takes the first, complete drawing out of the way, so the loop counts only what later frames
    // cause.
    panel.render_into(kept, picture, 1.0, {});
    int drew = 0, idle = 0;
    for (int frame = 0; frame < 40; ++frame) {
        // Read before the frame and compared after it: a different count means that the gauge drew
        // in this frame.
        const std::uint64_t before = screen->operations;
        frames();
        panel.render_into(kept, picture, 1.0, {});
        const std::optional<Renderer::Kept> drawn = kept.kept(*radar);
        ASSERT_TRUE(drawn);
        const host::Box damage = drawn->damage;
        // Checked both ways: a frame with drawing must leave damage, and a frame without it must
        // leave none.
        if (screen->operations != before) {
            ++drew;
            EXPECT_GT(damage.width * damage.height, 0) << "frame " << frame << ": drew, but not shown";
        } else {
            ++idle;
            EXPECT_EQ(damage.width * damage.height, 0) << "frame " << frame << ": drawn again without drawing";
        }
    }
    // Both kinds of frame must have occurred, or one of the two branches above was never tested.
    EXPECT_GT(drew, 0);
    EXPECT_GT(idle, 0);
    // After 41 renders into the same picture, it must still equal one drawn from nothing.
    Renderer fresh;
    EXPECT_EQ(first_different_row(picture, panel.render(fresh, 1.0, {})), -1);
}

}  // namespace
}  // namespace panelhost
