/*
 * Turns panel.cfg text into window and gauge settings, places those gauges in a host and paints
 * the windows onto a picture. Parser gathers lines into maps and reports bad ones as ConfigError
 * entries instead of stopping; its finish() puts the PanelConfig together, which follow_aliases
 * may then replace by another aircraft's. A Panel built from the result creates its windows and
 * listens for window requests before it places any gauge. render_into remembers backdrops and
 * gauge positions in LastFrame, so a later call composes again just the boxes that changed, in
 * bands of rows on the render workers. When a changed gauge has no kept drawing, it falls back to
 * draw_every_layer, which paints everything through Cairo.
 */
#include "panelhost/render/panel_config.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "panelhost/core/module.h"
#include "panelhost/core/parse.h"
#include "panelhost/render/panel_bitmap.h"
#include "panelhost/render/panel_files.h"
#include "panelhost/render/pixel_view.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// A line or value an error quotes is cut to this many characters and escaped.
constexpr std::size_t shown_value = 120;

struct NamedIdent {
    const char* name;
    std::uint32_t ident;
};

// panel_ident compares these names with upper-cased text, so an entry written in lower case would
// never be found.
constexpr NamedIdent named_idents[] = {
    {"MAIN_PANEL", 0},           {"THROTTLE_PANEL", 10},      {"RADIO_STACK_PANEL", 50},
    {"COMPASS_PANEL", 75},       {"MINI_CONTROLS_PANEL", 100}, {"ANNUNCIATOR_PANEL", 125},
    {"ANNUNCIATOR2_PANEL", 150}, {"IFR_MAIN_PANEL", 175},     {"COLLECTIVE_PANEL", 200},
    {"GPS_PANEL", 225},          {"OVERHEAD_PANEL", 250},
};
// Window names of the simulator's own that no gauge here opens by number.
constexpr const char* numberless_idents[] = {"MINIPANEL"};

// Keys of the simulator's window sections that only matter to its own window
// manager, or to screens and views a 2-D picture does not have: read, not drawn.
const std::set<std::string> ignored_window_keys = {
    "nomenu",         "sizeable",      "window_size_ratio", "windowsize_ratio", "type",
    "child_3d",       "render_3d_window", "always_visible", "transparent",      "alpha_blend",
    "no_luminous",    "nonsquare",     "windowed",          "file_640",         "file_640_night",
    "sizebitmap",     "hidden_dialog", "pixel_size",
};
// Sections read for nothing, and families of them ([VCockpit01], [VPainting02]).
const std::set<std::string> ignored_sections = {"views", "default view", "color", "version"};
// A family name counts when digits and nothing else follow it: [VCockpit01] is passed over in
// silence, while a bare [VCockpit] is reported as unknown. The names are in lower case because
// open_section lowers the header before comparing.
constexpr const char* ignored_section_families[] = {"vcockpit", "vpainting"};

// The largest size_mm side and the largest gauge width or height taken from a file; a larger value
// is reported and left out.
constexpr int max_design_units = 20000;
// screen_extent divides the main window's size by these fractions, so they must stay clear of
// zero. At the limit of 0.01, a main window 1000 units wide makes a screen 100000 units wide.
constexpr double min_window_fraction = 0.01;
// Steps 0 to 7 of follow_aliases are followed; a ninth alias in a row is refused.
constexpr int max_alias_steps = 8;

