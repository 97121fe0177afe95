// What an instrument is made of, element by element in tree order and
// rectangle by rectangle, checked against the records the module hands the
// panel host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"

namespace gauge_makeup {

using host::ElementKind;

// Failure keys with their actions, in order; empty for an element without a record.
using Failures = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// One row of a needle's table. Rows are compared exactly and in order, so the values must be the
// ones the module holds, not rounded ones.
struct Row {
    host::Point point;
    double value;
};

// One channel of a slider or sprite; for needles and icons the one source.
struct Channel {
    host::TokenId token = 0;
    double scale = 0;
    // States only whether a callback is installed, not which one.
    bool callback = false;
};

// Expected values for one element. Tests fill it by position or by field name, so the order of the
// fields matters to them. The switch in expect_elements decides which of the kind-specific fields
// are read.
struct Element {
    std::size_t depth;
    ElementKind kind;
    std::uint32_t image;
    host::Point position;
    // Must leave out the bits named in ignored_flags, since those are cleared from the gauge's
    // value before the comparison.
    std::uint32_t flags;
    Failures failures = {};
    // Needles and icons: one; sliders and moving images: x, y; sprites: x, y, rotation.
    std::vector<Channel> channels = {};
    host::Point pivot = {};       // needles
    std::vector<Row> table = {};  // needles
    host::Point texture_centre = {};  // sprites
    float texture_scale_x = 1, texture_scale_y = 1;
    // Moving images: x.min, x.max, y.min, y.max and the mask id.
    std::vector<double> ranges = {};
    std::uint32_t mask = 0;
    std::uint32_t image_count = 1;        // icons
    // Left empty, the image size is not checked.
    std::optional<host::Size> size = {};  // the loaded image's, where it matters
    // Flag bits the host or the module changes while the gauge runs.
    std::uint32_t ignored_flags = 0;
    // Elements with the same number share one failure record, and elements
    // with different numbers have records of their own; 0 leaves it open.
    int failure_record = 0;
    // Optional; when null, the message names the element by its index alone.
    const char* what = nullptr;  // a name for the messages
};

// Expected values for one mouse record. Records that only close a parent or the list need no more
// than their kind.
struct Mouse {
    host::MouseRectKind kind;
    host::Box box = {};
    std::int32_t cursor = host::cursor::none;
    std::uint32_t help_id = 0;
    std::uint32_t flags = 0;
    host::EventId event = 0;
    bool function = false;
};

// A whole gauge: its header, its element tree and its mouse list.
struct Makeup {
    const char* name;  // as placed: module!gauge
    std::vector<Element> elements;
    std::vector<Mouse> mouse;
    std::uint32_t size_mm = 100;
    bool callback = false;
    // Left empty, the gauge's pixel size is not checked.
    std::optional<host::Size> pixels = {};
};

// A gauge whose mouse list holds only a help id over the whole gauge.
inline std::vector<Mouse> help_only(std::uint32_t help_id) {
    // The parent has to be closed by its own end record before the end record of the list;
    // expect_mouse insists on the latter.
    return {{host::MouseRectKind::parent, {0, 0, 0, 0}, host::cursor::none, help_id},
            {host::MouseRectKind::end_of_parent},
            {host::MouseRectKind::end}};
}

// Reports each mismatch of source, scale and callback under the channel's name, without stopping
// at the first.
inline void expect_channel(const char* what, const host::Channel& got, const Channel& want) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.source.id, want.token);
    EXPECT_EQ(got.scale, want.scale);
    EXPECT_EQ(got.callback != nullptr, want.callback);
}

