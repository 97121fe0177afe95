// Elements addressed by depth along the chain of first children: depth 0 is
// the root, depth n is reached by following the first child n times.
#pragma once

#include <cstdint>

#include "host/gauge.h"

namespace family {

// The element at `depth`, or null as soon as an element on the way has no child.
host::ElementHeader* find_chain_element(host::ElementHeader* root, std::uint32_t depth);

// ORs `flags` into the image flags of the element at `depth`, if there is one.
void set_chain_flags(host::ElementHeader* root, std::uint32_t depth, std::uint32_t flags);

// Clears the bits of `flags` in the image flags of the element at `depth`, if there is one.
void clear_chain_flags(host::ElementHeader* root, std::uint32_t depth, std::uint32_t flags);

// The family only ever switches the hidden bit.
inline void show_chain_element(host::ElementHeader* root, std::uint32_t depth) {
    clear_chain_flags(root, depth, host::image_flags::hidden);
}
inline void hide_chain_element(host::ElementHeader* root, std::uint32_t depth) {
    set_chain_flags(root, depth, host::image_flags::hidden);
}

}  // namespace family
