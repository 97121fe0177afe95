// What the interactive cockpit window does with the user's mouse and keys,
// apart from the window itself: fitting the panel to the window, the key map,
// hold-to-repeat timing and the mouse as the simulator delivers it to the
// gauges of a panel. Times are seconds on any steady clock the caller keeps.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/render/panel_config.h"

namespace panelhost {

// ---------------------------------------------------------------------------
// Fitting the screen (design units) into the window (pixels): the panel keeps
// its aspect and is centred; window pixel = design point x scale + offset.
struct Fit {
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
};
Fit fit_to_window(host::Size screen, int width, int height);
// A window pixel as a point on the screen (design units).
struct DesignPoint {
    double x = 0.0;
    double y = 0.0;
};
DesignPoint to_design(const Fit& fit, double pixel_x, double pixel_y);
// Where a box of design units lands in window pixels (rounded outwards).
host::Box to_pixels(const Fit& fit, double x, double y, double width, double height);

// ---------------------------------------------------------------------------
// Keys, as the simulator has them where it has one: shift+1..9 opens and
// closes the panel windows by index, shift+L the panel lights, P pauses,
// ctrl+; restarts, shift+Z the status line.
enum class Command {
    toggle_window,  // `window_index` (0 for shift+1)
    night,          // N: day / night
    panel_lights,   // shift+L
    screenshot,     // F12, Print Screen
    pause,          // P
    restart,        // ctrl+; or R
    faster,         // + (the speed factor doubles)
    slower,         // - (halves)
    status,         // shift+Z
    quit,           // ctrl+Q, Escape
};
struct KeyCommand {
    Command command = Command::quit;
    int window_index = 0;
};
std::optional<KeyCommand> key_command(SDL_Keycode key, std::uint16_t modifiers);

// The speed factors + and - step through.
inline constexpr double slowest_speed = 0.25;
inline constexpr double fastest_speed = 16.0;
double faster(double speed);
double slower(double speed);

// ---------------------------------------------------------------------------
// Hold-to-repeat: a press on a rectangle that asks for it (down_repeat) is
// repeated after `first_repeat` and then every `repeat_interval` while the
// button stays down.
inline constexpr double first_repeat = 0.5;
inline constexpr double repeat_interval = 0.1;
// At most this many repeats at once after a stall.
inline constexpr int most_repeats_at_once = 3;

class RepeatClock {
public:
    void start(double now) { next_ = now + first_repeat; }
    void stop() { next_.reset(); }
    bool running() const { return next_.has_value(); }
    // How many repeats fall due by `now` (they are then counted as done).
    int due(double now);

private:
    std::optional<double> next_;
};

// Tool-tips show after the cursor has rested this long on one rectangle.
inline constexpr double tooltip_delay = 0.5;

// ---------------------------------------------------------------------------
// Where a point of the screen lands: the topmost visible window holding it
// and, if any, the gauge there, with the point in the gauge's own pixels.
struct Spot {
    Panel::Window* window = nullptr;
    GaugeInstance* gauge = nullptr;
    int x = 0;  // gauge pixels
    int y = 0;
};
std::optional<Spot> spot_at(Panel& panel, DesignPoint point);

// The gauge's pixel point for a screen point, whether or not it lies on the
// gauge; none when the gauge is on no visible window.
std::optional<std::pair<int, int>> gauge_point(Panel& panel, const GaugeInstance& gauge, DesignPoint point);

// The token of the topmost element under a gauge point (icons, sliders,
// strings and static images with a source), or none.
std::optional<host::TokenId> token_at(const GaugeInstance& gauge, int x, int y);

enum class Button { left, right };

// What is under the cursor, for the status line, cursor and tool-tip.
struct Hover {
    GaugeInstance* gauge = nullptr;
    MouseResult result;
    host::EventId event = 0;        // the rectangle's key event, 0 for none
    bool function = false;          // the rectangle calls a function
    std::optional<host::TokenId> token;
};

// The mouse on a panel as the simulator delivers it: a left press sends the
// left-click flag where it lands; moves while the left button is down send
// the drag flag to the rectangle the press landed on, and the release the
// release flag to the rectangle that takes it there (points are held inside
// those rectangles, so a lever dragged past its end stays at its end); a
// right press sends the right-click flag; moves with no button down go to
// rectangles that take cursor moves; a press on a rectangle that asks for it
// repeats while held.
class PanelMouse {
public:
    PanelMouse(PanelHost& host, Panel& panel) : host_(host), panel_(panel) {}

    void press(Button button, DesignPoint point, double now);
    void release(Button button, DesignPoint point, double now);
    void move(DesignPoint point, double now);
    // The cursor left the window.
    void leave();
    // Sends the repeats that fell due.
    void tick(double now);
    // Takes what is under the cursor anew (after frames: tool-tip values change).
    void refresh();

    const std::optional<Hover>& hover() const { return hover_; }
    // The cursor shape (host::cursor values) for the point under the cursor.
    std::int32_t cursor() const { return hover_ ? hover_->result.cursor : host::cursor::none; }
    // The tool-tip to show now: the rectangle's text, or its help id; empty
    // before the delay has passed or after a press.
    std::string tooltip(double now) const;
    bool left_down() const { return held_.has_value(); }

private:
    struct Held {
        GaugeInstance* gauge = nullptr;
        std::optional<host::Box> drag_box;     // gauge pixels
        std::optional<host::Box> release_box;
        int x = 0;
        int y = 0;
    };
    void update_hover(DesignPoint point, double now);
    bool still_shown(const GaugeInstance* gauge) const;

    PanelHost& host_;
    Panel& panel_;
    std::optional<Held> held_;
    RepeatClock repeat_;
    std::optional<Hover> hover_;
    double resting_since_ = 0.0;
    bool tooltip_dismissed_ = false;
};

// The text of a help id in tool-tips and the status line: "help 0xAB13".
std::string help_text(std::uint32_t help_id);

}  // namespace panelhost
