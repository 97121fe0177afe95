/*
 * Builds a JSON snapshot of the host, nesting gauges, their elements and what was drawn into them,
 * followed by the logs of key events, sounds and window requests. dump_host calls dump_instance
 * for each selected gauge, which calls dump_element for each element. The ordered JSON type keeps
 * keys in insertion order, so moving an assignment changes the layout of the output. Some keys
 * appear only when there is something to report, while others are present with null or an empty
 * array.
 */
#include "panelhost/bench/dump.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace panelhost {

namespace {

using json = nlohmann::ordered_json;

// JSON has no NaN or infinity: they are reported as null.
json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

// The switch has no default, so a compiler can warn when an enumerator is added. A value outside
// the enumeration still gets a name.
const char* mouse_kind_name(host::MouseRectKind kind) {
    switch (kind) {
        case host::MouseRectKind::end: return "end";
        case host::MouseRectKind::parent: return "parent";
        case host::MouseRectKind::child: return "child";
        case host::MouseRectKind::end_of_parent: return "end_of_parent";
        case host::MouseRectKind::tool_tip: return "tool_tip";
    }
    return "unknown";
}

const char* window_action_name(WindowAction action) {
    switch (action) {
        case WindowAction::open: return "open";
        case WindowAction::close: return "close";
        case WindowAction::toggle: return "toggle";
    }
    return "unknown";
}

// What a gauge drew into an element's drawing context: how many drawing
// calls so far, and its pixels by colour (each channel counted as on from
// half brightness; pixels less than half opaque are "clear").
json drawing(const platform::drawing::DrawingContext& context) {
    // A visible pixel lands at 1 + 4 for red + 2 for green + 1 for blue, so yellow is slot 7 and
    // white slot 8.
    std::uint64_t counts[9] = {};  // clear, then (red, green, blue) on/off as bits 4, 2, 1
    for (std::uint32_t y = 0; y < context.height; ++y) {
        // Rows are stepped by stride because they may be padded beyond width times 4. Widening
        // first keeps the product from wrapping at 32 bits.
        const unsigned char* row = context.pixels + static_cast<std::size_t>(y) * context.stride;
        for (std::uint32_t x = 0; x < context.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, sizeof pixel);
            const std::uint32_t alpha = pixel >> 24;
            // Must precede the channel tests: at alpha 0 each channel would satisfy 0 >= 0, and an
            // empty pixel would count as white.
            if (alpha < 128) {
                ++counts[0];
                continue;
            }
            // Premultiplied: a channel is on when it is at least half the alpha.
            const bool red = ((pixel >> 16) & 0xFF) * 2 >= alpha;
            // At alpha 200, a stored green of 100 counts as on and 99 as off.
            const bool green = ((pixel >> 8) & 0xFF) * 2 >= alpha;
            const bool blue = (pixel & 0xFF) * 2 >= alpha;
            ++counts[1 + (red ? 4 : 0) + (green ? 2 : 0) + (blue ? 1 : 0)];
        }
    }
    // The order must follow the slot formula above, since names and counts are paired by index.
    const char* names[] = {"clear", "black", "blue", "green", "cyan", "red", "magenta", "yellow", "white"};
    json pixels;
    for (std::size_t i = 0; i < std::size(names); ++i) pixels[names[i]] = counts[i];
    return {{"size", {context.width, context.height}},
            {"operations", context.operations},
            {"drawn", context.operations > 0},
            {"pixels", pixels}};
}

json mouse_result(const MouseResult& result) {
    json out{{"help_id", result.help_id}, {"cursor", result.cursor}};
    // Null separates a miss from a hit on rectangle 0.
    out["rect"] = result.hit ? json(result.rect_index) : json(nullptr);
    out["tooltip"] = result.tooltip;
    return out;
}

}  // namespace

