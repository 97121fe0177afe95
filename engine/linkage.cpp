// The two records through which the host finds the gauges of Orlen.Tavish.
#include "engine/gauges.h"
#include "host/module.h"

namespace {

void module_init() {}
void module_deinit() {}

// Registration order: engine 1's four dials, engine 2's, then the two tanks.
host::GaugeHeader* const registered_gauges[] = {
    &engine::itt1_gauge, &engine::nh1_gauge, &engine::ff1_gauge, &engine::oil1_gauge,
    &engine::itt2_gauge, &engine::nh2_gauge, &engine::ff2_gauge, &engine::oil2_gauge,
    &engine::fuel1_gauge, &engine::fuel2_gauge,
    nullptr,
};

}  // namespace

extern "C" {

host::ImportTableRecord ImportTable{};

const host::ModuleLinkage Linkage{
    .module_id = 0x13,
    .init = module_init,
    .deinit = module_deinit,
    .flags = 0,
    .status = 0,
    .version = 0,
    .gauges = registered_gauges,
};

}  // extern "C"
