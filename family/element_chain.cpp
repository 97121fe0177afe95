/*
 * Walks first children down from a root and sets or clears image flag bits on the element reached.
 * Both flag functions share the lookup, so a null root or short chain changes nothing.
 */
#include "family/element_chain.h"

namespace family {

host::ElementHeader* find_chain_element(host::ElementHeader* root, std::uint32_t depth) {
    host::ElementHeader* element = root;
    // A null first entry ends the walk just as a missing child list does.
    for (std::uint32_t step = 0; step < depth && element != nullptr; ++step)
        element = element->children != nullptr ? element->children[0] : nullptr;
    return element;
}

void set_chain_flags(host::ElementHeader* root, std::uint32_t depth, std::uint32_t flags) {
    if (host::ElementHeader* element = find_chain_element(root, depth)) element->image_flags |= flags;
}

void clear_chain_flags(host::ElementHeader* root, std::uint32_t depth, std::uint32_t flags) {
    if (host::ElementHeader* element = find_chain_element(root, depth)) element->image_flags &= ~flags;
}

}  // namespace family
