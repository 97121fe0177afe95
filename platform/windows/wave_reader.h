// How the Windows sound layer reads a WAVE file held in memory: with the
// multimedia file functions (descend into a chunk, read inside it, ascend out
// of it), behind a small interface so that the same steps can be checked on
// any system against a stand-in for those functions.
//
// The multimedia functions trust the sizes written in the chunk headers: a
// size that runs past the end of the file, or one so large that the next
// header's position wraps around, sends their search outside the file or
// round in circles. So the chunks the search will walk over are checked
// first (riff_chunks_fit), and every chunk it finds is checked to lie inside
// its parent before any of its bytes are used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sound.h"

namespace platform::wave_reader {

struct Chunk {
    std::uint32_t id = 0;
    std::uint32_t size = 0;         // bytes of data after the 8-byte header
    std::uint32_t form = 0;         // RIFF and LIST chunks: the form type
    std::uint32_t data_offset = 0;  // where the data begins in the file
};

enum class Find { riff, chunk };

inline constexpr std::uint32_t riff_id = fourcc('R', 'I', 'F', 'F');
inline constexpr std::uint32_t list_id = fourcc('L', 'I', 'S', 'T');
inline constexpr std::uint32_t wave_form = fourcc('W', 'A', 'V', 'E');
inline constexpr std::uint32_t format_id = fourcc('f', 'm', 't', ' ');
inline constexpr std::uint32_t data_id = fourcc('d', 'a', 't', 'a');
inline constexpr std::size_t pcm_format_bytes = 16;

inline std::uint32_t read_u32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint16_t read_u16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Walks the chunks from at to end as a search for want (of form want_form
// when it is a RIFF or LIST id; any form when want_form is 0) walks over them:
// false when one before the one wanted has no whole header or does not fit in
// [at, end), true with its offset in found when it is there (found = end when
// it is not).
inline bool walk_chunks(const unsigned char* data, std::size_t at, std::size_t end, std::uint32_t want,
                        std::uint32_t want_form, std::size_t& found) {
    found = end;
    while (at <= end && end - at >= 8) {
        const std::uint32_t id = read_u32(data + at);
        const std::uint32_t chunk_size = read_u32(data + at + 4);
        if (chunk_size > end - at - 8) return false;
        const bool has_form = id == riff_id || id == list_id;
        if (has_form && chunk_size < 4) return false;
        if (id == want && (want_form == 0 || (has_form && read_u32(data + at + 8) == want_form))) {
            found = at;
            return true;
        }
        at += 8 + static_cast<std::size_t>(chunk_size) + (chunk_size & 1u);
    }
    // A header cut short by the parent's end: the search would read a size
    // from beyond it. (Not found either way.)
    return at >= end;
}

// True when every chunk the search for RIFF/"WAVE", then for its "fmt "
// chunk, then for the "data" chunk after that walks over has a whole header
// and fits in its parent (the file, or the RIFF chunk). Chunks after those
// are never looked at. What is missing, the search itself reports. The file
// may be at most 2 GB, the most a memory file holds.
inline bool riff_chunks_fit(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 12 || size > 0x7FFFFFFF) return false;
    std::size_t riff = 0;
    if (!walk_chunks(data, 0, size, riff_id, wave_form, riff)) return false;
    if (riff == size) return true;
    const std::size_t end = riff + 8 + read_u32(data + riff + 4);
    std::size_t format = 0;
    if (!walk_chunks(data, riff + 12, end, format_id, 0, format)) return false;
    if (format == end) return true;
    const std::uint32_t format_size = read_u32(data + format + 4);
    std::size_t after_format = format + 8 + format_size;
    if ((format_size & 1u) != 0 && after_format < size) ++after_format;  // its pad byte
    std::size_t ignored = 0;
    return walk_chunks(data, after_format, end, data_id, 0, ignored);
}

// The chunk lies inside [begin, begin + length).
inline bool chunk_inside(const Chunk& chunk, std::size_t begin, std::size_t length) {
    return chunk.data_offset >= begin && chunk.data_offset - begin <= length &&
           chunk.size <= length - (chunk.data_offset - begin);
}

// The steps of read_wave_file over a file with the multimedia functions'
// operations:
//   bool File::descend(Chunk& chunk, const Chunk* parent, Find find)
//       (find chunk.id, or with Find::riff a RIFF chunk of form chunk.form)
//   std::int32_t File::read(void* out, std::int32_t count)  (bytes read, -1 on error)
//   bool File::ascend(const Chunk& chunk)
// data and size are the file's bytes, to which the samples point.
template <typename File>
bool read_wave(File& file, const unsigned char* data, std::size_t size, WaveData& wave) {
    wave = WaveData{};
    if (!riff_chunks_fit(data, size)) return false;

    Chunk riff;
    riff.form = wave_form;
    if (!file.descend(riff, nullptr, Find::riff) || !chunk_inside(riff, 0, size)) return false;
    if (riff.size < 4) return false;

    Chunk format_chunk;
    format_chunk.id = format_id;
    if (!file.descend(format_chunk, &riff, Find::chunk) || !chunk_inside(format_chunk, riff.data_offset, riff.size))
        return false;
    if (format_chunk.size < pcm_format_bytes) return false;
    unsigned char block[pcm_format_bytes];
    if (file.read(block, static_cast<std::int32_t>(sizeof block)) != static_cast<std::int32_t>(sizeof block))
        return false;
    WaveFormat format;
    format.format_tag = read_u16(block);
    format.channels = read_u16(block + 2);
    format.samples_per_second = read_u32(block + 4);
    format.average_bytes_per_second = read_u32(block + 8);
    format.block_align = read_u16(block + 12);
    format.bits_per_sample = read_u16(block + 14);
    if (format.format_tag != wave_format_pcm) return false;
    if (!file.ascend(format_chunk)) return false;

    Chunk data_chunk;
    data_chunk.id = data_id;
    if (!file.descend(data_chunk, &riff, Find::chunk) || !chunk_inside(data_chunk, riff.data_offset, riff.size))
        return false;
    wave.format = format;
    wave.samples = data + data_chunk.data_offset;
    wave.bytes = data_chunk.size;
    return true;
}

}  // namespace platform::wave_reader
