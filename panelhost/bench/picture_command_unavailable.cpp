// The picture command in a build without the renderer (the Windows host):
// it is known, and says why it cannot run.
#include "panelhost/bench/bench_commands.h"

namespace panelhost {

void add_picture_command(ScriptRunner& runner, PanelHost&) {
    runner.add_command("picture", [](const std::vector<std::string>&, const std::string&) {
        throw HostError("picture is not available in this build (the Windows host has no renderer)");
    });
}

}  // namespace panelhost
