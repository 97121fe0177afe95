// What loading a module asks of the operating system: module_posix.cpp
// (dlopen and the resource directory in an ELF section) and
// module_windows.cpp (LoadLibrary and the module's Windows resources).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace panelhost {

// Why a path given as a module is no regular file (missing, a folder, a FIFO
// ...), or an empty text and its size.
std::string regular_file_problem(const std::filesystem::path& path, std::uintmax_t& size);

}  // namespace panelhost

namespace panelhost::library {

// The loaded library, or null with the system's reason in `why`.
void* open(const std::filesystem::path& path, std::string& why);
// An exported symbol's address, or null.
void* symbol(void* library, const char* name);
void close(void* library);
// The handle through which the module finds its resources (the extra word of
// service message 2), 0 when it has none.
std::uintptr_t resource_handle(void* library, const std::filesystem::path& path);
// Every BITMAP and WAVE resource the module carries, in the module's order;
// the bytes stay where the loaded library holds them.
std::vector<platform::Resource> resources(void* library, std::uintptr_t handle);

}  // namespace panelhost::library
