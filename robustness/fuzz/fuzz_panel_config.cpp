// panel.cfg files: any bytes read as a panel configuration (UTF-8 or UTF-16)
// in the panel folder of a small aircraft (robustness/fuzz/aircraft/Fuzz/panel,
// with a bitmap, and another aircraft to alias). The panel is placed: its
// gauges with their parameter texts, backgrounds read, windows laid out on
// the screen, opened and closed, each gauge clicked once in its middle, and
// two frames run. Every message must name the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "panelhost/render/panel_config.h"
#include "robustness/fuzz/fuzz_host.h"

namespace {

void check_errors(const std::vector<panelhost::ConfigError>& errors) {
    for (const panelhost::ConfigError& error : errors)
        if (error.file.empty() || error.message.empty() || error.line < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    panelhost::PanelHost& host = robustness::fuzz_host();
    static robustness::HostBaseline baseline(host);
    static const std::filesystem::path folder = ROBUSTNESS_FUZZ_DIR "/aircraft/Fuzz/panel";
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    panelhost::PanelConfig config;
    try {
        config = panelhost::parse_panel_config(in, "panel.cfg", folder);
    } catch (const panelhost::HostError&) {
        return 0;  // no text: refused with a message
    }
    check_errors(config.errors);
    {
        panelhost::Panel panel(host, std::move(config));
        check_errors(panel.errors());
        const host::Size screen = panel.screen_size();
        if (screen.width <= 0 || screen.height <= 0) std::abort();
        for (panelhost::Panel::Window& window : panel.windows()) {
            const host::Size design = window.design_size();
            const host::Box box = panel.screen_box(window);
            (void)design;
            (void)box;
            if (panel.find_window(window.config.key) == nullptr) std::abort();
            if (window.config.ident) {
                panelhost::WindowRequest toggle;
                toggle.ident = *window.config.ident;
                panel.apply(toggle);
            }
        }
        (void)panel.stacking_order();
        host.run_frames(1);
        for (panelhost::Panel::Window& window : panel.windows())
            for (const panelhost::Panel::PlacedGauge& gauge : window.gauges) {
                const host::Size pixels = gauge.instance->pixel_size();
                host.mouse(*gauge.instance, pixels.width / 2, pixels.height / 2, host::mouse_flags::left_click);
            }
        host.run_frames(1);
    }
    baseline.restore();
    return 0;
}
