// The simulated traffic: the interface at its slots as a module calls it,
// the user's aircraft for read_aircraft_variable, and the traffic commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"
#include "panelhost/sim/traffic.h"

namespace {

using panelhost::HostError;
using panelhost::Traffic;
using panelhost::run_traffic_command;

// Each test gets a fresh Traffic with the user's aircraft at 47 north, 8 east and 9000 feet. The
// distances and user readings in the tests below depend on that position.
class TrafficTest : public ::testing::Test {
protected:
    TrafficTest() {
        run_traffic_command(traffic_, {"user", "47", "8", "9000"});
        // query_interface returns a void pointer, so the cast has to name exactly the type the
        // provider converted from, host::TrafficInterface. Casting to another class of the
        // hierarchy would not be valid.
        traffic_interface_ = static_cast<host::TrafficInterface*>(traffic_.provider()->query_interface("ITrafficInfo"));
    }
    // Ids are looked up by name through the interface, as a module does it, so the tests do not
    // depend on the numbers in the tables.
    std::uint32_t variable(const char* name) { return traffic_interface_->variable_id(name); }
    std::uint32_t unit(const char* name) { return traffic_interface_->unit_id(name); }

    Traffic traffic_;
    // Not owned: it points into traffic_ and is valid only as long as that lives.
    host::TrafficInterface* traffic_interface_ = nullptr;
};

TEST_F(TrafficTest, ProviderGivesTheInterfaceOnlyByItsName) {
    ASSERT_NE(traffic_interface_, nullptr);
    EXPECT_EQ(traffic_.provider()->query_interface("IOtherInfo"), nullptr);
    // 0 is the answer for an unknown name, which works because no variable or unit has that id.
    EXPECT_EQ(variable("NO SUCH VARIABLE"), 0u);
    EXPECT_EQ(unit("FURLONGS"), 0u);
}

// The last two cases pair a variable with a unit of another kind, and a text variable with a
// numeric read. Both must return 0 and leave the caller's value alone.
TEST_F(TrafficTest, ReadsEachVariableInItsUnitsAndNothingInAnother) {
    run_traffic_command(traffic_, {"add", "5", "47.1", "8.2", "10000", "north", "-120", "east", "35", "heading",
                                   "270", "indicated", "9950", "engine", "off"});
    struct Case {
        const char* variable;
        const char* unit;
        bool read;
        double value;
    };
    const Case cases[] = {
        {"PLANE LATITUDE", "DEGREES", true, 47.1},
        {"PLANE LONGITUDE", "DEGREES", true, 8.2},
        {"PLANE ALTITUDE", "FEET", true, 10000.0},
        {"PLANE ALTITUDE", "METERS", true, 3048.0},
        {"INDICATED ALTITUDE", "FEET", true, 9950.0},
        {"VELOCITY WORLD Z", "KNOTS", true, -120.0},
        {"VELOCITY WORLD X", "KNOTS", true, 35.0},
        {"PLANE HEADING DEGREES TRUE", "DEGREES", true, 270.0},
        {"ENG COMBUSTION", "BOOL", true, 0.0},
        {"PLANE ALTITUDE", "KNOTS", false, 0.0},
        {"ATC ID", "FEET", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " in " + c.unit);
        // The -1 marks an untouched result. No case expects -1 from a successful read, so a stray
        // write shows up, even one of 0.
        double value = -1.0;
        EXPECT_EQ(traffic_interface_->read_number(5, variable(c.variable), unit(c.unit), &value, 1), c.read ? 1 : 0);
        EXPECT_NEAR(value, c.read ? c.value : -1.0, 1e-9);
    }
    double value = -1.0;
    // Nothing was added under id 6. The read must fail and not fall back to the user's aircraft.
    EXPECT_EQ(traffic_interface_->read_number(6, variable("PLANE LATITUDE"), unit("DEGREES"), &value, 1), 0);
    EXPECT_EQ(traffic_.read_user(variable("PLANE LATITUDE"), unit("DEGREES")), 47.0);
    // The user's aircraft has no indicated altitude of its own and answers with its altitude.
    EXPECT_EQ(traffic_.read_user(variable("INDICATED ALTITUDE"), unit("FEET")), 9000.0);
}

// The callsign has 12 letters and the length passed is 10. Ten letters arrive without a
// terminator, and the eleventh byte must still be the '#' it was filled with.
TEST_F(TrafficTest, TextsKeepToTheirLengthAndAMissingLabelIsNull) {
    run_traffic_command(traffic_, {"add", "1", "47", "8", "0", "callsign", "ABCDEFGHIJKL", "label", "Pelmar_700"});
    run_traffic_command(traffic_, {"add", "2", "47", "8", "0", "label", "-"});
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    traffic_interface_->read_text(1, variable("ATC ID"), buffer, 10, 0);
    // Built with an explicit count, since the text in the buffer has no terminating zero to stop
    // at.
    EXPECT_EQ(std::string(buffer, 11), "ABCDEFGHIJ#");
    EXPECT_STREQ(traffic_interface_->aircraft_label(1), "Pelmar 700");
    EXPECT_EQ(traffic_interface_->aircraft_label(2), nullptr);
}

// From the user at 47 north the three aircraft lie about 56, 167 and 11 km away. Within 100 km
// that leaves 1 and 3, listed in the order they were added, not nearest first.
TEST_F(TrafficTest, ReportsTheAircraftWithinTheRadiusUpToTheMaximum) {
    // One degree of latitude is about 111 km.
    run_traffic_command(traffic_, {"add", "1", "47.5", "8", "0"});
    run_traffic_command(traffic_, {"add", "2", "48.5", "8", "0"});
    run_traffic_command(traffic_, {"add", "3", "46.9", "8", "0"});
    std::uint32_t ids[3] = {};
    EXPECT_EQ(traffic_interface_->aircraft_within(100000.0, 3, ids), 2u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 3u);
    // All three are within 200 km, but with a maximum of 1 only the first is written, and the
    // result is the number written, not the number in range.
    EXPECT_EQ(traffic_interface_->aircraft_within(200000.0, 1, ids), 1u);
    run_traffic_command(traffic_, {"remove", "1"});
    EXPECT_EQ(traffic_interface_->aircraft_within(100000.0, 3, ids), 1u);
    EXPECT_EQ(ids[0], 3u);
}

// Aircraft 1 exists beforehand so that the first case is a duplicate.
TEST_F(TrafficTest, CommandsRejectBadInputNamingIt) {
    run_traffic_command(traffic_, {"add", "1", "47", "8", "0"});
    const std::vector<std::vector<std::string>> bad = {
        {"add", "1", "47", "8", "0"},               // already there
        {"add", "0", "47", "8", "0"},               // ids start at 1
        {"move", "2", "47", "8", "0"},              // not there
        {"add", "3", "47", "8", "0", "speed", "1"}, // unknown key
        {"add", "3", "47", "8", "0", "north"},      // key without value
        {"add", "3", "47", "8", "0", "engine", "maybe"},
        {"add", "3", "north", "8", "0"},
        {"mode", "2"},
        {"remove", "9"},
        {"user", "47", "8"},
        {"fly"},
    };
    for (const auto& words : bad) EXPECT_THROW(run_traffic_command(traffic_, words), HostError) << words[0];
    // Still only aircraft 1: several bad adds fail after their position has been parsed, and none
    // may leave a half-made aircraft behind.
    EXPECT_EQ(traffic_.aircraft().size(), 1u);
}

TEST(TrafficHost, ModulesFindTheTrafficThroughTheHost) {
    panelhost::PanelHost host;
    // A host has no traffic until panelhost::traffic() is first called for it; up to then the
    // interface is null and aircraft variables read 0.
    EXPECT_EQ(host.host_interface("ITrafficInfo"), nullptr);
    EXPECT_EQ(host.read_aircraft_variable(11, 103, 0), 0.0);
    Traffic& traffic = panelhost::traffic(host);
    EXPECT_EQ(&panelhost::traffic(host), &traffic);  // attached once
    run_traffic_command(traffic, {"user", "51.5", "-0.1", "1200"});
    // Modules receive the provider, not the interface itself, and have to ask it for the interface
    // by name.
    EXPECT_EQ(host.host_interface("ITrafficInfo"), traffic.provider());
    const std::uint32_t latitude = Traffic::variable_id("PLANE LATITUDE");
    const std::uint32_t degrees = Traffic::unit_id("DEGREES");
    // Exact comparison is fine here, because degrees are the stored unit and the factor is 1.
    EXPECT_EQ(host.read_aircraft_variable(latitude, degrees, 0), 51.5);
}

}  // namespace
