// Gauge parameter texts through every gauge that reads them: the first byte
// picks the gauge (of every gauge of every module), the rest is its text.
// The gauge is placed, runs two frames, is clicked and looked at, and removed.
#include <cstddef>
#include <cstdint>

#include "robustness/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    panelhost::PanelHost& host = robustness::fuzz_host();
    const auto& gauges = robustness::every_gauge();
    static robustness::HostBaseline baseline(host);
    if (gauges.empty()) return 0;
    const std::string& gauge = gauges[data[0] % gauges.size()];
    const std::string parameters(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        panelhost::GaugeInstance& instance = host.place(gauge, {10, 20, 100, 100}, parameters);
        host.run_frames(1);
        const host::Size pixels = instance.pixel_size();
        for (int step = 0; step < 4; ++step) {
            const int x = pixels.width * (1 + 2 * step) / 8;
            const int y = pixels.height * (1 + 2 * step) / 8;
            host.hover(instance, x, y);
            host.mouse(instance, x, y, host::mouse_flags::left_click);
            host.mouse(instance, x, y, host::mouse_flags::right_click);
        }
        host.run_frames(1);
    } catch (const panelhost::HostError&) {
        // Refused with a message: fine.
    }
    baseline.restore();
    return 0;
}
