// The live cockpit: a panel in an SDL2 window. Ticks run at 18 a second (times
// the speed factor, unless paused); the picture is drawn at the window's own
// pixel size (crisp on high-DPI screens) and only where something changed;
// the mouse and keys act on the gauges as the simulator's do (see
// cockpit_input.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "panelhost/core/panel_host.h"

namespace panelhost {

struct CockpitOptions {
    std::filesystem::path panel;     // panel.cfg or a folder holding one
    // A scenario (sim/scenario.h) flown tick by tick, or token settings
    // (a .set file) held still; empty: the powered state held still.
    std::filesystem::path scenario;
    int width = 0;                   // window size in screen points; 0: chosen to fit the desktop
    int height = 0;
    std::filesystem::path screenshot_dir = ".";
    std::optional<std::uint64_t> screenshot_after;  // ticks
    std::optional<std::uint64_t> quit_after;        // ticks
};

// The token settings of a powered panel holding still (scenarios/cruise.set).
std::filesystem::path powered_state_file();
std::filesystem::path default_panel();

// Opens the window and runs until it is closed; returns the exit status.
// Throws HostError when there is no display or the panel cannot be read.
int run_cockpit(PanelHost& host, const CockpitOptions& options, std::ostream& out, std::ostream& err);

}  // namespace panelhost
