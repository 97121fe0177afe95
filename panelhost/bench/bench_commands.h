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

// Adds "traffic ..." (sim/traffic.h): the user's aircraft and the traffic
// around it. The host's traffic is attached when the runner is made, so
// gauges placed later find it.
void add_traffic_commands(ScriptRunner& runner, PanelHost& host);

}  // namespace panelhost
