// The speed counters of the default panel, in one run, under fixed names:
//   update_us          one host frame of every placed gauge (all five modules), no drawing
//   allocs_per_frame   heap allocations of such a frame (host and modules), after warm-up
//   render_vs_memcpy   a full 1x render of the panel / a memcpy of a framebuffer of its size
//                      (every gauge redraws its moving layers over its kept static ones);
//                      also cold_vs_memcpy (everything from nothing) and flight_vs_memcpy
//                      (what a frame of moving flight values changed)
//   unchanged_vs_full  a render in which nothing changed / a full render (right after
//                      it); also the two in microseconds, unchanged_us and full_us
// Ratios are timed in the same process, alternating, so a machine loaded by
// other work shifts both sides alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "instruments/tests/fake_traffic.h"
#include "instruments/traffic/traffic_collector.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/render/renderer.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/traffic.h"
#include "panelhost/testing/allocation_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

panelhost::HostOptions bench_options() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

// The default panel placed in a host with the aircraft model on.
struct DefaultPanel {
    panelhost::PanelHost host{bench_options()};
    panelhost::Panel panel;
    int step = 0;

    DefaultPanel()
        : panel((panelhost::attach_aircraft_model(host), host),
                panelhost::load_panel_config(std::filesystem::path(PANELHOST_PANELS_DIR) / "default")) {
        const double cruise[][2] = {{364, 1}, {753, 28}, {755, 28}, {759, 28}, {761, 28.5}, {763, 28.5},
                                    {10, 1},  {74, 8540}, {75, 1013}, {61, 185}, {84, 95}};
        for (const auto& [token, value] : cruise) host.variables().set(static_cast<host::TokenId>(token), value);
    }
    // One host frame with the flight values moving, as in flight.
    void frame() {
        const double phase = 2 * M_PI * (step++ % 90) / 90.0;
        host.variables().set(61, 160 + 60 * std::sin(phase));
        host.variables().set(74, 8000 + 3000 * std::sin(phase));
        host.variables().set(65, 1500 * std::cos(phase));
        host.variables().set(84, std::fmod(360 + 180 * std::sin(phase), 360));
        host.variables().set(80, 25 * std::sin(phase));
        host.variables().set(629, 0.6 + 0.3 * std::sin(phase));
        host.run_frames(1);
        host.clear_logs();  // as a dump would take them; the logs keep their storage
    }
};

void HostFrame(benchmark::State& state) {
    DefaultPanel panel;
    // Long enough for the traffic display's still picture to settle (it is
    // then not drawn again): about 160 of its refreshes, one every 18 frames.
    for (int n = 0; n < 3240; ++n) panel.frame();
    double seconds = 0;
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = panelhost::testing::allocation_count();
        const auto start = Clock::now();
        panel.frame();
        seconds += seconds_since(start);
        allocations += panelhost::testing::allocation_count() - before;
        ++frames;
    }
    state.counters["update_us"] = seconds * 1e6 / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["gauges"] = static_cast<double>(panel.host.instances().size());
}
BENCHMARK(HostFrame);

