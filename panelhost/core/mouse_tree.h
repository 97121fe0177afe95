// The mouse rectangle list as a tree: parents open a level, children are
// boxes relative to their parent, end-of-parent closes it, tool-tip records
// belong to the parent they stand in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/gauge.h"

namespace panelhost {

struct MouseNode {
    std::size_t index = 0;       // in the mouse list
    host::Box box{};             // in gauge pixels
    bool whole_gauge = false;    // a 0 x 0 parent: covers the whole gauge
    std::size_t depth = 0;       // 0 for outermost parents
    std::vector<std::size_t> tooltips;  // indexes of the tool-tip records of a parent
};

// Builds the tree's nodes in list order. `gauge_size` of 0 x 0 (no image)
// makes whole-gauge parents cover every point.
std::vector<MouseNode> build_mouse_tree(const host::MouseRect* rects, host::Size gauge_size);

bool contains(const MouseNode& node, int x, int y);

// The innermost rectangle that contains the point and whose flags include any
// of `action` (any rectangle when action is 0); the first in list order among
// equals.
std::optional<std::size_t> hit_test(const std::vector<MouseNode>& nodes, const host::MouseRect* rects,
                                    int x, int y, std::uint32_t action);

// Expands a tool-tip text ("%1!s!", "%2!.0f!") with its arguments.
std::string format_tooltip(const host::MouseRect& record, host::GaugeHeader* gauge);
// The same text as the module's single-byte characters stand (format_tooltip
// gives it as UTF-8).
std::string format_ansi_tooltip(const host::MouseRect& record, host::GaugeHeader* gauge);

}  // namespace panelhost
