// Bench scripts: any bytes run as a script. A bad line must stop the run with
// a message, never crash. Frame counts are capped (a script may ask for a
// million frames) and pictures are not written.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "panelhost/bench/script.h"
#include "robustness/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    panelhost::PanelHost& host = robustness::fuzz_host();
    static robustness::HostBaseline baseline(host);
    std::ostringstream out;
    panelhost::ScriptRunner runner(host, out);
    runner.add_command("frame", [&host](const std::vector<std::string>& words, const std::string&) {
        if (words.size() > 1) throw panelhost::HostError("usage: frame [count]");
        const long count = words.empty() ? 1 : panelhost::parse_integer(words[0], "frame count", 0, 1000000);
        host.run_frames(static_cast<int>(std::min(count, 3L)));
    });
    runner.add_command("picture", [](const std::vector<std::string>&, const std::string&) {});
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    try {
        runner.run(script, "fuzz.bench");
    } catch (const panelhost::HostError&) {
    }
    baseline.restore();
    return 0;
}
