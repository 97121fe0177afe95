// bmp_from_png <in.png> <out.bmp> [<in.png> <out.bmp> ...]
//
// Converts the generated PNG bitmaps into the BMP files the Windows build
// compiles as BITMAP resources: 32 bits a pixel (B, G, R, A with straight
// alpha), bottom-up rows, no colour table. A fully transparent pixel becomes
// pure black, the simulator's transparent colour, so a reader that ignores
// the alpha byte sees the same picture.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Low byte first whatever the host's byte order, as BMP fields need. Bits above the low 16 are
// dropped: 0x1234 goes out as 34 12.
void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

// The low half goes first, so 0x11223344 comes out as 44 33 22 11.
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Premultiplied back to straight, rounded.
unsigned char straight(std::uint32_t channel, std::uint32_t alpha) {
    // alpha must not be 0, since it divides. Adding alpha / 2 rounds to nearest: channel 64 at
    // alpha 128 gives (16320 + 64) / 128 = 128.
    const std::uint32_t value = (channel * 255 + alpha / 2) / alpha;
    // A channel larger than its alpha would pass 255 and wrap in the cast.
    return static_cast<unsigned char>(value > 255 ? 255 : value);
}

// Builds the whole BMP in memory before opening the output, so a PNG that cannot be read leaves an
// existing output file as it was. On false, error holds the reason.
bool convert(const char* input, const char* output, std::string& error) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(input);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot read the PNG (") + cairo_status_to_string(cairo_surface_status(png)) + ")";
        cairo_surface_destroy(png);
        return false;
    }
    // Whatever the PNG's format, drawn into ARGB32.
    const int width = cairo_image_surface_get_width(png);
    const int height = cairo_image_surface_get_height(png);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    // Finishes pending drawing before the pixels are read directly through the data pointer.
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0) {
        error = "cannot convert the PNG";
        cairo_surface_destroy(surface);
        return false;
    }

    // At 4 bytes a pixel, rows already end on the 4-byte boundary BMP asks for, so no padding is
    // written. A 3 x 2 picture has 24 pixel bytes and makes a 78-byte file.
    const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4;
    constexpr std::uint32_t headers = 14 + 40;
    std::vector<unsigned char> bmp;
    bmp.reserve(headers + pixel_bytes);
    // BITMAPFILEHEADER
    bmp.push_back('B');
    bmp.push_back('M');
    put32(bmp, headers + pixel_bytes);
    put32(bmp, 0);
    put32(bmp, headers);
    // BITMAPINFOHEADER
    put32(bmp, 40);
    put32(bmp, static_cast<std::uint32_t>(width));
    put32(bmp, static_cast<std::uint32_t>(height));  // positive: bottom-up
    put16(bmp, 1);
    put16(bmp, 32);
    put32(bmp, 0);  // BI_RGB
    put32(bmp, pixel_bytes);
    put32(bmp, 2835);  // 72 dpi
    put32(bmp, 2835);
    put32(bmp, 0);
    put32(bmp, 0);

    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = height - 1; y >= 0; --y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // ARGB32 is a native-endian word with alpha in the top byte, so shifts pick the
            // channels on either byte order.
            const std::uint32_t argb = row[x];
            const std::uint32_t a = argb >> 24;
            // Must come before straight(), which divides by alpha.
            if (a == 0) {
                put32(bmp, 0);
                continue;
            }
            bmp.push_back(straight(argb & 0xFF, a));
            bmp.push_back(straight(argb >> 8 & 0xFF, a));
            bmp.push_back(straight(argb >> 16 & 0xFF, a));
            bmp.push_back(static_cast<unsigned char>(a));
        }
    }
    cairo_surface_destroy(surface);

    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // A failed open shows up here too, because writing to an unopened stream fails.
    if (!file) {
        error = "cannot write it";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so whole pairs make it odd: two pairs give 5.
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: bmp_from_png <in.png> <out.bmp> [<in.png> <out.bmp> ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string error;
        // Stops at the first failure; BMPs from earlier pairs stay on disk.
        if (!convert(argv[i], argv[i + 1], error)) {
            std::fprintf(stderr, "bmp_from_png: %s -> %s: %s\n", argv[i], argv[i + 1], error.c_str());
            return 1;
        }
    }
    return 0;
}