inline void expect_elements(const panelhost::GaugeInstance& gauge, const std::vector<Element>& expected) {
    // Stops this helper when the counts differ, because both lists are indexed with the same i
    // below.
    ASSERT_EQ(gauge.elements().size(), expected.size());
    // Maps each failure_record number to the pointer first seen with it. It lives for one call, so
    // the numbers have a meaning only within one gauge.
    std::map<int, const host::FailureRecord*> records;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Element& want = expected[i];
        SCOPED_TRACE("element " + std::to_string(i) + (want.what != nullptr ? std::string(", ") + want.what : ""));
        const host::ElementHeader* element = gauge.elements()[i];
        EXPECT_EQ(gauge.state(i).depth, want.depth);
        EXPECT_EQ(element->kind, want.kind);
        EXPECT_EQ(element->image_id, want.image);
        EXPECT_EQ(element->position.x, want.position.x);
        EXPECT_EQ(element->position.y, want.position.y);
        // Only the gauge's side is masked. With ignored_flags 0x80 and a gauge value of 0x83 the
        // result is 0x3, so the row must list 0x3.
        EXPECT_EQ(element->image_flags & ~want.ignored_flags, want.flags);
        if (want.size) {
            EXPECT_EQ(element->image_size.width, want.size->width);
            EXPECT_EQ(element->image_size.height, want.size->height);
        }
        // An element without failures must have a null pointer; a record holding nothing but its
        // terminator does not pass.
        if (want.failures.empty()) {
            EXPECT_EQ(element->failures, nullptr);
        } else if (element->failures == nullptr) {
            // Reported as a failure of its own, so that the walk below never starts from null.
            ADD_FAILURE() << "no failure record";
        } else {
            Failures failures;
            // Declared outside the loop because the terminator it stops on is still needed
            // afterwards.
            const host::FailureRecord* f = element->failures;
            for (; f->key != 0; ++f) failures.emplace_back(f->key, f->action);
            EXPECT_EQ(failures, want.failures);
            // The loop stops on the key alone, so the action of the terminating entry is checked
            // separately.
            EXPECT_EQ(f->action, 0u) << "the record ends with {0, 0}";
        }
        // Identity is compared by address, not by content: two records with equal entries still
        // count as different.
        if (want.failure_record != 0) {
            // try_emplace stores the pointer only when the number is new, and first tells whether
            // it did. Otherwise seen leads to the pointer stored earlier.
            const auto [seen, first] = records.try_emplace(want.failure_record, element->failures);
            EXPECT_EQ(element->failures, seen->second) << "one failure record for " << want.failure_record;
            // Checking against the other numbers is needed once per number, since later elements
            // with it are compared with the stored pointer. For elements numbered 1, 1, 2 the
            // second must equal the first, and the third must differ from the record stored for 1.
            if (first) {
                for (const auto& [other, record] : records) {
                    if (other != want.failure_record) {
                        EXPECT_NE(element->failures, record) << "shared with " << other;
                    }
                }
            }
        }
        switch (want.kind) {
            case ElementKind::static_image:
                EXPECT_TRUE(want.channels.empty());
                break;
            case ElementKind::needle: {
                const auto& needle = gauge.element<host::NeedleElement>(i);
                // Asserted before channels[0] is read, as the vector's length depends on what the
                // test listed.
                ASSERT_EQ(want.channels.size(), 1u);
                EXPECT_EQ(needle.source.id, want.channels[0].token);
                EXPECT_EQ(needle.callback != nullptr, want.channels[0].callback);
                EXPECT_EQ(needle.pivot.x, want.pivot.x);
                EXPECT_EQ(needle.pivot.y, want.pivot.y);
                // There is no expected field for this; each needle must have 0.
                EXPECT_EQ(needle.max_degrees_per_tick, 0.0);
                // The host's table has no terminator to look for, so the row count must agree
                // before the rows are read.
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
                // Compared with the row's own count, which is 1 unless the test says otherwise.
                EXPECT_EQ(icon.image_count, want.image_count);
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
                // The record has no scale next to these sources, so a scale in the expected
                // channel has no effect for a moving image.
                EXPECT_EQ(drum.source_x.id, want.channels[0].token);
                EXPECT_EQ(drum.callback_x != nullptr, want.channels[0].callback);
                EXPECT_EQ(drum.source_y.id, want.channels[1].token);
                EXPECT_EQ(drum.callback_y != nullptr, want.channels[1].callback);
                // Ensures that the four reads by position below stay within the vector.
                ASSERT_EQ(want.ranges.size(), 4u);
                EXPECT_EQ(drum.x.min, want.ranges[0]);
                EXPECT_EQ(drum.x.max, want.ranges[1]);
                EXPECT_EQ(drum.y.min, want.ranges[2]);
                EXPECT_EQ(drum.y.max, want.ranges[3]);
                EXPECT_EQ(drum.mask_id, want.mask);
                break;
            }
            case ElementKind::string:
                ADD_FAILURE() << "no instrument here has a string";
                break;
        }
    }
}

// Compares the two lists record by record. The expected list sets the length, because the host's
// list is a bare pointer closed by an end record.
inline void expect_mouse(const panelhost::GaugeInstance& gauge, const std::vector<Mouse>& expected) {
    const host::MouseRect* rects = gauge.mouse_rects();
    ASSERT_NE(rects, nullptr);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        const Mouse& want = expected[i];
        const host::MouseRect& rect = rects[i];
        // Fatal on purpose: after a differing kind the lists are out of step, and the host's may
        // have ended. The remaining fields only add messages.
        ASSERT_EQ(rect.kind, want.kind);
        EXPECT_EQ(rect.box, want.box);
        EXPECT_EQ(rect.cursor, want.cursor);
        EXPECT_EQ(rect.help_id, want.help_id);
        EXPECT_EQ(rect.flags, want.flags);
        EXPECT_EQ(rect.event, want.event);
        EXPECT_EQ(rect.function != nullptr, want.function);
    }
    // An empty expected list fails here, before back() is called on it.
    ASSERT_FALSE(expected.empty());
    // Since the kinds matched up to this point, an end record here means that the host's list is
    // exactly as long as the expected one.
    EXPECT_EQ(expected.back().kind, host::MouseRectKind::end) << "the expected list ends with its end record";
}

// The header, every element and every rectangle of a placed gauge.
inline void expect_made_as_listed(const panelhost::GaugeInstance& gauge, const Makeup& want) {
    // Puts the gauge's name into the messages of both helpers called below.
    SCOPED_TRACE(want.name);
    EXPECT_EQ(gauge.header().version, host::header_version_800);
    EXPECT_EQ(gauge.header().size_mm, want.size_mm);
    EXPECT_EQ(gauge.header().callback != nullptr, want.callback);
    // The host must have found each image the gauge asked for.
    EXPECT_TRUE(gauge.missing_images.empty());
    if (want.pixels) {
        EXPECT_EQ(gauge.pixel_size().width, want.pixels->width);
        EXPECT_EQ(gauge.pixel_size().height, want.pixels->height);
    }
    // A fatal failure in this helper returns only from the helper, so the mouse list is still
    // checked afterwards.
    expect_elements(gauge, want.elements);
    expect_mouse(gauge, want.mouse);
}

}  // namespace gauge_makeup