// Also strips the carriage return that std::getline leaves at the end of a CRLF line. Text of
// nothing but blanks gives an empty string; without the early return, substr would be asked to
// start at npos and throw.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(trim(part));
    // std::getline yields no last piece after a trailing separator, so it is added here. "640,"
    // becomes two parts, the second empty, and numbers() then rejects it instead of reading it as
    // a single number.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "12px", "+5", an empty text and a value too large for
    // an int all give nullopt. Surrounding blanks fail as well, so callers trim first.
    if (error != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> parse_double(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // std::from_chars accepts "inf" and "nan". A NaN would slip through the range tests in
    // window_key, since both v < -1 and v > 1 are false for it, so it is turned away here.
    if (error != std::errc{} || ptr != end || text.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A value without a trailing "//" or ";" comment.
std::string without_comment(const std::string& value) {
    // find returns npos, the largest size_t, for a marker that is absent, so the minimum is the
    // earlier marker or the whole text. "3 ; main" becomes "3". Gauge lines pass through here too,
    // so their parameter text ends at the first marker.
    std::size_t cut = value.find("//");
    cut = std::min(cut, value.find(';'));
    return trim(value.substr(0, cut));
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The number of "windowNN" (lower case), if it is one.
std::optional<int> window_number(const std::string& key) {
    // Used for section headers and for title keys alike. "window7" and "window07" are the same
    // number, "window_size" is none, and digits too large for an int fail in parse_int.
    if (!key.starts_with("window") || !all_digits(std::string_view(key).substr(6))) return std::nullopt;
    return parse_int(key.substr(6));
}

// What the configuration's text says, line by line; windows and titles are
// put together at the end.
class Parser {
public:
    Parser(std::string file, fs::path folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    PanelConfig parse(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        bool any_line = false;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are dropped, so that the numbers in messages
            // match the file, starting at 1.
            ++line_number_;
            line = trim(line);
            // Lets finish() tell an empty file from one that has text but no windows; a comment
            // line counts as text.
            if (!line.empty()) any_line = true;
            take(line);
        }
        // finish() moves config_ out, so a Parser serves for one text. Its `alias` stays behind
        // for parse_text to collect.
        return finish(any_line);
    }

    // The alias= of a [fltsim] section, with its line.
    std::optional<std::pair<std::string, int>> alias;

private:
    // A negative `line` stands for the line being read. finish() runs after the last line and
    // therefore passes the line it means, or 0 for a message about the file as a whole, which
    // ConfigError::text prints without a number.
    void error(const std::string& key, const std::string& message, int line = -1) {
        config_.errors.push_back({file_, line < 0 ? line_number_ : line, key, message});
    }

    void take(const std::string& line) {
        if (line.empty() || line[0] == ';' || line.starts_with("//")) return;
        if (line[0] == '[') {
            const auto close = line.find(']');
            if (close == std::string::npos) {
                error("", "section header without ']': " + quoted(line, shown_value));
                // The keys after a broken header belong to a section nobody can name. Skipping
                // them keeps them from being added to the section before it.
                section_ = Section::skipped;
                return;
            }
            // Whatever follows the ']' is ignored, so a comment may stand behind a header.
            open_section(trim(line.substr(1, close - 1)));
            return;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error("", "expected key=value: " + quoted(line, shown_value));
            return;
        }
        const std::string key = lower(trim(line.substr(0, equals)));
        // The line is cut at its first '=', so any further ones stay in the value, as a gauge's
        // parameter text may need.
        const std::string value = without_comment(line.substr(equals + 1));
        switch (section_) {
            case Section::none:
                error(key, "outside any section");
                break;
            case Section::titles:
                // A title given twice for one number keeps the later one, whereas a repeated
                // window section keeps the first.
                if (auto number = window_number(key)) titles_[*number] = {value, line_number_};
                else error(key, "expected WindowNN=title in [Window Titles]");
                break;
            case Section::fltsim:
                if (key == "alias") alias = std::make_pair(value, line_number_);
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
        // Set before the name is looked at, so that a duplicate or unknown section, which leaves
        // without choosing anything, has its lines skipped.
        current_ = nullptr;
        section_ = Section::skipped;
        if (key == "window titles") {
            section_ = Section::titles;
        } else if (key == "fltsim") {
            section_ = Section::fltsim;
        } else if (auto number = window_number(key)) {
            // Compared by number, so [Window1] after [Window01] is a duplicate as well.
            if (windows_.count(*number)) {
                error("[" + name + "]", "duplicate section; its lines are ignored");
                return;
            }
            section_ = Section::window;
            // A std::map leaves its elements where they are when others are added, so current_ may
            // point at this one while the section is read.
            WindowConfig& window = windows_[*number];
            window.key = name;
            window.number = *number;
            window.line = line_number_;
            current_ = &window;
        } else if (!ignored_sections.count(key) &&
                   std::none_of(std::begin(ignored_section_families), std::end(ignored_section_families),
                                [&](const char* family) {
                                    return key.starts_with(family) && all_digits(key.substr(std::string(family).size()));
                                })) {
            error("[" + name + "]", "unknown section; its lines are ignored");
        }
    }

    // One to N numbers separated by commas.
    template <typename T, std::size_t N>
    std::optional<std::array<T, N>> numbers(const std::string& key, const std::string& value,
                                            std::optional<T> (*parse)(const std::string&), std::size_t at_least = N) {
        // Entries the text does not give stay 0 in the result. On any failure the error is already
        // reported, and the caller simply leaves the setting as it was.
        const std::vector<std::string> parts = split(value, ',');
        std::array<T, N> result{};
        if (parts.size() < at_least || parts.size() > N) {
            error(key, "needs " + (at_least == N ? std::to_string(N) : std::to_string(at_least) + " to " + std::to_string(N)) +
                           " numbers: " + quoted(value, shown_value));
            return std::nullopt;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto number = parse(parts[i]);
            if (!number) {
                error(key, "'" + parts[i] + "' is not a number");
                return std::nullopt;
            }
            result[i] = *number;
        }
        // Callers read this straight after the call to tell a number left out from a 0 that was
        // written. window_size=0.5 is accepted, its height to be derived, while window_size=0.5,0
        // is refused because the 0 is below the minimum.
        count_ = parts.size();
        return result;
    }

    void bitmap(BitmapFile& file, const std::string& key, const std::string& value) {
        // A key with no value leaves a bitmap named by an earlier line in place.
        if (value.empty()) {
            error(key, "no bitmap named");
            return;
        }
        // Just the name and the path are noted here. The file is opened when a Panel is built, and
        // read_bitmap first checks that it lies in one of the aircraft's folders.
        file = {key, value, find_ignoring_case(folder_, value), line_number_};
    }

    void window_key(const std::string& key, const std::string& value) {
        // current_ is set together with Section::window, the one state in which take() calls this,
        // so it is not null here.
        WindowConfig& window = *current_;
        if (key.starts_with("gauge") && all_digits(std::string_view(key).substr(5))) {
            // The digits merely name the line in messages. Gauges are placed and drawn in the
            // order of the file, so a later one lies over an earlier one.
            gauge_line(window, key, value);
        } else if (key == "file_1024" || (key == "file" && window.background.key != "file_1024")) {
            // The order of the two lines does not matter: file_1024 replaces a bitmap taken from
            // file, and a file line after it fails this test and ends in the empty branch below,
            // which keeps it from being reported as unknown.
            bitmap(window.background, key, value);
        } else if (key == "file_1024_night" || (key == "file_night" && window.night_background.key != "file_1024_night")) {
            bitmap(window.night_background, key, value);
        } else if (key == "file" || key == "file_night") {
            // file_1024 and file_1024_night are the ones drawn on screens of today.
        } else if (key == "background_color") {
            if (auto rgb = numbers<int, 3>(key, value, parse_int)) {
                // Tested while still ints, because the casts to std::uint8_t would wrap: 256 would
                // become 0.
                if (std::any_of(rgb->begin(), rgb->end(), [](int c) { return c < 0 || c > 255; }))
                    error(key, "components must be 0 to 255: " + quoted(value, shown_value));
                else
                    window.background_colour = Colour{static_cast<std::uint8_t>((*rgb)[0]),
                                                      static_cast<std::uint8_t>((*rgb)[1]),
                                                      static_cast<std::uint8_t>((*rgb)[2])};
            }
        } else if (key == "size_mm") {
            if (auto size = numbers<int, 2>(key, value, parse_int, 1)) {
                const int width = (*size)[0];
                // A height of 0 means not given. design_size then works it out from the bitmap's
                // aspect, or takes the width when there is no bitmap.
                const int height = count_ == 2 ? (*size)[1] : 0;
                if (width <= 0 || height < 0 || width > max_design_units || height > max_design_units)
                    error(key, "out of range (1 to " + std::to_string(max_design_units) + "): " + quoted(value, shown_value));
                else
                    window.size = host::Size{width, height};
            }
        } else if (key == "position") {
            const auto position = parse_int(value);
            // The nine values are the cells of a three by three grid, row by row from the top
            // left; window_box turns them into coordinates.
            if (!position || *position < 0 || *position > 8) error(key, "must be 0 to 8: " + quoted(value, shown_value));
            else window.position = *position;
        } else if (key == "window_pos") {
            if (auto pair = numbers<double, 2>(key, value, parse_double)) {
                // Negative fractions are allowed and start the window beyond the left or top edge
                // of the screen.
                if (std::any_of(pair->begin(), pair->end(), [](double v) { return v < -1 || v > 1; }))
                    error(key, "must be fractions of the screen from -1 to 1: " + quoted(value, shown_value));
                else
                    window.window_pos = std::make_pair((*pair)[0], (*pair)[1]);
            }
        } else if (key == "window_size") {
            // One number: the width, the height following the window's aspect.
            if (auto pair = numbers<double, 2>(key, value, parse_double, 1)) {
                const auto bad = [](double v) { return v < min_window_fraction || v > 1; };
                if (bad((*pair)[0]) || (count_ == 2 && bad((*pair)[1])))
                    error(key, "must be fractions of the screen from 0.01 to 1: " + quoted(value, shown_value));
                else
                    window.window_size = std::make_pair((*pair)[0], count_ == 2 ? (*pair)[1] : 0.0);
            }
        } else if (key == "visible") {
            const auto visible = parse_int(value);
            if (!visible || (*visible != 0 && *visible != 1)) error(key, "must be 0 or 1: " + quoted(value, shown_value));
            else window.visible = *visible == 1;
        } else if (key == "zorder") {
            const auto zorder = parse_int(value);
            if (!zorder) error(key, "is not a whole number: " + quoted(value, shown_value));
            else window.zorder = *zorder;
        } else if (key == "ident") {
            // A name without a number is kept as text, and find_window finds it by that text. It
            // has to be tried after panel_ident and before the error, since panel_ident knows
            // nothing of such names.
            if (auto ident = panel_ident(value)) window.ident = *ident;
            else if (is_numberless_ident(value)) window.ident_name = value;
            else error(key, "is neither a panel name nor a number: " + quoted(value, shown_value));
        } else if (!ignored_window_keys.count(key)) {
            error(key, "unknown key ignored");
        }
    }

    void gauge_line(WindowConfig& window, const std::string& key, const std::string& value) {
        // Module!Gauge, x, y[, width[, height[, parameter text]]]; the parameter
        // text is everything after the fifth comma, commas included.
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Ends with `start` just behind the fifth comma, or at the end of the value when there are
        // fewer. "M!G,1,2,3,4" leaves by the break with five fields and no parameters;
        // "M!G,1,2,3,4,a,b" leaves by the loop's condition with "a,b" still to take.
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
        // A module without a '!' is allowed and stands for its first gauge, which Panel::place
        // looks up. An empty name on either side of the '!' is not.
        if (gauge.module_gauge.empty() || bang == 0 || (bang != std::string::npos && bang + 1 == gauge.module_gauge.size())) {
            error(key, "expected Module!Gauge or Module, got '" + gauge.module_gauge + "'");
            return;
        }
        if (fields.size() < 3) {
            error(key, "needs a position: Module!Gauge, x, y[, width[, height]]");
            return;
        }
        const auto x = parse_int(fields[1]);
        const auto y = parse_int(fields[2]);
        if (!x || !y) {
            error(key, "position '" + fields[1] + ", " + fields[2] + "' is not two whole numbers");
            return;
        }
        gauge.x = *x;
        gauge.y = *y;
        for (std::size_t i = 3; i < fields.size(); ++i) {
            // An empty field leaves that size unset, so "M!G,10,20,,50" gives a height alone and
            // the Panel constructor derives the width from it.
            if (fields[i].empty()) continue;
            const auto size = parse_int(fields[i]);
            if (!size || *size <= 0 || *size > max_design_units) {
                error(key, std::string(i == 3 ? "width" : "height") + " '" + fields[i] + "' is not a size from 1 to " +
                               std::to_string(max_design_units));
                return;
            }
            (i == 3 ? gauge.width : gauge.height) = *size;
        }
        // Reached once every field has passed, so a faulty line adds no half-filled gauge.
        window.gauges.push_back(std::move(gauge));
    }

    PanelConfig finish(bool any_line) {
        // The simulator creates Window00, Window01 ... and stops at the first
        // number that has no section.
        int expected = 0;
        // The map runs in ascending order and `expected` stops growing at the first gap. With
        // sections 0, 1, 3 and 4 it stays at 2, so Window03 and Window04 are both reported with
        // Window02 as the missing one.
        for (auto& [number, window] : windows_) {
            if (number != expected) {
                error(window.key, "not loaded: windows are taken from Window00 up to the first missing number, and Window" +
                                      std::string(expected < 10 ? "0" : "") + std::to_string(expected) + " is missing",
                      window.line);
                continue;
            }
            ++expected;
            if (auto title = titles_.find(number); title != titles_.end()) window.title = title->second.first;
            if (!window.size && window.background.empty())
                error(window.key, "has neither size_mm nor a bitmap: it has no size", window.line);
            // The contents are moved out but the keys stay in windows_, which the check of the
            // titles below relies on. A window without a size is passed on too; the drawing code
            // skips it.
            config_.windows.push_back(std::move(window));
        }
        for (const auto& [number, title] : titles_)
            if (!windows_.count(number))
                error("Window" + std::string(number < 10 ? "0" : "") + std::to_string(number),
                      "[Window Titles] names a window that has no section", title.second);
        // A file that only redirects needs no windows, so their absence is an error just when
        // there is no alias.
        if (!alias) {
            if (!any_line) error("", "the file is empty: nothing to draw", 0);
            else if (config_.windows.empty()) error("", "no 2-D windows ([WindowNN] sections): nothing to draw", 0);
        } else if (!config_.windows.empty()) {
            error("alias", "the panel is another aircraft's: this file's windows are not used", alias->second);
            config_.windows.clear();
        }
        return std::move(config_);
    }

    // `none` and `skipped` differ in what a key there means: before the first header it is an
    // error, while in a skipped section it passes in silence, because the header was either
    // reported already or is one of those ignored on purpose.
    enum class Section { none, titles, fltsim, window, skipped };

    std::string file_;
    fs::path folder_;
    PanelConfig config_;
    int line_number_ = 0;
    Section section_ = Section::none;
    // Points into windows_ and is used while section_ is `window`.
    WindowConfig* current_ = nullptr;
    std::map<int, WindowConfig> windows_;
    std::map<int, std::pair<std::string, int>> titles_;  // title and line by window number
    // How many numbers the last successful numbers() call read; a failed call leaves it unchanged.
    std::size_t count_ = 0;
};

constexpr Colour default_background{38, 42, 46};

// The folder an aircraft's panel folder belongs to.
fs::path aircraft_folder_of(const fs::path& panel_folder) {
    std::error_code error;
    // An empty folder means the current directory. The path has to be made canonical before its
    // parent is taken: the parent of "/a/panel/." would otherwise be "/a/panel" instead of "/a".
    fs::path folder = fs::absolute(panel_folder.empty() ? fs::path(".") : panel_folder, error);
    folder = fs::weakly_canonical(folder, error);
    return folder.has_parent_path() ? folder.parent_path() : folder;
}

std::string read_text(const fs::path& file, std::string& error) {
    // Empty text may come from an empty file as well as from a failure, so callers test `error`,
    // not the text.
    std::optional<std::string> bytes = read_bounded_file(file, max_panel_config_bytes, error);
    if (!bytes) return {};
    std::optional<std::string> text = decode_config_text(*bytes, error);
    return text ? *text : std::string{};
}

// Parses a panel.cfg's text; `folder` is its panel folder.
PanelConfig parse_text(const std::string& text, const std::string& file_name, const fs::path& folder,
                       std::optional<std::pair<std::string, int>>& alias) {
    Parser parser(file_name, folder);
    PanelConfig config = parser.parse(text);
    // The first entry of the list that read_bitmap accepts bitmaps from. follow_alias joins the
    // lists when one file leads to another.
    config.aircraft_folders.push_back(aircraft_folder_of(folder));
    alias = parser.alias;
    return config;
}

PanelConfig parse_file(const fs::path& file, const std::string& text, std::optional<std::pair<std::string, int>>& alias) {
    PanelConfig config = parse_text(text, file.string(), file.parent_path(), alias);
    // The path lets follow_aliases recognise this file if an alias leads back to it. Text parsed
    // from memory has none.
    config.path = file;
    return config;
}

// The panel.cfg of a folder, or the file named, in any case.
fs::path find_panel_file(const fs::path& path) {
    std::error_code error;
    // A folder stands for its panel.cfg. A path that exists is taken as it is written, and
    // otherwise the last part alone is looked up in any case, its parent folder being used as
    // given.
    if (fs::is_directory(path, error)) return find_ignoring_case(path, "panel.cfg");
    if (fs::exists(path, error) || !path.has_filename()) return path;
    return find_ignoring_case(path.parent_path(), path.filename().string());
}

// Replaces `config` by the panel that `name` (an alias= of it) names; the
// reason when it cannot.
std::string follow_alias(PanelConfig& config, const std::string& name, int step, std::set<fs::path>& seen,
                         std::optional<std::pair<std::string, int>>& alias) {
    if (step == max_alias_steps) return "more than " + std::to_string(max_alias_steps) + " aliases in a row";
    if (name.empty()) return "no panel folder named";
    // The last folder is that of the panel read most recently, whose alias this is. For a panel in
    // Aircraft/A/panel the name is looked up from Aircraft, so B\panel leads to Aircraft/B/panel.
    const fs::path aircraft = config.aircraft_folders.back();
    const fs::path aircraft_root = aircraft.has_parent_path() ? aircraft.parent_path() : aircraft;
    const fs::path target = find_ignoring_case(aircraft_root, name);
    // Checked before anything is opened, so that "..\" in an alias cannot lead to a file
    // elsewhere.
    if (!lies_within(target, aircraft_root))
        return "'" + name + "' lies outside " + aircraft_root.string() + ", the folder of the aircraft folders";
    const fs::path file = find_panel_file(target);
    // The canonical form makes different spellings of one path equal. insert() reports false in
    // `second` for a file already there, which breaks a circle of aliases.
    if (!seen.insert(fs::weakly_canonical(fs::absolute(file))).second)
        return "'" + name + "' leads back to a panel already read";
    std::string error;
    std::string text = read_text(file, error);
    if (!error.empty()) return "'" + name + "': " + file.string() + " " + error;
    // Also overwrites `alias` with that of the new file, or clears it, and so decides whether the
    // loop in follow_aliases goes on.
    PanelConfig aliased = parse_file(file, text, alias);
    // Messages of the files that led here are kept and come first. The folders are put in front as
    // well, which leaves the new panel's folder at the back, where the next step looks for it.
    aliased.errors.insert(aliased.errors.begin(), config.errors.begin(), config.errors.end());
    aliased.aircraft_folders.insert(aliased.aircraft_folders.begin(), config.aircraft_folders.begin(),
                                    config.aircraft_folders.end());
    config = std::move(aliased);
    return {};
}

// [fltsim] alias=Other\panel: the panel folder of another aircraft, named
// from the folder that holds the aircraft folders; aliases may lead on.
void follow_aliases(PanelConfig& config, std::optional<std::pair<std::string, int>> alias, const std::string& file_name) {
    std::set<fs::path> seen;
    if (!config.path.empty()) seen.insert(fs::weakly_canonical(fs::absolute(config.path)));
    for (int step = 0; alias; ++step) {
        // A copy, since follow_alias writes a new value into `alias` while it still has the name
        // by reference.
        const auto [name, line] = *alias;
        if (std::string failure = follow_alias(config, name, step, seen, alias); !failure.empty()) {
            // `config` is replaced only on success, so its path still names the file whose alias
            // line failed.
            config.errors.push_back({config.path.empty() ? file_name : config.path.string(), line, "alias", failure});
            config.windows.clear();
            break;
        }
    }
}

}  // namespace

std::string ConfigError::text() const {
    // Gives for example "panel.cfg:12: size_mm: out of range", leaving out the number when the
    // line is 0 and the key when it is empty.
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!key.empty()) text += key + ": ";
    return text + message;
}

std::optional<std::uint32_t> panel_ident(const std::string& text) {
    const std::string name = trim(text);
    // Names are tried before numbers, in any case: "gps_panel" and "225" both give 225. from_chars
    // takes no minus sign for an unsigned value, so a negative number gives nullopt, as does one
    // beyond 32 bits.
    for (const NamedIdent& entry : named_idents)
        if (upper(name) == entry.name) return entry.ident;
    std::uint32_t value = 0;
    const char* end = name.data() + name.size();
    auto [ptr, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

bool is_numberless_ident(const std::string& text) {
    const std::string name = upper(trim(text));
    return std::any_of(std::begin(numberless_idents), std::end(numberless_idents),
                       [&](const char* known) { return name == known; });
}

PanelConfig parse_panel_config(const std::string& text, const std::string& file_name, const fs::path& folder) {
    std::optional<std::pair<std::string, int>> alias;
    PanelConfig config = parse_text(text, file_name, folder, alias);
    follow_aliases(config, alias, file_name);
    return config;
}

PanelConfig parse_panel_config(std::istream& in, const std::string& file_name, const fs::path& folder) {
    std::string bytes;
    char buffer[65536];
    // The last read comes up short and sets the stream's fail bit, so the loop goes by gcount and
    // keeps that partial block. It stops as soon as the limit is passed, which holds the excess in
    // memory to one buffer.
    while (bytes.size() <= max_panel_config_bytes && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > max_panel_config_bytes)
        throw HostError(file_name + ": is larger than " + std::to_string(max_panel_config_bytes >> 20) + " MiB");
    std::string error;
    std::optional<std::string> text = decode_config_text(bytes, error);
    if (!text) throw HostError(file_name + ": " + error);
    return parse_panel_config(*text, file_name, folder);
}

PanelConfig load_panel_config(const fs::path& path) {
    fs::path file = find_panel_file(path);
    std::string error;
    std::string text = read_text(file, error);
    // A first file that cannot be read throws, whereas one reached through an alias becomes an
    // entry in the configuration's errors.
    if (!error.empty()) throw HostError("cannot read panel configuration " + file.string() + ": " + error);
    std::optional<std::pair<std::string, int>> alias;
    PanelConfig config = parse_file(file, text, alias);
    follow_aliases(config, alias, file.string());
    return config;
}

// ---------------------------------------------------------------------------
// Panel

namespace {

// A length in design units as a whole number, whatever the double.
int to_units(double value) {
    // Within this limit std::lround and the cast to int cannot overflow, and the sum of two such
    // lengths, as in x + width, still fits an int. NaN is handled first because std::clamp would
    // pass it through.
    constexpr double limit = 1e8;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

struct Extent {
    double width = 0, height = 0;
};

}  // namespace

host::Size Panel::Window::design_size() const {
    // A written width and height win and the bitmap is stretched to them. A width of 800 with a
    // 1024 x 768 bitmap gives a height of 600; without a width the bitmap's own pixels are the
    // size. A width alone without a bitmap makes a square, and with neither the size stays 0 x 0.
    host::Size size = config.size.value_or(host::Size{});
    const Image& bitmap = background.empty() ? night_background : background;
    if (!bitmap.empty()) {
        if (size.width <= 0) return {bitmap.width(), bitmap.height()};
        if (size.height <= 0)
            size.height = to_units(static_cast<double>(size.width) * bitmap.height() / bitmap.width());
    }
    if (size.height <= 0) size.height = size.width;
    return size;
}

void Panel::error(int line, const std::string& key, const std::string& message, ConfigError::Kind kind) {
    const std::string file = config_.path.empty() ? std::string("panel") : config_.path.string();
    errors_.push_back({file, line, key, message, kind});
}

std::size_t Panel::count(ConfigError::Kind kind) const {
    return static_cast<std::size_t>(
        std::count_if(errors_.begin(), errors_.end(), [&](const ConfigError& e) { return e.kind == kind; }));
}

Image Panel::read_bitmap(const BitmapFile& file, const std::string& window_key) {
    if (file.empty()) return {};
    const std::string what = window_key + " " + file.key;
    // After an alias, every aircraft folder passed on the way is accepted, not just the last. The
    // test comes before the file is opened.
    const bool inside = std::any_of(config_.aircraft_folders.begin(), config_.aircraft_folders.end(),
                                    [&](const std::filesystem::path& folder) { return lies_within(file.path, folder); });
    if (!inside) {
        std::string folders;
        for (const auto& folder : config_.aircraft_folders) folders += (folders.empty() ? "" : ", ") + folder.string();
        error(file.line, file.key, "'" + file.name + "' is not read: it lies outside the aircraft's folders (" + folders + ")");
        return {};
    }
    std::string reason;
    std::optional<std::string> bytes = read_bounded_file(file.path, max_bitmap_bytes, reason);
    Image image = bytes ? decode_panel_bitmap(*bytes, reason) : Image{};
    // Covers a failed read and a failed decode, both of which leave their cause in `reason`. The
    // empty image makes draw_window_background use the night or day rule for a missing bitmap, or
    // the plain colour.
    if (image.empty()) error(file.line, file.key, "'" + file.name + "' (" + file.path.string() + ") " + reason);
    return image;
}

GaugeInstance* Panel::place(const GaugeLine& line) {
    const std::size_t bang = line.module_gauge.find('!');
    std::string module = line.module_gauge.substr(0, bang);
    const std::string gauge = bang == std::string::npos ? std::string{} : line.module_gauge.substr(bang + 1);
    try {
        // The file is looked for only when the host does not already have the module, so later
        // gauges of one module skip the search.
        if (host_.find_module(module) == nullptr) {
            // Module files are named as on the simulator's platform: in any case.
            const std::filesystem::path folder = host_.options().module_dir;
            const std::filesystem::path found = find_ignoring_case(folder, module + ".gau");
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(found, ignored)) {
                // Marked with a kind of its own so that count() can tell modules that are not
                // installed from other errors.
                error(line.line, line.key,
                      "module '" + module + "' is not installed (no " + module + ".gau in " + folder.string() + ")",
                      ConfigError::Kind::missing_module);
                return nullptr;
            }
            // Takes the spelling of the file found, which may differ in case from the one in the
            // configuration.
            module = found.stem().string();
        }
        std::string gauge_name = gauge;
        if (gauge_name.empty()) {
            const Module& loaded = host_.load_module(module);
            if (loaded.gauges().empty() || loaded.gauges().front()->name == nullptr) {
                error(line.line, line.key, "module '" + module + "' has no gauges");
                return nullptr;
            }
            gauge_name = loaded.gauges().front()->name;
        }
        // Only the position is passed on, with a size of 0 x 0. The constructor works out the
        // drawn box afterwards, from the line and from the pixel size the instance then reports.
        return &host_.place(module + "!" + gauge_name, {line.x, line.y, 0, 0}, line.parameters);
    } catch (const std::exception& failure) {
        // One gauge that fails to load or start becomes an error entry, and the panel goes on with
        // the rest.
        error(line.line, line.key, line.module_gauge + ": " + failure.what());
        return nullptr;
    }
}

namespace {
// The panels placed in a host, which its window requests reach.
constexpr const char* panels_attachment = "panels";
}  // namespace

// self_ is a shared cell holding this panel's address. The host's observer keeps weak references
// to the cell instead of to the panel, so a request can find out that the panel has gone.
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
    // One observer per host for all the panels it ever sees: a host that
    // places panel after panel keeps no observer of a panel gone.
    auto* panels = static_cast<std::vector<std::weak_ptr<Panel*>>*>(host_.attached(panels_attachment));
    // The observer captures the bare pointer to the vector, so the vector must live as long as the
    // observer does; it is attached to the host for that. The static_cast above relies on nothing
    // but this type being attached under that name.
    if (panels == nullptr) {
        auto made = std::make_shared<std::vector<std::weak_ptr<Panel*>>>();
        panels = made.get();
        host_.attach(panels_attachment, made);
        // Walks a copy of the list, so a panel made or dropped in the course of a request cannot
        // upset the loop. The cell is tested as well as the lock, because it may already be
        // emptied by a destructor that is still running.
        host_.on_window_request([panels](const WindowRequest& request) {
            for (const std::weak_ptr<Panel*>& weak : std::vector<std::weak_ptr<Panel*>>(*panels))
                if (auto panel = weak.lock(); panel && *panel) (*panel)->apply(request);
        });
    }
    std::erase_if(*panels, [](const std::weak_ptr<Panel*>& weak) { return weak.expired(); });
    panels->push_back(self_);

    for (Window& window : windows_) {
        window.background = read_bitmap(window.config.background, window.config.key);
        window.night_background = read_bitmap(window.config.night_background, window.config.key);
        for (const GaugeLine& line : window.config.gauges) {
            GaugeInstance* instance = place(line);
            if (instance == nullptr) continue;
            // Sizes of 0 mark what the line leaves out, to be filled in below.
            host::Box box{line.x, line.y, line.width.value_or(0), line.height.value_or(0)};
            const host::Size own = instance->pixel_size();
            // A height alone sets the width by the gauge's own aspect: 100 x 200 pixels at height
            // 50 gives a width of 25. Without a height the gauge's size_mm is the width. This must
            // come before the height, which is derived from it.
            if (box.width <= 0)
                box.width = line.height && own.height > 0 ? to_units(static_cast<double>(*line.height) * own.width / own.height)
                                                         : static_cast<int>(instance->header().size_mm);
            if (box.height <= 0)
                box.height = own.width > 0 ? to_units(static_cast<double>(box.width) * own.height / own.width) : box.width;
            window.gauges.push_back({instance, box});
            for (const std::string& missing : instance->missing_images)
                error(line.line, line.key, "bitmap not found: " + missing);
        }
    }
    // Messages in the order of the lines they name, each file in turn.
    std::map<std::string, std::size_t> file_rank;
    // emplace leaves an existing entry alone, so files are ranked 0, 1, 2 by their first
    // appearance. The stable sort below then keeps messages about the same line in the order they
    // arose.
    for (const ConfigError& e : errors_) file_rank.emplace(e.file, file_rank.size());
    std::stable_sort(errors_.begin(), errors_.end(), [&](const ConfigError& a, const ConfigError& b) {
        return std::pair(file_rank.at(a.file), a.line) < std::pair(file_rank.at(b.file), b.line);
    });
}

// The cell is emptied first, so that window requests made by gauges while they are being removed
// no longer reach this panel. The host is used here and must still exist.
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
    // Window names, titles and ident names are compared before the text is read as an ident, so a
    // window titled "50" is found ahead of one whose ident is 50.
    const std::string wanted = lower(key_title_or_ident);
    for (Window& window : windows_)
        if (lower(window.config.key) == wanted || lower(window.config.title) == wanted ||
            (!window.config.ident_name.empty() && lower(window.config.ident_name) == wanted))
            return &window;
    if (auto ident = panel_ident(key_title_or_ident)) return find_window(*ident);
    return nullptr;
}

bool Panel::apply(const WindowRequest& request) {
    bool found = false;
    // Goes on after a match, so all windows that share the ident follow the request. Only the flag
    // changes here; render_into notices it on its next call and draws the picture anew.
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

namespace {

// The screen in design units of the main window, as doubles: no size of a
// window can overflow it.
Extent screen_extent(const std::vector<Panel::Window>& windows) {
    const Panel::Window* main = nullptr;
    for (const Panel::Window& window : windows)
        if (window.config.ident == 0u) {
            main = &window;
            break;
        }
    // Without a window of ident 0, the first one sets the scale of the screen.
    if (main == nullptr && !windows.empty()) main = &windows.front();
    const host::Size design = main ? main->design_size() : host::Size{};
    if (design.width <= 0 || design.height <= 0) return {1024, 768};
    Extent screen{static_cast<double>(design.width), static_cast<double>(design.height)};
    // The main window keeps its design scale: when it covers only part of
    // the screen, the screen is that much larger. With its width alone, the
    // screen is at least as tall as the 4:3 screens the panels were made for.
    if (const auto& fraction = main->config.window_size) {
        // With a design of 1000 x 400, window_size=0.5,0.5 makes a screen of 2000 x 800.
        // window_size=1 alone keeps the width of 1000 and gives a height of 750, as three quarters
        // of the width is more than 400.
        screen.width = design.width / fraction->first;
        screen.height = fraction->second > 0 ? design.height / fraction->second
                                             : std::max(screen.height, screen.width * 3 / 4);
    }
    return screen;
}

// Where a window lies on a screen of that extent, in the main window's design units.
host::Box window_box(const Panel::Window& window, const Extent& screen) {
    const host::Size design = window.design_size();
    Extent size{static_cast<double>(design.width), static_cast<double>(design.height)};
    if (const auto& fraction = window.config.window_size) {
        // On a screen 1000 wide, window_size=0.4 makes a 200 x 100 design 400 x 200: the height
        // follows the design's aspect when it was not given. The design is stretched to this box
        // when it is drawn.
        size.width = fraction->first * screen.width;
        size.height = fraction->second > 0 ? fraction->second * screen.height
                                           : (design.width > 0 ? size.width * design.height / design.width : size.width);
    }
    double x = 0, y = 0;
    if (window.config.window_pos) {
        x = window.config.window_pos->first * screen.width;
        y = window.config.window_pos->second * screen.height;
    } else {
        const int position = window.config.position.value_or(0);
        // The remainder is the column and the quotient the row; each step is half of the free
        // space. Position 5 is column 2, row 1: a 400 x 200 window on a 1000 x 750 screen lies at
        // x = 600, y = 275. A window larger than the screen gets a negative offset.
        x = (screen.width - size.width) * (position % 3) / 2;
        y = (screen.height - size.height) * (position / 3) / 2;
    }
    return {to_units(x), to_units(y), to_units(size.width), to_units(size.height)};
}

}  // namespace

host::Size Panel::screen_size() const {
    const Extent screen = screen_extent(windows_);
    return {to_units(screen.width), to_units(screen.height)};
}

host::Box Panel::screen_box(const Window& window) const { return window_box(window, screen_extent(windows_)); }

std::vector<const Panel::Window*> Panel::stacking_order() const {
    std::vector<const Window*> order;
    for (const Window& window : windows_) order.push_back(&window);
    // Windows of equal zorder stay in the order of their numbers, so the higher number lies on
    // top.
    std::stable_sort(order.begin(), order.end(),
                     [](const Window* a, const Window* b) { return a->config.zorder < b->config.zorder; });
    return order;
}

void Panel::draw_window(cairo_t* cr, Renderer& renderer, const Window& window, const Lighting& lighting) const {
    cairo_save(cr);
    draw_window_background(cr, window, lighting);
    const host::Size design = window.design_size();
    // Gauges that reach over the edge of the window are cut off here; compose_band does the same
    // by intersecting with the backdrop's box. The caller has already set up design units on `cr`.
    cairo_rectangle(cr, 0, 0, design.width, design.height);
    cairo_clip(cr);
    for (const PlacedGauge& gauge : window.gauges) renderer.draw_gauge(cr, *gauge.instance, gauge.box, lighting);
    cairo_restore(cr);
}

void Panel::draw_window_background(cairo_t* cr, const Window& window, const Lighting& lighting) const {
    const host::Size design = window.design_size();
    const ColourFactors dark = light_factors(lighting.night ? Light::dim : Light::day);
    // At night the night bitmap as drawn, else the day bitmap darkened; black
    // in either shows what lies behind the window. A window without a bitmap
    // (or whose bitmap could not be read) is filled with its colour.
    const bool night_bitmap = lighting.night && !window.night_background.empty();
    const Image& bitmap = night_bitmap ? window.night_background : window.background;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, design.width, design.height);
    cairo_clip(cr);
    if (bitmap.empty()) {
        const Colour colour = window.config.background_colour.value_or(default_background);
        cairo_set_source_rgb(cr, colour.red / 255.0 * dark.red, colour.green / 255.0 * dark.green,
                             colour.blue / 255.0 * dark.blue);
        cairo_paint(cr);
    } else {
        // Drawn in a group of its own so that the darkening below works on the bitmap's pixels
        // alone and not on what is already on the target.
        cairo_push_group(cr);
        cairo_scale(cr, static_cast<double>(design.width) / bitmap.width(),
                    static_cast<double>(design.height) / bitmap.height());
        cairo_set_source_surface(cr, bitmap.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        if (lighting.night && !night_bitmap) {
            // Darken the bitmap as the plain colour is darkened, through its
            // own alpha so that its holes stay holes.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_rgb(cr, dark.red, dark.green, dark.blue);
            cairo_mask_surface(cr, bitmap.surface(), 0, 0);
        }
        // Popping the group also restores the state saved when it was pushed, so the bitmap's
        // scale and the multiply operator no longer apply to the final paint.
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

namespace {
// The picture's pixel size, checked.
std::pair<int, int> picture_size(double width, double height, double scale) {
    if (!std::isfinite(scale) || scale <= 0) throw HostError("render scale must be a positive number");
    // Rounded up so that a fraction of a pixel at the edge still has a place: 333 units at scale
    // 0.5 need 167 pixels.
    const double w = std::ceil(width * scale);
    const double h = std::ceil(height * scale);
    if (w < 1 || h < 1) throw HostError("nothing to draw: the picture has no size");
    // Compared as doubles, before the casts, because a value too large for an int must not reach
    // them.
    if (w > 16384 || h > 16384)
        throw HostError("the picture would be " + std::to_string(static_cast<long long>(w)) + " x " +
                        std::to_string(static_cast<long long>(h)) + " pixels; at most 16384 a side");
    return {static_cast<int>(w), static_cast<int>(h)};
}
Image blank_picture(double width, double height, double scale) {
    const auto [w, h] = picture_size(width, height, scale);
    return Image(w, h);
}
}  // namespace

Image Panel::render_window(Renderer& renderer, const Window& window, double scale, const Lighting& lighting) const {
    // Uses the window's own design size, not its place on the screen, and draws it whether or not
    // it is visible. LastFrame is left alone.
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
    // The new picture carries no mark of this panel, so it is composed in full. It also becomes
    // the remembered picture, which makes the next render_into on another picture a full one.
    render_into(renderer, picture, scale, lighting, all_windows);
    return picture;
}

namespace {
// Marks a picture with the panel that drew it last (a new picture, even at a
// freed one's address, carries no mark).
const cairo_user_data_key_t drawn_by_key{};

// A window's background as it lands on the picture's pixels.
struct WindowBackdrop {
    Image image;
    int image_x = 0, image_y = 0;  // where the image's corner lies on the picture (it may start off it)
    host::Box box{};               // the part on the picture, whole pixels
    // Together with `design`, `scale` and `night` this is what the image was drawn for;
    // render_into compares the four to decide whether it can be kept.
    host::Box screen{};
    host::Size design{};
    double scale = 0;
    bool night = false;
    bool opaque = false;  // every pixel: what lies below it never shows
};

// Whether every pixel of a picture is fully opaque.
bool fully_opaque(cairo_surface_t* surface) {
    // Cairo may hold back drawing, so it is flushed before the pixels are read directly. The alpha
    // of a pixel is the top byte of its 32-bit value.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// The bands of rows the picture is composed in, one per render lane, and
// the lane each gauge is drawn on, kept while the gauges lie where they did.
struct Banding {
    // The height of -1 matches no picture, so the first call always cuts the bands.
    int height = -1, bands = 0;
    std::vector<int> tops;  // where each band starts, then `height`
    std::vector<int> lanes;  // per gauge
    struct Place {
        host::Box box;
        cairo_matrix_t to_target;
    };
    std::vector<Place> places;       // per gauge, when the bands were cut
    std::vector<std::int64_t> work;  // scratch
};

// Cuts rows [0, height) into `bands` bands, each with about as many of the
// gauges' pixels as the others, and asks for each gauge to be drawn on the
// lane of the band its middle lies in.
void band_gauges(std::span<Renderer::GaugeUpdate> updates, int height, int bands, Banding& banding) {
    // Cutting the bands is skipped while every box and matrix is the same as before. The matrices
    // are compared bit by bit, and lanes found earlier are handed out again, as the updates are
    // built anew for each frame.
    bool same = banding.height == height && banding.bands == bands && banding.places.size() == updates.size();
    for (std::size_t i = 0; same && i < updates.size(); ++i)
        same = banding.places[i].box == updates[i].box &&
               std::memcmp(&banding.places[i].to_target, &updates[i].to_target, sizeof(cairo_matrix_t)) == 0;
    if (same) {
        for (std::size_t i = 0; i < updates.size(); ++i) updates[i].lane = banding.lanes[i];
        return;
    }
    banding.height = height;
    banding.bands = bands;
    banding.places.clear();
    for (const Renderer::GaugeUpdate& update : updates) banding.places.push_back({update.box, update.to_target});
    // The gauges' columns in each row, then in each row and those above it.
    std::vector<std::int64_t>& work = banding.work;
    // One entry more than there are rows, so that a gauge reaching the bottom edge can be
    // subtracted at index `height`.
    work.assign(static_cast<std::size_t>(height) + 1, 0);
    for (const Renderer::GaugeUpdate& update : updates) {
        const cairo_matrix_t& m = update.to_target;
        const double top = m.y0 + m.yy * update.box.y, bottom = top + m.yy * update.box.height;
        const double left = m.x0 + m.xx * update.box.x, right = left + m.xx * update.box.width;
        // Written as negated comparisons so that a NaN also leads to the skip. The clamps below
        // keep the casts to an index in range.
        if (!(bottom > top) || !(right > left)) continue;  // nothing there (or not numbers)
        const auto y0 = static_cast<std::size_t>(std::clamp(top, 0.0, static_cast<double>(height)));
        const auto y1 = static_cast<std::size_t>(std::clamp(bottom, 0.0, static_cast<double>(height)));
        const auto columns = static_cast<std::int64_t>(std::min(right - left, 1e6));
        // Only the change is noted, at the first row and just past the last; the loop below adds
        // it up. Ten columns on rows 2 to 4 of 6 give 0, 0, 10, 10, 10, 0 per row and running
        // totals of 0, 0, 10, 20, 30, 30.
        work[y0] += columns;
        work[y1] -= columns;
    }
    std::int64_t per_row = 0, total = 0;
    for (std::int64_t& row : work) {
        per_row += row;
        total += per_row;
        row = total;
    }
    std::vector<int>& tops = banding.tops;
    // Set to `height` throughout, so the entry behind the last band is already right.
    tops.assign(static_cast<std::size_t>(bands) + 1, height);
    tops[0] = 0;
    int row = 0;
    for (int band = 1; band < bands; ++band) {
        // In the example above, two bands have a share of 15; rows 0 to 2 are at or below it, so
        // the second band starts at row 3. `row` never goes back, so the tops stay in order and a
        // band may be empty. Without gauges the first band takes the whole picture.
        const std::int64_t share = total * band / bands;
        while (row < height && work[static_cast<std::size_t>(row)] <= share) ++row;
        tops[static_cast<std::size_t>(band)] = row;
    }
    banding.lanes.assign(updates.size(), -1);
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const cairo_matrix_t& m = updates[i].to_target;
        // A gauge whose middle lies off the picture matches no band and keeps -1. An empty band
        // matches nothing, since its top and bottom are equal.
        const double middle = m.y0 + m.yy * (updates[i].box.y + updates[i].box.height / 2.0);
        for (std::size_t band = 0; band < static_cast<std::size_t>(bands); ++band)
            if (middle >= tops[band] && middle < tops[band + 1]) banding.lanes[i] = static_cast<int>(band);
        updates[i].lane = banding.lanes[i];
    }
}

bool contains(const host::Box& outer, const host::Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

host::Box intersect(const host::Box& a, const host::Box& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Boxes that merely touch count as apart. Callers test width and height, not the position, to
    // see whether anything is left.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// What render_into remembers to find out which boxes have changed. It is written from a const
// method, so two render_into calls on one panel must not overlap.
struct Panel::LastFrame {
    cairo_surface_t* picture = nullptr;
    std::vector<host::Box> damage;  // kept, so a frame allocates nothing here
    const Renderer* renderer = nullptr;
    double scale = 0;
    Lighting lighting;
    bool all_windows = false;
    std::vector<bool> open;  // per window
    std::vector<WindowBackdrop> backdrops;  // per window
    struct Drawn {
        host::Box box{};
        // Taken from the renderer's kept drawing and filled in again by each render_into call.
        cairo_surface_t* pixels = nullptr;
        host::Box solid{};  // where its pixels are all opaque
    };
    std::vector<std::vector<Drawn>> drawn;  // per window, per gauge: its kept drawing this frame
    // The entry at one index here, in update_windows and in boxes concerns the same gauge.
    std::vector<Renderer::GaugeUpdate> updates;  // every shown gauge, window by window
    std::vector<std::size_t> update_windows;     // the window of each
    std::vector<host::Box> boxes;                // where each lay on the picture, when kept
    Banding banding;                             // the bands of the compose and the gauges' lanes
};

void Panel::render_into(Renderer& renderer, Image& picture, double scale, const Lighting& lighting,
                        bool all_windows) const {
    const Extent extent = screen_extent(windows_);
    const host::Size screen{to_units(extent.width), to_units(extent.height)};
    const auto [width, height] = picture_size(screen.width, screen.height, scale);
    // A replaced picture has a new surface without a mark, so the test below asks for a full
    // drawing.
    if (picture.width() != width || picture.height() != height) picture = Image(width, height);
    if (!last_frame_) last_frame_ = std::make_unique<LastFrame>();
    LastFrame& last = *last_frame_;
    // True while the picture still shows what this panel drew last, under the same settings.
    // Another panel drawing on it puts its own mark there, and the comparison with `this` then
    // fails.
    bool same = last.picture == picture.surface() &&
                cairo_surface_get_user_data(picture.surface(), &drawn_by_key) == this &&
                last.renderer == &renderer && last.scale == scale &&
                last.lighting.night == lighting.night && last.lighting.panel_lights == lighting.panel_lights &&
                last.all_windows == all_windows && last.open.size() == windows_.size();
    for (std::size_t i = 0; same && i < windows_.size(); ++i) same = last.open[i] == windows_[i].visible;
    // From here on the old settings are overwritten, so any comparison with the last frame has to
    // stand above.
    last.picture = picture.surface();
    cairo_surface_set_user_data(picture.surface(), &drawn_by_key, const_cast<Panel*>(this), nullptr);
    last.renderer = &renderer;
    last.scale = scale;
    last.lighting = lighting;
    last.all_windows = all_windows;
    last.open.resize(windows_.size());
    for (std::size_t i = 0; i < windows_.size(); ++i) last.open[i] = windows_[i].visible;
    last.backdrops.resize(windows_.size());

    // Every shown window's background at the picture's pixels, kept until
    // the scale, the lighting or the window's place changes.
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const Window& window = windows_[i];
        WindowBackdrop& backdrop = last.backdrops[i];
        if (!window.visible && !all_windows) continue;
        const host::Box box = window_box(window, extent);
        const host::Size design = window.design_size();
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) {
            // An empty image tells compose_band to pass over the window together with its gauges.
            backdrop.image = Image();
            continue;
        }
        // Any further setting that alters the background would have to join this test, or the old
        // image would stay in use.
        if (!backdrop.image.empty() && backdrop.scale == scale && backdrop.night == lighting.night &&
            backdrop.screen == box && backdrop.design.width == design.width &&
            backdrop.design.height == design.height)
            continue;
        same = false;  // the picture under this window is drawn again
        const double left = box.x * scale, top = box.y * scale;
        const double right = (box.x + box.width) * scale, bottom = (box.y + box.height) * scale;
        // Rounded outwards to whole pixels. A window at 3 with a width of 5 runs from 4.5 to 12 at
        // scale 1.5 and gets columns 4 to 11.
        const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
        const int x1 = static_cast<int>(std::ceil(right)), y1 = static_cast<int>(std::ceil(bottom));
        // The box is cut to the picture but the image is not, so the image's corner is kept apart
        // from it to find the source pixel.
        backdrop.box = intersect(host::Box{x0, y0, x1 - x0, y1 - y0}, host::Box{0, 0, width, height});
        backdrop.image_x = x0;
        backdrop.image_y = y0;
        backdrop.screen = box;
        backdrop.design = design;
        backdrop.scale = scale;
        backdrop.night = lighting.night;
        backdrop.image = Image(std::max(1, x1 - x0), std::max(1, y1 - y0));
        cairo_t* window_cr = cairo_create(backdrop.image.surface());
        // Cairo applies the latest of these first: design units are stretched to the box, moved to
        // its place, scaled to pixels, and last shifted so that the image's corner is at 0, 0.
        cairo_translate(window_cr, -x0, -y0);
        cairo_scale(window_cr, scale, scale);
        cairo_translate(window_cr, box.x, box.y);
        cairo_scale(window_cr, static_cast<double>(box.width) / design.width,
                    static_cast<double>(box.height) / design.height);
        draw_window_background(window_cr, window, lighting);
        cairo_destroy(window_cr);
        // An edge that falls inside a pixel can leave that pixel partly clear; the window then
        // does not count as covering, and what lies below it is composed too.
        backdrop.opaque = fully_opaque(backdrop.image.surface());
    }

    // The gauges brought up to date, on the render workers; what changed on
    // the picture.
    std::vector<Renderer::GaugeUpdate>& updates = last.updates;
    std::vector<std::size_t>& update_windows = last.update_windows;
    updates.clear();
    update_windows.clear();
    for (const Window& window : windows_) {
        if (!window.visible && !all_windows) continue;
        const host::Box box = window_box(window, extent);
        const host::Size design = window.design_size();
        // The same test as for the backdrops, so a window without one contributes no gauges.
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) continue;
        // The window's design units to the picture's pixels, as draw_every_layer places it.
        cairo_matrix_t to_target;
        cairo_matrix_init_scale(&to_target, scale, scale);
        cairo_matrix_translate(&to_target, box.x, box.y);
        cairo_matrix_scale(&to_target, static_cast<double>(box.width) / design.width,
                           static_cast<double>(box.height) / design.height);
        for (const PlacedGauge& gauge : window.gauges) {
            updates.push_back({.instance = gauge.instance, .box = gauge.box, .to_target = to_target});
            update_windows.push_back(static_cast<std::size_t>(&window - windows_.data()));
        }
    }
    // The picture is composed in bands of rows, one per render lane, each
    // with about as much of the gauges as the others; a gauge is drawn on the
    // lane of the band its middle lies in, so that the lane composing it
    // finds its pixels in its own cache.
    const int bands = renderer.lanes();
    // Must come before update_gauges, because it fills in the lane that each gauge is to be drawn
    // on.
    band_gauges(updates, height, bands, last.banding);
    renderer.update_gauges(updates, lighting);
    bool kept = true;  // every gauge kept drawn (else the picture is drawn as a whole)
    std::vector<host::Box>& damage = last.damage;
    damage.clear();
    last.drawn.resize(windows_.size());
    for (std::vector<LastFrame::Drawn>& drawn_gauges : last.drawn) drawn_gauges.clear();
    if (last.boxes.size() != updates.size()) same = false;  // other gauges: composed anew
    last.boxes.resize(updates.size());
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const std::optional<Renderer::Kept> drawn = renderer.kept(updates[i]);
        // A gauge that moved is composed where it lay and where it lies.
        const host::Box now = drawn ? drawn->box : host::Box{};
        host::Box& before = last.boxes[i];
        if (before != now) {
            // The old place has to be composed again to uncover what was beneath, and the new one
            // to show the gauge. An empty box means the gauge was not drawn in that frame.
            if (before.width > 0 && before.height > 0) damage.push_back(before);
            if (now.width > 0 && now.height > 0) damage.push_back(now);
            before = now;
        }
        if (!drawn) {
            kept = kept && !updates[i].changed;  // unchanged and not kept: it has no size to draw
            continue;
        }
        // Gauges without a drawing are left out, so positions in this list need not match those in
        // window.gauges; their order is kept.
        last.drawn[update_windows[i]].push_back({drawn->box, drawn->pixels, drawn->solid});
        if (updates[i].changed && drawn->damage.width > 0 && drawn->damage.height > 0) damage.push_back(drawn->damage);
    }
    // The settings and boxes of this frame are already noted and the whole picture is painted, so
    // the next call may go back to changed boxes alone.
    if (!kept) {
        cairo_t* cr = cairo_create(picture.surface());
        draw_every_layer(cr, renderer, scale, lighting, all_windows);
        cairo_destroy(cr);
        return;
    }
    if (!same) {
        // One box over everything replaces the single ones, which would otherwise be composed
        // twice.
        damage.clear();
        damage.push_back(host::Box{0, 0, width, height});
    }
    if (damage.empty()) return;

    // Each changed box composed again from its layers: what lies behind the
    // panel, then per window from the bottom up its background and gauges,
    // in the bands of rows cut above.
    const std::vector<const Window*> order = stacking_order();
    // pixman works on the pixel memory directly, so Cairo has to finish its own drawing first. All
    // surfaces are flushed here, on the calling thread, before the lanes share them.
    cairo_surface_flush(picture.surface());
    for (const Window* window : order) {
        if (!window->visible && !all_windows) continue;
        const std::size_t index = static_cast<std::size_t>(window - windows_.data());
        if (!last.backdrops[index].image.empty()) cairo_surface_flush(last.backdrops[index].image.surface());
        for (const LastFrame::Drawn& drawn : last.drawn[index])
            if (drawn.pixels != nullptr) cairo_surface_flush(drawn.pixels);
    }
    // Band b on lane b (one item per part).
    std::array<std::size_t, RenderWorkers::most_lanes + 1> band_items{};
    std::iota(band_items.begin(), band_items.end(), std::size_t{0});
    // The numbers 0, 1, 2 and so on serve as the borders of the parts, so part b holds the single
    // item b. One border more than there are bands is needed, which the array has room for up to
    // most_lanes.
    const auto parts = std::span<const std::size_t>(band_items).first(static_cast<std::size_t>(bands) + 1);
    const int columns = width;  // a structured binding cannot be captured by all compilers
    // The bands share no rows, so the lanes write to different pixels of the picture, and
    // everything else they use is only read.
    RenderWorkers::shared().run_parts(parts, [&](std::size_t band, int) {
        const int top = last.banding.tops[band], bottom = last.banding.tops[band + 1];
        compose_band(host::Box{0, top, columns, bottom - top}, picture.surface(), damage, order, last, all_windows);
    });
    // Tells Cairo that its surface was changed behind its back, so that it does not go on using
    // older contents.
    cairo_surface_mark_dirty(picture.surface());
}

void Panel::draw_every_layer(cairo_t* cr, Renderer& renderer, double scale, const Lighting& lighting,
                             bool all_windows) const {
    cairo_save(cr);
    // The same colour as `behind` in compose_band. The two must agree, or the background would
    // change whenever drawing switches between the two ways.
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.03);  // what lies behind the panel
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    for (const Window* window : stacking_order()) {
        if (!window->visible && !all_windows) continue;
        const host::Box box = screen_box(*window);
        const host::Size design = window->design_size();
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) continue;
        cairo_save(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, static_cast<double>(box.width) / design.width, static_cast<double>(box.height) / design.height);
        draw_window(cr, renderer, *window, lighting);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void Panel::compose_band(host::Box band, cairo_surface_t* picture, const std::vector<host::Box>& damage,
                         const std::vector<const Window*>& order, const LastFrame& last, bool all_windows) const {
    if (band.width <= 0 || band.height <= 0) return;
    const PixelView target(picture, true);
    // Channels of 16 bits, rounded by adding a half: 0.02 becomes 1311 and 0.03 becomes 1966.
    const pixman_color_t behind{static_cast<std::uint16_t>(0.02 * 0xFFFF + 0.5),
                                static_cast<std::uint16_t>(0.02 * 0xFFFF + 0.5),
                                static_cast<std::uint16_t>(0.03 * 0xFFFF + 0.5), 0xFFFF};
    pixman_image_t* behind_fill = pixman_image_create_solid_fill(&behind);
    auto shown = [&](const Window* window) { return window->visible || all_windows; };
    auto backdrop_of = [&](const Window* window) -> const WindowBackdrop& {
        return last.backdrops[static_cast<std::size_t>(window - windows_.data())];
    };
    for (const host::Box& changed : damage) {
        // Every box is built up from a layer that replaces the old pixels, so boxes that overlap,
        // such as the old and new place of a moved gauge, may be composed one after the other with
        // the same result.
        const host::Box area = intersect(changed, band);
        if (area.width <= 0 || area.height <= 0) continue;
        // Nothing below the highest gauge or window background that is opaque
        // over the whole box shows: that one is copied in, and what lies
        // under it is left out.
        std::size_t bottom = 0;      // the lowest window composed
        bool covered = false;        // something in it is opaque all over the box
        std::size_t first = 0;       // its lowest gauge composed
        bool gauge_covers = false;   // that gauge is opaque all over the box (else the background is)
        // Searches from the top window down, and within a window from its last gauge to its first
        // and then its background, which is the reverse of the drawing order. The first hit is
        // thus the highest one.
        for (std::size_t level = order.size(); level-- > 0 && !covered;) {
            if (!shown(order[level])) continue;
            const auto& gauges = last.drawn[static_cast<std::size_t>(order[level] - windows_.data())];
            for (std::size_t k = gauges.size(); k-- > 0;)
                if (gauges[k].pixels != nullptr && contains(gauges[k].solid, area)) {
                    bottom = level;
                    first = k;
                    covered = gauge_covers = true;
                    break;
                }
            const WindowBackdrop& backdrop = backdrop_of(order[level]);
            if (!covered && !backdrop.image.empty() && backdrop.opaque && contains(backdrop.box, area)) {
                bottom = level;
                covered = true;
            }
        }
        if (!covered)
            pixman_image_composite32(PIXMAN_OP_SRC, behind_fill, nullptr, target.image, 0, 0, 0, 0, area.x, area.y,
                                     area.width, area.height);
        for (std::size_t level = bottom; level < order.size(); ++level) {
            const Window* window = order[level];
            if (!shown(window)) continue;
            const WindowBackdrop& backdrop = backdrop_of(window);
            if (backdrop.image.empty()) continue;
            // Gauges are cut to this box too, as the clip in draw_window does.
            const host::Box under = intersect(area, backdrop.box);
            if (under.width <= 0 || under.height <= 0) continue;
            // When a gauge covers the box, its window's background and the gauges below it are
            // hidden, so composing starts with that gauge.
            const bool from_gauge = gauge_covers && level == bottom;
            if (!from_gauge) {
                const PixelView view(backdrop.image.surface(), true);
                // The covering background replaces the pixels, and others are laid over them. The
                // source position counts from the image's corner: with image_x at -4, picture
                // column 0 is taken from image column 4.
                pixman_image_composite32(covered && level == bottom ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, view.image,
                                         nullptr, target.image, under.x - backdrop.image_x,
                                         under.y - backdrop.image_y, 0, 0, under.x, under.y, under.width, under.height);
            }
            const auto& gauges = last.drawn[static_cast<std::size_t>(window - windows_.data())];
            for (std::size_t k = from_gauge ? first : 0; k < gauges.size(); ++k) {
                const LastFrame::Drawn& drawn = gauges[k];
                const host::Box over = intersect(under, drawn.box);
                if (over.width <= 0 || over.height <= 0 || drawn.pixels == nullptr) continue;
                const bool copy = from_gauge && k == first;
                // True means the gauge has been laid over the picture and nothing is left to do;
                // otherwise pixman does it below. The covering gauge skips this, as it must
                // replace the pixels and not blend with them.
                if (!copy && over_pixels(drawn.pixels, over.x - drawn.box.x, over.y - drawn.box.y, picture, over.x,
                                         over.y, over.width, over.height))
                    continue;
                const PixelView view(drawn.pixels, true);
                pixman_image_composite32(copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, view.image, nullptr, target.image,
                                         over.x - drawn.box.x, over.y - drawn.box.y, 0, 0, over.x, over.y,
                                         over.width, over.height);
            }
        }
    }
    pixman_image_unref(behind_fill);
}

}  // namespace panelhost
