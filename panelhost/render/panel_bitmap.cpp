/*
 * Turns the bytes of a BMP or PNG file into a premultiplied ARGB32 Image, choosing the reader by
 * the leading signature bytes and not by a file name. Both ways take the size from the headers and
 * refuse a side outside 1 to max_bitmap_side before any pixel is decoded. A BMP goes through a
 * gdk-pixbuf loader and is then converted pixel by pixel. A failure comes back as an empty image
 * with a phrase in `error` that starts with a verb, so the caller can put the file's name in front
 * of it.
 */
#include "panelhost/render/panel_bitmap.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdlib>

#include "panelhost/core/module.h"

namespace panelhost {
namespace {

// The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
// higher bits. The bytes 34 12 with count 2 give 0x1234. The caller makes sure that at + count
// lies within the string and that count is at most 4.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Width and height from a BMP's headers (the old 12-byte one or a later one);
// none when the headers are cut short.
bool bmp_size(const std::string& bytes, long& width, long& height) {
    // The furthest field read below is the four-byte height at offset 22, which ends at byte 26.
    if (bytes.size() < 26) return false;
    const std::uint32_t header = little_endian(bytes, 14, 4);
    if (header == 12) {
        width = static_cast<std::int16_t>(little_endian(bytes, 18, 2));
        height = static_cast<std::int16_t>(little_endian(bytes, 20, 2));
    } else {
        width = static_cast<std::int32_t>(little_endian(bytes, 18, 4));
        height = std::labs(static_cast<std::int32_t>(little_endian(bytes, 22, 4)));  // negative: top-down rows
    }
    return true;
}

Image decode_bmp(const std::string& bytes, std::string& error) {
    long width = 0, height = 0;
    if (!bmp_size(bytes, width, height)) {
        error = "is a BMP cut short";
        return {};
    }
    if (width <= 0 || height <= 0 || width > max_bitmap_side || height > max_bitmap_side) {
        error = "is a BMP of " + std::to_string(width) + " x " + std::to_string(height) + " pixels (1 to " +
                std::to_string(max_bitmap_side) + " a side)";
        return {};
    }
    GError* failure = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", &failure);
    if (loader == nullptr) {
        error = std::string("cannot be decoded: no BMP reader (") + (failure ? failure->message : "?") + ")";
        if (failure) g_error_free(failure);
        return {};
    }
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                                 &failure) != FALSE;
    // The loader has to be closed before it is released, also after a failed write. In that case
    // null is passed, because `failure` already holds the write's error and a GError must not be
    // set twice.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &failure : nullptr) != FALSE;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf == nullptr) {
        error = std::string("is a BMP that cannot be decoded") + (failure ? std::string(": ") + failure->message : "");
        if (failure) g_error_free(failure);
        g_object_unref(loader);
        return {};
    }
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    const int source_stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    Image image(w, h);
    cairo_surface_flush(image.surface());
    unsigned char* target = cairo_image_surface_get_data(image.surface());
    const int target_stride = cairo_image_surface_get_stride(image.surface());
    for (int y = 0; y < h; ++y) {
        const guchar* in = source + static_cast<std::ptrdiff_t>(y) * source_stride;
        auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * target_stride);
        for (int x = 0; x < w; ++x, in += channels) {
            const std::uint32_t r = in[0], g = in[1], b = in[2];
            // Pure black is the simulator's transparent colour.
            const std::uint32_t a = (r | g | b) == 0 ? 0 : (alpha ? in[3] : 255);
            // Cairo stores colour already multiplied by alpha: red 200 at alpha 128 becomes 200 *
            // 128 / 255 = 100.
            out[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
    }
    cairo_surface_mark_dirty(image.surface());
    g_object_unref(loader);  // the loader owns the pixbuf
    return image;
}

}  // namespace

// Input shorter than a signature just compares unequal, so an empty string ends in the last error.
Image decode_panel_bitmap(const std::string& bytes, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.compare(0, 2, "BM") == 0) return decode_bmp(bytes, error);
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        const host::Size size = png_size(data, bytes.size());
        if (size.width <= 0 || size.height <= 0 || size.width > max_bitmap_side || size.height > max_bitmap_side) {
            error = "is a PNG of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " pixels (1 to " + std::to_string(max_bitmap_side) + " a side)";
            return {};
        }
        Image image = Image::from_png(data, bytes.size());
        if (image.empty()) error = "is a PNG that cannot be decoded";
        return image;
    }
    error = "is neither a BMP nor a PNG file";
    return {};
}

}  // namespace panelhost
