// How long the host takes to run frames and dispatch clicks.
#include <benchmark/benchmark.h>

#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sim/aircraft_model.h"

namespace {

// Times host frames and clicks with sound going to the null backend. The options leave the
// aircraft model off, and the benchmarks attach it themselves before placing gauges. Hosts and
// gauges are set up ahead of the timed loops, so their cost stays out of the results.
panelhost::HostOptions bench_options() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

// One frame of the three air data instruments.
void AirDataFrame(benchmark::State& state) {
    panelhost::PanelHost host(bench_options());
    panelhost::attach_aircraft_model(host);
    host.place("Pelmar_Instr!Airspeed");
    host.place("Pelmar_Instr!Altimeter_Mb");
    host.place("Pelmar_Instr!Vertical_Speed");
    double knots = 0;
    for (auto _ : state) {
        host.variables().set(61, knots);
        host.variables().set(74, knots * 40);
        // Gives the instruments new values from frame to frame: knots climbs by 1 to 401, where
        // the second variable reaches 16040, and then starts again at 0.
        knots = knots > 400 ? 0 : knots + 1;
        host.run_frames(1);
    }
}
BENCHMARK(AirDataFrame);

// One frame of every gauge the module registers, each placed once.
void WholeModuleFrame(benchmark::State& state) {
    panelhost::PanelHost host(bench_options());
    panelhost::attach_aircraft_model(host);
    for (const host::GaugeHeader* gauge : host.load_module("Pelmar_Instr").gauges())
        host.place(std::string("Pelmar_Instr!") + gauge->name);
    for (auto _ : state) host.run_frames(1);
    state.counters["gauges"] = static_cast<double>(host.instances().size());
}
BENCHMARK(WholeModuleFrame);

void KnobClick(benchmark::State& state) {
    panelhost::PanelHost host(bench_options());
    panelhost::attach_aircraft_model(host);
    auto& altimeter = host.place("Pelmar_Instr!Altimeter_Mb");
    for (auto _ : state) {
        host.mouse(altimeter, 38, 213, host::mouse_flags::left_click);
        // Emptied on each pass so that the logs do not grow with the number of iterations; this
        // small cost is part of the measured time.
        host.clear_logs();
    }
}
BENCHMARK(KnobClick);

}  // namespace

BENCHMARK_MAIN();
