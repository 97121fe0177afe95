// What the gauge tests of Orlen.TavishB share: a fixture over the panel host
// with the key events of chosen ids, and a check of an element list against
// its table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace power_test {

struct Sent {
    std::uint64_t frame;
    host::EventId id;
    std::int32_t value;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << "{frame " << sent.frame << ", 0x" << std::hex << sent.id << std::dec << ", " << sent.value << "}";
}

// One row of an element table, in tree order.
struct ExpectedElement {
    std::size_t depth;
    host::ElementKind kind;
    std::uint32_t image;
    host::Point position;
    std::uint32_t flags;
    std::vector<host::TokenId> sources;  // the kind's source tokens, 0 for none
    host::FailureRecord failure;         // {0, 0}: the empty list
};

// The source token ids an element's record names, in the kind's order.
inline std::vector<host::TokenId> source_ids(const host::ElementHeader* element) {
    switch (element->kind) {
        case host::ElementKind::needle:
            return {reinterpret_cast<const host::NeedleElement*>(element)->source.id};
        case host::ElementKind::icon:
            return {reinterpret_cast<const host::IconElement*>(element)->source.id};
        case host::ElementKind::string: {
            const auto* string = reinterpret_cast<const host::StringElement*>(element);
            return {string->sources[0].id, string->sources[1].id, string->sources[2].id};
        }
        case host::ElementKind::moving_image: {
            const auto* moving = reinterpret_cast<const host::MovingImageElement*>(element);
            return {moving->source_x.id, moving->source_y.id};
        }
        default:
            return {};
    }
}

class PowerGaugeTest : public panelhost::testing::GaugeTest {
protected:
    panelhost::GaugeInstance& place_power(const std::string& gauge) { return place("Orlen.TavishB!" + gauge); }

    // The logged key events with one of the ids, in order.
    std::vector<Sent> events(std::initializer_list<host::EventId> ids) {
        std::vector<Sent> sent;
        for (const panelhost::KeyEvent& event : host().key_events())
            for (host::EventId id : ids)
                if (event.id == id) sent.push_back({event.frame, event.id, event.value});
        return sent;
    }

    void use_aircraft_model() {
        panelhost::HostOptions with_model = options();
        with_model.aircraft_model = true;
        reset_host(with_model);
    }

    static void expect_elements(const panelhost::GaugeInstance& gauge, const std::vector<ExpectedElement>& table) {
        ASSERT_EQ(gauge.elements().size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i));
            const ExpectedElement& expected = table[i];
            const host::ElementHeader* element = gauge.elements()[i];
            EXPECT_EQ(gauge.state(i).depth, expected.depth);
            EXPECT_EQ(element->kind, expected.kind);
            EXPECT_EQ(element->image_id, expected.image);
            EXPECT_EQ(element->position.x, expected.position.x);
            EXPECT_EQ(element->position.y, expected.position.y);
            EXPECT_EQ(element->image_flags, expected.flags);
            EXPECT_EQ(source_ids(element), expected.sources);
            const bool empty = element->failures == nullptr || element->failures[0].key == 0;
            if (expected.failure.key == 0) {
                EXPECT_TRUE(empty);
            } else {
                ASSERT_FALSE(empty);
                EXPECT_EQ(element->failures[0].key, expected.failure.key);
                EXPECT_EQ(element->failures[0].action, expected.failure.action);
                EXPECT_EQ(element->failures[1].key, 0u);
            }
        }
        EXPECT_TRUE(gauge.missing_images.empty());
    }
};

}  // namespace power_test
