// What a flight instrument is made of, element by element in tree order and
// rectangle by rectangle, checked against the records the module hands the
// panel host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"

namespace flight_makeup {

using host::ElementKind;

// One row of a needle's table, pairing a point in gauge pixels with a value; both halves are
// compared exactly, so list them as the module does.
struct Row {
    host::Point point;
    double value;
};

// One channel of a slider or sprite; for needles and icons the one source.
struct Channel {
    host::TokenId token = 0;
    double scale = 0;
    // Only the presence of a callback is compared; which function it is stays open.
    bool callback = false;
};

// Expected values for one element. The fields up to the failures are checked for each kind; which
// of the later ones are read depends on the kind, in the switch of expect_elements. The defaults
// let a row stop after its flags.
struct Element {
    std::size_t depth;
    ElementKind kind;
    std::uint32_t image;
    host::Point position;
    std::uint32_t flags;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> failures = {};
    // Needles and icons: one; sliders and moving images: x, y; sprites: x, y, rotation.
    std::vector<Channel> channels = {};
    host::Point pivot = {};       // needles
    std::vector<Row> table = {};  // needles
    host::Point texture_centre = {};  // sprites
    float texture_scale_x = 1, texture_scale_y = 1;
    // Moving images: x.min, x.max, y.min, y.max and the mask id.
    std::vector<double> ranges = {};
    std::uint32_t mask = 0;
};

// Expected values for one record of the mouse list. The defaults fit records that carry only a
// kind, such as the end record.
struct Mouse {
    host::MouseRectKind kind;
    host::Box box = {};
    std::int32_t cursor = host::cursor::none;
    std::uint32_t help_id = 0;
    std::uint32_t flags = 0;
    host::EventId event = 0;
    bool function = false;
};

// Uses only EXPECT checks, so one run reports each mismatch of the channel, labelled with the
// channel's name.
inline void expect_channel(const char* what, const host::Channel& got, const Channel& want) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.source.id, want.token);
    EXPECT_EQ(got.scale, want.scale);
    EXPECT_EQ(got.callback != nullptr, want.callback);
}

