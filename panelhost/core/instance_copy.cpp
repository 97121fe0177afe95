/*
 * Turns a module's static gauge records into writable ones owned by one placement, and supplies
 * text buffers to trees that are used in place. copy_gauge walks the source tree recursively and
 * puts memory from InstanceStorage behind the child lists, needle tables, strings and mouse list,
 * so the storage must outlive the returned header. For a tree that is not copied,
 * provide_string_buffers makes one placement's buffers and lend_string_buffers points the tree at
 * them again later; the two match up because both follow tree_order. Fixed limits bound the walks
 * over module data: copying throws at them, tree_order just stops.
 */
#include "panelhost/core/instance_copy.h"

#include <cstring>
#include <functional>

#include "panelhost/core/panel_host.h"

namespace panelhost {

namespace {

// Depth starts at 0 for the root, so 65 levels are accepted. A tree that loops back on itself runs
// into this limit or the element limit instead of recursing without end.
constexpr std::size_t max_depth = 64;
constexpr std::size_t max_elements = 4096;
constexpr std::size_t max_children = 1024;
constexpr std::size_t max_mouse_records = 4096;
constexpr std::uint32_t max_string_length = 4096;

// Exactly 1024 children pass; a further entry that is not null throws, which keeps a list without
// its null from being read on and on.
std::size_t child_count(host::ElementHeader* const* children, const std::string& gauge) {
    std::size_t count = 0;
    while (children[count] != nullptr) {
        if (++count > max_children) throw HostError("gauge '" + gauge + "': child list is not terminated");
    }
    return count;
}

}  // namespace

std::size_t element_record_size(host::ElementKind kind) {
    switch (kind) {
        case host::ElementKind::static_image: return sizeof(host::StaticElement);
        case host::ElementKind::needle: return sizeof(host::NeedleElement);
        case host::ElementKind::string: return sizeof(host::StringElement);
        case host::ElementKind::slider: return sizeof(host::SliderElement);
        case host::ElementKind::icon: return sizeof(host::IconElement);
        case host::ElementKind::moving_image: return sizeof(host::MovingImageElement);
        case host::ElementKind::sprite: return sizeof(host::SpriteElement);
    }
    // Reached when the kind, a plain number in the module's data, matches no enumerator.
    // copy_gauge turns the 0 into an error.
    return 0;
}

std::size_t mouse_list_length(const host::MouseRect* rects) {
    if (rects == nullptr) return 0;
    // The end record is counted, so copying this many records gives a list that is itself
    // terminated. It must be among the first 4096.
    for (std::size_t i = 0; i < max_mouse_records; ++i)
        if (rects[i].kind == host::MouseRectKind::end) return i + 1;
    throw HostError("mouse list is not terminated");
}

static char* string_buffer(host::StringElement& element, InstanceStorage& storage) {
    // Clipping comes first so that length + 1 cannot wrap to 0, and the result is written back so
    // that max_length agrees with the buffer: 10000 becomes 4096, with 4097 bytes allocated.
    const std::uint32_t length = std::min(element.max_length, max_string_length);
    element.max_length = length;
    char* text = storage.allocate<char>(length + 1);
    std::memset(text, 0, length + 1);
    return text;
}

host::GaugeHeader* copy_gauge(const host::GaugeHeader& gauge, InstanceStorage& storage) {
    const std::string name = gauge.name ? gauge.name : "(unnamed)";
    std::size_t elements = 0;

    // The element counter is shared by the whole recursion, while depth belongs to each branch. An
    // element listed under two parents is copied, and counted, twice.
    std::function<host::ElementHeader*(const host::ElementHeader*, std::size_t)> copy_element =
        [&](const host::ElementHeader* source, std::size_t depth) -> host::ElementHeader* {
        if (depth > max_depth) throw HostError("gauge '" + name + "': element tree deeper than 64");
        if (++elements > max_elements) throw HostError("gauge '" + name + "': more than 4096 elements");
        const std::size_t size = element_record_size(source->kind);
        if (size == 0)
            throw HostError("gauge '" + name + "': element of unknown kind " +
                            std::to_string(static_cast<std::uint32_t>(source->kind)));
        // Later allocations may move the owning pointers inside `blocks`, but not the bytes they
        // own, so `copy` stays valid while its children are being copied.
        storage.blocks.push_back(std::make_unique<unsigned char[]>(size));
        auto* copy = reinterpret_cast<host::ElementHeader*>(storage.blocks.back().get());
        // Takes the whole record with the fields of its kind. Until the steps below replace them,
        // the pointers in the copy still lead to the module's own data.
        std::memcpy(static_cast<void*>(copy), source, size);

        if (copy->kind == host::ElementKind::needle) {
            auto* needle = reinterpret_cast<host::NeedleElement*>(copy);
            // Table and row count are kept in agreement: if either is missing, both are cleared,
            // so no count is left without rows.
            if (needle->table != nullptr && needle->row_count > 0) {
                auto* rows = storage.allocate<host::NeedleRow>(needle->row_count);
                std::memcpy(static_cast<void*>(rows), needle->table, sizeof(host::NeedleRow) * needle->row_count);
                needle->table = rows;
            } else {
                needle->table = nullptr;
                needle->row_count = 0;
            }
        }
        if (copy->kind == host::ElementKind::string) {
            auto* string = reinterpret_cast<host::StringElement*>(copy);
            // A name filling the whole array would have no terminator; this gives up its last
            // character to make it a C string.
            string->font[sizeof string->font - 1] = '\0';
            string->text = string_buffer(*string, storage);
        }
        if (source->children != nullptr) {
            const std::size_t count = child_count(source->children, name);
            auto** children = storage.allocate<host::ElementHeader*>(count + 1);
            for (std::size_t i = 0; i < count; ++i) children[i] = copy_element(source->children[i], depth + 1);
            children[count] = nullptr;
            copy->children = children;
        }
        return copy;
    };

    // Copies every header field first; root and mouse list are then replaced. A null mouse list
    // needs no step, as the copied pointer is already null.
    storage.header = std::make_unique<host::GaugeHeader>(gauge);
    host::GaugeHeader* header = storage.header.get();
    header->root = gauge.root ? copy_element(gauge.root, 0) : nullptr;
    if (gauge.mouse_rects != nullptr) {
        const std::size_t length = mouse_list_length(gauge.mouse_rects);
        auto* rects = storage.allocate<host::MouseRect>(length);
        std::memcpy(static_cast<void*>(rects), gauge.mouse_rects, sizeof(host::MouseRect) * length);
        header->mouse_rects = rects;
    }
    return header;
}

std::vector<char*> provide_string_buffers(host::ElementHeader* root, InstanceStorage& storage) {
    std::vector<char*> buffers;
    for (host::ElementHeader* element : tree_order(root)) {
        if (element->kind != host::ElementKind::string) continue;
        auto* string = reinterpret_cast<host::StringElement*>(element);
        // Writes into the tree passed in, so after this call it holds the buffers of the placement
        // made last.
        string->text = string_buffer(*string, storage);
        buffers.push_back(string->text);
    }
    return buffers;
}

void lend_string_buffers(host::ElementHeader* root, const std::vector<char*>& buffers) {
    lend_string_buffers(tree_order(root), buffers);
}

void lend_string_buffers(const std::vector<host::ElementHeader*>& elements, const std::vector<char*>& buffers) {
    std::size_t next = 0;
    for (host::ElementHeader* element : elements) {
        if (element->kind != host::ElementKind::string) continue;
        auto* string = reinterpret_cast<host::StringElement*>(element);
        // Buffers are matched by position among the string elements alone, not among all elements.
        // With two buffers and three strings, the third gets null.
        string->text = next < buffers.size() ? buffers[next] : nullptr;
        ++next;
    }
}

std::vector<host::ElementHeader*> tree_order(host::ElementHeader* root, std::vector<std::size_t>* depths) {
    std::vector<host::ElementHeader*> order;
    std::function<void(host::ElementHeader*, std::size_t)> visit = [&](host::ElementHeader* element, std::size_t depth) {
        // Unlike copy_gauge, this leaves out what exceeds a limit without an error. The limits are
        // the same, so a tree that copy_gauge accepted is listed in full.
        if (element == nullptr || depth > max_depth || order.size() >= max_elements) return;
        order.push_back(element);
        if (depths) depths->push_back(depth);
        if (element->children == nullptr) return;
        for (std::size_t i = 0; i < max_children && element->children[i] != nullptr; ++i)
            visit(element->children[i], depth + 1);
    };
    visit(root, 0);
    return order;
}

}  // namespace panelhost
