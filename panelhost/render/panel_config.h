// Panel configurations (the simulator's panel.cfg format) and the panel they
// describe: windows with their gauges, opened and closed by ident.
//
//   [Window Titles]
//   Window00=Main Panel
//   [Window00]
//   file=main.png                  background bitmap (PNG, beside the file)
//   background_color=38,42,46      or a plain background colour (r,g,b)
//   size_mm=1600,900               the window's design size: gauge coordinates
//   position=7                     place on the screen: 0 top left .. 8 bottom right
//   window_pos=0.0,0.62            or the top-left corner as fractions of the screen
//   window_size=1.0,0.38           the size on the screen as fractions of it
//   visible=1
//   ident=MAIN_PANEL               a panel name or a number
//   gauge00=Pelmar_Instr!Airspeed, 20, 30, 200, 200, parameter text
//
// The screen is the design size of the main panel window (ident 0, else the
// first window), divided by that window's window_size when it has one. A gauge without width takes its header's size in mm as its
// width in design units; without height, its background's aspect. Bad lines
// are reported with file and line and skipped; the rest still loads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/render/renderer.h"

namespace panelhost {

struct ConfigError {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string message;
    std::string text() const;  // "file:line: message"
};

struct GaugeLine {
    std::string key;          // "gauge00"
    std::string module_gauge; // "Pelmar_Instr!Airspeed"
    int x = 0;
    int y = 0;
    std::optional<int> width;
    std::optional<int> height;
    std::string parameters;
    int line = 0;
};

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct WindowConfig {
    std::string key;     // "Window00"
    std::string title;   // from [Window Titles]
    int line = 0;        // of the section header
    std::optional<host::Size> size;              // size_mm
    std::optional<int> position;                 // 0..8
    std::optional<std::pair<double, double>> window_pos;
    std::optional<std::pair<double, double>> window_size;
    std::optional<Colour> background_colour;
    std::filesystem::path background_file;       // resolved against the file's folder
    bool visible = true;
    std::optional<std::uint32_t> ident;
    std::vector<GaugeLine> gauges;
};

struct PanelConfig {
    std::filesystem::path path;
    std::vector<WindowConfig> windows;  // in [Window Titles] order, then the rest
    std::vector<ConfigError> errors;
};

// Parses a panel configuration; `file_name` names it in errors and `folder`
// resolves bitmap file names.
PanelConfig parse_panel_config(std::istream& in, const std::string& file_name,
                               const std::filesystem::path& folder = {});
// Reads a panel.cfg file, or a folder holding one. Throws HostError when it
// cannot be opened.
PanelConfig load_panel_config(const std::filesystem::path& path);

// The panel idents by name ("MAIN_PANEL" 0, "RADIO_STACK_PANEL" 50 ...), or a
// plain decimal number; none for anything else.
std::optional<std::uint32_t> panel_ident(const std::string& text);

// A panel placed in a host: its windows, their gauges and their visibility,
// which follows the window requests of the gauges (open, close, toggle by
// ident). The panel owns the gauges it placed and removes them from the host
// when it goes; it must not outlive its host.
class Panel {
public:
    struct PlacedGauge {
        GaugeInstance* instance = nullptr;
        host::Box box{};  // in the window's design units
    };
    struct Window {
        WindowConfig config;
        bool visible = true;
        std::vector<PlacedGauge> gauges;
        Image background;  // decoded background bitmap, if any
        host::Size design_size() const;
    };

    // Places every gauge of the configuration; a gauge that cannot be placed
    // is reported (file and line) and skipped.
    Panel(PanelHost& host, PanelConfig config);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    const PanelConfig& config() const { return config_; }
    std::vector<Window>& windows() { return windows_; }
    const std::vector<Window>& windows() const { return windows_; }
    // Configuration errors and gauges that could not be placed or lack bitmaps.
    const std::vector<ConfigError>& errors() const { return errors_; }

    // The first window with this ident, or by key ("Window03") or title.
    Window* find_window(std::uint32_t ident);
    Window* find_window(const std::string& key_title_or_ident);

    // Applies a window request to every window with its ident; false when
    // no window has it.
    bool apply(const WindowRequest& request);

    // The screen: the main window's design size over its window_size.
    host::Size screen_size() const;
    // Where a window sits on the screen.
    host::Box screen_box(const Window& window) const;

    // Draws one window in its design units (background, then its gauges).
    void draw_window(cairo_t* cr, Renderer& renderer, const Window& window, const Lighting& lighting) const;
    // The window alone at `scale` times its design size.
    Image render_window(Renderer& renderer, const Window& window, double scale, const Lighting& lighting) const;
    // The screen with the visible windows (or all of them) at `scale`.
    Image render(Renderer& renderer, double scale, const Lighting& lighting, bool all_windows = false) const;
    // The same into a picture kept from frame to frame (made anew only when
    // its size does not fit). When the picture is the one this panel drew
    // last, with the same renderer, scale, lighting and open windows, only
    // the gauges whose drawing changed are drawn again (with what lies
    // under and over them); a frame in which nothing changed draws nothing.
    void render_into(Renderer& renderer, Image& picture, double scale, const Lighting& lighting,
                     bool all_windows = false) const;

private:
    PanelHost& host_;
    PanelConfig config_;
    std::vector<Window> windows_;
    std::vector<ConfigError> errors_;
    std::shared_ptr<Panel*> self_;  // lets the host's observer outlive the panel safely
    struct LastFrame;                // what render_into drew last
    mutable std::unique_ptr<LastFrame> last_frame_;
};

}  // namespace panelhost
