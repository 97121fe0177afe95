// The two records through which the host finds the gauges of Orlen.Tavish.ap.
#include "autopilot/gauges.h"
#include "host/module.h"

namespace {

void module_init() {}
void module_deinit() {}

host::GaugeHeader* const registered_gauges[] = {
    &autopilot::controls_gauge,  &autopilot::display_gauge,  &autopilot::adi_display_gauge,
    &autopilot::vs_wheel_gauge,  &autopilot::alt_knob_gauge, &autopilot::hdg_knob_gauge,
    &autopilot::crs_knob_gauge,  nullptr,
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
    .version = 0x800,
    .gauges = registered_gauges,
};

}  // extern "C"
