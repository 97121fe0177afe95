// Orlen.Tavish as the host loads it: the ten gauges in registration order,
// their headers, element chains, needle tables, readouts, lamps, mouse
// rectangles and bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using host::ElementKind;

// The order is part of the check, not just the set of names; it must match the registration list
// in the linkage.
const std::vector<std::string> gauge_order = {"itt1", "nh1", "ff1", "oil1", "itt2",
                                              "nh2",  "ff2", "oil2", "fuel1", "fuel2"};

// Adds nothing to the fixture; the name groups these tests.
class EngineLayoutTest : public panelhost::testing::GaugeTest {};

TEST_F(EngineLayoutTest, TenGaugesInOrderWithVersion700Headers) {
    // The module is loaded by name here and no gauge is placed, so the headers are examined
    // without running a frame.
    panelhost::Module& module = host().load_module("Orlen.Tavish");
    EXPECT_EQ(module.linkage().module_id, 0x13u);
    std::vector<std::string> names;
    for (const host::GaugeHeader* gauge : module.gauges()) {
        names.push_back(gauge->name);
        SCOPED_TRACE(gauge->name);
        EXPECT_EQ(gauge->version, host::header_version_700);
        // Looks at the name just added. The prefix "fuel" picks out the two tank gauges and does
        // not match "ff1" or "ff2".
        const bool tank = names.back().starts_with("fuel");
        EXPECT_EQ(gauge->size_mm, tank ? 49u : 100u);
        EXPECT_NE(gauge->callback, nullptr);
        EXPECT_EQ(gauge->user_word, 0u);
        EXPECT_EQ(gauge->parameters, nullptr);
        // One set of element-list routines for the whole module.
        EXPECT_EQ(gauge->update, module.gauges().front()->update);
        // Comparing with the first gauge proves that the headers share one routine without naming
        // it.
        EXPECT_EQ(gauge->kill, module.gauges().front()->kill);
    }
    EXPECT_EQ(names, gauge_order);
}

// ---- element chains ----------------------------------------------------------------------

struct Expected {
    // What one element of a chain should hold. An empty source list means that the sources are not
    // checked, while an empty failure list means that there must be none.
    ElementKind kind;
    std::uint32_t image;
    host::Point position;
    std::uint32_t flags;
    std::vector<host::TokenId> sources;
    std::vector<host::FailureRecord> failures;  // without the closing (0, 0)
};

using Failures = std::vector<host::FailureRecord>;
// Named after key and action: f20_2 is the single record (20, 2).
const Failures none{}, f20_2{{20, 2}}, f20_3{{20, 3}};

// The three images every dial starts with: the dial, then the overlay twice at the same place with
// flags that differ in the bit 0x4 alone.
std::vector<Expected> dial_layers(std::uint32_t dial, std::uint32_t overlay, host::Point at) {
    return {{ElementKind::static_image, dial, at, 0x1, {}, none},
            {ElementKind::static_image, overlay, at, 0x40000005, {}, none},
            {ElementKind::static_image, overlay, at, 0x40000001, {}, none}};
}

// Six elements: three layers at depths 0 to 2, the readout at 3 and the same needle image twice at
// 4 and 5.
std::vector<Expected> readout_dial(std::uint32_t dial, std::uint32_t overlay, std::uint32_t needle,
                                   std::vector<host::TokenId> readout_sources, host::TokenId needle_source,
                                   Failures bright, Failures plain) {
    std::vector<Expected> chain = dial_layers(dial, overlay, {9, 0});
    // The failure record (20, 3) and the position are expected for every readout, though the gauge
    // files do not set them in their layouts.
    chain.push_back({ElementKind::string, 0, {140, 278}, 0x6, readout_sources, f20_3});
    // The bright needle comes before the plain one. The order matters because the lighting pairs
    // refer to elements by depth.
    chain.push_back({ElementKind::needle, needle, {210, 200}, 0x40000007, {needle_source}, bright});
    chain.push_back({ElementKind::needle, needle, {210, 200}, 0x40000003, {needle_source}, plain});
    return chain;
}

