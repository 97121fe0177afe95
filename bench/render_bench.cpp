// How long the renderer takes to draw one frame of the default panel.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "panelhost/render/panel_config.h"
#include "panelhost/render/renderer.h"

namespace {

panelhost::HostOptions bench_options() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    return options;
}

std::filesystem::path default_panel() { return std::filesystem::path(PANELHOST_PANELS_DIR) / "default"; }

// One frame of the whole default panel (every window that is open), drawn
// from the element states of the last host frame, at `scale` pixels per
// design unit. The needles move every frame so nothing is drawn twice alike.
void DefaultPanelFrame(benchmark::State& state, double scale, bool night) {
    panelhost::PanelHost host(bench_options());
    panelhost::Panel panel(host, panelhost::load_panel_config(default_panel()));
    if (!panel.errors().empty()) {
        state.SkipWithError(panel.errors().front().text().c_str());
        return;
    }
    panelhost::Renderer renderer;
    const panelhost::Lighting lighting{.night = night, .panel_lights = night};
    double knots = 0;
    std::size_t gauges = 0;
    for (const auto& window : panel.windows())
        if (window.visible) gauges += window.gauges.size();
    for (auto _ : state) {
        state.PauseTiming();
        host.variables().set(61, knots);
        knots = knots > 300 ? 0 : knots + 7;
        host.run_frames(1);
        state.ResumeTiming();
        panelhost::Image picture = panel.render(renderer, scale, lighting);
        benchmark::DoNotOptimize(picture.surface());
    }
    state.counters["gauges"] = static_cast<double>(gauges);
    const host::Size screen = panel.screen_size();
    state.counters["pixels"] = screen.width * scale * screen.height * scale;
}

BENCHMARK_CAPTURE(DefaultPanelFrame, day_1x, 1.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DefaultPanelFrame, night_1x, 1.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DefaultPanelFrame, day_2x, 2.0, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
