// A pixman image over a Cairo image surface's pixels, for compositing
// without Cairo: each view is the caller's own, so several threads can
// read one surface through their own views without sharing anything but
// the pixels.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <cstddef>
#include <cstdint>

#include "panelhost/render/affine_blend.h"

namespace panelhost {

struct PixelView {
    pixman_image_t* image = nullptr;
    // The surface's pending drawing is flushed first unless `flushed` says it was.
    explicit PixelView(cairo_surface_t* surface, bool flushed = false) {
        if (surface == nullptr) return;
        if (!flushed) cairo_surface_flush(surface);
        image = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
            reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
            cairo_image_surface_get_stride(surface));
    }
    ~PixelView() {
        if (image) pixman_image_unref(image);
    }
    PixelView(const PixelView&) = delete;
    PixelView& operator=(const PixelView&) = delete;
};

// Lays the source's pixels from (source_x, source_y) OVER the target's
// [x, x + width) x [y, y + height), as pixman's OVER does, sixteen pixels at
// a time; false (nothing done) where the processor lacks that or the box
// leaves either surface, for pixman to do it. Both surfaces must have been
// flushed; the caller marks the target dirty.
inline bool over_pixels(cairo_surface_t* source, int source_x, int source_y, cairo_surface_t* target, int x, int y,
                        int width, int height) {
    if (!blend_path_available(BlendPath::sixteen_at_a_time) || width <= 0 || height <= 0) return false;
    auto inside = [&](cairo_surface_t* surface, int left, int top) {
        return left >= 0 && top >= 0 && std::int64_t{left} + width <= cairo_image_surface_get_width(surface) &&
               std::int64_t{top} + height <= cairo_image_surface_get_height(surface);
    };
    if (!inside(source, source_x, source_y) || !inside(target, x, y)) return false;
    const int source_stride = cairo_image_surface_get_stride(source) / 4;
    const int target_stride = cairo_image_surface_get_stride(target) / 4;
    const auto* from = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(source)) +
                       static_cast<std::ptrdiff_t>(source_y) * source_stride + source_x;
    auto* to = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)) +
               static_cast<std::ptrdiff_t>(y) * target_stride + x;
    for (int row = 0; row < height; ++row, from += source_stride, to += target_stride)
        blend_over_row(to, from, width, BlendPath::sixteen_at_a_time);
    return true;
}

}  // namespace panelhost
