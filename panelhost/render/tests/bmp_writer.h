// Writes small BMP files in the formats real panels use, for tests.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace panelhost::testing_bmp {

// The order by red, then green, then blue makes a colour usable as a map key and also settles the
// palette order: pure blue comes before pure green, and green before red.
struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator<(const Rgb& other) const {
        return std::tie(red, green, blue) < std::tie(other.red, other.green, other.blue);
    }
};

// The caller keeps the combinations valid: rle goes with 8 bits, and the old header has no field
// for compression or a negative height, so it goes with neither rle nor top_down.
struct Format {
    int bits = 24;             // 1, 4, 8 (palette), 16 (5-5-5), 24, 32
    bool rle = false;          // 8-bit run-length encoding
    bool top_down = false;     // rows from the top (negative height)
    bool core_header = false;  // the old 12-byte header (24-bit only here)
};

// Appends the low bytes of the value, lowest first, as BMP stores numbers: 0x1234 in 2 bytes
// becomes 34 12. At most 4 bytes, since a shift by 32 is undefined.
inline void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// `pixels`: width x height, top row first.
inline std::string write(int width, int height, const std::vector<Rgb>& pixels, const Format& format) {
    std::map<Rgb, int> palette;
    // Indices are given only once all colours are in, because a later colour may sort before
    // earlier ones. Above 8 bits the palette stays empty and adds nothing to the header.
    if (format.bits <= 8) {
        for (const Rgb& pixel : pixels) palette.emplace(pixel, 0);
        int index = 0;
        for (auto& entry : palette) entry.second = index++;
        if (palette.size() > (1u << format.bits)) throw std::invalid_argument("too many colours");
    }
    // The row counts in file order: with height 3 and rows from the bottom, row 0 reads picture
    // row 2.
    const auto pixel = [&](int x, int row) {
        const int y = format.top_down ? row : height - 1 - row;  // rows as stored
        return pixels[static_cast<std::size_t>(y * width + x)];
    };
    std::string data;
    for (int row = 0; row < height; ++row) {
        std::string line;
        if (format.rle) {
            for (int x = 0; x < width; ++x) {
                // A run is a count byte and an index byte, hence the limit of 255: 300 equal
                // pixels become runs of 255 and 45.
                int run = 1;
                while (x + run < width && palette[pixel(x + run, row)] == palette[pixel(x, row)] && run < 255) ++run;
                line += static_cast<char>(run);
                line += static_cast<char>(palette[pixel(x, row)]);
                x += run - 1;
            }
            // The explicit length keeps the zero bytes, at which a plain C string would end.
            line += std::string("\0\0", 2);  // end of line
            data += line;
            continue;
        }
        int bit = 0;
        std::uint8_t packed = 0;
        for (int x = 0; x < width; ++x) {
            const Rgb p = pixel(x, row);
            switch (format.bits) {
                case 1: case 4: case 8:
                    // The leftmost pixel takes the highest bits: at 4 bits, indices 3 and 10 pack
                    // into 0x3A.
                    packed = static_cast<std::uint8_t>(packed | (palette[p] << (8 - format.bits - bit)));
                    bit += format.bits;
                    if (bit == 8) line += static_cast<char>(packed), packed = 0, bit = 0;
                    break;
                // Only the top 5 bits of each channel survive, so 255 is stored as 31 and 200 as
                // 25.
                case 16: put(line, ((p.red >> 3) << 10) | ((p.green >> 3) << 5) | (p.blue >> 3), 2); break;
                case 24: line += {static_cast<char>(p.blue), static_cast<char>(p.green), static_cast<char>(p.red)}; break;
                case 32: put(line, (p.red << 16) | (p.green << 8) | p.blue, 4); break;
            }
        }
        // Writes a last byte that is only partly filled, as with 10 pixels at 1 bit. Rows are then
        // padded to a multiple of 4 bytes: 3 pixels at 24 bits take 12, not 9.
        if (bit > 0) line += static_cast<char>(packed);
        while (line.size() % 4 != 0) line += '\0';
        data += line;
    }
    if (format.rle) data += std::string("\0\1", 2);  // end of bitmap

    std::string header;
    const std::uint32_t info_size = format.core_header ? 12 : 40;
    const std::uint32_t palette_bytes = static_cast<std::uint32_t>(palette.size()) * (format.core_header ? 3 : 4);
    // Pixel data starts after the 14-byte file header, the info header and the palette: 14 + 40 +
    // 20 = 74 for five colours.
    const std::uint32_t offset = 14 + info_size + palette_bytes;
    header += "BM";
    put(header, offset + static_cast<std::uint32_t>(data.size()), 4);
    put(header, 0, 4);
    put(header, offset, 4);
    put(header, info_size, 4);
    if (format.core_header) {
        put(header, static_cast<std::uint32_t>(width), 2);
        put(header, static_cast<std::uint32_t>(height), 2);
        put(header, 1, 2);
        put(header, static_cast<std::uint32_t>(format.bits), 2);
    } else {
        put(header, static_cast<std::uint32_t>(width), 4);
        // The cast wraps a negative height to its two's complement, so -2 is written as FE FF FF
        // FF.
        put(header, static_cast<std::uint32_t>(format.top_down ? -height : height), 4);
        put(header, 1, 2);
        put(header, static_cast<std::uint32_t>(format.bits), 2);
        put(header, format.rle ? 1 : 0, 4);  // compression: none, or 8-bit runs
        put(header, static_cast<std::uint32_t>(data.size()), 4);
        put(header, 2835, 4);
        put(header, 2835, 4);
        put(header, static_cast<std::uint32_t>(palette.size()), 4);
        put(header, 0, 4);
    }
    // The map is walked in the same order in which indices were given, so each colour lands at its
    // own index.
    for (const auto& [colour, index] : palette) {
        header += {static_cast<char>(colour.blue), static_cast<char>(colour.green), static_cast<char>(colour.red)};
        if (!format.core_header) header += '\0';
    }
    return header + data;
}

}  // namespace panelhost::testing_bmp