std::string hex(std::uint32_t value) {
    // The longest result, 0xFFFFFFFF, takes 11 bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

const char* kind_name(host::ElementKind kind) {
    switch (kind) {
        case host::ElementKind::static_image: return "static";
        case host::ElementKind::needle: return "needle";
        case host::ElementKind::string: return "string";
        case host::ElementKind::slider: return "slider";
        case host::ElementKind::icon: return "icon";
        case host::ElementKind::moving_image: return "moving_image";
        case host::ElementKind::sprite: return "sprite";
    }
    return "unknown";
}

// The index must be valid for the instance, since it selects both the host's computed state and
// the gauge's own element structure. Position, font, text colour and maximum length come from the
// element, most other values from the state.
json dump_element(const GaugeInstance& instance, std::size_t index) {
    const ElementState& state = instance.state(index);
    const host::ElementHeader& element = *instance.elements()[index];
    json out{
        {"index", index},
        {"depth", state.depth},
        {"kind", kind_name(state.kind)},
        {"image_id", state.image_id},
        {"position", {element.position.x, element.position.y}},
        {"flags", hex(state.image_flags)},
        {"hidden", state.hidden},
        {"lit", state.lit},
    };
    json sources = json::array();
    // The two vectors run in parallel: each source id needs a value at the same index.
    for (std::size_t i = 0; i < state.source_ids.size(); ++i)
        sources.push_back({{"token", state.source_ids[i]}, {"value", number(state.source_values[i])}});
    out["sources"] = std::move(sources);
    json values = json::array();
    for (double value : state.values) values.push_back(number(value));
    out["values"] = std::move(values);
    out["callbacks"] = state.has_callback;
    // Adds the keys that make sense for one kind only; static images and icons get none.
    switch (state.kind) {
        case host::ElementKind::needle:
            out["angle"] = number(state.angle);
            break;
        case host::ElementKind::slider:
        case host::ElementKind::moving_image:
            out["offset"] = {number(state.offset_x), number(state.offset_y)};
            break;
        case host::ElementKind::sprite:
            out["offset"] = {number(state.offset_x), number(state.offset_y)};
            out["rotation"] = number(state.rotation);
            break;
        case host::ElementKind::string: {
            // Valid only because the kind has just been found to be string; for another kind this
            // would read past or misread the structure.
            const auto& string = reinterpret_cast<const host::StringElement&>(element);
            out["text"] = state.text;
            // The length is bounded by the field, so a font name that fills it without a
            // terminator is not read beyond its end.
            out["font"] = std::string(string.font, strnlen(string.font, sizeof string.font));
            out["text_colour"] = hex(string.text_colour);
            out["max_length"] = string.max_length;
            break;
        }
        default:
            break;
    }
    // The key is present even when no image was drawn, unlike "drawing", which appears only for an
    // element with a drawing context.
    out["image"] = state.image_drawn ? json(*state.image_drawn) : json(nullptr);
    if (const platform::drawing::DrawingContext* context = drawing_context(element)) out["drawing"] = drawing(*context);
    return out;
}

json dump_instance(PanelHost& host, GaugeInstance& instance) {
    const host::GaugeHeader& header = instance.header();
    json out{
        {"instance", instance.id()},
        {"module", instance.module_name()},
        {"gauge", instance.gauge_name()},
        {"parameters", instance.parameters()},
        {"version", header.version},
        {"size_mm", header.size_mm},
        {"user_word", header.user_word},
    };
    json elements = json::array();
    for (std::size_t i = 0; i < instance.elements().size(); ++i) elements.push_back(dump_element(instance, i));
    out["elements"] = std::move(elements);
    json mouse = json::array();
    // A gauge without mouse rectangles still gets an empty "mouse" array.
    if (const host::MouseRect* rects = instance.mouse_rects()) {
        // The list carries no length and runs up to its end record, which is dumped too. The test
        // comes after the append, so a list lacking that record stops after index 4097, that is
        // after 4098 records.
        for (std::size_t i = 0;; ++i) {
            const host::MouseRect& rect = rects[i];
            json record{{"index", i}, {"kind", mouse_kind_name(rect.kind)}};
            if (rect.kind == host::MouseRectKind::parent || rect.kind == host::MouseRectKind::child) {
                record["box"] = {rect.box.x, rect.box.y, rect.box.width, rect.box.height};
                record["cursor"] = rect.cursor;
                record["flags"] = hex(rect.flags);
                record["event"] = rect.event;
                // Only the presence of a callback is reported, because its address can differ from
                // run to run.
                record["function"] = rect.function != nullptr;
            }
            if (rect.kind != host::MouseRectKind::end && rect.kind != host::MouseRectKind::end_of_parent)
                record["help_id"] = rect.help_id;
            // A null text must not be turned into a JSON string, so the key is left out.
            if (rect.tooltip_text) record["tooltip_text"] = rect.tooltip_text;
            mouse.push_back(std::move(record));
            if (rect.kind == host::MouseRectKind::end || i > 4096) break;
        }
    }
    out["mouse"] = std::move(mouse);
    // Left out when the host returns no result for this instance.
    if (auto under = host.under_cursor(instance)) out["under_cursor"] = mouse_result(*under);
    if (!instance.missing_images.empty()) out["missing_images"] = instance.missing_images;
    return out;
}

json dump_host(PanelHost& host, const std::vector<std::string>& only) {
    json out{{"frame", host.frame()}};
    json gauges = json::array();
    for (auto& instance : host.instances()) {
        // An empty selection means all gauges. An id that matches no instance adds nothing and
        // raises no error, and the output follows the host's order, not that of the selection.
        if (!only.empty() && std::find(only.begin(), only.end(), instance->id()) == only.end()) continue;
        gauges.push_back(dump_instance(host, *instance));
    }
    out["gauges"] = std::move(gauges);
    // The three logs start as arrays, so a quiet run shows [] and not null.
    json events = json::array();
    for (const KeyEvent& event : host.key_events())
        events.push_back({{"id", event.id}, {"hex", hex(event.id)}, {"value", event.value}, {"frame", event.frame}, {"seq", event.sequence}});
    out["key_events"] = std::move(events);
    json sounds = json::array();
    for (const SoundRecord& sound : host.sounds())
        sounds.push_back({{"gauge", sound.gauge}, {"wave", sound.wave_id}, {"frame", sound.frame}, {"seq", sound.sequence}});
    out["sounds"] = std::move(sounds);
    json windows = json::array();
    for (const WindowRequest& request : host.window_requests())
        windows.push_back({{"action", window_action_name(request.action)}, {"ident", request.ident},
                           {"frame", request.frame}, {"gauge", request.gauge}, {"seq", request.sequence}});
    out["windows"] = std::move(windows);
    // Only when a log overflowed between two dumps.
    if (host.dropped_key_events() > 0) out["key_events_dropped"] = host.dropped_key_events();
    if (host.dropped_sounds() > 0) out["sounds_dropped"] = host.dropped_sounds();
    if (host.dropped_window_requests() > 0) out["windows_dropped"] = host.dropped_window_requests();
    return out;
}

}  // namespace panelhost
