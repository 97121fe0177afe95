// The two records through which the host finds the gauges of Orlen.TavishB.
#include "host/module.h"
#include "power/gauges.h"

namespace {

void module_init() {}
void module_deinit() {}

// Registration order; a gauge takes its place here once it is built.
host::GaugeHeader* const registered_gauges[] = {
    &power::power_management_gauge,
    // "starters",
    // "torque1",
    // "torque2",
    // "proprpm1",
    // "proprpm2",
    // "throttle.levers",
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
