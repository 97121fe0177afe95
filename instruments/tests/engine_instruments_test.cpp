// Engine instruments: the per-engine stride tables, the engine named by a
// parameter text, the remapping of an instance's token and event ids, and the
// gauges themselves through the panel host (needles at their table rows and
// stops, the low oil pressure and fire lamps, placements of two engines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "instruments/systems/engine_remap.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::testing::GaugeTest;

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t uint32_max = std::numeric_limits<std::uint32_t>::max();

// ---------------------------------------------------------------------------
// Stride tables

TEST(EngineStrideTable, TokenRangesAndTheirNeighbours) {
    struct Case {
        std::int32_t id;
        std::int32_t stride;
    };
    const Case cases[] = {
        {126, 0},  {127, 35}, {144, 35}, {161, 35}, {162, 0},  {389, 0},  {390, 39}, {428, 39}, {429, 0},
        {557, 0},  {558, 10}, {561, 10}, {567, 10}, {568, 0},  {607, 0},  {608, 1},  {609, 0},  {623, 0},
        {624, 19}, {625, 19}, {642, 19}, {643, 0},  {648, 0},  {699, 0},  {700, 8},  {701, 8},  {707, 8},
        {708, 0},  {731, 0},  {732, 2},  {733, 2},  {734, 0},  {760, 0},  {761, 2},  {762, 2},  {763, 0},
        {800, 0},  {801, 1},  {802, 0},  {887, 0},  {0, 0},    {-1, 0},   {-127, 0}, {int32_min, 0},
        {int32_max, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pelmar::token_engine_stride(c.id), c.stride) << "token " << c.id;
}

TEST(EngineStrideTable, EventRangesAndTheirNeighbours) {
    struct Case {
        std::uint32_t id;
        std::uint32_t stride;
    };
    const Case cases[] = {
        {65537, 0}, {65538, 1}, {65539, 0}, {65819, 0}, {65820, 1}, {65821, 0}, {65918, 0}, {65919, 1},
        {65920, 0}, {65922, 0}, {65923, 1}, {65924, 0}, {65926, 0}, {65927, 6}, {65932, 6}, {65933, 0},
        {65962, 0}, {65963, 5}, {65967, 5}, {65968, 0}, {65982, 0}, {65983, 5}, {65987, 5}, {65988, 0},
        {66002, 0}, {66003, 5}, {66007, 5}, {66008, 0}, {66080, 0}, {66081, 3}, {66083, 3}, {66084, 0},
        {66125, 0}, {66126, 2}, {66127, 2}, {66128, 0}, {66299, 0}, {66300, 1}, {66301, 0}, {66312, 0},
        {66313, 1}, {66314, 0}, {66328, 0}, {66329, 2}, {66330, 2}, {66331, 0}, {66339, 0}, {66340, 1},
        {66341, 0}, {66344, 0}, {66345, 1}, {66346, 0}, {66348, 0}, {66349, 1}, {66350, 0}, {66358, 0},
        {66359, 1}, {66360, 0}, {66362, 0}, {66363, 1}, {66364, 0}, {0, 0},     {0x7FFFFFFF, 0},
        // Read as signed these would lie below every range; read as unsigned
        // they lie above it.
        {0x80000000u, 0}, {0x80000000u + 65538u, 0}, {uint32_max, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pelmar::event_engine_stride(c.id), c.stride) << "event " << c.id;
}

// The ranges are laid out so that an id of engine 2, 3 or 4 lies in no range:
// no engine's id is taken for another variable's engine 1 id, and shifting
// an instance a second time moves nothing.
TEST(EngineStrideTable, ShiftedIdsLieOutsideEveryRange) {
    std::size_t shifted = 0;
    for (std::int32_t id = 0; id < 1000; ++id) {
        if (pelmar::token_engine_stride(id) == 0) continue;
        for (std::int32_t engine = 2; engine <= 4; ++engine) {
            const host::TokenId moved = pelmar::engine_token(static_cast<host::TokenId>(id), engine);
            ++shifted;
            EXPECT_NE(moved, static_cast<host::TokenId>(id)) << "token " << id << ", engine " << engine;
            EXPECT_EQ(pelmar::token_engine_stride(static_cast<std::int32_t>(moved)), 0) << "token " << id << ", engine " << engine;
        }
    }
    for (std::uint32_t id = 65536; id < 66600; ++id) {
        if (pelmar::event_engine_stride(id) == 0) continue;
        for (std::int32_t engine = 2; engine <= 4; ++engine) {
            const host::EventId moved = pelmar::engine_event(id, engine);
            ++shifted;
            EXPECT_NE(moved, id) << "event " << id << ", engine " << engine;
            EXPECT_EQ(pelmar::event_engine_stride(moved), 0u) << "event " << id << ", engine " << engine;
        }
    }
    // 35 + 39 + 10 + 1 + 19 + 8 + 2 + 2 + 1 token ids and 39 event ids, three engines each.
    EXPECT_EQ(shifted, (117u + 39u) * 3u);
}

// Shifting one id to an engine: id + (engine - 1) x stride; bad engine numbers
// and shifts past the id's range leave the id as it is.
TEST(EngineStrideTable, ShiftsStayInsideTheIdRange) {
    struct TokenCase {
        host::TokenId id;
        std::int32_t engine;
        host::TokenId expected;
    };
    const TokenCase tokens[] = {
        {625, 1, 625},
        {625, 2, 644},
        {625, 3, 663},
        {625, 4, 682},
        {701, 4, 725},
        {561, 3, 581},
        {887, 4, 887},
        {625, 0, 625},
        {625, -3, 625},
        {625, int32_min, 625},
        // 390 + (2^31 - 2) x 39 is far beyond the 32-bit range: unchanged.
        {390, int32_max, 390},
        // The largest shift that still fits: 127 + 35 x 61356672 = 2147483647.
        {127, 61356673, 0x7FFFFFFFu},
        {127, 61356674, 127},
        // Ids with the top bit set are negative token ids: no stride.
        {0x80000000u + 625u, 2, 0x80000000u + 625u},
        {uint32_max, 4, uint32_max},
    };
    for (const TokenCase& c : tokens)
        EXPECT_EQ(pelmar::engine_token(c.id, c.engine), c.expected) << "token " << c.id << ", engine " << c.engine;

    struct EventCase {
        host::EventId id;
        std::int32_t engine;
        host::EventId expected;
    };
    const EventCase events[] = {
        {65927, 2, 65933},
        {65927, 4, 65945},
        {66363, 2, 66364},
        {66364, 2, 66364},
        {65927, 0, 65927},
        {65927, -1, 65927},
        // 65927 + 6 x (2^31 - 2) passes 2^32: unchanged.
        {65927, int32_max, 65927},
        // 66363 + (2^31 - 2) still fits an unsigned event id.
        {66363, int32_max, 66363u + 2147483646u},
        {uint32_max, 2, uint32_max},
    };
    for (const EventCase& c : events)
        EXPECT_EQ(pelmar::engine_event(c.id, c.engine), c.expected) << "event " << c.id << ", engine " << c.engine;
}

// ---------------------------------------------------------------------------
// The engine of a parameter text

TEST(EngineParameter, FirstDigitOfOneToFourOutsideCommentsNamesTheEngine) {
    struct Case {
        const char* text;
        std::int32_t engine;
    };
    const Case cases[] = {
        {nullptr, 1},
        {"", 1},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"4", 4},
        {" engine 3 ", 3},
        // The 1 lies behind the slash: engine 2.
        {"2 / left is engine 1", 2},
        {"2 # 1", 2},
        {"2 ' 1", 2},
        // The number sign comes before the 2: no engine, ids unchanged.
        {"#2", 1},
        {"/2", 1},
        {"'3", 1},
        // A 1 anywhere wins over the other digits, in either order.
        {"12", 1},
        {"21", 1},
        {"4 3 2 1", 1},
        {"3 4", 3},
        {"43", 3},
        // Digits that name no engine, and absurd engine numbers: the digits
        // are only looked for, never read as a number, so nothing overflows.
        {"5", 1},
        {"0", 1},
        {"99999999999999999999999", 1},
        {"40000000000000000000", 4},
        {"-2", 2},
        {"engine two", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pelmar::engine_from_parameters(c.text), c.engine) << (c.text ? c.text : "(null)");
}

// ---------------------------------------------------------------------------
// The gauge callback on trees and mouse lists it is handed

// A tree with every element kind, three levels deep, and a mouse list with
// children that send engine and non-engine events.
class RemapTree : public ::testing::Test {
protected:
    host::StaticElement root{.header = {.kind = host::ElementKind::static_image}};
    host::NeedleElement needle{.header = {.kind = host::ElementKind::needle}, .source = {.id = 625}};
    host::IconElement icon{.header = {.kind = host::ElementKind::icon}, .source = {.id = 562}};
    host::StringElement text{.header = {.kind = host::ElementKind::string},
                             .sources = {{.id = 127}, {.id = 887}, {.id = 801}}};
    host::SliderElement slider{.header = {.kind = host::ElementKind::slider},
                               .x = {.source = {.id = 390}},
                               .y = {.source = {.id = 761}}};
    host::MovingImageElement moving{.header = {.kind = host::ElementKind::moving_image},
                                    .source_x = {.id = 700},
                                    .source_y = {.id = 608}};
    host::SpriteElement sprite{.header = {.kind = host::ElementKind::sprite},
                               .x = {.source = {.id = 558}},
                               .y = {.source = {.id = 732}},
                               .rotation = {.source = {.id = 61}}};
    host::ElementHeader* root_children[3] = {&needle.header, &sprite.header, nullptr};
    host::ElementHeader* sprite_children[3] = {&icon.header, &slider.header, nullptr};
    host::ElementHeader* slider_children[3] = {&text.header, &moving.header, nullptr};

    host::MouseRect mouse[8] = {
        {.kind = host::MouseRectKind::parent, .help_id = 0xAB22},
        {.kind = host::MouseRectKind::tool_tip, .help_id = 0x30B0},
        {.kind = host::MouseRectKind::child, .event = 65927},
        {.kind = host::MouseRectKind::child, .event = 66126},
        {.kind = host::MouseRectKind::child, .event = 66364},
        {.kind = host::MouseRectKind::end_of_parent},
        {.kind = host::MouseRectKind::end},
        // Past the end marker: never read.
        {.kind = host::MouseRectKind::child, .event = 65538},
    };

    host::GaugeHeader gauge{.root = &root.header, .mouse_rects = mouse,
                            .callback = pelmar::engine_remap_service};

    void SetUp() override {
        root.header.children = root_children;
        sprite.header.children = sprite_children;
        slider.header.children = slider_children;
    }

    std::vector<host::TokenId> tokens() const {
        return {needle.source.id,     icon.source.id,         text.sources[0].id,
                text.sources[1].id,   text.sources[2].id,     slider.x.source.id,
                slider.y.source.id,   moving.source_x.id,     moving.source_y.id,
                sprite.x.source.id,   sprite.y.source.id,     sprite.rotation.source.id};
    }
    std::vector<host::EventId> events() const {
        std::vector<host::EventId> out;
        for (const host::MouseRect& rect : mouse) out.push_back(rect.event);
        return out;
    }
};

TEST_F(RemapTree, PreInstallShiftsEverySourceAndChildEvent) {
    gauge.parameters = "3";
    pelmar::engine_remap_service(&gauge, host::message::pre_install, 0);
    const std::vector<host::TokenId> engine_3 = {625 + 38, 562 + 20, 127 + 70, 887, 801 + 2, 390 + 78,
                                                 761 + 4,  700 + 16, 608 + 2,  558 + 20, 732 + 4, 61};
    EXPECT_EQ(tokens(), engine_3);
    const std::vector<host::EventId> shifted = {0, 0, 65927 + 12, 66126 + 4, 66364, 0, 0, 65538};
    EXPECT_EQ(events(), shifted);
    EXPECT_EQ(mouse[0].help_id, 0xAB22u);
    EXPECT_EQ(mouse[1].help_id, 0x30B0u);

    // The remapping keeps no mark of its own in the header.
    EXPECT_EQ(gauge.user_word, 0u);
}

TEST_F(RemapTree, OtherMessagesAndEngineOneChangeNothing) {
    const std::vector<host::TokenId> original_tokens = tokens();
    const std::vector<host::EventId> original_events = events();
    gauge.parameters = "2";
    for (std::uint32_t message : {host::message::connect_to_window, host::message::post_install,
                                  host::message::pre_update, host::message::pre_kill, host::message::disconnect})
        pelmar::engine_remap_service(&gauge, message, 0);
    EXPECT_EQ(tokens(), original_tokens);
    EXPECT_EQ(events(), original_events);

    for (const char* text : {"", "1", "#2", "5", "12"}) {
        host::GaugeHeader copy = gauge;
        copy.parameters = text;
        pelmar::engine_remap_service(&copy, host::message::pre_install, 0);
        EXPECT_EQ(tokens(), original_tokens) << text;
        EXPECT_EQ(events(), original_events) << text;
    }
}

TEST_F(RemapTree, MissingTreeOrMouseListIsSkipped) {
    pelmar::engine_remap_service(nullptr, host::message::pre_install, 0);

    host::GaugeHeader no_mouse{.root = &root.header, .parameters = "2"};
    pelmar::engine_remap_service(&no_mouse, host::message::pre_install, 0);
    EXPECT_EQ(needle.source.id, 644u);
    EXPECT_EQ(mouse[2].event, 65927u);

    host::GaugeHeader no_tree{.mouse_rects = mouse, .parameters = "2"};
    pelmar::engine_remap_service(&no_tree, host::message::pre_install, 0);
    EXPECT_EQ(needle.source.id, 644u);
    EXPECT_EQ(mouse[2].event, 65933u);

    // A list of only a parent and its end marker is left as it is.
    host::MouseRect parent_only[] = {
        {.kind = host::MouseRectKind::parent, .help_id = 0xAB1D, .event = 65927},
        {.kind = host::MouseRectKind::end_of_parent},
        {.kind = host::MouseRectKind::end},
    };
    host::GaugeHeader lone{.mouse_rects = parent_only, .parameters = "4"};
    pelmar::engine_remap_service(&lone, host::message::pre_install, 0);
    EXPECT_EQ(parent_only[0].event, 65927u);
    EXPECT_EQ(parent_only[0].help_id, 0xAB1Du);
    EXPECT_EQ(parent_only[1].event, 0u);
}

// ---------------------------------------------------------------------------
// The gauges through the panel host

// The angle (0 up, clockwise) from a needle's position to a dial point.
double bearing(host::Point from, host::Point to) {
    double degrees = std::atan2(to.x - from.x, -(to.y - from.y)) * 180.0 / M_PI;
    if (degrees < 0) degrees += 360.0;
    return degrees;
}

double circular_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < 0) d += 360.0;
    return std::min(d, 360.0 - d);
}

