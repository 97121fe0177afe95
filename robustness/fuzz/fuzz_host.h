// What the fuzz targets share: a quiet host on the built modules, made once
// per process with every module loaded, and a way back to where it started
// after each input (no placements, the tokens and named variables as they
// were, empty logs, no traffic, the aircraft model on), so that an input does the same
// whatever ran before it. Modules stay loaded: loading and unloading one per
// input would spend the run in the dynamic loader.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/bench/script.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"
#include "panelhost/core/platform_services.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/traffic.h"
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
        panelhost::traffic(*made);  // before any gauge looks for it
        for (const std::string& module : module_names()) made->load_module(module);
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

// A bench as the fuzz targets run it: a script may ask for a million frames,
// so a `frame` runs at most 3, and `picture` writes nothing.
inline void add_fuzz_bench_commands(panelhost::ScriptRunner& bench, panelhost::PanelHost& host) {
    bench.add_command("frame", [&host](const std::vector<std::string>& words, const std::string&) {
        if (words.size() > 1) throw panelhost::HostError("usage: frame [count]");
        const long count = words.empty() ? 1 : panelhost::parse_integer(words[0], "frame count", 0, 1000000);
        host.run_frames(static_cast<int>(std::min(count, 3L)));
    });
    bench.add_command("picture", [](const std::vector<std::string>&, const std::string&) {});
}

// Removes every placed gauge and empties the logs.
inline void clear_placements(panelhost::PanelHost& host) {
    while (!host.instances().empty()) host.remove(*host.instances().back());
    host.clear_logs();
}

// The host's state after a target's own set-up, put back after each input.
class HostBaseline {
public:
    explicit HostBaseline(panelhost::PanelHost& host) : host_(host), variables_(host.variables()) {}
    void restore() {
        clear_placements(host_);
        host_.set_aircraft_model(true);
        host_.variables() = variables_;
        panelhost::Traffic& traffic = panelhost::traffic(host_);
        traffic.clear();
        traffic.set_user({});
        traffic.set_reading_mode(0);
        host_.platform().set_program_version(panelhost::HostPlatform::ProgramVersion{});
    }

private:
    panelhost::PanelHost& host_;
    panelhost::Variables variables_;
};

}  // namespace robustness
