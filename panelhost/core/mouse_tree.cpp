/*
 * Turns a gauge's flat list of mouse records into nodes with absolute boxes, finds the node under
 * a point, and expands tool-tip text. The nodes hold indexes into the record list instead of
 * copies, so hit testing needs the same list the nodes were built from. Tool-tip expansion works
 * on one record and calls the gauge's argument callbacks as it goes.
 */
#include "panelhost/core/mouse_tree.h"

#include "panelhost/core/parse.h"

#include <cstdio>
#include <limits>

#include "panelhost/core/instance_copy.h"

namespace panelhost {

std::vector<MouseNode> build_mouse_tree(const host::MouseRect* rects, host::Size gauge_size) {
    std::vector<MouseNode> nodes;
    if (rects == nullptr) return nodes;
    const std::size_t length = mouse_list_length(rects);
    std::vector<std::size_t> open;  // indexes into nodes of the open parents
    // Leaves out the last counted record, the terminator. Adding to i instead of subtracting from
    // length keeps a length of 0 from wrapping.
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const host::MouseRect& rect = rects[i];
        // Boxes are relative to the innermost open parent: a child at (5, 5) in a parent at (100,
        // 20) gets the box origin (105, 25).
        const int origin_x = open.empty() ? 0 : nodes[open.back()].box.x;
        const int origin_y = open.empty() ? 0 : nodes[open.back()].box.y;
        switch (rect.kind) {
            case host::MouseRectKind::parent:
            case host::MouseRectKind::child: {
                MouseNode node;
                node.index = i;
                node.depth = open.size();
                node.box = {origin_x + rect.box.x, origin_y + rect.box.y, rect.box.width, rect.box.height};
                if (rect.kind == host::MouseRectKind::parent && rect.box.width == 0 && rect.box.height == 0) {
                    node.whole_gauge = true;
                    node.box = {0, 0, gauge_size.width, gauge_size.height};
                }
                nodes.push_back(node);
                // Held as an index because a later push_back may move the nodes.
                if (rect.kind == host::MouseRectKind::parent) open.push_back(nodes.size() - 1);
                break;
            }
            case host::MouseRectKind::end_of_parent:
                // A surplus end-of-parent record is ignored.
                if (!open.empty()) open.pop_back();
                break;
            case host::MouseRectKind::tool_tip:
                // A tool-tip outside any open parent is dropped.
                if (!open.empty()) nodes[open.back()].tooltips.push_back(i);
                break;
            case host::MouseRectKind::end:
                break;
        }
    }
    return nodes;
}

bool contains(const MouseNode& node, int x, int y) {
    if (node.whole_gauge && node.box.width == 0 && node.box.height == 0) return true;
    // Right and bottom edges are exclusive, so adjoining boxes share no point.
    return x >= node.box.x && y >= node.box.y && x < node.box.x + node.box.width && y < node.box.y + node.box.height;
}

std::optional<std::size_t> hit_test(const std::vector<MouseNode>& nodes, const host::MouseRect* rects, int x,
                                    int y, std::uint32_t action) {
    std::optional<std::size_t> best;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const MouseNode& node = nodes[n];
        if (!contains(node, x, y)) continue;
        if (action != 0 && (rects[node.index].flags & action) == 0) continue;
        if (!best || node.depth > nodes[*best].depth)
            best = n;
    }
    return best;
}

namespace {

}  // namespace

std::string format_tooltip(const host::MouseRect& record, host::GaugeHeader* gauge) {
    return utf8_from_ansi(format_ansi_tooltip(record, gauge));
}

std::string format_ansi_tooltip(const host::MouseRect& record, host::GaugeHeader* gauge) {
    if (record.tooltip_text == nullptr) return {};
    std::string out;
    const std::string text = record.tooltip_text;
    // The limit is tested before each step, so the last argument may carry the text past 1024.
    for (std::size_t i = 0; i < text.size() && out.size() < 1024; ++i) {
        // %N!format! takes argument N with a printf format.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            std::size_t j = i + 1;
            // Stopping once the number reaches 1000 prevents overflow; of "%12345" the 5 is left
            // as plain text.
            unsigned number = 0;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number < 1000) number = number * 10 + (text[j++] - '0');
            // Stays "s" when no !format! follows or its closing mark is missing.
            std::string format = "s";
            if (j < text.size() && text[j] == '!') {
                const std::size_t close = text.find('!', j + 1);
                if (close != std::string::npos) {
                    format = text.substr(j + 1, close - j - 1);
                    j = close + 1;
                }
            }
            if (number >= 1 && number <= record.tooltip_arg_count && record.tooltip_args != nullptr) {
                const host::TooltipArgument& argument = record.tooltip_args[number - 1];
                char buffer[256] = {};
                if (!format.empty() && format.back() == 's') {
                    const char* value = argument.text ? argument.text(gauge) : nullptr;
                    // Width and precision are ignored for text; the buffer cuts it at 255 bytes.
                    std::snprintf(buffer, sizeof buffer, "%s", value ? value : "");
                } else if (!format.empty() && format.find_first_of("%*n") == std::string::npos &&
                           std::string("fgeFGE").find(format.back()) != std::string::npos) {
                    // One double is passed, so the test above refuses %, * and n, which would
                    // start another conversion or use another argument.
                    const double value = argument.number ? argument.number(gauge) * argument.scale : 0.0;
                    std::snprintf(buffer, sizeof buffer, ("%" + format).c_str(), value);
                }
                out += buffer;
            }
            // The loop's own increment then lands on j, the first character after the placeholder.
            i = j - 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace panelhost
