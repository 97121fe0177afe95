// System look-ups a module makes: the host program's file name and the
// top-level windows of the host.
#pragma once

#include <cstddef>

#include "platform/sound.h"

namespace platform {

// The host program's file name (as the system reports it: it may carry a
// folder and an extension) into buffer, terminated and cut to fit. False,
// with an empty buffer, when it is unknown.
bool host_program_file_name(char* buffer, std::size_t capacity);

// The top-level window of this class (any title), or null.
WindowHandle find_top_level_window(const char* class_name);

}  // namespace platform
