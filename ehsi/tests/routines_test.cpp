// The EHSI's own code driven directly, with a host table that records every
// call: the order of the header routines' calls into the host, the link's
// resolution and the host-version check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ehsi/gauge.h"
#include "ehsi/nav_link.h"
#include "host/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/platform_services.h"

namespace {

using namespace host;

// The stubs below are plain functions with no context argument, so they leave what they saw in one
// global of this type. Calls are kept as text, name first and then any number in decimal, which
// lets a test compare a whole sequence at once. Pointers are kept as they arrive, for identity
// checks.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<const void*> roots;  // the element list each element-list call named
    const void* mouse_rects = nullptr;
    const GaugeHeader* mouse_gauge = nullptr;
    const Size* mouse_size = nullptr;
    void* registered_address = nullptr;
    void* published_record = nullptr;  // what initialize_var_by_name resolves to
};
Recorder recorder;

void note(const std::string& call) { recorder.calls.push_back(call); }
// Adds one entry to both lists, so the roots can be checked in one pass even after the call texts
// have been taken.
void note_root(const std::string& call, ElementHeader* root) {
    note(call);
    recorder.roots.push_back(root);
}

void query(ElementHeader* root) { note_root("element_list_query", root); }
void install(ElementHeader* root, std::uintptr_t p) { note_root("element_list_install " + std::to_string(p), root); }
void initialize(ElementHeader* root) { note_root("element_list_initialize", root); }
void update(ElementHeader* root) { note_root("element_list_update", root); }
void generate(ElementHeader* root, std::uintptr_t p) { note_root("element_list_generate " + std::to_string(p), root); }
void plot(ElementHeader* root) { note_root("element_list_plot", root); }
void kill(ElementHeader* root) { note_root("element_list_kill", root); }
// Keeps the pointers without copying what they point to, so the rectangles are read from the
// gauge's own memory when the test inspects them.
void mouse_install(MouseRect* rects, GaugeHeader* gauge, const Size* size) {
    note("mouse_list_install");
    recorder.mouse_rects = rects;
    recorder.mouse_gauge = gauge;
    recorder.mouse_size = size;
}
void mouse_register(MouseRect*, GaugeHeader*) { note("mouse_list_register"); }
void mouse_unregister(MouseRect*, GaugeHeader*) { note("mouse_list_unregister"); }
void register_var(void* address, std::uint32_t type, const char* name) {
    note("register_var_by_name " + std::string(name) + " " + std::to_string(type));
    recorder.registered_address = address;
}
// Writes the result through the variable's pointer field. While published_record is null the link
// stays unresolved, as if nobody had published the record yet.
void initialize_var(ModuleVar* var, const char* name) {
    note("initialize_var_by_name " + std::string(name));
    var->pointer = recorder.published_record;
}
void unregister_var(const char* name) { note("unregister_var_by_name " + std::string(name)); }
// Answers each look-up with zero and no text; only the id and its place in the sequence matter
// here.
void lookup(ModuleVar* var) {
    note("lookup_var " + std::to_string(var->id));
    var->value = 0;
    var->text = nullptr;
}

// The cast drops the signature, so the compiler cannot check a stub against the type its caller
// uses. Parameters and return type must match exactly, or the call is undefined behaviour.
template <typename Fn>
HostEntry as_entry(Fn fn) {
    return reinterpret_cast<HostEntry>(fn);
}

