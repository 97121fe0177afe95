// The two records through which the host finds the gauges of Orlen.TavishB.
#include "host/module.h"
#include "power/gauges.h"

namespace {

void module_init() {}
void module_deinit() {}

// Registration order; the element-list routines use the first gauge's root.
host::GaugeHeader* const registered_gauges[] = {
    &power::power_management_gauge,
    &power::starters_gauge,
    &power::torque1_gauge,
    &power::torque2_gauge,
    &power::proprpm1_gauge,
    &power::proprpm2_gauge,
    &power::throttle_levers_gauge,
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
