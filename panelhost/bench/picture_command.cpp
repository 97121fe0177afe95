// The bench's picture command, through the renderer.
#include <cmath>
#include <memory>

#include "panelhost/bench/bench_commands.h"
#include "panelhost/core/parse.h"
#include "panelhost/render/render_commands.h"
#include "panelhost/render/renderer.h"

namespace panelhost {

// The command holds a reference to the host, so the host must outlive the runner. The renderer
// sits behind a shared pointer because std::function needs a copyable callable, which a unique_ptr
// capture would prevent; copies of the command share the one renderer.
void add_picture_command(ScriptRunner& runner, PanelHost& host) {
    // One renderer for the script, made when the first picture is drawn.
    auto renderer = std::make_shared<std::unique_ptr<Renderer>>();
    runner.add_command("picture", [&host, renderer](const std::vector<std::string>& words, const std::string&) {
        const std::string usage = "usage: picture <instance> <file.png> [scale] [night]";
        if (words.size() < 2 || words.size() > 4) throw HostError(usage);
        GaugeInstance* gauge = host.find_instance(words[0]);
        if (gauge == nullptr) throw HostError("no gauge instance " + quoted(words[0]));
        double scale = 1.0;
        bool night = false;
        // Options may come in either order; of two of the same kind the later wins.
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "night") {
                night = true;
            } else if (words[i] == "day") {
                night = false;
            } else {
                scale = parse_number(words[i], "picture scale");
                // NaN passes both range comparisons, so the finite check is what rejects it.
                if (!std::isfinite(scale) || scale < 0.01 || scale > 16) throw HostError("picture scale must be 0.01 to 16");
            }
        }
        if (!*renderer) *renderer = std::make_unique<Renderer>();
        (*renderer)->render_gauge(*gauge, scale, panel_lighting(host.variables(), night)).write_png(words[1]);
    });
}

}  // namespace panelhost