// Eight elements: both needles use one image and one position, so only their sources and failure
// lists tell them apart. The lamp at depth 7 takes the pressure token.
std::vector<Expected> oil_dial(std::uint32_t dial, std::uint32_t overlay, std::uint32_t needle,
                               std::uint32_t lamp, host::TokenId temperature, host::TokenId pressure) {
    std::vector<Expected> chain = dial_layers(dial, overlay, {9, 0});
    chain.push_back({ElementKind::needle, needle, {213, 200}, 0x40000007, {temperature}, f20_2});
    chain.push_back({ElementKind::needle, needle, {213, 200}, 0x40000003, {temperature}, f20_2});
    chain.push_back({ElementKind::needle, needle, {213, 200}, 0x40000007, {pressure}, none});
    chain.push_back({ElementKind::needle, needle, {213, 200}, 0x40000003, {pressure}, none});
    chain.push_back({ElementKind::icon, lamp, {50, 332}, 0x7, {pressure}, f20_3});
    return chain;
}

// Six elements, starting at (0, 0) rather than (9, 0) as the round dials do. The needles and the
// lamp all read the one level token.
std::vector<Expected> tank_dial(std::uint32_t dial, std::uint32_t overlay, std::uint32_t needle, std::uint32_t lamp,
                                host::TokenId level) {
    std::vector<Expected> chain = dial_layers(dial, overlay, {0, 0});
    chain.push_back({ElementKind::needle, needle, {49, 103}, 0x40000007, {level}, f20_2});
    chain.push_back({ElementKind::needle, needle, {49, 103}, 0x40000003, {level}, f20_2});
    chain.push_back({ElementKind::icon, lamp, {30, 12}, 0x5, {level}, f20_3});
    return chain;
}

Failures failures_of(const host::ElementHeader* element) {
    Failures list;
    // A null list counts as empty. The end is a record with key and action both 0, so a record
    // with just one of them 0 is still copied.
    for (const host::FailureRecord* f = element->failures; f != nullptr && (f->key != 0 || f->action != 0); ++f)
        list.push_back(*f);
    return list;
}

