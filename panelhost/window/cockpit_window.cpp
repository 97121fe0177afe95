/*
 * Drives a simulated instrument panel from one loop on one clock: each pass handles input events,
 * runs the ticks that have come due, lets the mouse logic repeat and refresh, then redraws if a
 * display refresh is due. Everything is painted with cairo into canvas_, which keeps the whole
 * picture between draws, and a region of changed pixels decides what is painted again and copied
 * to the SDL texture. Mouse positions travel the other way, from window points to canvas pixels to
 * the panel's design units. Construction loads the panel and its starting state, and the window is
 * opened when run() begins, so load errors come before any display is needed.
 */
#include "panelhost/window/cockpit_window.h"

#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "panelhost/bench/script.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/sim/scenario.h"
#include "panelhost/render/renderer.h"
#include "panelhost/sound/sdl_library.h"
#include "panelhost/window/cockpit_input.h"
#include "panelhost/window/token_settings.h"

namespace panelhost {

std::filesystem::path powered_state_file() { return std::filesystem::path(PANELHOST_SCENARIOS_DIR) / "cruise.set"; }
std::filesystem::path default_panel() { return std::filesystem::path(PANELHOST_PANELS_DIR) / "default"; }

namespace {

constexpr host::EventId panel_lights_event = 0x100D6;

// The steady clock doesn't jump when the system time is set, so tick, repeat and redraw deadlines
// stay valid. Its zero point is arbitrary, so compare these values only with each other.
double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What a gauge shows, as one number: when it changes the gauge is drawn anew.
std::size_t picture_signature(const GaugeInstance& gauge) {
    std::size_t hash = 0;
    // Each step folds in the hash so far, so the order of the values counts: two elements that
    // swap their values give a different signature.
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
    const std::hash<double> number;
    for (const ElementState& state : gauge.states()) {
        mix(state.image_id);
        // Adding one keeps "image 0 is drawn" (1) apart from "no image is drawn" (0).
        mix(state.image_drawn ? *state.image_drawn + 1 : 0);
        // The on_screen flag is left out, so a change in that flag alone causes no redraw.
        mix(state.image_flags & ~host::image_flags::on_screen);
        // Packs both flags into one number: hidden alone gives 2, lit alone 1, both 3.
        mix(state.hidden * 2 + state.lit);
        mix(number(state.angle));
        mix(number(state.rotation));
        mix(number(state.offset_x));
        mix(number(state.offset_y));
        mix(std::hash<std::string>{}(state.text));
    }
    return hash;
}

// SDL2 for the window, loaded when the window first needs it.
const SdlLibrary& video() { return sdl("the window"); }

// One deleter serves every handle type, with the overload picked by the pointer's type. The SDL
// overloads call into the loaded library, so these handles must be released while SDL can still be
// used; the cairo region has no such tie.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { video().DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { video().DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { video().DestroyTexture(t); }
    void operator()(SDL_Cursor* c) const { video().FreeCursor(c); }
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
template <typename T>
using Owned = std::unique_ptr<T, SdlDeleter>;

// An arrow cursor pointing up, turned by quarter turns (1 right, 2 down, 3 left).
SDL_Cursor* arrow_cursor(int quarter_turns) {
    constexpr int size = 24;
    Image picture(size, size);
    cairo_t* cr = cairo_create(picture.surface());
    cairo_translate(cr, size / 2.0, size / 2.0);
    // Cairo's y axis points down, so a positive angle turns clockwise: with one quarter turn the
    // tip at (0, -10) lands at (10, 0), pointing right.
    cairo_rotate(cr, quarter_turns * M_PI / 2.0);
    cairo_move_to(cr, 0, -10);
    cairo_line_to(cr, 8, -1);
    cairo_line_to(cr, 3, -1);
    cairo_line_to(cr, 3, 10);
    cairo_line_to(cr, -3, 10);
    cairo_line_to(cr, -3, -1);
    cairo_line_to(cr, -8, -1);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The path is kept after filling so that the same outline can be stroked in black, which
    // leaves the arrow visible on light and dark panels alike.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.surface());
    // The SDL surface borrows the pixels of picture instead of copying them, so it must be freed
    // before picture goes out of scope. The flush above makes sure cairo has finished writing
    // them.
    SDL_Surface* surface = video().CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(picture.surface()), size, size, 32,
        cairo_image_surface_get_stride(picture.surface()), SDL_PIXELFORMAT_ARGB8888);
    // A null result leaves that slot of cursors_ empty, and run() then keeps the cursor already
    // showing.
    if (surface == nullptr) return nullptr;
    // The hot spot is the centre, which is also the point the arrow turns about, so it is the same
    // for all four directions.
    SDL_Cursor* cursor = video().CreateColorCursor(surface, size / 2, size / 2);
    video().FreeSurface(surface);
    return cursor;
}

// Holds references to the host, options and streams, so the caller must keep them alive for as
// long as this object. Member order matters too: mouse_ is built from panel_ and bench_ from
// bench_output_, so each must stay declared after what it uses.
class Cockpit {
public:
    Cockpit(PanelHost& host, const CockpitOptions& options, std::ostream& out, std::ostream& err)
        : host_(host), options_(options), out_(out), err_(err),
          panel_(host, load_panel_config(options.panel.empty() ? default_panel() : options.panel)),
          mouse_(host, panel_) {
        for (const ConfigError& error : panel_.errors()) err_ << error.text() << '\n';
        // The extension decides how the path is read: ".set" fills start_state_, anything else is
        // loaded as a scenario. Just one of the two is ever filled, and with no path given the
        // powered state is used if its file exists.
        if (!options.scenario.empty() && options.scenario.extension() == ".set") {
            start_state_ = load_token_settings(options.scenario);
        } else if (!options.scenario.empty()) {
            scenario_ = load_scenario(options.scenario);
            for (const std::string& warning : scenario_->warnings) err_ << warning << '\n';
        } else if (std::filesystem::exists(powered_state_file())) {
            start_state_ = load_token_settings(powered_state_file());
        } else {
            err_ << "panelhost: " << powered_state_file().string() << " not found; the panel starts unpowered\n";
        }
        // Must come after the loading above, because it writes start_state_ into the host and
        // builds the player from scenario_.
        restart();
        if (!renderer_.fonts_loaded()) err_ << "panelhost: panel fonts not found; using the system's fonts\n";
    }

