// Modules on Windows: 32-bit DLLs loaded with LoadLibrary, their bitmaps and
// WAVEs real resources found through the module's handle.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "panelhost/core/module.h"
#include "panelhost/core/module_library.h"

namespace panelhost {

namespace {

// The resource types a module carries, and the names the host knows them by.
struct ResourceType {
    const wchar_t* windows_type;
    const char* name;
};
const ResourceType resource_types[] = {
    {MAKEINTRESOURCEW(2) /* RT_BITMAP */, "BITMAP"},
    {L"WAVE", "WAVE"},
};

struct Enumeration {
    HMODULE module;
    const ResourceType* type;
    std::vector<platform::Resource>* found;
};

BOOL CALLBACK add_resource(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR context) {
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    if (!IS_INTRESOURCE(name)) return TRUE;  // the modules name theirs by number
    HRSRC found = FindResourceW(module, name, enumeration.type->windows_type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return TRUE;
    enumeration.found->push_back({.id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name)),
                                  .type = enumeration.type->name,
                                  .data = static_cast<const unsigned char*>(bytes),
                                  .size = SizeofResource(module, found)});
    return TRUE;
}

std::string last_error_text() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result + (result.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

}  // namespace

std::string module_file_problem(const std::filesystem::path& path) { return pe_module_file_problem(path); }

namespace library {

void* open(const std::filesystem::path& path, std::string& why) {
    // No message box for a missing dependency: the error comes back to the caller.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    std::filesystem::path full = std::filesystem::absolute(path);
    full.make_preferred();  // the loader wants backslashes
    HMODULE module = LoadLibraryW(full.c_str());
    if (module == nullptr) why = last_error_text();
    SetErrorMode(previous);
    return reinterpret_cast<void*>(module);
}

void* symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::uintptr_t resource_handle(void* library, const std::filesystem::path&) {
    return reinterpret_cast<std::uintptr_t>(library);
}

std::vector<platform::Resource> resources(void* library, std::uintptr_t) {
    std::vector<platform::Resource> found;
    const auto module = static_cast<HMODULE>(library);
    for (const ResourceType& type : resource_types) {
        Enumeration enumeration{module, &type, &found};
        // A module without resources of a type: nothing to add.
        EnumResourceNamesW(module, type.windows_type, &add_resource, reinterpret_cast<LONG_PTR>(&enumeration));
    }
    return found;
}

}  // namespace library

}  // namespace panelhost
