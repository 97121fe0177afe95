// The family frame as Orlen.TavishB builds it: export records, version-700
// headers whose element-list routines forward to the first gauge's root, the
// element-chain functions and the panel-lighting switch. These tests link the
// module's code and give it a recording host table of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "family/element_chain.h"
#include "family/failures.h"
#include "family/panel_lighting.h"
#include "host/module.h"
#include "power/gauges.h"

namespace {

using host::ElementHeader;
using host::GaugeHeader;
using host::image_flags::hidden;

// ---- a host table that records the element-list operations ------------------------------

struct ListCall {
    // Index into the host table's entries, which tells which of the recorders ran.
    std::size_t entry;
    ElementHeader* root;
    // Stays 0 for the entries that take only a root, so an expected record for them ends in 0.
    std::uintptr_t parameter;
    // Lets a test compare a whole sequence of calls with one EXPECT_EQ, covering order, root and
    // argument together.
    bool operator==(const ListCall&) const = default;
};

// The recorders are plain functions reached through the host table and have no fixture pointer, so
// what they record has to live at namespace scope.
std::vector<ListCall> list_calls;

// The entry index is a template argument because the function receives nothing that says which
// slot it was called through. Each instantiation is a separate function that knows its own slot.
template <std::size_t entry>
void record(ElementHeader* root) {
    list_calls.push_back({entry, root, 0});
}
// The same recorder for the two entries that also carry an argument, install and generate. Their
// signature differs, so they need a template of their own.
template <std::size_t entry>
void record_with_parameter(ElementHeader* root, std::uintptr_t parameter) {
    list_calls.push_back({entry, root, parameter});
}

// Puts a table of recorders in place of the module's host table for one test. Tests that call the
// list routines need this fixture, because the routines reach the host through ImportTable.
class RecordingHost : public ::testing::Test {
protected:
    void SetUp() override {
        namespace e = host::entry;
        // The table stores every function as one generic pointer type, hence the casts. A
        // recorder's real signature must match the one its caller uses for that slot, since the
        // compiler can't check it through the cast. Entries not assigned here stay null, so these
        // tests can exercise only the seven list operations.
        table_.entries[e::element_list_query] = reinterpret_cast<host::HostEntry>(&record<e::element_list_query>);
        table_.entries[e::element_list_install] =
            reinterpret_cast<host::HostEntry>(&record_with_parameter<e::element_list_install>);
        table_.entries[e::element_list_initialize] =
            reinterpret_cast<host::HostEntry>(&record<e::element_list_initialize>);
        table_.entries[e::element_list_update] = reinterpret_cast<host::HostEntry>(&record<e::element_list_update>);
        table_.entries[e::element_list_generate] =
            reinterpret_cast<host::HostEntry>(&record_with_parameter<e::element_list_generate>);
        table_.entries[e::element_list_plot] = reinterpret_cast<host::HostEntry>(&record<e::element_list_plot>);
        table_.entries[e::element_list_kill] = reinterpret_cast<host::HostEntry>(&record<e::element_list_kill>);
        // The old pointer must be saved before the next line overwrites it, or TearDown would have
        // nothing to put back.
        saved_ = ImportTable.host.table;
        ImportTable.host.table = &table_;
        // The vector outlives each fixture object, so calls left by an earlier test would
        // otherwise be counted in this one.
        list_calls.clear();
    }
    // table_ is a member and dies with the fixture. Without this step the module's import record
    // would keep pointing into a destroyed object.
    void TearDown() override { ImportTable.host.table = saved_; }

private:
    host::HostFunctionTable table_{};
    host::HostFunctionTable* saved_ = nullptr;
};

// Linkage.gauges carries no count: a null pointer ends it. The result keeps the order of the list,
// which the name test depends on.
std::vector<GaugeHeader*> linked_gauges() {
    std::vector<GaugeHeader*> gauges;
    for (GaugeHeader* const* gauge = Linkage.gauges; *gauge != nullptr; ++gauge) gauges.push_back(*gauge);
    return gauges;
}

// ---- export records and headers ----------------------------------------------------------

TEST(PowerModuleRecords, LinkageAndImportTable) {
    EXPECT_EQ(Linkage.module_id, 0x13u);
    EXPECT_EQ(Linkage.flags, 0u);
    EXPECT_EQ(Linkage.status, 0u);
    EXPECT_EQ(Linkage.version, 0u);
    ASSERT_NE(Linkage.init, nullptr);
    ASSERT_NE(Linkage.deinit, nullptr);
    Linkage.init();  // both do nothing; calling them must be harmless
    Linkage.deinit();
    EXPECT_EQ(ImportTable.host.id, 0x0Fu);
    EXPECT_EQ(ImportTable.end.id, 0u);
    EXPECT_EQ(ImportTable.end.table, nullptr);

    // The order matters as well as the names: power.management has to come first, because its root
    // is the one that all the list routines forward to.
    const std::vector<std::string> order = {"power.management", "starters", "torque1", "torque2",
                                            "proprpm1", "proprpm2", "throttle.levers"};
    std::vector<std::string> names;
    for (GaugeHeader* gauge : linked_gauges()) names.push_back(gauge->name);
    EXPECT_EQ(names, order);
}

TEST(PowerModuleRecords, EveryHeaderIsVersion700Of100MmWithTheSameSevenRoutines) {
    for (GaugeHeader* gauge : linked_gauges()) {
        SCOPED_TRACE(gauge->name);
        EXPECT_EQ(gauge->version, host::header_version_700);
        EXPECT_EQ(gauge->size_mm, 100u);
        EXPECT_EQ(gauge->user_word, 0u);
        EXPECT_EQ(gauge->parameters, nullptr);
        EXPECT_NE(gauge->root, nullptr);
        EXPECT_NE(gauge->mouse_rects, nullptr);
        // Comparing addresses proves that the headers share one set of routines, instantiated for
        // this module. A gauge built with another module's routines would have the same function
        // types and still compile, but fail here.
        EXPECT_EQ(gauge->query, &power::ElementListRoutines::query);
        EXPECT_EQ(gauge->install, &power::ElementListRoutines::install);
        EXPECT_EQ(gauge->initialize, &power::ElementListRoutines::initialize);
        EXPECT_EQ(gauge->update, &power::ElementListRoutines::update);
        EXPECT_EQ(gauge->generate, &power::ElementListRoutines::generate);
        EXPECT_EQ(gauge->draw, &power::ElementListRoutines::draw);
        EXPECT_EQ(gauge->kill, &power::ElementListRoutines::kill);
    }
}

TEST_F(RecordingHost, RoutinesForwardToTheFirstGaugesRootWhicheverHeaderReachesThem) {
    namespace e = host::entry;
    // Taken from the first gauge and not from the loop's gauge, so the comparison fails if a
    // routine ever forwards to the root of the header it was reached through.
    ElementHeader* first_root = power::power_management_gauge.root;
    ASSERT_NE(first_root, nullptr);
    for (GaugeHeader* gauge : linked_gauges()) {
        SCOPED_TRACE(gauge->name);
        // Each header is checked against exactly seven calls, so those of the previous header must
        // go first.
        list_calls.clear();
        gauge->query();
        // The arguments 0x1234 and 7 differ from each other and from the recorder's default 0, so
        // a dropped or swapped parameter shows up in the records.
        gauge->install(0x1234);
        gauge->initialize();
        gauge->update();
        gauge->generate(7);
        gauge->draw();
        gauge->kill();
        // The names match one to one except for draw, which arrives at the host's plot entry.
        const std::vector<ListCall> expected = {
            {e::element_list_query, first_root, 0},      {e::element_list_install, first_root, 0x1234},
            {e::element_list_initialize, first_root, 0}, {e::element_list_update, first_root, 0},
            {e::element_list_generate, first_root, 7},   {e::element_list_plot, first_root, 0},
            {e::element_list_kill, first_root, 0},
        };
        EXPECT_EQ(list_calls, expected);
    }
}

TEST_F(RecordingHost, RoutinesReadTheFirstGaugesRootWhenCalled) {
    // Another module of the family with its own first gauge gets its own routines.
    static host::StaticElement other_root{};
    // Static because the header is a template argument by reference below, and that requires
    // static storage duration.
    static GaugeHeader other_first{.version = host::header_version_700, .root = &other_root.header};
    using OtherRoutines = family::ElementListRoutines<other_first>;
    // The two calls are interleaved with nothing reset between them. The records must name two
    // different roots, which shows that each instantiation is tied to its own first header.
    OtherRoutines::update();
    power::ElementListRoutines::update();
    ASSERT_EQ(list_calls.size(), 2u);
    EXPECT_EQ(list_calls[0].root, &other_root.header);
    EXPECT_EQ(list_calls[1].root, power::power_management_gauge.root);
}

TEST(FamilyHeaders, Version700HelperFillsTheHeader) {
    static host::StaticElement root{};
    // A lone end record is the shortest valid rectangle list.
    static host::MouseRect rects[] = {{.kind = host::MouseRectKind::end}};
    static GaugeHeader first{};
    // Captures nothing, so it converts to a plain function pointer, as a header's callback field
    // needs. The cast in the check below performs the same conversion to get the address to
    // compare.
    constexpr auto callback = [](GaugeHeader*, std::uint32_t, std::uintptr_t) {};
    const GaugeHeader narrow =
        family::version_700_header<first>("fuel1", &root.header, rects, callback, 49);
    EXPECT_EQ(narrow.version, host::header_version_700);
    EXPECT_STREQ(narrow.name, "fuel1");
    EXPECT_EQ(narrow.root, &root.header);
    EXPECT_EQ(narrow.mouse_rects, rects);
    EXPECT_EQ(narrow.callback, static_cast<host::GaugeCallback>(callback));
    EXPECT_EQ(narrow.size_mm, 49u);
    EXPECT_EQ(narrow.kill, &family::ElementListRoutines<first>::kill);
    // Leaves out the last two arguments to pin their defaults: no callback, and 100 mm, the size
    // that the power gauges use.
    const GaugeHeader plain = family::version_700_header<first>("itt1", &root.header, rects);
    EXPECT_EQ(plain.size_mm, 100u);
    EXPECT_EQ(plain.callback, nullptr);
}

TEST(FamilyFailureLists, EachEndsWithTheZeroRecord) {
    struct Case {
        const host::FailureRecord* list;
        std::uint32_t key;
        std::uint32_t action;
        std::size_t length;
    };
    // The third list holds key 20 with action 0, so a zero action alone doesn't end a list. Both
    // fields must be zero, which is why the loop below goes on while either is nonzero.
    const Case cases[] = {{family::failures_20_3, 20, 3, 1}, {family::failures_20_2, 20, 2, 1},
                          {family::failures_20_0, 20, 0, 1}, {family::no_failures, 0, 0, 0}};
    for (const Case& c : cases) {
        // Counts the records before the terminator: a list of {20, 0}, {0, 0} gives 1, and
        // no_failures, whose first record is already the terminator, gives 0.
        std::size_t length = 0;
        while (c.list[length].key != 0 || c.list[length].action != 0) ++length;
        EXPECT_EQ(length, c.length);
        if (c.length > 0) {
            EXPECT_EQ(c.list[0].key, c.key);
            EXPECT_EQ(c.list[0].action, c.action);
        }
    }
}

// ---- element chains ----------------------------------------------------------------------

// A chain of four elements (depths 0..3); the root also has a second child
// that depth addressing never reaches, and the last element has no child list.
class ElementChain : public ::testing::Test {
protected:
    // Some tests call this again between cases to undo their changes, so it must assign every flag
    // word and child pointer that a test may have altered.
    void SetUp() override {
        // Gives depths 0 to 3 the flags 0x1, 0x2, 0x4 and 0x8, so a flag word identifies its
        // element and a change to the wrong one can't go unnoticed.
        for (int i = 0; i < 4; ++i) elements_[i].header.image_flags = 0x1u << i;
        side_.header.image_flags = 0x100;
        // Only two of the three slots are filled. The last stays null and ends the list.
        root_children_[0] = &elements_[1].header;
        root_children_[1] = &side_.header;
        elements_[0].header.children = root_children_;
        elements_[1].header.children = children_1_;
        elements_[2].header.children = children_2_;
        elements_[3].header.children = nullptr;
    }
    ElementHeader* root() { return &elements_[0].header; }
    // Depths 0 to 3 first, then the side child, in the order the expected vectors use.
    std::vector<std::uint32_t> flags() const {
        return {elements_[0].header.image_flags, elements_[1].header.image_flags, elements_[2].header.image_flags,
                elements_[3].header.image_flags, side_.header.image_flags};
    }