    ~Cockpit() {
        // The handles are released by hand, dependants first, because members are destroyed after
        // this body has run, which would be after the video subsystem has been shut down.
        cursors_ = {};
        texture_.reset();
        renderer_sdl_.reset();
        window_.reset();
        std::string missing;
        // This also runs when opening the window failed, so the library may be absent; then there
        // is nothing to shut down.
        if (const SdlLibrary* library = load_sdl(missing)) library->QuitSubSystem(SDL_INIT_VIDEO);
    }

    int run();

private:
    void open_window();
    void resize();
    void handle(const SDL_Event& event, double now);
    void command(const KeyCommand& command);
    void tick();
    void restart();
    void collect_changes();
    void draw();
    void draw_overlay(cairo_t* cr);
    void screenshot();
    DesignPoint design_point(int x, int y) const;
    // Worked out afresh from the host's variables on each call, so a light switched by a gauge
    // shows up without any notice being sent here.
    Lighting lighting() const {
        return panel_lighting(host_.variables(), night_);
    }
    // Takes canvas pixels, not design units. An empty box adds nothing, and parts beyond the
    // canvas are cut off later in draw().
    void add_dirty(host::Box box) {
        const cairo_rectangle_int_t rect{box.x, box.y, box.width, box.height};
        cairo_region_union_rectangle(dirty_.get(), &rect);
    }
    std::string status_text() const;

    PanelHost& host_;
    const CockpitOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    Panel panel_;
    Renderer renderer_;
    PanelMouse mouse_;
    std::vector<TokenSetting> start_state_;
    std::optional<Scenario> scenario_;
    std::unique_ptr<ScenarioPlayer> player_;
    // Index of the first scenario action not yet run. tick() stops at the first one that is still
    // in the future, so the actions must be in order of time.
    std::size_t next_action_ = 0;
    std::ostringstream bench_output_;
    ScriptRunner bench_{host_, bench_output_};

