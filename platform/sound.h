// Sound stand-in: the calls the sound player makes, shaped like them. The
// panel host chooses what stands behind them (recording, null, live, tape).
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = void*;
struct SoundDevice;
struct SoundBuffer;

}  // namespace platform