class EngineInstruments : public GaugeTest {
protected:
    std::vector<host::TokenId> source_ids(GaugeInstance& gauge) {
        std::vector<host::TokenId> ids;
        for (const panelhost::ElementState& state : gauge.states())
            ids.insert(ids.end(), state.source_ids.begin(), state.source_ids.end());
        return ids;
    }
};

TEST_F(EngineInstruments, EachGaugeIsBuiltAsListed) {
    using Failures = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const Failures engine = {{2, 0}, {20, 2}};
    const Failures torque = {{20, 1}, {2, 0}};
    struct Element {
        host::ElementKind kind;
        std::uint32_t image;
        std::uint32_t flags;
        host::Point position;
        Failures failures;
    };
    using host::ElementKind;
    struct Case {
        const char* gauge;
        std::uint32_t size_mm;
        bool remaps;
        std::uint32_t help_id;  // under the whole gauge: its parent help id or host tool-tip
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {"Engine_N2", 100, true, 0xAB22,
         {{ElementKind::static_image, 1100, 0x4003, {0, 0}, {}},
          {ElementKind::needle, 1110, 0x4083, {55, 55}, engine},
          {ElementKind::needle, 1120, 0x4083, {92, 92}, engine},
          {ElementKind::static_image, 1130, 0x3, {0, 0}, {}}}},
        {"Propeller_RPM", 100, true, 0x30B0,
         {{ElementKind::static_image, 2330, 0x4003, {0, 0}, {}},
          {ElementKind::needle, 2340, 0x4083, {55, 55}, engine},
          {ElementKind::needle, 2350, 0x4083, {92, 92}, engine},
          {ElementKind::static_image, 2360, 0x3, {0, 0}, {}}}},
        {"Torque", 100, false, 0xAB70,
         {{ElementKind::static_image, 1140, 0x4003, {0, 0}, {}},
          {ElementKind::needle, 1150, 0x4083, {52, 150}, torque},
          {ElementKind::needle, 1150, 0x4083, {248, 150}, torque},
          {ElementKind::static_image, 1160, 0x3, {0, 0}, {}}}},
        {"EGT_Oil_Indicator", 100, true, 0xAB1D,
         {{ElementKind::static_image, 2400, 0x4003, {0, 0}, {}},
          {ElementKind::needle, 2420, 0x4083, {250, 162}, {}},
          {ElementKind::needle, 2420, 0x4083, {50, 162}, {}},
          {ElementKind::needle, 2410, 0x4083, {150, 233}, {}},
          {ElementKind::static_image, 2430, 0x3, {0, 0}, {}}}},
        {"Fire_Light", 40, true, 0,
         {{ElementKind::static_image, 210, 0x3, {0, 0}, {}}, {ElementKind::icon, 210, 0x7, {0, 0}, {{20, 2}}}}},
        {"Low_Oil_Press_Light", 30, true, 0x3031,
         {{ElementKind::static_image, 1480, 0x3, {0, 0}, {}}, {ElementKind::icon, 1480, 0x7, {0, 0}, engine}}},
    };
    for (const Case& c : cases) {
        reset_host(options());
        GaugeInstance& gauge = place(std::string("Pelmar_Instr!") + c.gauge);
        frames();
        EXPECT_EQ(gauge.header().size_mm, c.size_mm) << c.gauge;
        EXPECT_EQ(gauge.header().version, host::header_version_800) << c.gauge;
        EXPECT_EQ(gauge.header().callback != nullptr, c.remaps) << c.gauge;
        EXPECT_EQ(host().hover(gauge, 3, 3).help_id, c.help_id) << c.gauge;
        EXPECT_TRUE(gauge.missing_images.empty()) << c.gauge;
        ASSERT_EQ(gauge.elements().size(), c.elements.size()) << c.gauge;
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            const host::ElementHeader& element = *gauge.elements()[i];
            const Element& want = c.elements[i];
            EXPECT_EQ(element.kind, want.kind) << c.gauge << " #" << i;
            EXPECT_EQ(element.image_id, want.image) << c.gauge << " #" << i;
            EXPECT_EQ(element.image_flags & 0xFFFF, want.flags) << c.gauge << " #" << i;
            EXPECT_EQ(element.position.x, want.position.x) << c.gauge << " #" << i;
            EXPECT_EQ(element.position.y, want.position.y) << c.gauge << " #" << i;
            Failures failures;
            for (const host::FailureRecord* f = element.failures; f != nullptr && f->key != 0; ++f)
                failures.emplace_back(f->key, f->action);
            EXPECT_EQ(failures, want.failures) << c.gauge << " #" << i;
        }
        // None of them has a click area: a click sends nothing.
        click(gauge, gauge.pixel_size().width / 2, gauge.pixel_size().height / 2);
        EXPECT_TRUE(take_events().empty()) << c.gauge;
    }
}

