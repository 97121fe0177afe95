// A frame of the whole default panel (every gauge of all five modules placed,
// the aircraft model on, a hundred aircraft around on the traffic display)
// allocates nothing once the panel has warmed up: the host keeps each
// element's storage between frames and the modules keep theirs, the traffic
// display's lists included, and a still traffic picture is not drawn again.
// Only the refresh of a traffic picture that moved allocates, inside Cairo.
// Its own program, since it replaces the process's allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "host/module.h"
#include "instruments/traffic/traffic_collector.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/traffic.h"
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

// As many aircraft as the traffic display collects, within its radius of the
// user's aircraft and spread over its ranges, above and below, closing and
// leaving, some with the engine off; callsigns of up to the ten characters kept.
constexpr std::uint32_t traffic_count = 100;
void add_traffic(Traffic& traffic) {
    traffic.set_user({47.0, 8.0, 8000.0});
    for (std::uint32_t i = 0; i < traffic_count; ++i) {
        const double angle = i * 0.37;
        const double reach = 0.02 + 0.01 * i;  // degrees: a mile to about 60 nm
        traffic.put({.id = 1000 - 7 * i,
                     .latitude = 47.0 + reach * std::cos(angle),
                     .longitude = 8.0 + reach * std::sin(angle),
                     .altitude = 5000.0 + 70.0 * i,
                     .velocity_north = 150.0 * std::cos(3 * angle),
                     .velocity_east = 150.0 * std::sin(3 * angle),
                     .callsign = "TFC" + std::to_string(1000000 + i),
                     .engine_running = i % 9 != 0});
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
    Traffic& traffic = panelhost::traffic(host);  // before the traffic display is placed
    add_traffic(traffic);
    Panel panel(host, load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default"));

    std::set<std::string> modules;
    for (const auto& instance : host.instances()) modules.insert(instance->module_name());
    ASSERT_EQ(modules, (std::set<std::string>{"EHSI", "Orlen.Tavish", "Orlen.Tavish.ap", "Orlen.TavishB",
                                              "Pelmar_Instr"}));
    if (flight.powered) apply_set_file(host.variables(), std::filesystem::path(PANELHOST_PANELS_DIR) /
                                                              ".." / "scenarios" / "cruise.set");

    // In cruise a converter switched on keeps the converter-fed bus (and the
    // traffic display's screen) powered; the display switched on, the cursor
    // over its screen (so each refresh looks for the aircraft to name).
    if (flight.powered) {
        GaugeInstance* converter = host.find_instance("Left_Converter_Switch");
        ASSERT_NE(converter, nullptr);
        host.mouse(*converter, 10, 10, host::mouse_flags::left_click);
    }
    GaugeInstance* radar = host.find_instance("Radar");
    ASSERT_NE(radar, nullptr);
    host.mouse(*radar, 270, 30, host::mouse_flags::left_click);
    host.hover(*radar, 52 + 96 + 10, 10 + 96 - 20);

    // The same sweep of speeds, heights, headings, engine values and traffic
    // positions runs in the warm-up and in the frames counted, so every
    // readout has reached the longest text it shows. The traffic display
    // refreshes in the frames whose tick count is a multiple of 18: it
    // collects its aircraft and draws its picture. A picture that moved is
    // drawn with Cairo, whose compositing under the screen's round,
    // anti-aliased clip allocates inside Cairo and pixman for every drawing
    // call; a still one is not drawn again once the rim of the clip has
    // stopped changing (about 160 refreshes), so the warm-up is that long.
    // What the display itself keeps (its lists, the host's traffic) is also
    // checked alone below.
    constexpr int cycle = 90;
    constexpr int warm_up = 36 * cycle;
    std::uint64_t refresh_allocations = 0, other_allocations = 0;
    int refresh_frames = 0;
    auto fly = [&](int frames, bool counted) {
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
                for (const TrafficAircraft& aircraft : traffic.aircraft()) {
                    TrafficAircraft& moved = *traffic.find(aircraft.id);
                    moved.latitude += 0.0005 * std::sin(phase);
                    moved.altitude += 20.0 * std::cos(phase);
                }
            }
            const bool refreshes = static_cast<long>(host.variables().get(1)) % 18 == 0;
            const std::uint64_t made = testing::allocations_during([&] {
                host.run_frames(1);
                host.clear_logs();  // as a dump would take them; the logs keep their storage
            });
            if (!counted) continue;
            (refreshes ? refresh_allocations : other_allocations) += made;
            refresh_frames += refreshes ? 1 : 0;
        }
    };
    fly(warm_up, false);
    const std::uint64_t collections_before = traffic.calls().aircraft_within;
    fly(2 * cycle, true);
    EXPECT_EQ(other_allocations, 0u) << "over " << 2 * cycle - refresh_frames << " frames of "
                                     << host.instances().size() << " gauges";
    EXPECT_EQ(refresh_frames, 2 * cycle / 18);
    if (!flight.moving) {
        EXPECT_EQ(refresh_allocations, 0u) << "a still picture, over " << refresh_frames << " refreshes";
    }
    ::testing::Test::RecordProperty("allocations_per_refresh",
                                    std::to_string(refresh_allocations / std::max(refresh_frames, 1)));
    // The display collects only with its converter bus powered.
    const std::uint64_t collections = traffic.calls().aircraft_within - collections_before;
    EXPECT_EQ(collections, flight.powered ? static_cast<std::uint64_t>(refresh_frames) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Flights, FrameAllocations,
                         ::testing::Values(FlightCase{"cold_and_still", false, false},
                                           FlightCase{"cruise_still", true, false},
                                           FlightCase{"cruise_moving", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host as the traffic display's collector reaches it (the module's code
// linked into this program): the running time and the host's traffic.
struct CollectorHost {
    static inline Traffic* traffic = nullptr;
    static inline double seconds = 0.0;
    static void lookup_var(host::ModuleVar* var) { var->value = var->id == 604 ? seconds : 0.0; }
    static double read_aircraft_variable(std::uint32_t variable, std::uint32_t unit, std::uint32_t) {
        return traffic->read_user(variable, unit);
    }
    static void* get_host_interface(const char* name) {
        return std::strcmp(name, host::traffic_interface_name) == 0 ? traffic->provider() : nullptr;
    }
};

// A refresh of the traffic display's list (the ids asked of the host's
// traffic, each aircraft read, the previous list sorted and searched) keeps
// its storage: once the lists are made for the most aircraft, refreshing
// allocates nothing, whether the list grows, shrinks or empties.
TEST(TrafficCollection, RefreshingAHundredAircraftAllocatesNothing) {
    PanelHost host(quiet_host());
    Traffic& traffic = panelhost::traffic(host);
    add_traffic(traffic);
    host::HostFunctionTable table{};
    table.entries[host::entry::lookup_var] = reinterpret_cast<host::HostEntry>(&CollectorHost::lookup_var);
    table.entries[host::entry::read_aircraft_variable] =
        reinterpret_cast<host::HostEntry>(&CollectorHost::read_aircraft_variable);
    table.entries[host::entry::get_host_interface] =
        reinterpret_cast<host::HostEntry>(&CollectorHost::get_host_interface);
    CollectorHost::traffic = &traffic;
    ImportTable.host.table = &table;
    {
        pelmar::TrafficCollector collector;
        ASSERT_TRUE(collector.has_interface());
        ASSERT_EQ(collector.update(traffic_count, 144.0), traffic_count);  // the lists are made here
        std::vector<TrafficAircraft> all = traffic.aircraft();
        const std::uint64_t allocations = testing::allocations_during([&] {
            for (int refresh = 1; refresh <= 12; ++refresh) {
                CollectorHost::seconds = refresh;
                for (const TrafficAircraft& aircraft : all) traffic.find(aircraft.id)->latitude += 0.001;
                if (refresh == 6) traffic.find(all.front().id)->latitude = 60.0;  // one leaves the radius
                if (refresh == 8) traffic.set_user({-40.0, 8.0, 8000.0});        // nobody within: the list stays
                if (refresh == 9) traffic.set_user({47.0, 8.0, 8000.0});
                collector.update(traffic_count, 144.0);
            }
        });
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(collector.count(), traffic_count - 1);
        // The list is the refreshed one: the aircraft moved since the last refresh.
        const pelmar::TrafficRecord* records = collector.records();
        EXPECT_TRUE(std::any_of(records, records + collector.count(),
                                [](const pelmar::TrafficRecord& r) { return r.closure_rate != 0.0; }));
    }
    ImportTable.host.table = nullptr;
    CollectorHost::traffic = nullptr;
}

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
