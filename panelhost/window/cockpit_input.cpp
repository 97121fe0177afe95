/*
 * Maps window pixels to screen points, keys to commands, and screen points to gauge pixels, and
 * from these delivers mouse actions to the host. A point goes through the topmost visible panel
 * window that holds it to the topmost gauge there. A left press is kept with its gauge and the
 * boxes found at that moment, so later drags, repeats and the release go to that gauge wherever
 * the cursor has gone. Moves, and the release that ends a press, also renew the hover state, which
 * supplies the tool-tip. Times come from the caller and must share one clock, and held presses
 * repeat only through tick.
 */
#include "panelhost/window/cockpit_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panelhost/core/mouse_tree.h"
#include "panelhost/render/renderer.h"

namespace panelhost {

// ---------------------------------------------------------------------------
// Fitting

Fit fit_to_window(host::Size screen, int width, int height) {
    Fit fit;
    // An empty screen or window keeps the default scale of 1, so to_design has no zero to divide
    // by.
    if (screen.width <= 0 || screen.height <= 0 || width <= 0 || height <= 0) return fit;
    // The smaller ratio lets both sides fit. A 1000 x 500 screen in a 1200 x 1000 window has
    // ratios 1.2 and 2, so the scale is 1.2, x is 0 and y is (1000 - 600) / 2 = 200.
    fit.scale = std::min(static_cast<double>(width) / screen.width, static_cast<double>(height) / screen.height);
    fit.x = (width - screen.width * fit.scale) / 2.0;
    fit.y = (height - screen.height * fit.scale) / 2.0;
    return fit;
}

// Inverse of the fit. Pixels in the margins give points outside the screen, negative on the left
// and top.
DesignPoint to_design(const Fit& fit, double pixel_x, double pixel_y) {
    return {(pixel_x - fit.x) / fit.scale, (pixel_y - fit.y) / fit.scale};
}

host::Box to_pixels(const Fit& fit, double x, double y, double width, double height) {
    const double left = std::floor(x * fit.scale + fit.x);
    const double top = std::floor(y * fit.scale + fit.y);
    // The far edge is rounded, not the width, so partly covered pixels count: x 10, width 5 at
    // scale 1.5 without offset spans 15 to 22.5 and gives left 15, width 8. Neighbouring boxes may
    // therefore share a pixel.
    const double right = std::ceil((x + width) * fit.scale + fit.x);
    const double bottom = std::ceil((y + height) * fit.scale + fit.y);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// ---------------------------------------------------------------------------
// Keys

std::optional<KeyCommand> key_command(SDL_Keycode key, std::uint16_t modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // SDL gives the keycode without shift applied, so shift+3 arrives as SDLK_3 and yields index
    // 2. The index is not checked here against the windows the panel has.
    if (shift && !ctrl && key >= SDLK_1 && key <= SDLK_9)
        return KeyCommand{Command::toggle_window, static_cast<int>(key - SDLK_1)};
    // Every ctrl combination ends in this block, so ctrl+P does not pause and ctrl+shift+1 toggles
    // no window.
    if (ctrl) {
        if (key == SDLK_q) return KeyCommand{Command::quit};
        if (key == SDLK_SEMICOLON) return KeyCommand{Command::restart};
        return std::nullopt;
    }
    switch (key) {
        case SDLK_l: return shift ? std::optional(KeyCommand{Command::panel_lights}) : std::nullopt;
        case SDLK_z: return shift ? std::optional(KeyCommand{Command::status}) : std::nullopt;
        case SDLK_n: return KeyCommand{Command::night};
        case SDLK_F12:
        case SDLK_PRINTSCREEN: return KeyCommand{Command::screenshot};
        case SDLK_p:
        case SDLK_PAUSE: return KeyCommand{Command::pause};
        case SDLK_r: return KeyCommand{Command::restart};
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return KeyCommand{Command::faster};
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return KeyCommand{Command::slower};
        case SDLK_ESCAPE: return KeyCommand{Command::quit};
        default: return std::nullopt;
    }
}

// Doubling from 0.25 reaches 16 in six steps, all exact in binary, so stepping back down lands on
// 1 again.
double faster(double speed) { return std::min(fastest_speed, speed * 2.0); }
double slower(double speed) { return std::max(slowest_speed, speed / 2.0); }

// ---------------------------------------------------------------------------
// Hold-to-repeat

int RepeatClock::due(double now) {
    if (!next_) return 0;
    int count = 0;
    // Each repeat is timed from the one before, not from the call, so uneven ticks do not stretch
    // the interval. Started at 10.0, a call at 10.75 counts 10.5, 10.6 and 10.7, and leaves 10.8
    // as next.
    while (*next_ <= now) {
        *next_ += repeat_interval;
        ++count;
    }
    // After a stall the clock starts again from now rather than catching up.
    if (count > most_repeats_at_once) {
        next_ = now + repeat_interval;
        count = most_repeats_at_once;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Where a point lands

namespace {

// A screen point in a window's design units, or none outside it.
std::optional<DesignPoint> in_window(const Panel& panel, const Panel::Window& window, DesignPoint point,
                                     bool inside_only) {
    const host::Box box = panel.screen_box(window);
    const host::Size design = window.design_size();
    // Both sizes are needed: the box is divided by below, and an empty design would collapse all
    // points to one.
    if (box.width <= 0 || box.height <= 0 || design.width <= 0 || design.height <= 0) return std::nullopt;
    // The right and bottom edges are excluded, so windows side by side do not both claim their
    // common edge. Without inside_only the mapping simply continues past the edges, which drags
    // rely on.
    if (inside_only &&
        (point.x < box.x || point.y < box.y || point.x >= box.x + box.width || point.y >= box.y + box.height))
        return std::nullopt;
    return DesignPoint{(point.x - box.x) * design.width / box.width, (point.y - box.y) * design.height / box.height};
}

std::pair<int, int> in_gauge(const Panel::PlacedGauge& placed, DesignPoint local) {
    const host::Size own = gauge_pixel_size(*placed.instance);
    const double x = placed.box.width > 0 ? (local.x - placed.box.x) * own.width / placed.box.width : 0.0;
    const double y = placed.box.height > 0 ? (local.y - placed.box.y) * own.height / placed.box.height : 0.0;
    // floor keeps points just left of or above the gauge negative; a plain cast would turn -0.5
    // into 0, a pixel on the gauge.
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

bool contains(host::Box box, double x, double y) {
    return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
}

// The last pixel held is start + length - 1: with start 20 and length 10, 35 becomes 29 and 5
// becomes 20. A length below 1 counts as 1, since std::clamp needs its bounds in order.
int hold_inside(int value, int start, int length) { return std::clamp(value, start, start + std::max(length, 1) - 1); }

}  // namespace

std::optional<Spot> spot_at(Panel& panel, DesignPoint point) {
    auto& windows = panel.windows();
    // Later windows and gauges lie on top, hence both walks run backwards.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!window->visible) continue;
        const auto local = in_window(panel, *window, point, true);
        if (!local) continue;
        Spot spot;
        spot.window = &*window;
        for (auto placed = window->gauges.rbegin(); placed != window->gauges.rend(); ++placed) {
            if (!contains(placed->box, local->x, local->y)) continue;
            const auto [x, y] = in_gauge(*placed, *local);
            spot.gauge = placed->instance;
            spot.x = x;
            spot.y = y;
            break;
        }
        // Returned even without a gauge: the window still covers whatever lies beneath it.
        return spot;
    }
    return std::nullopt;
}

// The result may be negative or beyond the gauge's size, so callers clamp it with hold_inside.
std::optional<std::pair<int, int>> gauge_point(Panel& panel, const GaugeInstance& gauge, DesignPoint point) {
    for (const Panel::Window& window : panel.windows()) {
        if (!window.visible) continue;
        for (const Panel::PlacedGauge& placed : window.gauges) {
            if (placed.instance != &gauge) continue;
            const auto local = in_window(panel, window, point, false);
            if (!local) return std::nullopt;
            return in_gauge(placed, *local);
        }
    }
    return std::nullopt;
}

std::optional<host::TokenId> token_at(const GaugeInstance& gauge, int x, int y) {
    const auto& elements = gauge.elements();
    const auto& states = gauge.states();
    // Walks from the last element, the topmost, over the indices both lists have. The test comes
    // before the decrement, so the unsigned index stops at 0 without wrapping.
    for (std::size_t i = std::min(elements.size(), states.size()); i-- > 0;) {
        const host::ElementHeader* element = elements[i];
        const ElementState& state = states[i];
        if (element == nullptr || state.hidden || state.source_ids.empty()) continue;
        host::Box box{element->position.x, element->position.y, element->image_size.width, element->image_size.height};
        switch (element->kind) {
            case host::ElementKind::string: {
                const auto& string = *reinterpret_cast<const host::StringElement*>(element);
                box.width = string.size.width;
                box.height = string.size.height;
                break;
            }
            case host::ElementKind::slider:
                // Converting NaN or infinity to int is undefined, so such a slider is passed over.
                if (!std::isfinite(state.offset_x) || !std::isfinite(state.offset_y)) continue;
                box.x += static_cast<int>(state.offset_x);
                box.y += static_cast<int>(state.offset_y);
                break;
            case host::ElementKind::static_image:
            case host::ElementKind::icon:
                break;
            default:
                continue;
        }
        if (!contains(box, x, y)) continue;
        // Zero ids are skipped; an element with nothing but zeros lets the search go on to the
        // elements beneath.
        for (host::TokenId id : state.source_ids)
            if (id != 0) return id;
    }
    return std::nullopt;
}

std::string help_text(std::uint32_t help_id) {
    char text[32];
    std::snprintf(text, sizeof text, "help 0x%X", help_id);
    return text;
}

// ---------------------------------------------------------------------------
// The mouse

namespace {

// The box (gauge pixels) of the innermost rectangle at a point that takes an action.
std::optional<host::Box> taking_box(const GaugeInstance& gauge, int x, int y, std::uint32_t action) {
    const host::MouseRect* rects = gauge.mouse_rects();
    const std::vector<MouseNode> nodes = build_mouse_tree(rects, gauge.pixel_size());
    const auto hit = hit_test(nodes, rects, x, y, action);
    if (!hit) return std::nullopt;
    return nodes[*hit].box;
}

bool asks_for_repeat(const GaugeInstance& gauge, int x, int y) {
    const host::MouseRect* rects = gauge.mouse_rects();
    const std::vector<MouseNode> nodes = build_mouse_tree(rects, gauge.pixel_size());
    const auto hit = hit_test(nodes, rects, x, y, host::mouse_flags::left_click);
    // The hit is an index into the nodes, and the node's own index leads back to the gauge's
    // rectangle.
    return hit && (rects[nodes[*hit].index].flags & host::mouse_flags::down_repeat) != 0;
}

}  // namespace

// Held and hover state keep gauge pointers between calls; this is checked before they are used
// again.
bool PanelMouse::still_shown(const GaugeInstance* gauge) const {
    for (const Panel::Window& window : panel_.windows())
        if (window.visible)
            for (const Panel::PlacedGauge& placed : window.gauges)
                if (placed.instance == gauge) return true;
    return false;
}

void PanelMouse::press(Button button, DesignPoint point, double now) {
    tooltip_dismissed_ = true;
    const auto spot = spot_at(panel_, point);
    if (!spot || spot->gauge == nullptr) return;
    GaugeInstance& gauge = *spot->gauge;
    if (button == Button::right) {
        host_.mouse(gauge, spot->x, spot->y, host::mouse_flags::right_click);
        return;
    }
    // The boxes are taken before the click is sent, so they describe the rectangles as they were
    // when pressed. The press is held even if neither box exists.
    held_ = Held{.gauge = &gauge,
                 .drag_box = taking_box(gauge, spot->x, spot->y, host::mouse_flags::left_drag),
                 .release_box = taking_box(gauge, spot->x, spot->y, host::mouse_flags::left_release),
                 .x = spot->x,
                 .y = spot->y};
    const bool repeats = asks_for_repeat(gauge, spot->x, spot->y);
    host_.mouse(gauge, spot->x, spot->y, host::mouse_flags::left_click);
    if (repeats) repeat_.start(now);
}

void PanelMouse::release(Button button, DesignPoint point, double now) {
    if (button != Button::left || !held_) return;
    // The press is copied and cleared before the host is called, so left_down is already false and
    // no repeat is pending while the release is handled.
    const Held held = *held_;
    held_.reset();
    repeat_.stop();
    if (held.release_box && still_shown(held.gauge)) {
        // The press point stands in when the cursor cannot be mapped to the gauge.
        const auto at = gauge_point(panel_, *held.gauge, point).value_or(std::make_pair(held.x, held.y));
        host_.mouse(*held.gauge, hold_inside(at.first, held.release_box->x, held.release_box->width),
                    hold_inside(at.second, held.release_box->y, held.release_box->height),
                    host::mouse_flags::left_release);
    }
    update_hover(point, now);
}

void PanelMouse::move(DesignPoint point, double now) {
    if (held_ && !still_shown(held_->gauge)) {
        held_.reset();
        repeat_.stop();
    }
    if (held_) {
        if (const auto at = gauge_point(panel_, *held_->gauge, point)) {
            // The press point follows the cursor only while it stays on the
            // pressed rectangle, so repeats stay where the press was.
            if (held_->drag_box) {
                host_.mouse(*held_->gauge, hold_inside(at->first, held_->drag_box->x, held_->drag_box->width),
                            hold_inside(at->second, held_->drag_box->y, held_->drag_box->height),
                            host::mouse_flags::left_drag);
            }
        }
    }
    update_hover(point, now);
}

void PanelMouse::leave() {
    // Only the hover goes; a held press stays, so dragging and repeating continue outside the
    // window.
    hover_.reset();
    tooltip_dismissed_ = false;
}

void PanelMouse::tick(double now) {
    if (!held_) return;
    if (!still_shown(held_->gauge)) {
        held_.reset();
        repeat_.stop();
        return;
    }
    // Repeats go to the point of the press, not to where the cursor is now.
    for (int n = repeat_.due(now); n > 0; --n) host_.mouse(*held_->gauge, held_->x, held_->y, host::mouse_flags::left_click);
}

void PanelMouse::refresh() {
    if (!hover_) return;
    if (!still_shown(hover_->gauge)) {
        hover_.reset();
        return;
    }
    // Without a new result the last one stays. The resting time is untouched, so a changing
    // tool-tip text does not restart the delay.
    if (const auto result = host_.under_cursor(*hover_->gauge)) hover_->result = *result;
}

void PanelMouse::update_hover(DesignPoint point, double now) {
    const auto spot = spot_at(panel_, point);
    std::optional<Hover> next;
    if (spot && spot->gauge != nullptr) {
        Hover hover;
        hover.gauge = spot->gauge;
        hover.result = host_.hover(*spot->gauge, spot->x, spot->y);
        // rect_index is used only after a hit; the token below is looked up either way.
        if (hover.result.hit) {
            const host::MouseRect& rect = spot->gauge->mouse_rects()[hover.result.rect_index];
            hover.event = rect.event;
            hover.function = rect.function != nullptr;
        }
        hover.token = token_at(*spot->gauge, spot->x, spot->y);
        next = hover;
    }
    // Identifies the place under the cursor by gauge, rectangle and help id, leaving out text and
    // cursor shape. Moving within one rectangle thus keeps the delay running, and a tool-tip
    // dismissed by a press stays away until the place changes.
    const auto place = [](const std::optional<Hover>& h) {
        return h ? std::make_tuple(h->gauge, h->result.hit, h->result.rect_index, h->result.help_id)
                 : std::make_tuple(static_cast<GaugeInstance*>(nullptr), false, std::size_t{0}, std::uint32_t{0});
    };
    if (place(next) != place(hover_)) {
        resting_since_ = now;
        tooltip_dismissed_ = false;
    }
    hover_ = next;
}

std::string PanelMouse::tooltip(double now) const {
    if (!hover_ || tooltip_dismissed_ || held_ || now - resting_since_ < tooltip_delay) return {};
    if (!hover_->result.tooltip.empty()) return hover_->result.tooltip;
    if (hover_->result.help_id != 0) return help_text(hover_->result.help_id);
    return {};
}

}  // namespace panelhost
