// The bitmaps of the EHSI: ids, sizes and how each is drawn, in the style of
// a glass navigation display (dark screen, white card, magenta guidance,
// green and cyan bearing pointers).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "art/canvas.h"

namespace ehsi_art {

struct Bitmap {
    std::uint32_t id;
    int width;
    int height;
    std::function<void(art::Canvas&)> draw;
};

const std::vector<Bitmap>& ehsi_bitmaps();

}  // namespace ehsi_art
