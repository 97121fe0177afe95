/*
 * Swaps bright and plain images before an update by changing their hidden bits through the element
 * chain.
 */
#include "family/panel_lighting.h"

#include "family/element_chain.h"

namespace family {

void apply_panel_lighting(host::GaugeHeader* gauge, std::uint32_t message,
                          std::span<const LightingPair> pairs, double panel_lit) {
    if (message != host::message::pre_update || gauge == nullptr) return;
    host::ElementHeader* root = gauge->root;
    // NaN compares false and so counts as dark.
    const bool lit = panel_lit > 0;
    for (const LightingPair& pair : pairs) {
        const std::uint32_t hide = lit ? pair.plain_depth : pair.bright_depth;
        const std::uint32_t show = lit ? pair.bright_depth : pair.plain_depth;
        // Hiding comes first, so a depth shared by both sides ends up shown.
        hide_chain_element(root, hide);
        show_chain_element(root, show);
    }
}

}  // namespace family
