// Picture commands of the panel host:
//   panelhost render-panel <panel.cfg|folder> <out.png> [--window W] [--all-windows] ...
//   panelhost render-gauge <Module!Gauge> <out.png> [--params TEXT] ...
// with --scale, --night, --lights on|off, --set TOKEN=VALUE and --frames N,
// and the bench's script command
//   picture <instance> <file.png> [scale] [night]
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"

namespace CLI {
class App;
}

namespace panelhost {

class ScriptRunner;

struct RenderSettings {
    double scale = 1.0;
    bool night = false;
    std::string lights;                   // "on", "off" or "" (token 10 as it stands; on at night)
    std::vector<std::string> assignments; // "TOKEN=VALUE" or TOKEN="text"
    int frames = 1;
};

// Applies the settings' token assignments and lights, runs the frames and
// gives the lighting to draw with. Throws HostError on a bad assignment.
struct Lighting;
Lighting prepare_frame(PanelHost& host, const RenderSettings& settings);

// What render-panel found wrong: defects of the configuration, and gauges
// whose modules are not installed.
struct PanelProblems {
    int configuration = 0;
    int missing_modules = 0;
};
// Renders a panel (or one of its windows) to a PNG; reports the panel's
// errors on `err`.
PanelProblems render_panel_command(PanelHost& host, const std::string& panel, const std::string& output,
                                   const std::string& window, bool all_windows, const RenderSettings& settings,
                                   std::ostream& err);
// Renders one gauge alone to a PNG.
int render_gauge_command(PanelHost& host, const std::string& module_gauge, const std::string& parameters,
                         const std::string& output, const RenderSettings& settings, std::ostream& err);

// Adds render-panel and render-gauge to the command line; run() carries out
// the one chosen, if any.
class RenderCommands {
public:
    explicit RenderCommands(CLI::App& app);
    // True when a render command was chosen and ran (errors are thrown as
    // HostError, panel configuration problems reported on standard error).
    bool run(PanelHost& host);

private:
    CLI::App* panel_ = nullptr;
    CLI::App* gauge_ = nullptr;
    RenderSettings settings_;
    std::string input_;
    std::string output_;
    std::string window_;
    std::string parameters_;
    bool all_windows_ = false;
    bool strict_ = false;
    bool strict_modules_ = false;
};


}  // namespace panelhost