inline void expect_elements(const panelhost::GaugeInstance& gauge, const std::vector<Element>& expected) {
    // A different count ends the helper here, because the loop indexes the gauge's elements by
    // positions taken from the expected list. The calling test itself goes on.
    ASSERT_EQ(gauge.elements().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const Element& want = expected[i];
        const host::ElementHeader* element = gauge.elements()[i];
        // The depth comes from the host's running state, the other common values from the module's
        // record; both use the same index.
        EXPECT_EQ(gauge.state(i).depth, want.depth);
        EXPECT_EQ(element->kind, want.kind);
        EXPECT_EQ(element->image_id, want.image);
        EXPECT_EQ(element->position.x, want.position.x);
        EXPECT_EQ(element->position.y, want.position.y);
        EXPECT_EQ(element->image_flags, want.flags);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> failures;
        // The list ends at key 0, and a null pointer is skipped before it is read. A missing
        // record and a record with no entries therefore both match an empty expected list.
        for (const host::FailureRecord* f = element->failures; f != nullptr && f->key != 0; ++f)
            failures.emplace_back(f->key, f->action);
        EXPECT_EQ(failures, want.failures);
        switch (want.kind) {
            case ElementKind::static_image:
                EXPECT_TRUE(want.channels.empty());
                break;
            case ElementKind::needle: {
                const auto& needle = gauge.element<host::NeedleElement>(i);
                // The sizes of the expected channels are asserted before they are indexed, so a
                // row with too few channels fails instead of reading past its vector.
                ASSERT_EQ(want.channels.size(), 1u);
                EXPECT_EQ(needle.source.id, want.channels[0].token);
                EXPECT_EQ(needle.callback != nullptr, want.channels[0].callback);
                EXPECT_EQ(needle.pivot.x, want.pivot.x);
                EXPECT_EQ(needle.pivot.y, want.pivot.y);
                // Element has no field for this limit, so each needle is held to 0.
                EXPECT_EQ(needle.max_degrees_per_tick, 0.0);
                // Must come before the loop: the table is a bare pointer whose length is known
                // only from row_count. With an empty expected table, row_count must be 0 and no
                // row is read.
                ASSERT_EQ(needle.row_count, want.table.size());
                for (std::size_t r = 0; r < want.table.size(); ++r) {
                    EXPECT_EQ(needle.table[r].point.x, want.table[r].point.x) << "row " << r;
                    EXPECT_EQ(needle.table[r].point.y, want.table[r].point.y) << "row " << r;
                    EXPECT_EQ(needle.table[r].value, want.table[r].value) << "row " << r;
                }
                break;
            }
            case ElementKind::icon: {
                const auto& icon = gauge.element<host::IconElement>(i);
                ASSERT_EQ(want.channels.size(), 1u);
                EXPECT_EQ(icon.source.id, want.channels[0].token);
                EXPECT_EQ(icon.callback != nullptr, want.channels[0].callback);
                EXPECT_EQ(icon.image_count, 1u);
                break;
            }
            case ElementKind::slider: {
                const auto& slider = gauge.element<host::SliderElement>(i);
                ASSERT_EQ(want.channels.size(), 2u);
                expect_channel("x", slider.x, want.channels[0]);
                expect_channel("y", slider.y, want.channels[1]);
                break;
            }
            case ElementKind::sprite: {
                const auto& sprite = gauge.element<host::SpriteElement>(i);
                ASSERT_EQ(want.channels.size(), 3u);
                expect_channel("x", sprite.x, want.channels[0]);
                expect_channel("y", sprite.y, want.channels[1]);
                expect_channel("rotation", sprite.rotation, want.channels[2]);
                EXPECT_EQ(sprite.texture_centre.x, want.texture_centre.x);
                EXPECT_EQ(sprite.texture_centre.y, want.texture_centre.y);
                EXPECT_EQ(sprite.texture_scale_x, want.texture_scale_x);
                EXPECT_EQ(sprite.texture_scale_y, want.texture_scale_y);
                break;
            }
            case ElementKind::moving_image: {
                const auto& drum = gauge.element<host::MovingImageElement>(i);
                ASSERT_EQ(want.channels.size(), 2u);
                // Moving images keep source and callback in separate members instead of a
                // host::Channel, so the scale given in an expected channel is not compared here.
                EXPECT_EQ(drum.source_x.id, want.channels[0].token);
                EXPECT_EQ(drum.callback_x != nullptr, want.channels[0].callback);
                EXPECT_EQ(drum.source_y.id, want.channels[1].token);
                EXPECT_EQ(drum.callback_y != nullptr, want.channels[1].callback);
                // The four limits are read by position, so a partial list is refused.
                ASSERT_EQ(want.ranges.size(), 4u);
                EXPECT_EQ(drum.x.min, want.ranges[0]);
                EXPECT_EQ(drum.x.max, want.ranges[1]);
                EXPECT_EQ(drum.y.min, want.ranges[2]);
                EXPECT_EQ(drum.y.max, want.ranges[3]);
                EXPECT_EQ(drum.mask_id, want.mask);
                break;
            }
            case ElementKind::string:
                ADD_FAILURE() << "no flight instrument here has a string";
                break;
        }
    }
}

// Walks the host's list in step with the expected one. The host's list carries no count, only an
// end record.
inline void expect_mouse(const panelhost::GaugeInstance& gauge, const std::vector<Mouse>& expected) {
    const host::MouseRect* rects = gauge.mouse_rects();
    ASSERT_NE(rects, nullptr);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        const Mouse& want = expected[i];
        const host::MouseRect& rect = rects[i];
        // A differing kind must stop the walk, since the host's list may already be over. If the
        // host has parent, end and the test expects parent, child, end, the loop stops at index 1
        // and never reads index 2.
        ASSERT_EQ(rect.kind, want.kind);
        EXPECT_EQ(rect.box, want.box);
        EXPECT_EQ(rect.cursor, want.cursor);
        EXPECT_EQ(rect.help_id, want.help_id);
        EXPECT_EQ(rect.flags, want.flags);
        EXPECT_EQ(rect.event, want.event);
        EXPECT_EQ(rect.function != nullptr, want.function);
    }
    // Guards the call of back() below, which needs at least one record.
    ASSERT_FALSE(expected.empty());
    // Together with the matched kinds this shows that the host's list ends at the same place, so
    // no further rectangles go unchecked.
    EXPECT_EQ(expected.back().kind, host::MouseRectKind::end) << "the expected list ends with its end record";
}

}  // namespace flight_makeup
