// Turned and scaled art laid over a picture: bilinear sampling through an
// affine map, nothing outside the art, composited OVER (premultiplied
// ARGB32, Cairo's pixel layout). Only the target pixels whose samples can
// reach the art are visited, row by row.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace panelhost {

struct BlendBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1) of the target
};

// How the pixels are worked out: sixteen, eight or one at a time (the
// first two where the processor can); all give the same pixels. `best` is
// the widest the processor has.
enum class BlendPath { best, sixteen_at_a_time, eight_at_a_time, one_by_one };

// `to_art` takes target pixel coordinates to art pixel coordinates (pixel
// centres at +0.5 on both sides). Draws nothing when the map is not finite.
// `content`, when given, is the part of the art outside which every pixel is
// clear (all four channels 0): only the target pixels that sample it are
// visited, with the same result.
void blend_affine_bilinear(std::uint32_t* target, int target_stride, BlendBox clip, const std::uint32_t* art,
                           int art_width, int art_height, int art_stride, const cairo_matrix_t& to_art,
                           BlendPath path = BlendPath::best, const BlendBox* content = nullptr);
// `count` pixels of `source` laid OVER those of `target` (premultiplied),
// with the same sums as pixman's OVER: target * (255 - alpha) / 255 rounded,
// plus the source, each channel at most 255.
void blend_over_row(std::uint32_t* target, const std::uint32_t* source, int count, BlendPath path = BlendPath::best);
// The smallest box of the art holding every pixel that is not clear (empty
// when none is).
BlendBox art_content(const std::uint32_t* art, int art_width, int art_height, int art_stride);
// Whether this processor has the path (`one_by_one` and `best` always; a
// path it lacks works one at a time).
bool blend_path_available(BlendPath path);

}  // namespace panelhost
