// Background bitmaps of panel windows: the simulator's BMP files (every
// format its own reader takes: 1-, 4- and 8-bit palettes, 16-, 24- and 32-bit,
// run-length encoded), where pure black is transparent, and PNG files as drawn.
#pragma once

#include <string>

#include "panelhost/render/renderer.h"

namespace panelhost {

// The largest bitmap side the host decodes, in pixels.
inline constexpr int max_bitmap_side = 8192;

// Decodes a BMP or PNG file's bytes; an empty image, with `error` saying why,
// when they are neither or cannot be decoded.
Image decode_panel_bitmap(const std::string& bytes, std::string& error);

}  // namespace panelhost
