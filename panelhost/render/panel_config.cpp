#include "panelhost/render/panel_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace panelhost {
namespace {

struct NamedIdent {
    const char* name;
    std::uint32_t ident;
};

constexpr NamedIdent named_idents[] = {
    {"MAIN_PANEL", 0},           {"THROTTLE_PANEL", 10},      {"RADIO_STACK_PANEL", 50},
    {"COMPASS_PANEL", 75},       {"MINI_CONTROLS_PANEL", 100}, {"ANNUNCIATOR_PANEL", 125},
    {"ANNUNCIATOR2_PANEL", 150}, {"IFR_MAIN_PANEL", 175},     {"COLLECTIVE_PANEL", 200},
    {"GPS_PANEL", 225},          {"OVERHEAD_PANEL", 250},
};

// Keys of the simulator's window sections that only matter to its own
// window manager: accepted and ignored.
const std::set<std::string> ignored_window_keys = {
    "nomenu", "zorder", "sizeable", "window_size_ratio", "type", "child_3d", "render_3d_window",
    "always_visible", "transparent", "alpha_blend", "no_luminous", "nonsquare", "windowed",
};
// Sections we read nothing from.
const std::set<std::string> ignored_sections = {"views", "default view", "color", "fltsim", "version"};

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(trim(part));
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> parse_double(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || ptr != end || text.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A value without a trailing "//" or ";" comment.
std::string without_comment(const std::string& value) {
    std::size_t cut = value.find("//");
    cut = std::min(cut, value.find(';'));
    return trim(value.substr(0, cut));
}

bool is_window_key(const std::string& key) {
    return key.size() > 6 && key.compare(0, 6, "window") == 0 &&
           std::all_of(key.begin() + 6, key.end(), [](unsigned char c) { return std::isdigit(c); });
}

class Parser {
public:
    Parser(std::string file, std::filesystem::path folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    PanelConfig parse(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++line_number_;
            take(trim(line));
        }
        return finish();
    }

private:
    void error(const std::string& message, int line = -1) {
        config_.errors.push_back({file_, line < 0 ? line_number_ : line, message});
    }

    void take(const std::string& line) {
        if (line.empty() || line[0] == ';' || line.rfind("//", 0) == 0) return;
        if (line[0] == '[') {
            const auto close = line.find(']');
            if (close == std::string::npos) {
                error("section header without ']': " + line);
                section_ = Section::skipped;
                return;
            }
            open_section(trim(line.substr(1, close - 1)));
            return;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error("expected key=value: " + line);
            return;
        }
        const std::string key = lower(trim(line.substr(0, equals)));
        const std::string value = trim(line.substr(equals + 1));
        switch (section_) {
            case Section::none:
                error("'" + key + "' outside any section");
                break;
            case Section::titles:
                if (!is_window_key(key)) {
                    error("expected WindowNN=title in [Window Titles]: " + line);
                    break;
                }
                titles_.emplace_back(key, without_comment(value));
                break;
            case Section::window:
                window_key(key, value);
                break;
            case Section::skipped:
                break;
        }
    }

    void open_section(const std::string& name) {
        const std::string key = lower(name);
        current_ = nullptr;
        if (key == "window titles") {
            section_ = Section::titles;
        } else if (is_window_key(key)) {
            if (windows_.count(key)) {
                error("duplicate section [" + name + "]; its lines are ignored");
                section_ = Section::skipped;
                return;
            }
            section_ = Section::window;
            WindowConfig& window = windows_[key];
            window.key = name;
            window.line = line_number_;
            order_.push_back(key);
            current_ = &window;
        } else if (ignored_sections.count(key) || key.rfind("vcockpit", 0) == 0) {
            section_ = Section::skipped;
        } else {
            error("unknown section [" + name + "]; its lines are ignored");
            section_ = Section::skipped;
        }
    }

    template <typename T, std::size_t N>
    std::optional<std::array<T, N>> numbers(const std::string& key, const std::string& value,
                                            std::optional<T> (*parse)(const std::string&), std::size_t at_least = N) {
        const std::vector<std::string> parts = split(without_comment(value), ',');
        std::array<T, N> result{};
        if (parts.size() < at_least || parts.size() > N) {
            error(key + " needs " + (at_least == N ? std::to_string(N) : std::to_string(at_least) + " to " + std::to_string(N)) +
                  " numbers: " + value);
            return std::nullopt;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto number = parse(parts[i]);
            if (!number) {
                error(key + ": '" + parts[i] + "' is not a number");
                return std::nullopt;
            }
            result[i] = *number;
        }
        count_ = parts.size();
        return result;
    }

    void window_key(const std::string& key, const std::string& value) {
        WindowConfig& window = *current_;
        if (key.rfind("gauge", 0) == 0 && key.size() > 5 &&
            std::all_of(key.begin() + 5, key.end(), [](unsigned char c) { return std::isdigit(c); })) {
            gauge_line(window, key, value);
        } else if (key == "file" || key == "file_1024") {
            const std::string name = without_comment(value);
            if (name.empty()) error("file: no bitmap named");
            else window.background_file = folder_ / name;
        } else if (key == "background_color") {
            if (auto rgb = numbers<int, 3>(key, value, parse_int)) {
                if (std::any_of(rgb->begin(), rgb->end(), [](int c) { return c < 0 || c > 255; }))
                    error("background_color components must be 0 to 255: " + value);
                else
                    window.background_colour = Colour{static_cast<std::uint8_t>((*rgb)[0]),
                                                      static_cast<std::uint8_t>((*rgb)[1]),
                                                      static_cast<std::uint8_t>((*rgb)[2])};
            }
        } else if (key == "size_mm") {
            if (auto size = numbers<int, 2>(key, value, parse_int, 1)) {
                const int width = (*size)[0];
                const int height = count_ == 2 ? (*size)[1] : 0;
                if (width <= 0 || height < 0 || width > 20000 || height > 20000)
                    error("size_mm out of range (1 to 20000): " + value);
                else
                    window.size = host::Size{width, height};
            }
        } else if (key == "position") {
            const auto position = parse_int(without_comment(value));
            if (!position || *position < 0 || *position > 8) error("position must be 0 to 8: " + value);
            else window.position = *position;
        } else if (key == "window_pos" || key == "window_size") {
            if (auto pair = numbers<double, 2>(key, value, parse_double)) {
                const bool size = key == "window_size";
                const auto bad = [&](double v) { return size ? (v <= 0 || v > 1) : (v < -1 || v > 1); };
                if (bad((*pair)[0]) || bad((*pair)[1])) {
                    error(key + (size ? " must be fractions in (0, 1]: " : " must be fractions in [-1, 1]: ") + value);
                } else {
                    (size ? window.window_size : window.window_pos) = std::make_pair((*pair)[0], (*pair)[1]);
                }
            }
        } else if (key == "visible") {
            const auto visible = parse_int(without_comment(value));
            if (!visible || (*visible != 0 && *visible != 1)) error("visible must be 0 or 1: " + value);
            else window.visible = *visible == 1;
        } else if (key == "ident") {
            const auto ident = panel_ident(without_comment(value));
            if (!ident) error("ident is neither a panel name nor a number: " + value);
            else window.ident = *ident;
        } else if (!ignored_window_keys.count(key)) {
            error("unknown key '" + key + "' ignored");
        }
    }

    void gauge_line(WindowConfig& window, const std::string& key, const std::string& value) {
        // Module!Gauge, x, y[, width[, height[, parameter text]]]; the parameter
        // text is everything after the fifth comma, commas included.
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (fields.size() < 5) {
            const auto comma = value.find(',', start);
            if (comma == std::string::npos) {
                fields.push_back(trim(value.substr(start)));
                start = value.size();
                break;
            }
            fields.push_back(trim(value.substr(start, comma - start)));
            start = comma + 1;
        }
        GaugeLine gauge;
        gauge.key = key;
        gauge.line = line_number_;
        gauge.parameters = start < value.size() ? trim(value.substr(start)) : std::string{};
        gauge.module_gauge = fields[0];
        const auto bang = gauge.module_gauge.find('!');
        if (bang == std::string::npos || bang == 0 || bang + 1 == gauge.module_gauge.size()) {
            error(key + ": expected Module!Gauge, got '" + gauge.module_gauge + "'");
            return;
        }
        if (fields.size() < 3) {
            error(key + ": needs a position: Module!Gauge, x, y[, width[, height]]");
            return;
        }
        const auto x = parse_int(fields[1]);
        const auto y = parse_int(fields[2]);
        if (!x || !y) {
            error(key + ": position '" + fields[1] + ", " + fields[2] + "' is not two numbers");
            return;
        }
        gauge.x = *x;
        gauge.y = *y;
        for (std::size_t i = 3; i < fields.size(); ++i) {
            if (fields[i].empty()) continue;
            const auto size = parse_int(fields[i]);
            if (!size || *size <= 0 || *size > 20000) {
                error(key + ": " + (i == 3 ? "width" : "height") + " '" + fields[i] + "' is not a size from 1 to 20000");
                return;
            }
            (i == 3 ? gauge.width : gauge.height) = *size;
        }
        window.gauges.push_back(std::move(gauge));
    }

    PanelConfig finish() {
        std::set<std::string> taken;
        for (const auto& [key, title] : titles_) {
            auto found = windows_.find(key);
            if (found == windows_.end()) {
                error("[Window Titles] names " + key + " but there is no such section", 0);
                continue;
            }
            if (!taken.insert(key).second) continue;
            found->second.title = title;
            config_.windows.push_back(std::move(found->second));
        }
        for (const std::string& key : order_)
            if (!taken.count(key)) config_.windows.push_back(std::move(windows_[key]));
        for (WindowConfig& window : config_.windows) {
            if (!window.size) error(window.key + " has no size_mm; it takes its background's size", window.line);
        }
        return std::move(config_);
    }

    enum class Section { none, titles, window, skipped };

    std::string file_;
    std::filesystem::path folder_;
    PanelConfig config_;
    int line_number_ = 0;
    Section section_ = Section::none;
    WindowConfig* current_ = nullptr;
    std::map<std::string, WindowConfig> windows_;
    std::vector<std::string> order_;
    std::vector<std::pair<std::string, std::string>> titles_;
    std::size_t count_ = 0;
};

constexpr Colour default_background{38, 42, 46};

}  // namespace

std::string ConfigError::text() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

std::optional<std::uint32_t> panel_ident(const std::string& text) {
    const std::string name = trim(text);
    for (const NamedIdent& entry : named_idents)
        if (name == entry.name) return entry.ident;
    std::uint32_t value = 0;
    const char* end = name.data() + name.size();
    auto [ptr, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

PanelConfig parse_panel_config(std::istream& in, const std::string& file_name, const std::filesystem::path& folder) {
    return Parser(file_name, folder).parse(in);
}

PanelConfig load_panel_config(const std::filesystem::path& path) {
    std::filesystem::path file = path;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) file = path / "panel.cfg";
    std::ifstream in(file);
    if (!in) throw HostError("cannot open panel configuration " + file.string());
    PanelConfig config = parse_panel_config(in, file.string(), file.parent_path());
    config.path = file;
    return config;
}

// ---------------------------------------------------------------------------
// Panel

host::Size Panel::Window::design_size() const {
    host::Size size = config.size.value_or(host::Size{});
    if (!background.empty()) {
        if (size.width <= 0) return {background.width(), background.height()};
        if (size.height <= 0)
            size.height = static_cast<int>(std::lround(static_cast<double>(size.width) * background.height() / background.width()));
    }
    if (size.height <= 0) size.height = size.width;
    return size;
}

Panel::Panel(PanelHost& host, PanelConfig config)
    : host_(host), config_(std::move(config)), self_(std::make_shared<Panel*>(this)) {
    errors_ = config_.errors;
    // Gauges may ask for windows while they are placed (a toggle closing a
    // window at start), so the windows exist and listen first.
    for (const WindowConfig& window_config : config_.windows) {
        Window window;
        window.config = window_config;
        window.visible = window_config.visible;
        windows_.push_back(std::move(window));
    }
    std::weak_ptr<Panel*> weak = self_;
    host_.on_window_request([weak](const WindowRequest& request) {
        if (auto panel = weak.lock(); panel && *panel) (*panel)->apply(request);
    });

    const std::string file = config_.path.empty() ? std::string("panel") : config_.path.string();
    for (Window& window : windows_) {
        if (!window.config.background_file.empty()) {
            std::ifstream in(window.config.background_file, std::ios::binary);
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            window.background = Image::from_png(bytes.data(), bytes.size());
            if (window.background.empty())
                errors_.push_back({file, window.config.line,
                                   window.config.key + ": background " + window.config.background_file.string() +
                                       " is missing or no PNG"});
        }
        for (const GaugeLine& line : window.config.gauges) {
            try {
                GaugeInstance& instance = host_.place(line.module_gauge, {line.x, line.y, 0, 0}, line.parameters);
                host::Box box{line.x, line.y, line.width.value_or(0), line.height.value_or(0)};
                const host::Size own = instance.pixel_size();
                if (box.width <= 0) box.width = line.height && own.height > 0
                                                   ? static_cast<int>(std::lround(static_cast<double>(*line.height) * own.width / own.height))
                                                   : static_cast<int>(instance.header().size_mm);
                if (box.height <= 0)
                    box.height = own.width > 0 ? static_cast<int>(std::lround(static_cast<double>(box.width) * own.height / own.width))
                                               : box.width;
                window.gauges.push_back({&instance, box});
                for (const std::string& missing : instance.missing_images)
                    errors_.push_back({file, line.line, line.key + ": bitmap not found: " + missing});
            } catch (const std::exception& failure) {
                errors_.push_back({file, line.line, line.key + " (" + line.module_gauge + "): " + failure.what()});
            }
        }
    }
}

Panel::~Panel() {
    *self_ = nullptr;
    // The panel's gauges go with it (each gets its pre-kill and disconnect).
    for (Window& window : windows_)
        for (PlacedGauge& gauge : window.gauges) {
            if (host_.find_instance(gauge.instance->id()) == gauge.instance) host_.remove(*gauge.instance);
        }
}

Panel::Window* Panel::find_window(std::uint32_t ident) {
    for (Window& window : windows_)
        if (window.config.ident == ident) return &window;
    return nullptr;
}

Panel::Window* Panel::find_window(const std::string& key_title_or_ident) {
    const std::string wanted = lower(key_title_or_ident);
    for (Window& window : windows_)
        if (lower(window.config.key) == wanted || lower(window.config.title) == wanted) return &window;
    if (auto ident = panel_ident(key_title_or_ident)) return find_window(*ident);
    return nullptr;
}

bool Panel::apply(const WindowRequest& request) {
    bool found = false;
    for (Window& window : windows_) {
        if (window.config.ident != request.ident) continue;
        found = true;
        switch (request.action) {
            case WindowAction::open: window.visible = true; break;
            case WindowAction::close: window.visible = false; break;
            case WindowAction::toggle: window.visible = !window.visible; break;
        }
    }
    return found;
}

host::Size Panel::screen_size() const {
    const Window* main = nullptr;
    for (const Window& window : windows_)
        if (window.config.ident == 0u) {
            main = &window;
            break;
        }
    if (main == nullptr && !windows_.empty()) main = &windows_.front();
    host::Size size = main ? main->design_size() : host::Size{};
    if (size.width <= 0 || size.height <= 0) return {1024, 768};
    // The main window keeps its design scale: when it covers only part of
    // the screen, the screen is that much larger.
    if (main->config.window_size) {
        size.width = static_cast<int>(std::lround(size.width / main->config.window_size->first));
        size.height = static_cast<int>(std::lround(size.height / main->config.window_size->second));
    }
    return size;
}

host::Box Panel::screen_box(const Window& window) const {
    const host::Size screen = screen_size();
    const host::Size design = window.design_size();
    host::Box box{0, 0, design.width, design.height};
    if (window.config.window_size) {
        box.width = static_cast<int>(std::lround(window.config.window_size->first * screen.width));
        box.height = static_cast<int>(std::lround(window.config.window_size->second * screen.height));
    }
    if (window.config.window_pos) {
        box.x = static_cast<int>(std::lround(window.config.window_pos->first * screen.width));
        box.y = static_cast<int>(std::lround(window.config.window_pos->second * screen.height));
    } else {
        const int position = window.config.position.value_or(0);
        const int column = position % 3;
        const int row = position / 3;
        box.x = (screen.width - box.width) * column / 2;
        box.y = (screen.height - box.height) * row / 2;
    }
    return box;
}

void Panel::draw_window(cairo_t* cr, Renderer& renderer, const Window& window, const Lighting& lighting) const {
    const host::Size design = window.design_size();
    const ColourFactors dark = light_factors(lighting.night ? Light::dim : Light::day);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, design.width, design.height);
    cairo_clip(cr);
    const Colour colour = window.config.background_colour.value_or(default_background);
    cairo_set_source_rgb(cr, colour.red / 255.0 * dark.red, colour.green / 255.0 * dark.green,
                         colour.blue / 255.0 * dark.blue);
    cairo_paint(cr);
    if (!window.background.empty()) {
        cairo_save(cr);
        cairo_scale(cr, static_cast<double>(design.width) / window.background.width(),
                    static_cast<double>(design.height) / window.background.height());
        cairo_set_source_surface(cr, window.background.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        if (lighting.night) {
            // Darken the bitmap as the plain colour is darkened.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_rgb(cr, dark.red, dark.green, dark.blue);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
    for (const PlacedGauge& gauge : window.gauges) renderer.draw_gauge(cr, *gauge.instance, gauge.box, lighting);
    cairo_restore(cr);
}

namespace {
// The picture's pixel size, checked.
std::pair<int, int> picture_size(double width, double height, double scale) {
    if (!std::isfinite(scale) || scale <= 0) throw HostError("render scale must be a positive number");
    const double w = std::ceil(width * scale);
    const double h = std::ceil(height * scale);
    if (w < 1 || h < 1) throw HostError("nothing to draw: the picture has no size");
    if (w > 16384 || h > 16384) throw HostError("picture would be larger than 16384 pixels a side");
    return {static_cast<int>(w), static_cast<int>(h)};
}
Image blank_picture(double width, double height, double scale) {
    const auto [w, h] = picture_size(width, height, scale);
    return Image(w, h);
}
}  // namespace

Image Panel::render_window(Renderer& renderer, const Window& window, double scale, const Lighting& lighting) const {
    const host::Size design = window.design_size();
    Image picture = blank_picture(design.width, design.height, scale);
    cairo_t* cr = cairo_create(picture.surface());
    cairo_scale(cr, scale, scale);
    draw_window(cr, renderer, window, lighting);
    cairo_destroy(cr);
    return picture;
}

Image Panel::render(Renderer& renderer, double scale, const Lighting& lighting, bool all_windows) const {
    Image picture;
    render_into(renderer, picture, scale, lighting, all_windows);
    return picture;
}

namespace {
// Marks a picture with the panel that drew it last (a new picture, even at a
// freed one's address, carries no mark).
const cairo_user_data_key_t drawn_by_key{};
}  // namespace

struct Panel::LastFrame {
    cairo_surface_t* picture = nullptr;
    std::vector<host::Box> damage;  // kept, so a frame allocates nothing here
    const Renderer* renderer = nullptr;
    double scale = 0;
    Lighting lighting;
    bool all_windows = false;
    std::vector<bool> open;  // per window
};

void Panel::render_into(Renderer& renderer, Image& picture, double scale, const Lighting& lighting,
                        bool all_windows) const {
    const host::Size screen = screen_size();
    const auto [width, height] = picture_size(screen.width, screen.height, scale);
    if (picture.width() != width || picture.height() != height) picture = Image(width, height);
    cairo_t* cr = cairo_create(picture.surface());
    auto window_space = [&](const Window& window) {  // false for a window with no size
        const host::Box box = screen_box(window);
        const host::Size design = window.design_size();
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) return false;
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, static_cast<double>(box.width) / design.width, static_cast<double>(box.height) / design.height);
        return true;
    };
    if (!last_frame_) last_frame_ = std::make_unique<LastFrame>();
    LastFrame& last = *last_frame_;
    bool same = last.picture == picture.surface() &&
                cairo_surface_get_user_data(picture.surface(), &drawn_by_key) == this &&
                last.renderer == &renderer && last.scale == scale &&
                last.lighting.night == lighting.night && last.lighting.panel_lights == lighting.panel_lights &&
                last.all_windows == all_windows && last.open.size() == windows_.size();
    for (std::size_t i = 0; same && i < windows_.size(); ++i) same = last.open[i] == windows_[i].visible;
    if (same) {
        // Only where a gauge's drawing changed: the rest of the picture stands.
        bool everything = false;
        std::vector<host::Box>& damage = last.damage;
        damage.clear();
        cairo_scale(cr, scale, scale);
        for (const Window& window : windows_) {
            if (!window.visible && !all_windows) continue;
            cairo_save(cr);
            if (window_space(window)) {
                for (const PlacedGauge& gauge : window.gauges) {
                    if (!renderer.update_gauge(cr, *gauge.instance, gauge.box, lighting)) continue;
                    if (auto box = renderer.drawn_box(*gauge.instance)) damage.push_back(*box);
                    else everything = true;
                }
            }
            cairo_restore(cr);
        }
        cairo_identity_matrix(cr);
        if (!everything) {
            if (damage.empty()) {
                cairo_destroy(cr);
                return;
            }
            for (const host::Box& box : damage) cairo_rectangle(cr, box.x, box.y, box.width, box.height);
            cairo_clip(cr);
        }
    }
    last.picture = picture.surface();
    cairo_surface_set_user_data(picture.surface(), &drawn_by_key, const_cast<Panel*>(this), nullptr);
    last.renderer = &renderer;
    last.scale = scale;
    last.lighting = lighting;
    last.all_windows = all_windows;
    last.open.resize(windows_.size());
    for (std::size_t i = 0; i < windows_.size(); ++i) last.open[i] = windows_[i].visible;
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.03);  // what lies behind the panel
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    for (const Window& window : windows_) {
        if (!window.visible && !all_windows) continue;
        const host::Box box = screen_box(window);
        const host::Size design = window.design_size();
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) continue;
        cairo_save(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, static_cast<double>(box.width) / design.width, static_cast<double>(box.height) / design.height);
        draw_window(cr, renderer, window, lighting);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
}

}  // namespace panelhost