    Owned<SDL_Window> window_;
    Owned<SDL_Renderer> renderer_sdl_;
    Owned<SDL_Texture> texture_;
    std::array<Owned<SDL_Cursor>, 6> cursors_;  // by host::cursor value, 0 normal .. 5 hand
    // Holds the complete picture between draws; that is what makes it possible to repaint just the
    // changed parts.
    Image canvas_;
    Fit fit_;
    // Canvas pixels per window point: 2.0 where a window 700 points wide has 1400 pixels. SDL
    // reports the mouse in points, while drawing and the dirty region use pixels.
    double pixels_per_point_x_ = 1.0;
    double pixels_per_point_y_ = 1.0;

    bool running_ = true;
    bool paused_ = false;
    bool night_ = false;
    bool status_ = true;
    double speed_ = 1.0;
    // Runs on past the scenario's duration; tick() and status_text() cap it where they use it, and
    // the excess is how the end is recognised.
    double scenario_time_ = 0.0;
    double next_tick_ = 0.0;
    // Not reset by restart(), so screenshot_after and quit_after count from when the cockpit was
    // created.
    std::uint64_t ticks_ = 0;

    bool full_redraw_ = true;
    Owned<cairo_region_t> dirty_{cairo_region_create()};
    // The last signature seen for each gauge, keyed by its address, so the gauge instances must
    // stay where they are while the cockpit runs.
    std::map<const GaugeInstance*, std::size_t> signatures_;
    std::vector<bool> shown_;
    Lighting drawn_lighting_;
    // The text now on the canvas and, below, the box it fills. The old box is needed to wipe the
    // text when it changes or goes away.
    std::string overlay_drawn_;
    host::Box overlay_box_{};
    std::string tooltip_drawn_;
    host::Box tooltip_box_{};
    // In canvas pixels; -1 means the pointer is outside the window, and then no tool-tip is shown.
    std::pair<int, int> cursor_pixel_{-1, -1};
    // Starts at a value run() can't produce, since it clamps shapes to normal .. hand, so the
    // first pass sets a cursor.
    std::int32_t cursor_shape_ = -2;

