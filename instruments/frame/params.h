// The command language of a gauge's parameter text (the text a panel
// configuration gives each placement), and the panel-window commands that the
// toggle buttons run from it.
//
// A command is a lower-case letter followed directly by its argument (digits,
// or an upper-case name); letters are found anywhere, so separators are free.
// Everything from the first '/', '#' or '\'' on is a comment.
#pragma once

#include <cstdint>

#include "host/gauge.h"

namespace pelmar {

// The first `letter` in `text` that no comment character precedes, or null
// (also for a null text). Searching on from just after a hit finds the next one.
const char* find_param(const char* text, char letter);

// The decimal number at the start of `text`: leading white space skipped, an
// optional sign, then digits; no digits (or a null text) gives 0. A number
// beyond the 32-bit range saturates at its end.
std::int32_t param_number(const char* text);

// A panel ident from a command's argument: -1 for an empty (or null) text, the
// ident of a panel name the text begins with ("MAIN_PANEL" 0 ... "OVERHEAD_PANEL"
// 250), else param_number of the text.
std::int32_t panel_ident_from_text(const char* text);

// A tool-tip help id from a command's argument: 0 for an empty (or null) text,
// the id of a "TOGGLE_..._WINDOW" name the text begins with, else the number
// at its start when it is 40960 or more, else 0.
std::uint32_t help_id_from_text(const char* text);

// Runs the gauge's panel commands: every "o" opens its panel, then every "c"
// closes its panel, then every "t" toggles its panel, then the first "p"
// steps the view (a letter ending the text has no argument and does nothing). Returns 1 when the gauge has a non-empty parameter text
// (whether or not it held a command), else 0.
std::int32_t run_panel_commands(host::GaugeHeader* gauge);

// Applies "b" (root image 100..200 in steps of 10) and then "h" (help id of
// the gauge's first mouse rectangle); an invalid "b" also skips "h".
void apply_toggle_look(host::GaugeHeader* gauge);

// Closes the panel named by "a", when there is one.
void close_panel_at_start(host::GaugeHeader* gauge);

}  // namespace pelmar
