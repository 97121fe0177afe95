// Built only where SDL2's headers are (GAU_HAVE_SDL2).
#if defined(GAU_HAVE_SDL2)
#include "panelhost/sound/sdl_library.h"

#include <dlfcn.h>

#include <type_traits>

#include "panelhost/core/panel_host.h"

namespace panelhost {
namespace {

// Opens the SDL2 shared library at run time and fills a table of its functions by name. The
// outcome of load() is kept in a function-local static, so a failed attempt is remembered and not
// tried again. load_sdl hands that outcome out as the table, or as null with a reason; sdl()
// builds on it and throws instead.
struct Loaded {
    SdlLibrary library;
    std::string failure;  // empty once loaded
};

Loaded load() {
    Loaded loaded;
    void* handle = ::dlopen(sdl_library_file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        loaded.failure = error != nullptr ? error : std::string(sdl_library_file) + ": cannot be loaded";
        return loaded;
    }
    // The library stays loaded: SDL keeps threads and handlers of its own.
#define PANELHOST_SDL_LOOKUP(name)                                                                      \
    if (void* symbol = ::dlsym(handle, "SDL_" #name))                                                   \
        loaded.library.name = reinterpret_cast<std::remove_reference_t<decltype(loaded.library.name)>>(symbol); \
    else if (loaded.failure.empty())                                                                    \
        loaded.failure = std::string(sdl_library_file) + " has no SDL_" #name;
    // One lookup per entry. A missing symbol does not end the run: the rest are still looked up,
    // but the first missing name stays in failure, and that alone makes load_sdl withhold the
    // whole table.
    PANELHOST_SDL_ENTRIES(PANELHOST_SDL_LOOKUP)
#undef PANELHOST_SDL_LOOKUP
    return loaded;
}

}  // namespace

const SdlLibrary* load_sdl(std::string& reason) {
    static const Loaded loaded = load();  // thread-safe, once
    if (!loaded.failure.empty()) {
        reason = loaded.failure;
        return nullptr;
    }
    return &loaded.library;
}

const SdlLibrary& sdl(const char* what) {
    std::string reason;
    const SdlLibrary* library = load_sdl(reason);
    if (library == nullptr) throw HostError(std::string(what) + " needs SDL2 (" + reason + ")");
    return *library;
}

}  // namespace panelhost

#endif  // GAU_HAVE_SDL2