TEST_F(EngineLayoutTest, EachGaugeIsOneChainAsListed) {
    struct Case {
        std::string gauge;
        std::vector<Expected> chain;
    };
    // The expected numbers are written out again instead of being taken from the gauge sources, so
    // a slip there shows up here. Of the two "nh" gauges, "nh2" alone expects a failure record, on
    // its plain needle.
    const Case cases[] = {
        {"itt1", readout_dial(8192, 8208, 8224, {631, 753, 10}, 631, f20_2, f20_2)},
        {"itt2", readout_dial(8960, 8976, 8992, {650, 335, 10}, 650, f20_2, f20_2)},
        {"nh1", readout_dial(8448, 8464, 8480, {624, 335, 10}, 624, none, none)},
        {"nh2", readout_dial(9216, 9232, 9248, {643, 335, 10}, 643, none, f20_3)},
        {"ff1", readout_dial(8528, 8544, 8576, {292, 291, 291}, 638, f20_2, f20_2)},
        {"ff2", readout_dial(9296, 9312, 9344, {298, 297, 297}, 657, f20_2, f20_2)},
        {"oil1", oil_dial(8704, 8720, 8736, 8741, 561, 562)},
        {"oil2", oil_dial(9472, 9488, 9504, 9509, 571, 572)},
        {"fuel1", tank_dial(9552, 9568, 9584, 9600, 291)},
        {"fuel2", tank_dial(9728, 9744, 9760, 9776, 297)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge);
        // Gauges are addressed as the module name, an exclamation mark and the gauge name.
        panelhost::GaugeInstance& g = place("Orlen.Tavish!" + c.gauge);
        // One frame runs before the elements are examined, which is why the flags are compared
        // further down without their hidden bits.
        frames(1);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(g.elements().size(), c.chain.size());
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            SCOPED_TRACE("depth " + std::to_string(i));
            const Expected& e = c.chain[i];
            const host::ElementHeader* element = g.elements()[i];
            EXPECT_EQ(g.state(i).depth, i);  // one chain: each element the only child of the one before
            EXPECT_EQ(element->kind, e.kind);
            EXPECT_EQ(element->image_id, e.image);
            EXPECT_EQ(element->position.x, e.position.x);
            EXPECT_EQ(element->position.y, e.position.y);
            // Static images list no sources, so there is nothing to compare for them.
            if (!e.sources.empty()) {
                EXPECT_EQ(g.state(i).source_ids, e.sources);
            }
            const Failures failures = failures_of(element);
            // Again fatal, since the records are compared index by index.
            ASSERT_EQ(failures.size(), e.failures.size());
            for (std::size_t f = 0; f < failures.size(); ++f) {
                EXPECT_EQ(failures[f].key, e.failures[f].key);
                EXPECT_EQ(failures[f].action, e.failures[f].action);
            }
            // The last element may have no child array at all, or one that starts with null; both
            // pass. Otherwise the second entry must be null, so the chain never branches.
            if (element->children != nullptr && element->children[0] != nullptr) {
                EXPECT_EQ(element->children[1], nullptr);
            }
        }
        // The stored flags, as placed (before the lighting switch changes the hidden bits).
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            // The hidden bits are masked out on both sides: a lit and an unlit panel must give the
            // same result here. The stored values are checked in full by the next test.
            const std::uint32_t lighting_free = c.chain[i].flags & ~host::image_flags::hidden;
            EXPECT_EQ(g.elements()[i]->image_flags & ~host::image_flags::hidden, lighting_free) << "depth " << i;
        }
        // A lamp's dark image has no bitmap, and that must not be reported as missing.
        EXPECT_TRUE(g.missing_images.empty());
        // Taken away before the next case, as the loop keeps using the same host.
        host().remove(g);
    }
}

TEST_F(EngineLayoutTest, StoredFlagsStartHiddenWhereListed) {
    // A fresh module's static data, read through the gauge headers before any frame.
    panelhost::Module& module = host().load_module("Orlen.Tavish");
    // Listed by depth. The two overlays and the two needles of a dial differ in 0x4: 0x40000005
    // against 0x40000001, and 0x40000007 against 0x40000003.
    const std::vector<std::uint32_t> readout_dial_flags = {0x1, 0x40000005, 0x40000001, 0x6, 0x40000007, 0x40000003};
    const std::vector<std::uint32_t> oil_flags = {0x1,        0x40000005, 0x40000001, 0x40000007,
                                                  0x40000003, 0x40000007, 0x40000003, 0x7};
    const std::vector<std::uint32_t> tank_flags = {0x1, 0x40000005, 0x40000001, 0x40000007, 0x40000003, 0x5};
    for (const host::GaugeHeader* gauge : module.gauges()) {
        const std::string name = gauge->name;
        // Names that start with neither "oil" nor "fuel" fall through to the readout dials: "itt",
        // "nh" and "ff".
        const std::vector<std::uint32_t>& expected = name.starts_with("oil")    ? oil_flags
                                                     : name.starts_with("fuel") ? tank_flags
                                                                                : readout_dial_flags;
        std::vector<std::uint32_t> flags;
        // Follows the first child from the root until there is none, whether the child array is
        // missing or begins with null.
        for (const host::ElementHeader* e = gauge->root; e != nullptr;
             e = e->children != nullptr ? e->children[0] : nullptr)
            flags.push_back(e->image_flags);
        // Comparing whole vectors checks the chain length as well as the flags.
        EXPECT_EQ(flags, expected) << name;
    }
}

