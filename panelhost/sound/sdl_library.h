// SDL2, loaded when live sound or the window first needs it rather than with
// the program: the commands that neither play sound nor open a window (run,
// render, fly, gauges) start without loading SDL2 and the audio and display
// libraries it pulls in. Only the entry points used here are looked up.
#pragma once

#include <SDL.h>

#include <string>

namespace panelhost {

// The SDL entry points the live sound output and the window use, each under its
// name without the SDL_ prefix: sdl().CreateWindow(...) calls SDL_CreateWindow.
#define PANELHOST_SDL_ENTRIES(X)                                                                              \
    X(InitSubSystem) X(QuitSubSystem) X(GetError)                                                             \
    X(OpenAudioDevice) X(PauseAudioDevice) X(CloseAudioDevice)                                                \
    X(CreateWindow) X(DestroyWindow) X(GetWindowSize) X(GetDisplayUsableBounds) X(GetCurrentDisplayMode)      \
    X(CreateRenderer) X(DestroyRenderer) X(GetRendererOutputSize) X(RenderClear) X(RenderCopy)                \
    X(RenderPresent) X(CreateTexture) X(DestroyTexture) X(UpdateTexture)                                      \
    X(CreateRGBSurfaceWithFormatFrom) X(FreeSurface) X(CreateColorCursor) X(CreateSystemCursor)               \
    X(FreeCursor) X(SetCursor) X(WaitEventTimeout) X(PollEvent)

struct SdlLibrary {
#define PANELHOST_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    PANELHOST_SDL_ENTRIES(PANELHOST_SDL_MEMBER)
#undef PANELHOST_SDL_MEMBER
};

// The file looked for, by the dynamic loader's search.
inline constexpr const char* sdl_library_file = "libSDL2-2.0.so.0";

// SDL2, loaded on the first call (once per process, never unloaded); null
// when it cannot be, with the reason (the loader's message, or the entry
// point missing from it).
const SdlLibrary* load_sdl(std::string& reason);

// The loaded library; throws HostError "<what> needs SDL2 (<reason>)" when
// it cannot be loaded.
const SdlLibrary& sdl(const char* what);

}  // namespace panelhost
