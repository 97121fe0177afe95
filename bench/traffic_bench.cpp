// How long the traffic display takes to refresh its list of 100 aircraft:
// one call of the collector's update (ids, record filling, sort of the
// previous list, binary search, geometry and trend for each aircraft).
// Target: traffic_refresh_us below 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "instruments/tests/fake_traffic.h"
#include "instruments/traffic/traffic_collector.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sim/traffic.h"

namespace {

using namespace traffic_testing;

void TrafficRefresh100(benchmark::State& state) {
    FakeTraffic traffic;
    FakeHost fake;
    FakeHostScope scope(fake, traffic);
    fake.user_latitude = 47.0;
    fake.user_longitude = 8.0;
    // Ids in descending order, so every previous list needs sorting.
    for (std::uint32_t i = 0; i < 100; ++i) {
        const double angle = i * 0.37;
        traffic.aircraft[1000 - i * 7] = {.latitude = 47.0 + 0.8 * std::cos(angle),
                                          .longitude = 8.0 + 1.1 * std::sin(angle),
                                          .indicated_altitude = 3000.0 + 150.0 * i,
                                          .velocity_north = 120.0 + i,
                                          .velocity_east = -80.0 + 2.0 * i,
                                          .atc_id = "TFC" + std::to_string(i)};
    }
    pelmar::TrafficCollector collector;
    collector.update(100, 144.0);
    double elapsed_us = 0.0;
    for (auto _ : state) {
        fake.seconds += 1.0;
        for (auto& [id, aircraft] : traffic.aircraft) aircraft.latitude += 0.0005;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(collector.update(100, 144.0));
        elapsed_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["traffic_refresh_us"] = benchmark::Counter(elapsed_us, benchmark::Counter::kAvgIterations);
    state.counters["aircraft"] = collector.count();
}
BENCHMARK(TrafficRefresh100);

// One frame of a placed Radar that refreshes (token 1 at a multiple of 18):
// the host's traffic of 100 aircraft collected and drawn, then the elements.
void RadarFrameWithRefresh100(benchmark::State& state) {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    panelhost::PanelHost host(options);
    panelhost::Traffic& traffic = panelhost::traffic(host);
    traffic.set_user({47.0, 8.0, 9000.0});
    for (std::uint32_t i = 0; i < 100; ++i) {
        const double angle = i * 0.37;
        traffic.put({.id = i + 1, .latitude = 47.0 + 0.15 * std::cos(angle), .longitude = 8.0 + 0.2 * std::sin(angle),
                     .altitude = 3000.0 + 150.0 * i, .velocity_north = 120.0, .velocity_east = -80.0,
                     .callsign = "TFC" + std::to_string(i)});
    }
    panelhost::GaugeInstance& radar = host.place("Pelmar_Instr!Radar");
    host.variables().set(755, 28.0);
    host.mouse(radar, 270, 30, 0x20000000);  // power on
    for (auto _ : state) {
        host.variables().set(1, 0.0);
        host.run_frames(1);
    }
}
BENCHMARK(RadarFrameWithRefresh100);

}  // namespace

BENCHMARK_MAIN();