// A full render against a memcpy of the same size: every gauge redraws its
// moving layers over its kept static ones, as when every value moved. Cold:
// every gauge drawn from nothing (the bitmaps already scaled).
void RenderVsMemcpy(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    DefaultPanel panel;
    panelhost::Renderer renderer;
    const panelhost::Lighting day{};
    panelhost::Image picture;
    panel.frame();
    panel.panel.render_into(renderer, picture, scale, day);  // decodes and scales the bitmaps once
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(picture.surface())) *
                              static_cast<std::size_t>(picture.height());
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    double render_seconds = 0, cold_seconds = 0, copy_seconds = 0, flight_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.frame();
        state.ResumeTiming();
        auto start = Clock::now();
        panel.panel.render_into(renderer, picture, scale, day);  // what this frame moved
        flight_seconds += seconds_since(start);
        renderer.redraw_all();
        start = Clock::now();
        panel.panel.render_into(renderer, picture, scale, day);
        render_seconds += seconds_since(start);
        start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        copy_seconds += seconds_since(start);
    }
    // Cold frames, after the others: they drop what the renderer keeps.
    for (std::int64_t n = 0; n < std::max<std::int64_t>(1, state.iterations() / 4); ++n) {
        renderer.forget_drawn();
        const auto start = Clock::now();
        panel.panel.render_into(renderer, picture, scale, day);
        cold_seconds += seconds_since(start);
    }
    cold_seconds *= static_cast<double>(state.iterations()) / std::max<std::int64_t>(1, state.iterations() / 4);
    state.counters["render_vs_memcpy"] = render_seconds / copy_seconds;
    state.counters["cold_vs_memcpy"] = cold_seconds / copy_seconds;
    state.counters["flight_vs_memcpy"] = flight_seconds / copy_seconds;
    state.counters["render_ms"] = render_seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(RenderVsMemcpy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A render after a frame in which nothing moved, against a full one.
void UnchangedVsFull(benchmark::State& state) {
    DefaultPanel panel;
    panelhost::Renderer renderer;
    const panelhost::Lighting day{};
    panelhost::Image picture;
    panel.frame();
    panel.panel.render_into(renderer, picture, 1.0, day);
    double full_seconds = 0, unchanged_seconds = 0;
    for (auto _ : state) {
        renderer.redraw_all();
        auto start = Clock::now();
        panel.panel.render_into(renderer, picture, 1.0, day);
        full_seconds += seconds_since(start);
        start = Clock::now();
        panel.panel.render_into(renderer, picture, 1.0, day);
        unchanged_seconds += seconds_since(start);
    }
    state.counters["unchanged_vs_full"] = unchanged_seconds / full_seconds;
    state.counters["unchanged_us"] = unchanged_seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["full_us"] = full_seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(UnchangedVsFull)->Unit(benchmark::kMillisecond);

// The traffic display refreshing its list of 100 aircraft.
//   traffic_refresh_us      one refresh of the display's collector: the ids asked
//                           for, each aircraft's values read, the previous list
//                           sorted and searched, bearing, distance, closure and
//                           threat worked out (the module's own code over a
//                           traffic interface made here)
//   radar_frame_us          a whole host frame of a lone Radar that refreshes:
//                           the host's traffic collected and the 100 symbols drawn
//   radar_frame_allocs      heap allocations of such a frame, after warm-up
void TrafficRefresh(benchmark::State& state) {
    constexpr std::uint32_t aircraft = 100;
    traffic_testing::FakeTraffic fake_traffic;
    traffic_testing::FakeHost fake_host;
    traffic_testing::FakeHostScope scope(fake_host, fake_traffic);
    fake_host.user_latitude = 47.0;
    fake_host.user_longitude = 8.0;
    // Ids in descending order, so every previous list needs sorting.
    for (std::uint32_t i = 0; i < aircraft; ++i) {
        const double angle = i * 0.37;
        fake_traffic.aircraft[1000 - i * 7] = {.latitude = 47.0 + 0.8 * std::cos(angle),
                                               .longitude = 8.0 + 1.1 * std::sin(angle),
                                               .indicated_altitude = 3000.0 + 150.0 * i,
                                               .velocity_north = 120.0 + i,
                                               .velocity_east = -80.0 + 2.0 * i,
                                               .atc_id = "TFC" + std::to_string(i)};
    }
    pelmar::TrafficCollector collector;
    collector.update(aircraft, 144.0);

    panelhost::HostOptions options = bench_options();
    options.aircraft_model = false;
    panelhost::PanelHost host(options);
    panelhost::Traffic& traffic = panelhost::traffic(host);  // before the Radar looks for it
    traffic.set_user({47.0, 8.0, 9000.0});
    for (std::uint32_t i = 0; i < aircraft; ++i) {
        const double angle = i * 0.37;
        traffic.put({.id = i + 1, .latitude = 47.0 + 0.15 * std::cos(angle), .longitude = 8.0 + 0.2 * std::sin(angle),
                     .altitude = 3000.0 + 150.0 * i, .velocity_north = 120.0, .velocity_east = -80.0,
                     .callsign = "TFC" + std::to_string(i)});
    }
    panelhost::GaugeInstance& radar = host.place("Pelmar_Instr!Radar");
    host.variables().set(755, 28.0);                          // the converter bus powers the screen
    host.mouse(radar, 270, 30, host::mouse_flags::left_click);  // switched on
    auto radar_frame = [&] {
        for (const panelhost::TrafficAircraft& plane : traffic.aircraft()) traffic.find(plane.id)->latitude += 0.0005;
        host.variables().set(1, 0.0);  // a tick count at which the display refreshes
        host.run_frames(1);
        host.clear_logs();
    };
    for (int n = 0; n < 3; ++n) radar_frame();

    double refresh_seconds = 0, frame_seconds = 0;
    for (auto _ : state) {
        fake_host.seconds += 1.0;
        for (auto& [id, plane] : fake_traffic.aircraft) plane.latitude += 0.0005;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(collector.update(aircraft, 144.0));
        refresh_seconds += seconds_since(start);
    }
    // The whole frames after the refreshes, a fixed number (each draws the 100 aircraft moved).
    constexpr int radar_frames = 50;
    const std::uint64_t before = panelhost::testing::allocation_count();
    for (int n = 0; n < radar_frames; ++n) {
        const auto start = Clock::now();
        radar_frame();
        frame_seconds += seconds_since(start);
    }
    const std::uint64_t allocations = panelhost::testing::allocation_count() - before;
    state.counters["traffic_refresh_us"] = refresh_seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["radar_frame_us"] = frame_seconds * 1e6 / radar_frames;
    state.counters["radar_frame_allocs"] = static_cast<double>(allocations) / radar_frames;
    state.counters["aircraft"] = collector.count();
}
BENCHMARK(TrafficRefresh);

}  // namespace

BENCHMARK_MAIN();
