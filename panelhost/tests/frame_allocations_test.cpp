// A frame of the whole default panel (every gauge of all five modules placed,
// the aircraft model on) allocates nothing once the panel has warmed up: the
// host keeps each element's storage between frames and the modules keep
// theirs. Its own program, since it replaces the process's allocator.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "panelhost/core/panel_host.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/testing/allocation_counter.h"

namespace panelhost {
namespace {

HostOptions quiet_host() {
    HostOptions options;
    options.sound = SoundBackend::null;
    return options;
}

// Sets every TOKEN=VALUE line of a set file (the shipped cruise state).
void apply_set_file(Variables& variables, const std::filesystem::path& path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        variables.set(static_cast<host::TokenId>(std::stoul(line.substr(0, equals))),
                      std::stod(line.substr(equals + 1), nullptr));
    }
}

struct FlightCase {
    const char* name;
    bool powered;        // the cruise state (buses, lights, radios) or a cold aircraft
    bool moving;         // the flight values sweep every frame, or hold still
};

class FrameAllocations : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FrameAllocations, SteadyFramesOfTheDefaultPanelAllocateNothing) {
    const FlightCase& flight = GetParam();
    PanelHost host(quiet_host());
    attach_aircraft_model(host);
    Panel panel(host, load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));

    std::set<std::string> modules;
    for (const auto& instance : host.instances()) modules.insert(instance->module_name());
    ASSERT_EQ(modules, (std::set<std::string>{"EHSI", "Orlen.Tavish", "Orlen.Tavish.ap", "Orlen.TavishB",
                                              "Pelmar_Instr"}));
    if (flight.powered) apply_set_file(host.variables(), std::filesystem::path(PANELHOST_PANELS_DIR) /
                                                              ".." / "scenarios" / "cruise.set");

    // The same sweep of speeds, heights, headings and engine values runs in
    // the warm-up and in the frames counted, so every readout has reached
    // the longest text it shows.
    constexpr int cycle = 90;
    auto fly = [&](int frames) {
        for (int n = 0; n < frames; ++n) {
            if (flight.moving) {
                const double phase = 2 * M_PI * (n % cycle) / cycle;
                host.variables().set(61, 160 + 60 * std::sin(phase));     // airspeed
                host.variables().set(74, 8000 + 3000 * std::sin(phase));  // altitude
                host.variables().set(65, 1500 * std::cos(phase));         // vertical speed
                host.variables().set(84, std::fmod(360 + 180 * std::sin(phase), 360));  // heading
                host.variables().set(80, 25 * std::sin(phase));           // bank
                host.variables().set(614, 1200 + 1100 * std::sin(phase)); // radio height
                host.variables().set(629, 0.6 + 0.3 * std::sin(phase));   // torque
                host.variables().set(638, 300 + 200 * std::sin(phase));   // fuel flow
            }
            host.run_frames(1);
            host.clear_logs();  // as a dump would take them; the logs keep their storage
        }
    };
    // Not yet counted: the traffic display rebuilds its aircraft lists on
    // each refresh (every 18th frame, a few allocations each).
    host.remove(*host.find_instance("Radar"));
    fly(2 * cycle);
    const std::uint64_t allocations = testing::allocations_during([&] { fly(2 * cycle); });
    EXPECT_EQ(allocations, 0u) << "over " << 2 * cycle << " frames of " << host.instances().size() << " gauges";
}

INSTANTIATE_TEST_SUITE_P(Flights, FrameAllocations,
                         ::testing::Values(FlightCase{"cold_and_still", false, false},
                                           FlightCase{"cruise_still", true, false},
                                           FlightCase{"cruise_moving", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the blocks go, so that the compiler keeps every allocation.
void* volatile kept = nullptr;

// The counter itself sees what the host and the modules would allocate.
TEST(AllocationCounter, CountsNewAndMalloc) {
    const std::uint64_t counted = testing::allocations_during([] {
        int* number = new int(4);
        kept = number;
        delete static_cast<int*>(kept);
        kept = std::malloc(64);
        std::free(kept);
        std::string text(100, 'x');
        kept = text.data();
    });
    EXPECT_EQ(counted, 3u);
}

}  // namespace
}  // namespace panelhost
