// Each placement works on its own copy of a gauge's header, element tree and
// mouse list, made from the module's static data when it is placed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "platform/drawing.h"

namespace panelhost {

// The pixels behind an element's drawing context.
struct DrawingSurface {
    platform::drawing::DrawingContext context;
    std::vector<std::uint32_t> pixels;  // transparent black until the gauge draws
};

struct InstanceStorage {
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::vector<std::unique_ptr<DrawingSurface>> drawing_surfaces;
    std::unique_ptr<host::GaugeHeader> header;
    std::string parameters;

    template <typename T>
    T* allocate(std::size_t count = 1) {
        blocks.push_back(std::make_unique<unsigned char[]>(sizeof(T) * count));
        return reinterpret_cast<T*>(blocks.back().get());
    }
};

// Size of the record of an element kind, 0 for an unknown kind.
std::size_t element_record_size(host::ElementKind kind);

// Copies a gauge header with its element tree (children lists, needle tables,
// string buffers) and its mouse list into `storage`. Throws HostError naming
// the gauge when the tree is malformed (unknown kind, too deep, too large).
host::GaugeHeader* copy_gauge(const host::GaugeHeader& gauge, InstanceStorage& storage);

// Makes, for each string element of a tree the host does not copy (in tree
// order), a text buffer of its maximum length plus the terminator, owned by
// the instance, and lends them to the tree.
std::vector<char*> provide_string_buffers(host::ElementHeader* root, InstanceStorage& storage);

// Points the string elements of such a tree (in tree order) at one
// placement's buffers; with none, the tree's strings get no buffer. Every
// placement of such a gauge works on the one tree, so the host lends it the
// buffers of the placement it is calling for.
void lend_string_buffers(host::ElementHeader* root, const std::vector<char*>& buffers);
// The same over elements already in tree order (no allocation: every frame).
void lend_string_buffers(const std::vector<host::ElementHeader*>& elements, const std::vector<char*>& buffers);

// Elements in tree order: each element, then its children in list order.
// When `depths` is given it receives each element's depth (0 for the root).
std::vector<host::ElementHeader*> tree_order(host::ElementHeader* root, std::vector<std::size_t>* depths = nullptr);

// Number of mouse records up to and including the end record.
std::size_t mouse_list_length(const host::MouseRect* rects);

}  // namespace panelhost
