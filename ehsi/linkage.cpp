// The two records through which the host finds the EHSI module's one gauge.
#include "ehsi/gauge.h"
#include "host/module.h"

namespace {

void module_init() {}
void module_deinit() {}

host::GaugeHeader* const registered_gauges[] = {&ehsi::ehsi_gauge, nullptr};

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