    // The chain consists of pointers between these members, so it is valid only as long as the
    // fixture object, and copying the elements elsewhere would leave the copies pointing back
    // here.
    host::StaticElement elements_[4]{};
    host::StaticElement side_{};
    ElementHeader* root_children_[3] = {nullptr, nullptr, nullptr};
    // One child and the null that ends the list. The pointer stays valid across repeated SetUp
    // calls because the elements are changed in place.
    ElementHeader* children_1_[2] = {&elements_[2].header, nullptr};
    ElementHeader* children_2_[2] = {&elements_[3].header, nullptr};
};

// Depth 0 is the root itself, and each further step takes children[0]. A depth beyond the last
// element, or a null root at whatever depth is tried here, gives null.
TEST_F(ElementChain, FindFollowsTheFirstChildDepthTimes) {
    for (std::uint32_t depth = 0; depth < 4; ++depth)
        EXPECT_EQ(family::find_chain_element(root(), depth), &elements_[depth].header) << "depth " << depth;
    // Past the element without a child list, and far past it.
    EXPECT_EQ(family::find_chain_element(root(), 4), nullptr);
    EXPECT_EQ(family::find_chain_element(root(), 1000), nullptr);
    EXPECT_EQ(family::find_chain_element(nullptr, 0), nullptr);
    EXPECT_EQ(family::find_chain_element(nullptr, 2), nullptr);
}

TEST_F(ElementChain, AnEmptyChildListEndsTheChain) {
    // A list holding only its terminator, as opposed to the null list pointer of the last element.
    // The search has to handle both as the end of the chain.
    ElementHeader* empty[] = {nullptr};
    elements_[1].header.children = empty;
    EXPECT_EQ(family::find_chain_element(root(), 1), &elements_[1].header);
    EXPECT_EQ(family::find_chain_element(root(), 2), nullptr);
    EXPECT_EQ(family::find_chain_element(root(), 3), nullptr);
}

TEST_F(ElementChain, SetAndClearChangeOnlyTheElementAtTheDepth) {
    struct Case {
        bool set;
        std::uint32_t depth;
        std::uint32_t flags;
        std::vector<std::uint32_t> expected;  // depths 0..3, then the root's second child
    };
    // Flags are combined bit by bit, not assigned. Setting 0x8 | 0x10 on an element that holds 0x8
    // gives 0x18, and clearing hidden | 0x8 from it gives 0, although hidden was not set. In all
    // rows the side child must keep 0x100.
    const Case cases[] = {
        {true, 0, hidden, {0x1 | hidden, 0x2, 0x4, 0x8, 0x100}},
        {true, 2, hidden, {0x1, 0x2, 0x4 | hidden, 0x8, 0x100}},
        {true, 3, 0x8 | 0x10, {0x1, 0x2, 0x4, 0x8 | 0x10, 0x100}},
        {false, 1, 0x2, {0x1, 0x0, 0x4, 0x8, 0x100}},
        {false, 3, hidden | 0x8, {0x1, 0x2, 0x4, 0x0, 0x100}},
        {false, 2, hidden, {0x1, 0x2, 0x4, 0x8, 0x100}},  // clearing a bit that is not set
        {true, 4, hidden, {0x1, 0x2, 0x4, 0x8, 0x100}},   // no such depth: nothing changes
        {false, 4, 0xFFFFFFFF, {0x1, 0x2, 0x4, 0x8, 0x100}},
        {true, 99, hidden, {0x1, 0x2, 0x4, 0x8, 0x100}},
    };
    for (const Case& c : cases) {
        // Restores the flags that the previous case changed, since every expected row assumes the
        // initial values.
        SetUp();
        if (c.set)
            family::set_chain_flags(root(), c.depth, c.flags);
        else
            family::clear_chain_flags(root(), c.depth, c.flags);
        EXPECT_EQ(flags(), c.expected) << (c.set ? "set" : "clear") << " at depth " << c.depth;
    }
    family::set_chain_flags(nullptr, 0, hidden);  // no root: nothing to do, no crash
    family::clear_chain_flags(nullptr, 1, hidden);
}

// ---- panel lighting ----------------------------------------------------------------------

class PanelLighting : public ElementChain {
protected:
    // The base SetUp has to run too, as it builds the chain that the gauge's root points to. The
    // tests call this version again between cases.
    void SetUp() override {
        ElementChain::SetUp();
        gauge_.root = root();
    }
    // Needs a pattern of at least four entries, which is not checked. True means hidden, and the
    // other bits of each word are kept, so the elements stay identifiable.
    void set_hidden(std::vector<bool> pattern) {
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint32_t& f = elements_[i].header.image_flags;
            f = pattern[i] ? (f | hidden) : (f & ~hidden);
        }
    }
    // The inverse of set_hidden, indexed by depth with true for hidden. The side child is left
    // out.
    std::vector<bool> hidden_depths() const {
        std::vector<bool> result;
        for (const auto& element : elements_) result.push_back((element.header.image_flags & hidden) != 0);
        return result;
    }
    GaugeHeader gauge_{};
};

