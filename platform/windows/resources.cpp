// Resources of a Windows module: its own BITMAP and "WAVE" resources, found
// through its module handle.
#include "platform/resources.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

// The records handed out, one per (handle, id, type) found: the callers keep
// the pointer, and resource data stays where it is while the module is loaded.
constexpr std::size_t remembered_capacity = 64;
constexpr std::size_t type_capacity = 16;

struct Remembered {
    std::uintptr_t handle = 0;
    char type[type_capacity] = {};
    Resource resource;
};

Remembered remembered[remembered_capacity];
std::size_t remembered_count = 0;
std::size_t next_reused = 0;

// RT_BITMAP for "BITMAP"; the type's own name for the others.
LPCSTR resource_type(const char* type) {
    if (std::strcmp(type, "BITMAP") == 0) return MAKEINTRESOURCEA(2);  // RT_BITMAP
    return type;
}

}  // namespace

const Resource* find_resource(std::uintptr_t handle, std::uint32_t id, const char* type) {
    if (handle == 0 || type == nullptr || id == 0 || id > 0xFFFF) return nullptr;
    if (std::strlen(type) >= type_capacity) return nullptr;
    for (std::size_t i = 0; i < remembered_count; ++i) {
        const Remembered& entry = remembered[i];
        if (entry.handle == handle && entry.resource.id == id && std::strcmp(entry.type, type) == 0)
            return &entry.resource;
    }

    const auto module = reinterpret_cast<HMODULE>(handle);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), resource_type(type));
    if (found == nullptr) return nullptr;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return nullptr;

    // A new record; when every one is taken, the oldest is reused.
    std::size_t slot = remembered_count;
    if (remembered_count < remembered_capacity) {
        ++remembered_count;
    } else {
        slot = next_reused;
        next_reused = (next_reused + 1) % remembered_capacity;
    }
    Remembered& entry = remembered[slot];
    entry.handle = handle;
    std::memset(entry.type, 0, sizeof entry.type);
    std::memcpy(entry.type, type, std::strlen(type));
    entry.resource = Resource{id, entry.type, static_cast<const unsigned char*>(data), size};
    return &entry.resource;
}

}  // namespace platform
