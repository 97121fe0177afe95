// The module's exported records and its registration order.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::testing::GaugeTest;

// The full registration order of the module's 83 gauges.
const std::vector<std::string> registration_order = {
    "Registration", "ATC_Toggle", "Kneeboard_Toggle", "Map_Toggle", "Invisible_Toggle", "Radios_Toggle",
    "GPS_Toggle", "Throttle_Toggle", "Compass_Toggle", "Close_Subpanel", "Landing_View_Toggle",
    "Electricity_Toggle", "Overhead_Toggle", "Nav_Instruments_Toggle", "Pelmar_ADF", "Pelmar_NAV_COM_1",
    "Pelmar_NAV_COM_2", "Pelmar_XPDR", "Autopilot_FD_Selector", "Manual_Autopilot", "Autopilot_Lights",
    "Attitude", "Radio_Altimeter", "Radio_Altimeter_Switch", "Airspeed", "Altimeter_Mb", "EGT_Oil_Indicator",
    "Fire_Light", "HSI", "Fuel_Flow_Left", "Fuel_Flow_Right", "Fuel_Qty_Left", "Fuel_Qty_Right",
    "Low_Fuel_Lamp_Left", "Low_Fuel_Lamp_Right", "Fuel_Consumption_Left", "Fuel_Consumption_Right", "Fuel_Temp",
    "RMI", "Vertical_Speed", "Shut_Down_Engines", "Marker_Lights", "ILS_TACAN_Switch", "NAV_GPS_Switch",
    "Turn_Ball", "Engine_N2", "OAT_Indicator", "Homing_Indicator", "Low_Oil_Press_Light", "Standby_Attitude",
    "Propeller_RPM", "Torque", "Breguet_Timer", "Flaps_Position", "Gear_Lever_Left", "Gear_Lever_Right",
    "Throttle_Levers", "Hydr_Press_Indicator", "Brake_Pressure", "Pitch_Trim_Wheel_Left",
    "Pitch_Trim_Wheel_Right", "Starter_Board", "Gear_Lamps", "Elec_Light_Alt_1", "Elec_Light_Alt_2",
    "Elec_Light_Conv_1", "Elec_Light_Conv_2", "Voltmeter_DC", "Voltmeter_AC", "Voltmeter_Switch", "Annunciator",
    "Radar", "Master_Battery_Switch", "Landing_Lights_Switch", "Panel_Lights_Button", "Strobe_Lights_Switch",
    "Beacon_Lights_Switch", "Nav_Lights_Switch", "Wing_Lights_Switch", "Switch_Alternator_Left",
    "Switch_Alternator_Right", "Left_Converter_Switch", "Right_Converter_Switch",
};

class LinkageTest : public GaugeTest {};

// The plain numbers are checked with EXPECT, so one run reports every field that differs. The two
// entry points use ASSERT, which leaves the test at the first null.
TEST_F(LinkageTest, RecordsAsTheHostExpects) {
    const auto& linkage = host().load_module("Pelmar_Instr").linkage();
    EXPECT_EQ(linkage.module_id, 0x13u);
    EXPECT_EQ(linkage.version, 0x900u);
    EXPECT_EQ(linkage.flags, 0u);
    EXPECT_EQ(linkage.status, 0u);
    ASSERT_NE(linkage.init, nullptr);
    ASSERT_NE(linkage.deinit, nullptr);
}

// Every one of the 83 gauges is there, once, in its place, and the list ends
// with a null entry; the host sees the same list.
TEST_F(LinkageTest, ListsEveryGaugeOnceInRegistrationOrder) {
    // Counts the expected list itself before the module is loaded, so a name dropped from or added
    // to the table above is reported here and not as a difference in the module.
    ASSERT_EQ(registration_order.size(), 83u);
    const auto& module = host().load_module("Pelmar_Instr");
    const auto& linkage = module.linkage();
    ASSERT_NE(linkage.gauges, nullptr);
    std::vector<std::string> names;
    // The index may reach 83, one past the last expected gauge. An 84th entry is therefore
    // collected too and makes the comparison below fail instead of being cut off unseen.
    for (std::size_t i = 0; linkage.gauges[i] != nullptr && i <= registration_order.size(); ++i) {
        // Building a std::string from a null pointer is undefined, so a gauge without a name ends
        // the test here and reports its index.
        ASSERT_NE(linkage.gauges[i]->name, nullptr) << i;
        names.emplace_back(linkage.gauges[i]->name);
    }
    EXPECT_EQ(names, registration_order);
    // The first comparison walked the raw null-terminated array; this one goes through the host's
    // own list, which must hold the same names in the same order.
    std::vector<std::string> seen_by_host;
    for (const host::GaugeHeader* gauge : module.gauges()) seen_by_host.emplace_back(gauge->name);
    EXPECT_EQ(seen_by_host, registration_order);
}

// The import record: {0x0F, host table}, {0, 0}; the host's table is in
// before anything of the module runs.
TEST_F(LinkageTest, ImportTableHoldsTheHostTableThenAnEndEntry) {
    // This load must come first: the dlopen below carries RTLD_NOLOAD, which finds a library
    // already in the process but does not bring one in, and would return null.
    host().load_module("Pelmar_Instr");
    void* library = dlopen(GAU_MODULE_DIR "/Pelmar_Instr.gau", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the host's load is the one found";
    const auto* import = static_cast<const host::ImportTableRecord*>(dlsym(library, "ImportTable"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->host.id, 0x0Fu);
    EXPECT_NE(import->host.table, nullptr);
    EXPECT_EQ(import->end.id, 0u);
    EXPECT_EQ(import->end.table, nullptr);
    // Even with RTLD_NOLOAD a successful dlopen adds a reference to the library, and this gives it
    // back.
    dlclose(library);
}

// The test places no gauge, so the headers are read as they stand after loading. The trace names
// the gauge, since the same expectations run for the whole list.
TEST_F(LinkageTest, EveryGaugeHasTheModulesHeaderConventions) {
    for (const host::GaugeHeader* gauge : host().load_module("Pelmar_Instr").gauges()) {
        SCOPED_TRACE(gauge->name);
        EXPECT_EQ(gauge->version, host::header_version_800);
        EXPECT_NE(gauge->root, nullptr);
        EXPECT_GT(gauge->size_mm, 0u);
        EXPECT_EQ(gauge->user_word, 0u);
        EXPECT_EQ(gauge->query, nullptr);
        EXPECT_EQ(gauge->install, nullptr);
        EXPECT_EQ(gauge->update, nullptr);
        EXPECT_EQ(gauge->initialize, nullptr);
        EXPECT_EQ(gauge->generate, nullptr);
        EXPECT_EQ(gauge->draw, nullptr);
        EXPECT_EQ(gauge->kill, nullptr);
        EXPECT_EQ(gauge->root_pointer, nullptr);
        EXPECT_EQ(gauge->parameters, nullptr);
    }
}

TEST_F(LinkageTest, ExportsOnlyLinkageAndImportTable) {
    // There is no RTLD_NOLOAD here, so the call loads the library itself if need be and the test
    // does not depend on a load by the host.
    void* library = dlopen(GAU_MODULE_DIR "/Pelmar_Instr.gau", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Linkage"), nullptr);
    EXPECT_NE(dlsym(library, "ImportTable"), nullptr);
    // dlsym takes the linker's spelling, so the two C++ variables of namespace pelmar are given by
    // their mangled names. A null result means that the name cannot be reached from outside.
    for (const char* hidden : {"gau_resource_directory", "_ZN6pelmar10nav1_powerE", "_ZN6pelmar13sound_enabledE"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);
}

}  // namespace