TEST_F(EngineInstruments, ParameterTextsPickTheEngineTokens) {
    struct Case {
        const char* gauge;
        const char* parameters;
        std::vector<host::TokenId> tokens;  // in tree order
    };
    const Case cases[] = {
        {"Engine_N2", "", {625, 625}},
        {"Engine_N2", "1", {625, 625}},
        {"Engine_N2", "2", {644, 644}},
        {"Engine_N2", "2 // not engine 1", {644, 644}},
        {"Engine_N2", "#2", {625, 625}},
        {"Engine_N2", "2 1", {625, 625}},
        {"Engine_N2", "9999999999999999999999", {625, 625}},
        {"Engine_N2", "44444444444444444444444", {682, 682}},
        {"Propeller_RPM", "2", {709, 709}},
        {"Propeller_RPM", "4", {725, 725}},
        {"EGT_Oil_Indicator", "2", {572, 571, 577}},
        {"EGT_Oil_Indicator", "3", {582, 581, 587}},
        {"EGT_Oil_Indicator", "x", {562, 561, 567}},
        {"Low_Oil_Press_Light", "2", {572}},
        {"Fire_Light", "2", {887}},
        {"Fire_Light", "4", {887}},
        // The torque indicator shows both engines whatever its text.
        {"Torque", "2", {648, 629}},
    };
    for (const Case& c : cases) {
        reset_host(options());
        GaugeInstance& gauge = place(std::string("Pelmar_Instr!") + c.gauge, c.parameters);
        frames();
        EXPECT_EQ(source_ids(gauge), c.tokens) << c.gauge << " \"" << c.parameters << "\"";
        // The header's user word is not the remapping's: it stays 0.
        EXPECT_EQ(gauge.header().user_word, 0u) << c.gauge << " \"" << c.parameters << "\"";
    }
}

