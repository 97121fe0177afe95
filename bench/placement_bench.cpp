// How placing and removing many copies of one gauge grows with their number:
// naming each copy and finding it must not walk all the others again and again.
#include <benchmark/benchmark.h>

#include "panelhost/core/panel_host.h"

namespace {

panelhost::HostOptions bench_options() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

// n copies of one gauge, each named by the host (Airspeed, Airspeed#2, ...),
// then each found by name and removed.
void PlaceAndRemoveCopies(benchmark::State& state) {
    const auto copies = static_cast<int>(state.range(0));
    for (auto _ : state) {
        panelhost::PanelHost host(bench_options());
        for (int i = 0; i < copies; ++i) host.place("Pelmar_Instr!Airspeed");
        for (int i = copies; i >= 2; --i) host.remove(*host.find_instance("Airspeed#" + std::to_string(i)));
        benchmark::DoNotOptimize(host.instances().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(PlaceAndRemoveCopies)->RangeMultiplier(4)->Range(250, 4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