// Only the host functions these tests reach are filled in. A routine that starts to call another
// one needs a stub and an entry here.
HostFunctionTable recording_table() {
    HostFunctionTable table{};
    table.entries[entry::element_list_query] = as_entry(&query);
    table.entries[entry::element_list_install] = as_entry(&install);
    table.entries[entry::element_list_initialize] = as_entry(&initialize);
    table.entries[entry::element_list_update] = as_entry(&update);
    table.entries[entry::element_list_generate] = as_entry(&generate);
    table.entries[entry::element_list_plot] = as_entry(&plot);
    table.entries[entry::element_list_kill] = as_entry(&kill);
    table.entries[entry::mouse_list_install] = as_entry(&mouse_install);
    table.entries[entry::mouse_list_register] = as_entry(&mouse_register);
    table.entries[entry::mouse_list_unregister] = as_entry(&mouse_unregister);
    table.entries[entry::register_var_by_name] = as_entry(&register_var);
    table.entries[entry::initialize_var_by_name] = as_entry(&initialize_var);
    table.entries[entry::unregister_var_by_name] = as_entry(&unregister_var);
    table.entries[entry::lookup_var] = as_entry(&lookup);
    return table;
}

// Lives at namespace scope because the module holds a bare pointer to it for the length of a test.
HostFunctionTable table = recording_table();

class EhsiRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        // The gauge code reaches the host through this pointer, so it must be set before any
        // header routine runs.
        ImportTable.host.table = &table;
        // Also clears published_record, so each test starts with a link that cannot resolve.
        recorder = Recorder{};
        // The module's state as a fresh load has it (this process links the code once for all tests).
        ehsi::fsnav_on = 0;
        ehsi::nav_link = ModuleVar{};
        ehsi::nav_link_data = nullptr;
        ehsi::nav_link_active = 0;
        ehsi::host_version = ehsi::default_host_version;
    }
    void TearDown() override { ImportTable.host.table = nullptr; }

    GaugeHeader& gauge() { return *Linkage.gauges[0]; }
    // root_pointer is the address of a pointer, hence the second dereference to get the element
    // list itself.
    ElementHeader* root() { return *gauge().root_pointer; }
    // The swap leaves the recorder empty, so each expectation sees only the calls made since the
    // last take. The roots are not cleared.
    std::vector<std::string> take_calls() {
        std::vector<std::string> calls;
        calls.swap(recorder.calls);
        return calls;
    }
};

// Both tables are ended by a marker the reader must find: a null gauge pointer in the linkage, and
// a zero id with a null table in the imports.
TEST_F(EhsiRoutines, LinkageListsTheOneGaugeWithModuleId0x13) {
    EXPECT_EQ(Linkage.module_id, 0x13u);
    EXPECT_EQ(Linkage.flags, 0u);
    EXPECT_EQ(Linkage.status, 0u);
    EXPECT_EQ(Linkage.version, 0u);
    ASSERT_NE(Linkage.gauges[0], nullptr);
    EXPECT_STREQ(Linkage.gauges[0]->name, "Solvane EHSI");
    EXPECT_EQ(Linkage.gauges[1], nullptr);
    EXPECT_EQ(ImportTable.host.id, 0x0Fu);
    EXPECT_EQ(ImportTable.end.id, 0u);
    EXPECT_EQ(ImportTable.end.table, nullptr);
}

TEST_F(EhsiRoutines, EachRoutineCallsTheHostInItsOrder) {
    GaugeHeader& header = gauge();
    header.query();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"element_list_query"});

    // The argument is passed on unchanged: 0x1234 shows up as 4660. The variable is registered
    // before the elements are installed, and the mouse list comes last.
    header.install(0x1234);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"register_var_by_name FSNAV_ON 19", "element_list_install 4660",
                                                      "mouse_list_install", "mouse_list_register"}));
    EXPECT_EQ(recorder.registered_address, &ehsi::fsnav_on);
    EXPECT_EQ(recorder.mouse_gauge, &header);
    // Compares addresses: the mouse list is given the root's own size field, not a copy.
    EXPECT_EQ(recorder.mouse_size, &root()->image_size);
    const auto* rects = static_cast<const MouseRect*>(recorder.mouse_rects);
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects[0].kind, MouseRectKind::parent);
    EXPECT_EQ(rects[0].box.width, 0);
    EXPECT_EQ(rects[0].box.height, 0);
    EXPECT_EQ(rects[0].cursor, cursor::none);
    EXPECT_EQ(rects[0].help_id, 0xAB36u);
    EXPECT_EQ(rects[0].event, 0u);
    EXPECT_EQ(rects[0].function, nullptr);
    EXPECT_EQ(rects[1].kind, MouseRectKind::end_of_parent);
    EXPECT_EQ(rects[2].kind, MouseRectKind::end);

    header.initialize();
    EXPECT_EQ(take_calls(), std::vector<std::string>{"element_list_initialize"});

    // fsnav_on is still 0 here, so no link request precedes the four look-ups. They come before
    // the element update.
    header.update();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"lookup_var 46", "lookup_var 852", "lookup_var 851",
                                                      "lookup_var 848", "element_list_update"}));
    header.generate(7);
    header.draw();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"element_list_generate 7", "element_list_plot"}));

    // Teardown runs in the reverse order of install: mouse list, elements, then the variable.
    header.kill();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"mouse_list_unregister", "element_list_kill",
                                                      "unregister_var_by_name FSNAV_ON"}));
    for (const void* named_root : recorder.roots) EXPECT_EQ(named_root, root());
}