// Two engines side by side: each instance reads its own tokens, and a later
// placement still starts from the module's engine 1 tables.
TEST_F(EngineInstruments, PlacementsOfDifferentEnginesStayIndependent) {
    GaugeInstance& left = place("Pelmar_Instr!Engine_N2", "1");
    GaugeInstance& right = place("Pelmar_Instr!Engine_N2", "2");
    GaugeInstance& third = place("Pelmar_Instr!Engine_N2", "3");
    GaugeInstance& plain = place("Pelmar_Instr!Engine_N2");
    set(625, 40);
    set(644, 80);
    set(663, 100);
    frames();
    const std::size_t coarse = 2;
    EXPECT_EQ(left.state(coarse).values.at(0), 40);
    EXPECT_EQ(right.state(coarse).values.at(0), 80);
    EXPECT_EQ(third.state(coarse).values.at(0), 100);
    EXPECT_EQ(plain.state(coarse).values.at(0), 40);
    EXPECT_GT(circular_difference(left.state(coarse).angle, right.state(coarse).angle), 10.0);
}

struct NeedleCase {
    const char* gauge;
    std::size_t element;
    host::TokenId token;
    double value;
    host::Point aim;  // the dial point the needle must point at
};

// Each needle points at its table's points at the row values, and rests at
// the repeated end points beyond them.
TEST_F(EngineInstruments, NeedlesPointAtTheirRowsAndStops) {
    const NeedleCase cases[] = {
        {"Engine_N2", 1, 625, 0, {55, 38}},
        {"Engine_N2", 1, 625, 5, {55, 74}},
        {"Engine_N2", 1, 625, 10, {55, 38}},  // the fine needle turns on: one round per 10 %
        {"Engine_N2", 2, 625, 0, {92, 20}},
        {"Engine_N2", 2, 625, 100, {16, 93}},
        {"Engine_N2", 2, 625, 105, {16, 83}},
        {"Propeller_RPM", 1, 701, 0.05, {55, 74}},
        {"Propeller_RPM", 2, 701, 0, {92, 20}},
        {"Propeller_RPM", 2, 701, 1, {16, 93}},
        {"Propeller_RPM", 2, 701, 1.05, {16, 83}},
        {"Torque", 1, 648, 0, {160, 270}},
        {"Torque", 1, 648, 0.14, {166, 266}},
        {"Torque", 1, 648, 1, {180, 42}},
        {"Torque", 1, 648, 1.1, {173, 27}},
        {"Torque", 2, 629, 0, {140, 270}},
        {"Torque", 2, 629, 0.14, {135, 266}},
        {"Torque", 2, 629, 1, {120, 43}},
        {"Torque", 2, 629, 1.1, {132, 34}},
        {"EGT_Oil_Indicator", 1, 562, 0, {236, 231}},
        {"EGT_Oil_Indicator", 1, 562, 2880, {214, 223}},
        {"EGT_Oil_Indicator", 1, 562, 8640, {179, 162}},
        {"EGT_Oil_Indicator", 1, 562, 11520, {183, 138}},
        {"EGT_Oil_Indicator", 1, 562, 30000, {183, 138}},
        {"EGT_Oil_Indicator", 2, 561, 400, {66, 229}},
        {"EGT_Oil_Indicator", 2, 561, 491.67, {66, 229}},
        {"EGT_Oil_Indicator", 2, 561, 527.67, {84, 223}},
        {"EGT_Oil_Indicator", 2, 561, 635.67, {118, 162}},
        {"EGT_Oil_Indicator", 2, 561, 707.67, {111, 132}},
        {"EGT_Oil_Indicator", 2, 561, 900, {111, 132}},
        {"EGT_Oil_Indicator", 3, 567, 0, {32, 102}},
        {"EGT_Oil_Indicator", 3, 567, 491.67, {32, 102}},
        {"EGT_Oil_Indicator", 3, 567, 1121.67, {150, 56}},
        {"EGT_Oil_Indicator", 3, 567, 1751.67, {268, 102}},
        {"EGT_Oil_Indicator", 3, 567, 5000, {268, 102}},
    };
    for (const NeedleCase& c : cases) {
        reset_host(options());
        GaugeInstance& gauge = place(std::string("Pelmar_Instr!") + c.gauge);
        set(c.token, c.value);
        frames();
        const host::Point pivot = gauge.elements().at(c.element)->position;
        EXPECT_LT(circular_difference(gauge.state(c.element).angle, bearing(pivot, c.aim)), 1e-6)
            << c.gauge << " #" << c.element << " at " << c.value;
    }
}

