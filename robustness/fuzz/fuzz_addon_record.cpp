// The navigation add-on's record as a careless or hostile add-on might leave
// it: any bytes, read by the EHSI while linked. The first bytes also choose
// tokens the EHSI reads beside the record (GPS drive, navigation flags).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "panelhost/sim/navigation_addon.h"
#include "robustness/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    panelhost::PanelHost& host = robustness::fuzz_host();
    static panelhost::NavigationAddon addon(host.variables());
    static robustness::HostBaseline baseline(host);
    if (size < 2) return 0;
    panelhost::GaugeInstance* ehsi = nullptr;
    try {
        ehsi = &host.place("EHSI!Solvane EHSI");
    } catch (const panelhost::HostError&) {
        return 0;  // no EHSI module in this build
    }
    host.variables().set(848, data[0] & 1);
    host.variables().set(46, data[1]);
    auto record = addon.record();
    std::fill(record.begin(), record.end(), 0);
    std::memcpy(record.data(), data + 2, std::min(size - 2, record.size()));
    if (auto named = host.variables().find_named("FSNAV_ON"); named && named->address) {
        const std::int32_t on = 1;
        std::memcpy(named->address, &on, sizeof on);
    }
    host.run_frames(2);
    for (const auto& state : ehsi->states())
        if (state.text.size() > 4096) std::abort();
    baseline.restore();
    return 0;
}
