// Panel configurations (the simulator's panel.cfg format) and the panel they
// describe: windows with their gauges, opened and closed by ident.
//
//   [Window Titles]
//   Window00=Main Panel
//   [Window00]
//   file=main.bmp                  background bitmap (BMP or PNG, beside the file)
//   file_1024_night=main_night.bmp the bitmap at night
//   background_color=38,42,46      or a plain background colour (r,g,b)
//   size_mm=1600,900               the window's design size: gauge coordinates
//   position=7                     place on the screen: 0 top left .. 8 bottom right
//   window_pos=0.0,0.62            or the top-left corner as fractions of the screen
//   window_size=1.0,0.38           the size on the screen as fractions of it
//   window_size=0.45               or its width alone, the height by its aspect
//   visible=1
//   zorder=2                       higher windows lie over lower ones
//   ident=MAIN_PANEL               a panel name or a number
//   gauge00=Pelmar_Instr!Airspeed, 20, 30, 200, 200, parameter text
//   gauge01=Pelmar_Instr, 20, 30   a module alone: its first gauge
//
// Windows are created from Window00 up to the first missing number. Names of
// files ignore case and may use backslashes; only files inside the aircraft's
// folders are read. A [fltsim] section with alias=Other\panel uses the panel
// of another aircraft. The screen is the design size of the main panel window
// (ident 0, else the first window), divided by that window's window_size when
// it has one. A gauge without width takes its header's size in mm as its
// width in design units; without height, its background's aspect. Bad lines
// are reported with file, line and key and skipped; the rest still loads.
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
    // A defect of the configuration, or a gauge of a module that is not
    // installed here (the file may be right for another machine).
    enum class Kind { configuration, missing_module };
    std::string file;
    int line = 0;     // 0: the file as a whole
    std::string key;  // "gauge03", "file", "Window02", "[Views2]"; empty for the file as a whole
    std::string message;
    Kind kind = Kind::configuration;
    std::string text() const;  // "file:line: key: message"
};

struct GaugeLine {
    std::string key;          // "gauge00"
    std::string module_gauge; // "Pelmar_Instr!Airspeed", or "Pelmar_Instr" for its first gauge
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

// A bitmap named by a window: as written, and as found beside the file.
struct BitmapFile {
    std::string key;              // "file", "file_1024", "file_1024_night"
    std::string name;             // as written
    std::filesystem::path path;   // found ignoring case, backslashes as folders
    int line = 0;
    bool empty() const { return name.empty(); }
};

struct WindowConfig {
    std::string key;     // "Window00" as written
    int number = 0;      // 0 for Window00
    std::string title;   // from [Window Titles]
    int line = 0;        // of the section header
    std::optional<host::Size> size;              // size_mm (height 0: by the bitmap's aspect)
    std::optional<int> position;                 // 0..8
    std::optional<std::pair<double, double>> window_pos;
    // Width and height as fractions of the screen; height 0: by the aspect.
    std::optional<std::pair<double, double>> window_size;
    std::optional<Colour> background_colour;
    BitmapFile background;        // file_1024, else file
    BitmapFile night_background;  // file_1024_night, else file_night
    bool visible = true;
    int zorder = 0;
    std::optional<std::uint32_t> ident;
    std::string ident_name;       // as written when it names a window without a number here ("MINIPANEL")
    std::vector<GaugeLine> gauges;
};

struct PanelConfig {
    std::filesystem::path path;          // the file read (the aliased one, for an alias)
    // Folders whose files the panel may read: each panel folder's parent,
    // the aircraft's folder, which the simulator lets "..\" reach.
    std::vector<std::filesystem::path> aircraft_folders;
    std::vector<WindowConfig> windows;  // by number, up to the first missing one
    std::vector<ConfigError> errors;
};

// Parses a panel configuration's text; `file_name` names it in errors and
// `folder` resolves bitmap file names (the current folder when empty).
PanelConfig parse_panel_config(const std::string& text, const std::string& file_name,
                               const std::filesystem::path& folder = {});
// The same from a stream, read and decoded as a file would be (at most
// max_panel_config_bytes; UTF-8 or UTF-16). Throws HostError naming the file
// when it is too large or no text.
PanelConfig parse_panel_config(std::istream& in, const std::string& file_name,
                               const std::filesystem::path& folder = {});
// Reads a panel.cfg file, or a folder holding one (in any case), following
// [fltsim] alias= to the aliased panel. Throws HostError naming the file when
// it cannot be read: missing, a folder, not a regular file, too large or no
// text.
PanelConfig load_panel_config(const std::filesystem::path& path);

// The panel idents by name ("MAIN_PANEL" 0, "RADIO_STACK_PANEL" 50 ...), or a
// plain decimal number; none for anything else.
std::optional<std::uint32_t> panel_ident(const std::string& text);
// Names of windows the simulator knows but gauges here cannot reach by number
// ("MINIPANEL").
bool is_numberless_ident(const std::string& text);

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
        Image background;        // decoded background bitmap, if any
        Image night_background;  // drawn instead at night, if any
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
    // Configuration errors, gauges that could not be placed or lack bitmaps,
    // and gauges of modules that are not installed.
    const std::vector<ConfigError>& errors() const { return errors_; }
    std::size_t count(ConfigError::Kind kind) const;

    // The first window with this ident, or by key ("Window03") or title.
    Window* find_window(std::uint32_t ident);
    Window* find_window(const std::string& key_title_or_ident);

    // Applies a window request to every window with its ident; false when
    // no window has it.
    bool apply(const WindowRequest& request);

    // The screen: the main window's design size over its window_size (with
    // its width alone, the screen is at least 4:3).
    host::Size screen_size() const;
    // Where a window sits on the screen.
    host::Box screen_box(const Window& window) const;
    // The windows from bottom to top: by zorder, then by number.
    std::vector<const Window*> stacking_order() const;

    // Draws one window in its design units (background, then its gauges).
    void draw_window(cairo_t* cr, Renderer& renderer, const Window& window, const Lighting& lighting) const;
    // Its background alone (bitmap or colour), in its design units.
    void draw_window_background(cairo_t* cr, const Window& window, const Lighting& lighting) const;
    // The screen drawn with Cairo from the bottom up (what lies behind the
    // panel, then each window's background and gauges), nothing composed
    // from kept drawings; `cr` in the picture's pixels.
    void draw_every_layer(cairo_t* cr, Renderer& renderer, double scale, const Lighting& lighting,
                          bool all_windows = false) const;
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
    Image read_bitmap(const BitmapFile& file, const std::string& window_key);
    // The placement of "Module!Gauge" or "Module" with the module's name as
    // its file is named; none (reported) when it cannot be placed.
    GaugeInstance* place(const GaugeLine& line);
    void error(int line, const std::string& key, const std::string& message,
               ConfigError::Kind kind = ConfigError::Kind::configuration);

    PanelHost& host_;
    PanelConfig config_;
    std::vector<Window> windows_;
    std::vector<ConfigError> errors_;
    std::shared_ptr<Panel*> self_;  // lets the host's observer outlive the panel safely
    struct LastFrame;                // what render_into drew last
    // Composes the changed boxes within `band` (rows of the picture) from
    // their layers.
    void compose_band(host::Box band, cairo_surface_t* picture, const std::vector<host::Box>& damage,
                      const std::vector<const Window*>& order, const LastFrame& last, bool all_windows) const;
    mutable std::unique_ptr<LastFrame> last_frame_;
};

}  // namespace panelhost