// In a pair the first depth is the bright element and the second the plain one. A lit panel hides
// the second and shows the first, and a dark panel does the reverse.
TEST_F(PanelLighting, PairsSwapInOrderOnPreUpdate) {
    using family::LightingPair;
    // Overlapping pairs show the order: each pair finishes before the next starts,
    // and within a pair the hide comes before the show.
    const std::vector<LightingPair> overlapping = {{1, 2}, {2, 3}};
    // With both roles on one depth, hide and show hit the same element, so the later step decides.
    // Ending shown proves that the show comes last.
    const std::vector<LightingPair> same_depth = {{2, 2}};
    struct Case {
        const char* what;
        std::vector<LightingPair> pairs;
        double panel_lit;
        std::vector<bool> before;
        std::vector<bool> after;
    };
    // Trace of the lit overlapping case, all hidden at first: pair {1, 2} hides 2 and shows 1,
    // then {2, 3} hides 3 and shows 2, leaving 1 and 2 shown. Taken in reverse order, the pairs
    // would leave depth 2 hidden.
    const Case cases[] = {
        {"lit: plain hidden, bright shown", {{1, 2}}, 1, {false, true, false, false}, {false, false, true, false}},
        {"dark: bright hidden, plain shown", {{1, 2}}, 0, {false, false, true, false}, {false, true, false, false}},
        {"any value above 0 lights", {{1, 2}}, 0.01, {false, true, false, false}, {false, false, true, false}},
        {"a value below 0 is dark", {{1, 2}}, -3, {false, false, true, false}, {false, true, false, false}},
        {"lit, overlapping pairs", overlapping, 1, {true, true, true, true}, {true, false, false, true}},
        {"dark, overlapping pairs", overlapping, 0, {true, false, false, false}, {true, true, true, false}},
        {"lit, one depth in both roles ends shown", same_depth, 1, {true, true, true, true}, {true, true, false, true}},
        {"dark, one depth in both roles ends shown", same_depth, 0, {true, true, true, true}, {true, true, false, true}},
        {"a pair past the chain's end changes nothing", {{5, 6}}, 1, {false, true, false, true}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SetUp();
        set_hidden(c.before);
        family::apply_panel_lighting(&gauge_, host::message::pre_update, c.pairs, c.panel_lit);
        EXPECT_EQ(hidden_depths(), c.after) << c.what;
        // Only the hidden bit is touched.
        for (std::uint32_t depth = 0; depth < 4; ++depth)
            EXPECT_EQ(elements_[depth].header.image_flags & ~hidden, 0x1u << depth) << c.what;
    }
}

TEST_F(PanelLighting, OtherMessagesChangeNothing) {
    // The pattern set below has depth 1 hidden and the value passed is 1, so a pre-update would
    // show depth 1 and hide depth 2. A message wrongly acted on is therefore visible.
    const family::LightingPair pairs[] = {{1, 2}};
    // The bare 0 and 7 add message numbers outside the named ones, to show that the function acts
    // on one message instead of excluding a few.
    for (std::uint32_t message : {host::message::pre_install, host::message::post_install, host::message::pre_kill,
                                  host::message::connect_to_window, host::message::disconnect, 0u, 7u}) {
        SetUp();
        set_hidden({false, true, false, false});
        family::apply_panel_lighting(&gauge_, message, pairs, 1);
        EXPECT_EQ(hidden_depths(), (std::vector<bool>{false, true, false, false})) << "message " << message;
    }
    family::apply_panel_lighting(nullptr, host::message::pre_update, pairs, 1);  // no gauge: no crash
}

// A lit gauge's callback reads its module's lighting value on every pre-update.
double test_panel_lit = 0;
// At namespace scope because the callback template takes the array as an argument. The pair {3, 3}
// leaves depth 3 shown whether lit or dark, so it shows that the callback goes through the whole
// array.
constexpr family::LightingPair test_pairs[] = {{1, 2}, {3, 3}};

TEST_F(PanelLighting, LitGaugeCallbackReadsTheModuleValueEachTime) {
    // The variable itself, not its value, is the template argument, so later assignments to
    // test_panel_lit reach the same callback.
    const host::GaugeCallback callback = family::lit_gauge_callback<test_panel_lit, test_pairs>;
    set_hidden({false, true, false, true});
    test_panel_lit = 5;
    callback(&gauge_, host::message::pre_update, 0);
    EXPECT_EQ(hidden_depths(), (std::vector<bool>{false, false, true, false}));
    test_panel_lit = 0;
    // The value is already 0 here, yet the lit picture must stay: the change takes effect only at
    // the next pre-update.
    callback(&gauge_, host::message::pre_install, 0);
    EXPECT_EQ(hidden_depths(), (std::vector<bool>{false, false, true, false}));
    callback(&gauge_, host::message::pre_update, 0);
    EXPECT_EQ(hidden_depths(), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