// Between rows the needles turn the way the dials are printed: the N2 needle
// clockwise over the right, the torque needles up their own side.
TEST_F(EngineInstruments, NeedlesSweepBetweenRowsTheWayTheScalesRun) {
    GaugeInstance& n2 = place("Pelmar_Instr!Engine_N2");
    GaugeInstance& torque = place("Pelmar_Instr!Torque");
    set(625, 50);
    set(629, 0.57);
    set(648, 0.57);
    frames();
    // Half way round from the top: near the bottom of the dial.
    EXPECT_NEAR(n2.state(2).angle, bearing({92, 92}, {16, 93}) / 2, 1e-6);
    // Engine 2's needle (left pivot) points right, engine 1's (right pivot) left.
    EXPECT_GT(torque.state(1).angle, 50.0);
    EXPECT_LT(torque.state(1).angle, 135.0);
    EXPECT_GT(torque.state(2).angle, 225.0);
    EXPECT_LT(torque.state(2).angle, 310.0);
}

TEST_F(EngineInstruments, LowOilPressureLampLightsAtTwentyFivePsiAndBelow) {
    struct Case {
        double psf;
        bool lit;
    };
    const Case cases[] = {
        {0, true},
        {-100, true},
        {3599.999, true},
        {3600.0, true},
        {std::nextafter(3600.0, 4000.0), false},
        {3600.001, false},
        {8640, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), true},
    };
    GaugeInstance& engine_1 = place("Pelmar_Instr!Low_Oil_Press_Light");
    GaugeInstance& engine_2 = place("Pelmar_Instr!Low_Oil_Press_Light", "2");
    for (const Case& c : cases) {
        set(562, c.psf);
        set(572, 8640);
        frames();
        EXPECT_EQ(engine_1.state(1).values.at(0), c.lit ? 1.0 : 0.0) << c.psf;
        EXPECT_EQ(engine_1.state(1).image_drawn, c.lit ? 1481u : 1480u) << c.psf;
        // Engine 2 keeps its own good pressure.
        EXPECT_EQ(engine_2.state(1).image_drawn, 1480u) << c.psf;
    }
}

TEST_F(EngineInstruments, FireLightShowsTheFireWarningOfEveryEngine) {
    GaugeInstance& engine_1 = place("Pelmar_Instr!Fire_Light", "1");
    GaugeInstance& engine_2 = place("Pelmar_Instr!Fire_Light", "2");
    set(887, 0);
    frames();
    EXPECT_EQ(engine_1.state(1).image_drawn, 210u);
    EXPECT_EQ(engine_2.state(1).image_drawn, 210u);
    set(887, 1);
    frames();
    EXPECT_EQ(engine_1.state(1).image_drawn, 211u);
    EXPECT_EQ(engine_2.state(1).image_drawn, 211u);
    // The background is the dark lamp whatever the token says.
    EXPECT_EQ(engine_2.state(0).image_drawn, 210u);
}

}  // namespace
