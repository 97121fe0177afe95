// A module's resource directory: the bitmaps and WAVE data it carries.
//
// The host receives the directory's address as the module's resource handle
// when it loads the module, and passes it back as the extra word of service
// message 2. Modules find their resources only through that handle.
//
// On Windows the resources are the library's own (BITMAP and "WAVE" types,
// integer ids) and the handle is the library's module handle: find_resource
// looks them up with the system's resource functions (platform/windows/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

inline constexpr std::uint32_t resource_directory_magic = 0x53455247;  // "GRES"

struct Resource {
    std::uint32_t id = 0;
    const char* type = nullptr;  // "BITMAP" (PNG bytes) or "WAVE" (RIFF bytes)
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

struct ResourceDirectory {
    std::uint32_t magic = resource_directory_magic;
    std::uint32_t count = 0;
    const Resource* entries = nullptr;
};

inline const ResourceDirectory* resource_directory_from_handle(std::uintptr_t handle) {
    const auto* directory = reinterpret_cast<const ResourceDirectory*>(handle);
    if (directory == nullptr || directory->magic != resource_directory_magic) return nullptr;
    return directory;
}

#if defined(_WIN32)
// The resource with this id and type, or null. Its bytes stay where they are
// while the module is loaded; the record itself until 64 other resources have
// been found after it.
const Resource* find_resource(std::uintptr_t handle, std::uint32_t id, const char* type);
#else
// The resource with this id and type, or null.
inline const Resource* find_resource(std::uintptr_t handle, std::uint32_t id, const char* type) {
    const ResourceDirectory* directory = resource_directory_from_handle(handle);
    if (directory == nullptr || type == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < directory->count; ++i) {
        const Resource& resource = directory->entries[i];
        if (resource.id == id && resource.type != nullptr && std::strcmp(resource.type, type) == 0)
            return &resource;
    }
    return nullptr;
}
#endif

}  // namespace platform

// The section in which a module keeps the address of its directory; the host
// reads it from the loaded library.
#define GAU_RESOURCE_SECTION "gau_resources"