TEST_F(EngineLayoutTest, NeedlesReadoutsAndLamps) {
    // One needle element: where it sits in the chain, its pivot, and its scale as pairs of point
    // and value.
    struct NeedleCase {
        std::string gauge;
        std::size_t depth;
        host::Point pivot;
        std::vector<std::pair<host::Point, double>> table;
    };
    using Table = std::vector<std::pair<host::Point, double>>;
    // The points are copied by hand from the scales in the gauge files, so moving a scale mark
    // means changing it in both places.
    const Table itt = {{{106, 246}, 0}, {{99, 180}, 500}, {{313, 229}, 1000}};
    const Table nh = {{{106, 246}, 0}, {{349, 200}, 100}};
    const Table ff = {{{106, 246}, 0}, {{306, 247}, 700}};
    const Table temperature = {{{266, 66}, 580}, {{304, 309}, 507}};
    const Table pressure = {{{93, 320}, 0}, {{95, 89}, 28000}};
    const Table tank = {{{13, 122}, 0}, {{86, 122}, 1}};
    std::vector<NeedleCase> cases;
    for (const char* engine : {"1", "2"}) {
        const std::string n = engine;
        // In a readout dial the needles follow three images and the readout, hence depths 4 and 5,
        // bright then plain.
        for (std::size_t depth : {4u, 5u}) {
            cases.push_back({"itt" + n, depth, {0, 22}, itt});
            cases.push_back({"nh" + n, depth, {0, 22}, nh});
            cases.push_back({"ff" + n, depth, {0, 22}, ff});
        }
        // Without a readout the needles start at depth 3. On the oil dials temperature takes 3 and
        // 4, and depth + 2 gives 5 and 6 for pressure.
        for (std::size_t depth : {3u, 4u}) {
            cases.push_back({"oil" + n, depth, {0, 22}, temperature});
            cases.push_back({"oil" + n, depth + 2, {0, 22}, pressure});
            cases.push_back({"fuel" + n, depth, {0, 3}, tank});
        }
    }
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(c.gauge + " depth " + std::to_string(c.depth));
        // Every case starts from a reset host, so no gauge placed earlier can affect it.
        reset_host(options());
        panelhost::GaugeInstance& g = place("Orlen.Tavish!" + c.gauge);
        const auto& needle = g.element<host::NeedleElement>(c.depth);
        EXPECT_EQ(needle.pivot.x, c.pivot.x);
        EXPECT_EQ(needle.pivot.y, c.pivot.y);
        // The same turning limit is expected of every needle, although no gauge file sets it.
        EXPECT_EQ(needle.max_degrees_per_tick, 6.0);
        EXPECT_NE(needle.callback, nullptr);
        // Guards the loop below, which would otherwise read past a shorter table.
        ASSERT_EQ(needle.row_count, c.table.size());
        for (std::size_t r = 0; r < c.table.size(); ++r) {
            EXPECT_EQ(needle.table[r].point.x, c.table[r].first.x);
            EXPECT_EQ(needle.table[r].point.y, c.table[r].first.y);
            // Exact comparison is fine here: the values are whole numbers, which a double holds
            // without rounding.
            EXPECT_EQ(needle.table[r].value, c.table[r].second);
        }
    }

    // The length is the digit count of the format: four for "%04d", three for "%03d".
    const std::pair<std::string, std::uint32_t> readouts[] = {{"itt1", 4}, {"itt2", 4}, {"nh1", 3},
                                                              {"nh2", 3},  {"ff1", 4},  {"ff2", 4}};
    for (const auto& [gauge, length] : readouts) {
        SCOPED_TRACE(gauge);
        reset_host(options());
        // Depth 3 is the readout, straight after the dial and the two overlays.
        const auto& text = place("Orlen.Tavish!" + gauge).element<host::StringElement>(3);
        EXPECT_EQ(text.size.width, 143);
        EXPECT_EQ(text.size.height, 53);
        // Colours, font and size are the same for all six readouts; max_length alone varies
        // between them.
        EXPECT_EQ(text.text_colour, 0x0D71F5u);
        EXPECT_EQ(text.background_colour, 0x0A0A0Au);
        EXPECT_EQ(text.highlight_colour, 0x5C5C5Cu);
        EXPECT_STREQ(text.font, "Quartz");
        EXPECT_EQ(text.weight, 400u);
        EXPECT_EQ(text.charset, 1u);
        EXPECT_EQ(text.draw_flags, 0x25u);
        EXPECT_EQ(text.max_length, length);
        EXPECT_NE(text.callback, nullptr);
    }

    // The lamp is the last element: three images and four needles put it at depth 7 on the oil
    // dials, three images and two needles at depth 5 on the tanks.
    const std::pair<std::string, std::size_t> lamps[] = {{"oil1", 7}, {"oil2", 7}, {"fuel1", 5}, {"fuel2", 5}};
    for (const auto& [gauge, depth] : lamps) {
        SCOPED_TRACE(gauge);
        reset_host(options());
        const auto& lamp = place("Orlen.Tavish!" + gauge).element<host::IconElement>(depth);
        EXPECT_EQ(lamp.switch_type, 3u);
        // Two images, matching the callbacks, which return 0 for lit and 1 for dark.
        EXPECT_EQ(lamp.image_count, 2u);
        EXPECT_EQ(lamp.scale, 0.0);
        EXPECT_NE(lamp.callback, nullptr);
    }
}

