// The host program's file version, from its version resource.
#include "platform/version.h"

#include <windows.h>

#include <memory>
#include <new>

#include "platform/system.h"

namespace platform {

namespace {
constexpr std::size_t file_name_capacity = 260;
}

// Fills the result only after every check has passed, so on false the caller's FileVersion keeps
// its earlier contents.
bool host_program_version(FileVersion* version) {
    if (version == nullptr) return false;
    char file_name[file_name_capacity];
    if (!host_program_file_name(file_name, sizeof file_name)) return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file_name, &ignored);
    if (size == 0) return false;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]);
    if (block == nullptr || !GetFileVersionInfoA(file_name, 0, size, block.get())) return false;
    void* value = nullptr;
    UINT length = 0;
    char root[] = "\\";
    // The backslash asks for the fixed root block. The value pointer returned points into the
    // block buffer, so it must not be freed and is valid only while that buffer lives.
    if (!VerQueryValueA(block.get(), root, &value, &length) || value == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (fixed->dwSignature != 0xFEEF04BD) return false;
    // Each half packs two 16-bit parts, high word first: 0x00010002 here means version 1.2.
    version->most_significant = fixed->dwFileVersionMS;
    version->least_significant = fixed->dwFileVersionLS;
    return true;
}

}  // namespace platform
