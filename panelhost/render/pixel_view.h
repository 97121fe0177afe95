// A pixman image over a Cairo image surface's pixels, for compositing
// without Cairo: each view is the caller's own, so several threads can
// read one surface through their own views without sharing anything but
// the pixels.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <cstdint>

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

}  // namespace panelhost