// ---- mouse -------------------------------------------------------------------------------

TEST_F(EngineLayoutTest, HelpIdsEverywhereAndOnlyTheFuelFlowDialsHaveAButton) {
    struct Case {
        std::string gauge;
        std::uint32_t help_id;
    };
    // Both engines' gauges of a kind share one help id, as they share the mouse table or repeat
    // its number.
    const Case cases[] = {{"itt1", 0xAB1D}, {"itt2", 0xAB1D}, {"nh1", 0xAB21},  {"nh2", 0xAB21},
                          {"ff1", 0xAB28},  {"ff2", 0xAB28},  {"oil1", 0xAB4E}, {"oil2", 0xAB4E},
                          {"fuel1", 0xAB26}, {"fuel2", 0xAB26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge);
        reset_host(options());
        panelhost::GaugeInstance& g = place("Orlen.Tavish!" + c.gauge);
        const host::MouseRect* rects = g.mouse_rects();
        EXPECT_EQ(rects[0].kind, host::MouseRectKind::parent);
        // The parent box is stored with size 0; the hover checks below show that the help id still
        // covers the gauge.
        EXPECT_EQ(rects[0].box.width, 0);
        EXPECT_EQ(rects[0].box.height, 0);
        EXPECT_EQ(rects[0].help_id, c.help_id);
        // The prefix "ff" does not match "fuel1" or "fuel2", so the tanks are expected to have no
        // button.
        const bool fuel_flow = c.gauge.starts_with("ff");
        std::size_t children = 0;
        // Counts clickable areas up to the end record, passing over end_of_parent.
        for (const host::MouseRect* r = rects; r->kind != host::MouseRectKind::end; ++r)
            if (r->kind == host::MouseRectKind::child) ++children;
        EXPECT_EQ(children, fuel_flow ? 1u : 0u);
        // The whole gauge takes the help id; the reset button shows a hand.
        EXPECT_EQ(host().hover(g, 20, 20).help_id, c.help_id);
        EXPECT_EQ(host().hover(g, 20, 20).cursor, host::cursor::none);
        // Where the fuel-flow dials have their reset button (the tanks are smaller: their lower corner).
        const bool tank = c.gauge.starts_with("fuel");
        // The point (360, 330) is the middle of the button box: 330 + 60 / 2 and 300 + 60 / 2. A
        // tank bitmap is just 100 x 153, so (90, 140) is used to stay inside it.
        const panelhost::MouseResult button = host().hover(g, tank ? 90 : 360, tank ? 140 : 330);
        EXPECT_EQ(button.cursor, fuel_flow ? host::cursor::hand : host::cursor::none);
        // The button's own rectangle sets no help id, yet hovering over it must still report the
        // dial's.
        EXPECT_EQ(button.help_id, c.help_id);
        if (fuel_flow) {
            const host::MouseRect& reset = rects[1];
            EXPECT_EQ(reset.box.x, 330);
            EXPECT_EQ(reset.box.y, 300);
            EXPECT_EQ(reset.box.width, 60);
            EXPECT_EQ(reset.box.height, 60);
            // Left click and left release combined, the two events the button accepts.
            EXPECT_EQ(reset.flags, 0x20200000u);
            // The button works through its function alone and names no event to send.
            EXPECT_EQ(reset.event, 0u);
            EXPECT_NE(reset.function, nullptr);
            // A click calls the reset and sends nothing.
            EXPECT_TRUE(click(g, 360, 330).called_function);
            // Click and release both reach the function, while the right click below is not among
            // the flags and must not.
            EXPECT_TRUE(click(g, 360, 330, host::mouse_flags::left_release).called_function);
            EXPECT_FALSE(click(g, 360, 330, host::mouse_flags::right_click).called_function);
            EXPECT_TRUE(host().key_events().empty());
        }
    }
}

