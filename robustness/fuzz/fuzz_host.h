// What the fuzz targets share: a quiet host on the built modules, made once
// per process, with every gauge of every module found at run time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sim/aircraft_model.h"
#include "robustness/tests/module_files.h"

namespace robustness {

inline panelhost::PanelHost& fuzz_host() {
    static std::unique_ptr<panelhost::PanelHost> host = [] {
        panelhost::HostOptions options;
        options.module_dir = GAU_MODULE_DIR;
        options.aircraft_model = true;
        options.sound = panelhost::SoundBackend::null;
        options.log_limit = 1000;
        auto made = std::make_unique<panelhost::PanelHost>(options);
        panelhost::attach_aircraft_model(*made);
        return made;
    }();
    return *host;
}

inline const std::vector<std::string>& every_gauge() {
    static const std::vector<std::string> gauges = [] {
        std::vector<std::string> names;
        for (const std::string& module : module_names())
            for (const host::GaugeHeader* gauge : fuzz_host().load_module(module).gauges())
                if (gauge->name != nullptr) names.push_back(module + "!" + gauge->name);
        return names;
    }();
    return gauges;
}

// Removes every placed gauge and empties the logs, so the next input starts clean.
inline void clear_placements(panelhost::PanelHost& host) {
    while (!host.instances().empty()) host.remove(*host.instances().back());
    host.clear_logs();
}

}  // namespace robustness