TEST_F(EhsiRoutines, LinkIsRetriedEveryUpdateUntilResolvedAndDroppedByInitialize) {
    GaugeHeader& header = gauge();
    header.install(0);
    header.initialize();
    // Discards the calls of install and initialize, so that front() below is the first call of an
    // update.
    take_calls();
    ehsi::fsnav_on = 1;
    header.update();
    header.update();
    EXPECT_EQ(take_calls().front(), "initialize_var_by_name FSNAVIGATOR_HSI_DATA");
    // Active follows the switch, not the resolution: it is 1 although no record has been found.
    EXPECT_EQ(ehsi::nav_link_active, 1);
    EXPECT_EQ(ehsi::nav_link_data, nullptr);

    unsigned char record[64] = {};
    // From here the stub hands out a record, so the next attempt succeeds and nav_link_data takes
    // its address.
    recorder.published_record = record;
    header.update();
    EXPECT_EQ(take_calls().front(), "initialize_var_by_name FSNAVIGATOR_HSI_DATA");
    EXPECT_EQ(ehsi::nav_link_data, record);
    header.update();
    EXPECT_EQ(take_calls().front(), "lookup_var 46");  // resolved: not asked again

    // A nonzero value is not enough to keep the link active: 2 turns it off just as leaving the
    // value 1 would.
    ehsi::fsnav_on = 2;
    header.update();
    EXPECT_EQ(ehsi::nav_link_active, 0);
    EXPECT_EQ(ehsi::nav_link.pointer, record);  // the link itself stays

    // Clearing the pointer is what makes nav_linked() false and brings the request back on the
    // next update with the switch at 1.
    header.initialize();
    EXPECT_EQ(ehsi::nav_link.pointer, nullptr);
    EXPECT_EQ(ehsi::nav_link_data, record);  // kept, but unused while unresolved
    EXPECT_FALSE(ehsi::nav_linked());
    ehsi::fsnav_on = 1;
    take_calls();
    header.update();
    EXPECT_EQ(take_calls().front(), "initialize_var_by_name FSNAVIGATOR_HSI_DATA");
}

