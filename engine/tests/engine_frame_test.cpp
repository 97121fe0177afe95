// The family frame as Orlen.Tavish builds it: whichever header the host
// reaches them through, the element-list routines forward to the root of
// "itt1". These tests link the module's code and give it a recording host
// table of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gauges.h"
#include "host/module.h"

namespace {

using host::ElementHeader;

// One call into the host table: which entry was reached, with which root and which parameter.
struct ListCall {
    std::size_t entry;
    ElementHeader* root;
    std::uintptr_t parameter;
    // Lets the test compare whole vectors of calls, order included, with one EXPECT_EQ.
    bool operator==(const ListCall&) const = default;
};

// At file scope because the recorders are stored as plain function pointers and cannot capture
// anything.
std::vector<ListCall> list_calls;

// The entry number is a template argument so that each slot gets its own function and the record
// shows which slot was called.
template <std::size_t entry>
void record(ElementHeader* root) {
    // Calls without a parameter are recorded with 0, which the expected list repeats.
    list_calls.push_back({entry, root, 0});
}
// For install and generate, whose host entries take a second argument.
template <std::size_t entry>
void record_with_parameter(ElementHeader* root, std::uintptr_t parameter) {
    list_calls.push_back({entry, root, parameter});
}

TEST(EngineFrame, EveryHeadersRoutinesForwardToTheRootOfItt1) {
    namespace e = host::entry;
    // Zero-initialised, then filled just for the seven entries the element-list routines should
    // reach.
    host::HostFunctionTable table{};
    table.entries[e::element_list_query] = reinterpret_cast<host::HostEntry>(&record<e::element_list_query>);
    table.entries[e::element_list_install] =
        reinterpret_cast<host::HostEntry>(&record_with_parameter<e::element_list_install>);
    table.entries[e::element_list_initialize] = reinterpret_cast<host::HostEntry>(&record<e::element_list_initialize>);
    table.entries[e::element_list_update] = reinterpret_cast<host::HostEntry>(&record<e::element_list_update>);
    table.entries[e::element_list_generate] =
        reinterpret_cast<host::HostEntry>(&record_with_parameter<e::element_list_generate>);
    table.entries[e::element_list_plot] = reinterpret_cast<host::HostEntry>(&record<e::element_list_plot>);
    table.entries[e::element_list_kill] = reinterpret_cast<host::HostEntry>(&record<e::element_list_kill>);
    host::HostFunctionTable* saved = ImportTable.host.table;
    // The routines look up the host through ImportTable, so swapping this pointer sends their
    // calls to the recorders.
    ImportTable.host.table = &table;

    ElementHeader* first_root = engine::itt1_gauge.root;
    ASSERT_NE(first_root, nullptr);
    int gauges = 0;
    // The list ends with a null pointer, so the loop needs no count; the total is checked
    // afterwards.
    for (host::GaugeHeader* const* gauge = Linkage.gauges; *gauge != nullptr; ++gauge, ++gauges) {
        SCOPED_TRACE((*gauge)->name);
        // Cleared for each gauge, so calls made through one header cannot hide a missing call of
        // the next.
        list_calls.clear();
        (*gauge)->query();
        (*gauge)->install(0x1234);
        (*gauge)->initialize();
        (*gauge)->update();
        (*gauge)->generate(7);
        (*gauge)->draw();
        (*gauge)->kill();
        // The root is that of "itt1" for every gauge. The values 0x1234 and 7 must arrive
        // unchanged, and draw lands in the plot entry.
        const std::vector<ListCall> expected = {
            {e::element_list_query, first_root, 0},      {e::element_list_install, first_root, 0x1234},
            {e::element_list_initialize, first_root, 0}, {e::element_list_update, first_root, 0},
            {e::element_list_generate, first_root, 7},   {e::element_list_plot, first_root, 0},
            {e::element_list_kill, first_root, 0},
        };
        EXPECT_EQ(list_calls, expected);
    }
    // Catches an empty or shortened list, which would let the loop pass without testing enough.
    EXPECT_EQ(gauges, 10);
    // The recording table is a local variable, so the global must not keep pointing at it.
    ImportTable.host.table = saved;
}

}  // namespace
