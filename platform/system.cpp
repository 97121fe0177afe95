/*
 * Answers two questions about the host, its program's file name and its top-level windows, by
 * forwarding them to callbacks in the host's services table. The table or a callback may be
 * absent, and the answer is then false or null.
 */
#include "platform/system.h"

#include <limits>

#include "platform/services.h"

namespace platform {

bool host_program_file_name(char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return false;
    buffer[0] = '\0';
    const GauPlatformServices* services = host_services();
    if (services == nullptr || services->program_file_name == nullptr) return false;
    const std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    // The callback takes a 32-bit size, so a larger capacity is clamped. Zero was refused above,
    // which keeps bounded - 1 a valid index.
    const auto bounded = static_cast<std::uint32_t>(capacity < limit ? capacity : limit);
    const std::uint32_t length = services->program_file_name(buffer, bounded);
    buffer[bounded - 1] = '\0';  // whatever the host wrote, the text ends inside the buffer
    if (length == 0) buffer[0] = '\0';
    return length != 0;
}

WindowHandle find_top_level_window(const char* class_name) {
    if (class_name == nullptr) return nullptr;
    const GauPlatformServices* services = host_services();
    if (services == nullptr || services->find_window == nullptr) return nullptr;
    return services->find_window(class_name);
}

}  // namespace platform
