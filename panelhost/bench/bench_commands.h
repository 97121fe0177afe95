// The bench commands that reach beyond the gauge engine: pictures through
// the renderer, and the simulated navigation add-on and host program.
#pragma once

#include "panelhost/bench/script.h"

namespace panelhost {

// Adds "picture <instance> <file.png> [scale] [night]".
void add_picture_command(ScriptRunner& runner, PanelHost& host);

// Adds the navigation commands:
//   addon <valid> <deviation> <tofrom> <track> <waypoint> <second text> <distance>
//                                ("-" for an empty text; starts the add-on on first use)
//   addon off                    the add-on withdraws its variable (its record turns invalid)
//   named <name> <value>         writes a 32-bit integer into a registered named variable
//   host-version <major> <minor> | none    the version the host program's file carries
void add_navigation_commands(ScriptRunner& runner, PanelHost& host);

}  // namespace panelhost
