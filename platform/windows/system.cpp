// System look-ups of a Windows module: the host program's file name and its
// top-level windows.
#include "platform/system.h"

#include <windows.h>

#include <limits>

namespace platform {

bool host_program_file_name(char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return false;
    buffer[0] = '\0';
    const std::size_t limit = std::numeric_limits<DWORD>::max();
    const auto bounded = static_cast<DWORD>(capacity < limit ? capacity : limit);
    // Cut to fit, the name is still terminated (and the call says so with the
    // full length, or an error on older systems): either way the text ends
    // inside the buffer.
    const DWORD length = GetModuleFileNameA(nullptr, buffer, bounded);
    buffer[bounded - 1] = '\0';
    if (length == 0) buffer[0] = '\0';
    return length != 0;
}

WindowHandle find_top_level_window(const char* class_name) {
    if (class_name == nullptr) return nullptr;
    return reinterpret_cast<WindowHandle>(FindWindowA(class_name, nullptr));
}

}  // namespace platform
