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
    robustness::add_fuzz_bench_commands(runner, host);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    try {
        runner.run(script, "fuzz.bench");
    } catch (const panelhost::HostError&) {
    }
    baseline.restore();
    return 0;
}