// ---- bitmaps -----------------------------------------------------------------------------

TEST_F(EngineLayoutTest, BitmapsAreCarriedAtTheirSizesAndOnlyTheLitLampImages) {
    // A bitmap id with the pixel size its image must have.
    struct Listed {
        std::uint32_t id;
        int width, height;
    };
    std::vector<Listed> listed;
    // Ids are laid out from a base: the dial at +0, the overlay at +16, the needle at +32. For
    // 8192 that gives 8208 and 8224.
    for (std::uint32_t base : {8192u, 8960u, 8448u, 9216u, 8704u, 9472u}) {
        listed.push_back({base, 400, 400});
        listed.push_back({base + 16, 357, 362});
        listed.push_back({base + 32, 84, 45});
    }
    // The fuel-flow dials keep their needle at +48 instead: 8528 + 48 = 8576.
    for (std::uint32_t base : {8528u, 9296u}) {
        listed.push_back({base, 400, 400});
        listed.push_back({base + 16, 357, 362});
        listed.push_back({base + 48, 84, 45});
    }
    // The tanks use both offsets: the needle at +32 and the lit lamp at +48, so 9552 gives 9584
    // and 9600.
    for (std::uint32_t base : {9552u, 9728u}) {
        listed.push_back({base, 100, 153});
        listed.push_back({base + 16, 100, 153});
        listed.push_back({base + 32, 30, 7});
        listed.push_back({base + 48, 36, 31});
    }
    // The oil lamps follow no such step from the dial and are listed singly; their ids are the
    // needle image plus 5, as in 8736 + 5.
    listed.push_back({8741, 22, 22});
    listed.push_back({9509, 22, 22});
    panelhost::Module& module = host().load_module("Orlen.Tavish");
    for (const Listed& bitmap : listed) {
        const platform::Resource* resource = module.find_resource(bitmap.id, "BITMAP");
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(resource, nullptr) << bitmap.id;
        // The resource type is "BITMAP", but the size is read from the data as a PNG.
        const host::Size size = panelhost::png_size(resource->data, resource->size);
        EXPECT_EQ(size.width, bitmap.width) << bitmap.id;
        EXPECT_EQ(size.height, bitmap.height) << bitmap.id;
    }
    // The dark lamp image has no bitmap: a dark lamp draws nothing.
    for (std::uint32_t dark : {8742u, 9510u, 9601u, 9777u})
        EXPECT_EQ(module.find_resource(dark, "BITMAP"), nullptr) << dark;
}

}  // namespace