    bool screenshot_wanted_ = false;
    // Set when a screenshot is asked for while ticks are running: the picture is then taken after
    // the next tick. While paused no tick would come, so it is taken at once.
    bool screenshot_after_tick_ = false;
    int screenshots_ = 0;
    int draws_this_second_ = 0;
    int ticks_this_second_ = 0;
    int draws_per_second_ = 0;
    int ticks_per_second_ = 0;
    double second_started_ = 0.0;
    bool announced_ = false;
};

void Cockpit::open_window() {
    if (video().InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw HostError(std::string("no display for the window: ") + video().GetError());
    const host::Size screen = panel_.screen_size();
    int width = options_.width;
    int height = options_.height;
    // A width without a height, or the reverse, is ignored and both are chosen here.
    if (width <= 0 || height <= 0) {
        // The panel at its design scale, or shrunk to fit most of the desktop.
        SDL_Rect usable{0, 0, screen.width, screen.height};
        video().GetDisplayUsableBounds(0, &usable);
        // Shrinks but never enlarges. A 1000 x 500 panel on a 1000 x 800 desktop gets min(1, 0.9,
        // 1.44) = 0.9, so a 900 x 450 window.
        const double scale = std::min({1.0, usable.w * 0.9 / screen.width, usable.h * 0.9 / screen.height});
        // The lower limits can change the window's proportions; fit_to_window() then leaves bars
        // instead of stretching the panel.
        width = std::max(320, static_cast<int>(screen.width * scale));
        height = std::max(200, static_cast<int>(screen.height * scale));
    }
    const std::string title = "panelhost: " + (options_.panel.empty() ? default_panel() : options_.panel).string();
    window_.reset(video().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) throw HostError(std::string("cannot open the window: ") + video().GetError());
    renderer_sdl_.reset(video().CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // The software renderer is the fallback where no accelerated one can be had. It is created
    // without vsync, so the pace then comes from the display interval in run() alone.
    if (!renderer_sdl_) renderer_sdl_.reset(video().CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_sdl_) throw HostError(std::string("cannot draw in the window: ") + video().GetError());
    cursors_[host::cursor::normal].reset(video().CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    cursors_[host::cursor::hand].reset(video().CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    cursors_[host::cursor::up_arrow].reset(arrow_cursor(0));
    cursors_[host::cursor::right_arrow].reset(arrow_cursor(1));
    cursors_[host::cursor::down_arrow].reset(arrow_cursor(2));
    cursors_[host::cursor::left_arrow].reset(arrow_cursor(3));
    // Comes last because it needs both the window and the renderer; it creates the texture and
    // canvas that draw() relies on.
    resize();
}

void Cockpit::resize() {
    int width = 0, height = 0, points_w = 0, points_h = 0;
    video().GetRendererOutputSize(renderer_sdl_.get(), &width, &height);
    video().GetWindowSize(window_.get(), &points_w, &points_h);
    // Keeps the texture and the canvas at least 1 x 1, since a texture of zero size can't be
    // created.
    width = std::max(width, 1);
    height = std::max(height, 1);
    pixels_per_point_x_ = points_w > 0 ? static_cast<double>(width) / points_w : 1.0;
    pixels_per_point_y_ = points_h > 0 ? static_cast<double>(height) / points_h : 1.0;
    // ARGB8888 matches the 32-bit pixels of the cairo canvas, so draw() can copy rows across
    // without converting them. The two must always have the same size.
    texture_.reset(video().CreateTexture(renderer_sdl_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height));
    if (!texture_) throw HostError(std::string("cannot draw in the window: ") + video().GetError());
    canvas_ = Image(width, height);
    fit_ = fit_to_window(panel_.screen_size(), width, height);
    // The new canvas is blank, so nothing from the old picture can be kept.
    full_redraw_ = true;
}

DesignPoint Cockpit::design_point(int x, int y) const {
    // The half point aims at the middle of the point rather than its corner: x = 10 at 2 pixels a
    // point gives 21.0, midway across the pixels 20 and 21.
    return to_design(fit_, (x + 0.5) * pixels_per_point_x_, (y + 0.5) * pixels_per_point_y_);
}

void Cockpit::handle(const SDL_Event& event, double now) {
    switch (event.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resize();
            // Without this the exposed window might stay blank, because draw() presents nothing
            // when no pixel is marked as changed.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) full_redraw_ = true;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                mouse_.leave();
                cursor_pixel_ = {-1, -1};
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
            const Button button = event.button.button == SDL_BUTTON_LEFT ? Button::left : Button::right;
            const DesignPoint point = design_point(event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN) mouse_.press(button, point, now);
            else mouse_.release(button, point, now);
            break;
        }
        case SDL_MOUSEMOTION:
            // The position is kept in canvas pixels for placing the tool-tip, while the gauges are
            // given design units.
            cursor_pixel_ = {static_cast<int>(event.motion.x * pixels_per_point_x_),
                             static_cast<int>(event.motion.y * pixels_per_point_y_)};
            mouse_.move(design_point(event.motion.x, event.motion.y), now);
            break;
        case SDL_KEYDOWN:
            // Drops the keyboard's own repeats, so holding a toggle key such as pause flips it
            // once.
            if (event.key.repeat) break;
            if (const auto found = key_command(event.key.keysym.sym, event.key.keysym.mod)) command(*found);
            break;
        default:
            break;
    }
}

void Cockpit::command(const KeyCommand& command) {
    switch (command.command) {
        case Command::toggle_window: {
            auto& windows = panel_.windows();
            // Keys can name windows the panel doesn't have: Shift+9 gives index 8, which is
            // ignored on a panel with three windows.
            if (command.window_index < static_cast<int>(windows.size())) {
                windows[command.window_index].visible = !windows[command.window_index].visible;
                full_redraw_ = true;
            }
            break;
        }
        case Command::night:
            night_ = !night_;
            break;
        case Command::panel_lights:
            host_.send_key_event(panel_lights_event, 0);
            break;
        case Command::screenshot:
            screenshot_wanted_ = true;
            screenshot_after_tick_ = !paused_;
            break;
        case Command::pause:
            paused_ = !paused_;
            // Ticks resume from this moment, so the time spent paused isn't caught up in a burst.
            next_tick_ = seconds_now();
            break;
        case Command::restart:
            restart();
            break;
        case Command::faster:
            speed_ = faster(speed_);
            break;
        case Command::slower:
            speed_ = slower(speed_);
            break;
        case Command::status:
            status_ = !status_;
            break;
        case Command::quit:
            running_ = false;
            break;
    }
}

// Puts back the starting values and the clock. The panel's gauges, the visible windows, the speed
// and ticks_ are left alone.
void Cockpit::restart() {
    apply_token_settings(start_state_, host_.variables());
    host_.variables().set(elapsed_seconds_token, 0.0);
    scenario_time_ = 0.0;
    // A new player is made so that nothing it tracked in the previous run carries over.
    if (scenario_) player_ = std::make_unique<ScenarioPlayer>(*scenario_);
    next_action_ = 0;
}

// Advances the host by one frame. Inputs are written first, so the gauges see this moment's values
// and key events in the same frame.
void Cockpit::tick() {
    if (scenario_) {
        // The scenario's values and the actions due at this moment, then the
        // frame; at its end the scenario holds its last values.
        const double t = std::min(scenario_time_, scenario_->duration);
        host_.variables().set(elapsed_seconds_token, t);
        player_->apply(t, host_.variables());
        // Runs every action that has come due, each once per run. At 18 ticks a second the times
        // are 0, 0.056, 0.111, so an action at 0.1 runs on the third tick. As t stops at the
        // duration, an action timed later than that never runs.
        for (; next_action_ < scenario_->actions.size() && scenario_->actions[next_action_].time <= t; ++next_action_) {
            const ScenarioAction& action = scenario_->actions[next_action_];
            // A failing action is reported with its source and then passed over; the rest still
            // run.
            try {
                if (action.kind == ScenarioAction::Kind::key) host_.send_key_event(action.event, action.value);
                else bench_.run_line(action.line);
            } catch (const std::exception& failure) {
                err_ << action.source << ": " << failure.what() << std::endl;
            }
        }
        // The script output isn't shown; it is emptied on each tick so that it doesn't grow
        // through a long scenario.
        bench_output_.str({});
    }
    host_.run_frames(1);
    ++ticks_;
    ++ticks_this_second_;
    // The step is the same at any speed factor: speed changes how often ticks happen, not how much
    // scenario time each one covers.
    scenario_time_ += 1.0 / ticks_per_second;
    screenshot_after_tick_ = false;
    // The equality makes this fire once. If quit_after falls on the same tick, the picture is
    // still saved, because run() finishes its current pass before it stops.
    if (options_.screenshot_after && ticks_ == *options_.screenshot_after) screenshot_wanted_ = true;
    if (options_.quit_after && ticks_ >= *options_.quit_after) running_ = false;
}

void Cockpit::collect_changes() {
    std::vector<bool> shown;
    for (const Panel::Window& window : panel_.windows()) shown.push_back(window.visible);
    const Lighting now = lighting();
    // Lighting and window visibility affect whole areas at once, so they repaint everything
    // instead of single gauges.
    if (shown != shown_ || now.night != drawn_lighting_.night || now.panel_lights != drawn_lighting_.panel_lights)
        full_redraw_ = true;
    shown_ = shown;
    drawn_lighting_ = now;
    for (const Panel::Window& window : panel_.windows()) {
        if (!window.visible) continue;
        const host::Box box = panel_.screen_box(window);
        const host::Size design = window.design_size();
        if (design.width <= 0 || design.height <= 0) continue;
        const double sx = static_cast<double>(box.width) / design.width;
        const double sy = static_cast<double>(box.height) / design.height;
        for (const Panel::PlacedGauge& placed : window.gauges) {
            const std::size_t signature = picture_signature(*placed.instance);
            auto [entry, added] = signatures_.try_emplace(placed.instance, signature);
            // A gauge seen for the first time is just recorded: its window has newly become
            // visible, which has already asked for a full redraw. The same covers signatures that
            // went stale while a window was hidden.
            if (added || entry->second == signature) continue;
            entry->second = signature;
            // Goes from window design units to screen units to canvas pixels. With a window at x =
            // 100 drawn at twice its design width, a gauge at x = 30 and 50 wide covers 160 to 260
            // on the screen before fit_ is applied.
            add_dirty(to_pixels(fit_, box.x + placed.box.x * sx, box.y + placed.box.y * sy, placed.box.width * sx,
                                placed.box.height * sy));
        }
    }
}

std::string Cockpit::status_text() const {
    char head[160];
    const bool ended = scenario_ && scenario_time_ > scenario_->duration;
    // Any change in this text repaints the status bar. Time is shown to a tenth of a second, so
    // some ticks leave it unchanged.
    std::snprintf(head, sizeof head, "%.1f s%s  x%g%s | %d fps, %d ticks/s%s",
                  scenario_ ? std::min(scenario_time_, scenario_->duration) : scenario_time_, ended ? " (end)" : "",
                  speed_, paused_ ? "  PAUSED" : "", draws_per_second_, ticks_per_second_, night_ ? " | night" : "");
    std::string text = head;
    if (const auto& hover = mouse_.hover()) {
        text += " | " + hover->gauge->id() + " (" + hover->gauge->module_name() + "!" + hover->gauge->gauge_name() + ")";
        char part[96];
        if (hover->token) {
            std::snprintf(part, sizeof part, " token %u = %g", *hover->token, host_.variables().get(*hover->token));
            text += part;
        }
        if (hover->result.hit) {
            // The event is shown if the rectangle has one; otherwise its index tells which
            // rectangle was hit.
            if (hover->event != 0) std::snprintf(part, sizeof part, " event 0x%X", hover->event);
            else std::snprintf(part, sizeof part, " rect %zu%s", hover->result.rect_index, hover->function ? " (function)" : "");
            text += part;
        }
        if (hover->result.help_id != 0) text += " " + help_text(hover->result.help_id);
    }
    return text;
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* overlay_layout(cairo_t* cr, const std::string& text, double pixel_size) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // An absolute size is in pixels and isn't scaled by the font resolution, so text keeps its
    // proportion to the boxes computed from the same size. The layout copies the description,
    // which is why it can be freed below.
    pango_font_description_set_absolute_size(font, pixel_size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// Works in canvas pixels, so draw() calls it after undoing the panel's scaling. It relies on the
// texts and boxes that draw() has just updated.
void Cockpit::draw_overlay(cairo_t* cr) {
    const double text_size = 12.0 * pixels_per_point_y_;
    if (!overlay_drawn_.empty()) {
        cairo_rectangle(cr, overlay_box_.x, overlay_box_.y, overlay_box_.width, overlay_box_.height);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.72);
        cairo_fill(cr);
        PangoLayout* layout = overlay_layout(cr, overlay_drawn_, text_size);
        cairo_set_source_rgb(cr, 0.85, 0.95, 0.85);
        cairo_move_to(cr, overlay_box_.x + text_size * 0.5, overlay_box_.y + text_size * 0.25);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    if (!tooltip_drawn_.empty()) {
        cairo_rectangle(cr, tooltip_box_.x, tooltip_box_.y, tooltip_box_.width, tooltip_box_.height);
        cairo_set_source_rgb(cr, 1.0, 1.0, 0.88);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        PangoLayout* layout = overlay_layout(cr, tooltip_drawn_, text_size);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // These offsets are half the padding draw() adds to the tool-tip box (0.8 and 0.4 of the
        // text size), which centres the text; change them together.
        cairo_move_to(cr, tooltip_box_.x + text_size * 0.4, tooltip_box_.y + text_size * 0.2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
}

void Cockpit::draw() {
    const double now = seconds_now();
    const int width = canvas_.width();
    const int height = canvas_.height();
    const double text_size = 12.0 * pixels_per_point_y_;

    // The status line along the bottom and the tool-tip beside the cursor:
    // where they were and where they go are drawn anew when they change.
    const std::string overlay = status_ ? status_text() : std::string();
    if (overlay != overlay_drawn_) {
        // Both the old and the new box are marked, so a bar that disappears is painted over by the
        // panel behind it.
        add_dirty(overlay_box_);
        overlay_drawn_ = overlay;
        // Rounded up so the bar covers whole pixels: text of 12 pixels gives a bar of 21.
        const int bar = static_cast<int>(std::ceil(text_size * 1.7));
        overlay_box_ = overlay.empty() ? host::Box{} : host::Box{0, height - bar, width, bar};
        add_dirty(overlay_box_);
    }
    const std::string tip = cursor_pixel_.first >= 0 ? mouse_.tooltip(now) : std::string();
    if (tip != tooltip_drawn_) {
        add_dirty(tooltip_box_);
        tooltip_drawn_ = tip;
        tooltip_box_ = {};  // placed by the cursor below
    }

    cairo_t* cr = cairo_create(canvas_.surface());
    // Zero width means a new tip that has no place yet. It is placed once, so it stays put while
    // the pointer moves and the text remains the same.
    if (!tooltip_drawn_.empty() && tooltip_box_.width == 0) {
        PangoLayout* layout = overlay_layout(cr, tooltip_drawn_, text_size);
        int text_w = 0, text_h = 0;
        pango_layout_get_pixel_size(layout, &text_w, &text_h);
        g_object_unref(layout);
        const int box_w = text_w + static_cast<int>(text_size * 0.8);
        const int box_h = text_h + static_cast<int>(text_size * 0.4);
        int x = cursor_pixel_.first + static_cast<int>(text_size);
        int y = cursor_pixel_.second + static_cast<int>(text_size * 1.6);
        // Keeps the tip inside the window: at width 800, a box 100 wide beside a cursor at 750
        // moves from 762 back to 699. The inner max keeps the upper limit from falling below 0
        // when the tip is larger than the window, which std::clamp doesn't allow.
        x = std::clamp(x, 0, std::max(0, width - box_w - 1));
        y = std::clamp(y, 0, std::max(0, height - box_h - 1));
        tooltip_box_ = {x, y, box_w, box_h};
        add_dirty(tooltip_box_);
    }

    if (full_redraw_) {
        cairo_region_destroy(dirty_.release());
        const cairo_rectangle_int_t all{0, 0, width, height};
        dirty_.reset(cairo_region_create_rectangle(&all));
    }
    const cairo_rectangle_int_t all{0, 0, width, height};
    // Gauges and boxes may reach past the canvas edge, and the pixel copy below must stay within
    // the canvas and the texture.
    cairo_region_intersect_rectangle(dirty_.get(), &all);
    // Nothing changed, so the picture already on the screen is left there and nothing is
    // presented.
    if (cairo_region_is_empty(dirty_.get())) {
        cairo_destroy(cr);
        return;
    }
    for (int i = 0; i < cairo_region_num_rectangles(dirty_.get()); ++i) {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(dirty_.get(), i, &rect);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    }
    // Every window is drawn in full below, but the clip limits the effect to the changed
    // rectangles. The background must be repainted there first, or moved parts would leave traces.
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.03);  // what lies around the panel
    cairo_paint(cr);
    cairo_save(cr);
    cairo_translate(cr, fit_.x, fit_.y);
    cairo_scale(cr, fit_.scale, fit_.scale);
    const Lighting light = lighting();
    for (const Panel::Window& window : panel_.windows()) {
        if (!window.visible) continue;
        const host::Box box = panel_.screen_box(window);
        const host::Size design = window.design_size();
        if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) continue;
        cairo_save(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, static_cast<double>(box.width) / design.width, static_cast<double>(box.height) / design.height);
        panel_.draw_window(cr, renderer_, window, light);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    draw_overlay(cr);
    cairo_destroy(cr);
    // Cairo must finish any pending drawing before the pixels are read directly.
    cairo_surface_flush(canvas_.surface());

    cairo_rectangle_int_t extents;
    // Copies the one rectangle around all changes. Unchanged pixels inside it are still correct on
    // the canvas, so copying them again does no harm.
    cairo_region_get_extents(dirty_.get(), &extents);
    const SDL_Rect rect{extents.x, extents.y, extents.width, extents.height};
    const int stride = cairo_image_surface_get_stride(canvas_.surface());
    // Address of the rectangle's first pixel, at 4 bytes each: with a stride of 3200, x = 10 and y
    // = 2 start at byte 6440.
    const unsigned char* pixels = cairo_image_surface_get_data(canvas_.surface()) + extents.y * stride + extents.x * 4;
    video().UpdateTexture(texture_.get(), &rect, pixels, stride);
    cairo_region_destroy(dirty_.release());
    dirty_.reset(cairo_region_create());
    full_redraw_ = false;

    // The back buffer's contents aren't kept after a present, so the whole texture is drawn each
    // time even if little of it changed.
    video().RenderClear(renderer_sdl_.get());
    video().RenderCopy(renderer_sdl_.get(), texture_.get(), nullptr, nullptr);
    video().RenderPresent(renderer_sdl_.get());
    ++draws_this_second_;
}

void Cockpit::screenshot() {
    ++screenshots_;
    char name[32];
    std::snprintf(name, sizeof name, "cockpit-%04d.png", screenshots_);
    const std::filesystem::path path = options_.screenshot_dir / name;
    // Written under a temporary name and then renamed, so anyone watching the folder never finds a
    // half-written PNG under the final name. Numbering starts at 1 for each cockpit, so files from
    // an earlier run are replaced.
    const std::filesystem::path partial = options_.screenshot_dir / (std::string(name) + ".part");
    try {
        canvas_.write_png(partial);
        std::filesystem::rename(partial, path);
        out_ << "screenshot: " << path.string() << std::endl;
    } catch (const std::exception& error) {
        err_ << "panelhost: " << error.what() << std::endl;
    }
}

int Cockpit::run() {
    open_window();
    double now = seconds_now();
    next_tick_ = now;
    second_started_ = now;
    SDL_DisplayMode mode{};
    // Some displays report a refresh rate of 0 when it is unknown; 60 is assumed then.
    const int refresh = video().GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const double display_interval = 1.0 / refresh;
    double next_display = now;
    while (running_) {
        now = seconds_now();
        double wake = next_display;
        if (!paused_) wake = std::min(wake, next_tick_);
        // Sleeps until the next tick or redraw, or until an event arrives. An overdue deadline
        // gives 0, and the upper limit of 100 ms keeps the loop turning.
        const int wait_ms = static_cast<int>(std::clamp((wake - now) * 1000.0, 0.0, 100.0));
        SDL_Event event;
        if (video().WaitEventTimeout(&event, wait_ms)) {
            handle(event, seconds_now());
            while (video().PollEvent(&event)) handle(event, seconds_now());
        }
        now = seconds_now();
        if (!paused_) {
            int ran = 0;
            // At most four ticks a pass, so that a slow host still gets its events handled and its
            // picture drawn.
            while (now >= next_tick_ && ran < 4 && running_) {
                tick();
                ++ran;
                // Steps from the planned time rather than from now, so small delays don't add up.
                // At speed 1 a tick is due about every 55.6 ms, at speed 2 every 27.8 ms.
                next_tick_ += 1.0 / (ticks_per_second * speed_);
            }
            if (now >= next_tick_) next_tick_ = now;  // too slow to keep up: carry on from here
        }
        // Outside the pause check, so the mouse logic keeps getting the time while the ticks stand
        // still.
        mouse_.tick(now);
        mouse_.refresh();
        if (now - second_started_ >= 1.0) {
            draws_per_second_ = draws_this_second_;
            ticks_per_second_ = ticks_this_second_;
            draws_this_second_ = ticks_this_second_ = 0;
            second_started_ = now;
        }
        // Shapes outside the range become the arrow or the hand, which also keeps the index within
        // cursors_.
        const std::int32_t shape = std::clamp<std::int32_t>(mouse_.cursor(), host::cursor::normal, host::cursor::hand);
        if (shape != cursor_shape_ && cursors_[shape]) {
            video().SetCursor(cursors_[shape].get());
            cursor_shape_ = shape;
        }
        // A wanted screenshot forces a draw ahead of time, so the file shows the present state and
        // not the last refresh.
        if (now >= next_display || screenshot_wanted_) {
            collect_changes();
            draw();
            // Counted from now, so missed refreshes are dropped instead of being made up.
            next_display = now + display_interval;
            if (!announced_) {
                // Printed after the first draw, so a program waiting for this line can count on a
                // picture being there.
                out_ << "cockpit: ready" << std::endl;
                announced_ = true;
            }
            if (screenshot_wanted_ && !screenshot_after_tick_) {
                screenshot();
                screenshot_wanted_ = false;
            }
        }
    }
    return 0;
}

}  // namespace

int run_cockpit(PanelHost& host, const CockpitOptions& options, std::ostream& out, std::ostream& err) {
    // The cockpit is fully built before run() starts, so if opening the window throws, its
    // destructor still releases whatever had been created.
    Cockpit cockpit(host, options, out, err);
    return cockpit.run();
}

}  // namespace panelhost
