// The gauge bench: a line-based script that places gauges, sets tokens, runs
// frames, clicks, moves the cursor and dumps what the gauges do as JSON.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace panelhost {

struct ScriptOptions {
    bool pretty = false;  // indent the JSON dumps
};

class ScriptRunner {
public:
    // A command gets its words after the command name and the rest of the line.
    using Command = std::function<void(const std::vector<std::string>& words, const std::string& rest)>;

    ScriptRunner(PanelHost& host, std::ostream& out, ScriptOptions options = {});

    // Runs a whole script; `source` names it in errors. Throws HostError
    // "<source>:<line>: <what>" at the first bad line.
    void run(std::istream& script, const std::string& source);
    // Runs a script file ('-' for standard input) after checking that it is a
    // regular file of bounded size; lines are bounded too.
    void run_file(const std::string& path);
    // Runs one line (without its number in errors).
    void run_line(const std::string& line);

    // Adds a command (the renderer adds "picture").
    void add_command(const std::string& name, Command command);

private:
    void dump(const std::vector<std::string>& only);

    PanelHost& host_;
    std::ostream& out_;
    ScriptOptions options_;
    std::map<std::string, Command> commands_;
};

// Mouse action names: left, release, right, move, drag, or a number.
std::uint32_t parse_mouse_flags(const std::string& word);

}  // namespace panelhost