// The record is packed: fields start at 0, 4, 12, 16, 24, 30 and 37, and the last ends at 45. The
// double at 37 sits on an odd address relative to the start, so both sides must copy bytes instead
// of dereferencing a double pointer.
TEST_F(EhsiRoutines, RecordFieldsAreReadAtTheirOffsetsWithoutAlignment) {
    unsigned char record[64] = {};
    const std::int32_t valid = 1, to_from = 2;
    const double deviation = -1.25, track = 271.5, distance = 42.75;
    std::memcpy(record + 0, &valid, 4);
    std::memcpy(record + 4, &deviation, 8);
    std::memcpy(record + 12, &to_from, 4);
    std::memcpy(record + 16, &track, 8);
    // The lengths 6 and 7 include the terminating zero, so the texts fill 24 to 29 and 30 to 36
    // with no gap before the distance.
    std::memcpy(record + 24, "ABCDE", 6);
    std::memcpy(record + 30, "UVWXYZ", 7);
    std::memcpy(record + 37, &distance, 8);
    // Sets by hand what an update would resolve, so the readers are tested without the host.
    // nav_link_active stays 0 and the readers work regardless.
    ehsi::nav_link.pointer = record;
    ehsi::nav_link_data = record;
    ASSERT_TRUE(ehsi::nav_valid());
    EXPECT_EQ(ehsi::nav_deviation(), deviation);
    EXPECT_EQ(ehsi::nav_to_from(), to_from);
    EXPECT_EQ(ehsi::nav_desired_track(), track);
    EXPECT_EQ(ehsi::nav_distance(), distance);
    char waypoint[ehsi::nav_waypoint_size];
    char second[ehsi::nav_second_text_size];
    ehsi::nav_waypoint(waypoint);
    ehsi::nav_second_text(second);
    EXPECT_STREQ(waypoint, "ABCDE");
    EXPECT_STREQ(second, "UVWXYZ");
    const std::int32_t invalid = 0;
    // A zero in the first field marks the data invalid while the link stays resolved; the two
    // states are separate.
    std::memcpy(record, &invalid, 4);
    EXPECT_FALSE(ehsi::nav_valid());
    EXPECT_TRUE(ehsi::nav_linked());
}

TEST_F(EhsiRoutines, HostVersionIsMajorTimesTenPlusMinorOverTen) {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    panelhost::PanelHost panel_host(options);
    // While this scope lives, the platform calls made by check_host_version are answered by
    // panel_host.
    panelhost::ServiceHostScope scope(panel_host);
    const struct {
        std::uint16_t major, minor;
        int expected;
    } cases[] = {{7, 0, 70}, {8, 0, 80}, {9, 1, 90}, {9, 10, 91}, {10, 99, 109}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        panel_host.platform().set_program_version(panelhost::HostPlatform::ProgramVersion{c.major, c.minor, 0, 0});
        // Put back for each case, so a look-up that fails cannot pass on the value left by the
        // case before.
        ehsi::host_version = ehsi::default_host_version;
        ehsi::check_host_version();
        EXPECT_EQ(ehsi::host_version, c.expected);
    }
}

TEST_F(EhsiRoutines, HostVersionKeepsItsValueWhenTheLookUpFails) {
    ehsi::host_version = 70;
    ehsi::check_host_version();  // no host serves the platform calls
    EXPECT_EQ(ehsi::host_version, 70);

    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    panelhost::PanelHost panel_host(options);
    panelhost::ServiceHostScope scope(panel_host);
    // The second way to fail: a host now answers, but it has no version to report.
    panel_host.platform().set_program_version(std::nullopt);
    ehsi::check_host_version();
    EXPECT_EQ(ehsi::host_version, 70);
}

// The fraction is cut towards zero and bits above the low 32 are dropped, so 2^32 + 0x80 gives
// 0x80 and -1.0 gives all ones. NaN and values of magnitude 1e30 do not fit a 64-bit integer,
// where a plain cast would be undefined; they must give 0.
TEST_F(EhsiRoutines, LowWordTruncatesAndKeepsTheLow32Bits) {
    EXPECT_EQ(ehsi::low_word(0x80), 0x80u);
    EXPECT_EQ(ehsi::low_word(128.9), 0x80u);
    EXPECT_EQ(ehsi::low_word(4294967296.0 + 0x80), 0x80u);
    EXPECT_EQ(ehsi::low_word(-1.0), 0xFFFFFFFFu);
    EXPECT_EQ(ehsi::low_word(std::nan("")), 0u);
    EXPECT_EQ(ehsi::low_word(1e30), 0u);
    EXPECT_EQ(ehsi::low_word(-1e30), 0u);
}

}  // namespace
