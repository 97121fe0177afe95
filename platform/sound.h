// Sound stand-in: the calls the sound player makes, shaped like them (device,
// cooperative level, secondary buffer, lock/unlock, play, status, volume,
// release), and a RIFF reader over a file held in memory. The panel host
// chooses what stands behind the sound calls (recording, null, live, tape).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using WindowHandle = void*;
struct SoundDevice;
struct SoundBuffer;

// Sample format of a buffer, as a PCM "fmt " chunk holds it.
struct WaveFormat {
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samples_per_second = 0;
    std::uint32_t average_bytes_per_second = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
};

inline constexpr std::uint16_t wave_format_pcm = 1;
inline constexpr std::uint32_t cooperative_level_normal = 1;
inline constexpr std::uint32_t play_looping = 1;
inline constexpr std::uint32_t buffer_status_playing = 0x1;

// Each returns true on success. On failure the out-parameters are left null.
bool sound_create_device(SoundDevice** device);
bool sound_set_cooperative_level(SoundDevice* device, WindowHandle window, std::uint32_t level);
// label names what the buffer will hold (the WAVE id); the host reports it with each play.
bool sound_create_buffer(SoundDevice* device, const WaveFormat& format, std::uint32_t bytes,
                         std::uint32_t capabilities, std::uint32_t label, SoundBuffer** buffer);
bool sound_lock(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2);
bool sound_unlock(SoundBuffer* buffer, void* part1, std::uint32_t bytes1, void* part2,
                  std::uint32_t bytes2);
bool sound_set_position(SoundBuffer* buffer, std::uint32_t position);
bool sound_play(SoundBuffer* buffer, std::uint32_t flags);
bool sound_get_status(SoundBuffer* buffer, std::uint32_t* status);
bool sound_set_volume(SoundBuffer* buffer, std::int32_t hundredths_of_db);
bool sound_release_buffer(SoundBuffer* buffer);
bool sound_release_device(SoundDevice* device);

// ---------------------------------------------------------------------------
// RIFF files in memory, read the way the multimedia file functions read them:
// descend into a chunk, read inside it, ascend out of it.

constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

struct RiffChunk {
    std::uint32_t id = 0;
    std::uint32_t size = 0;         // bytes of data after the 8-byte header
    std::uint32_t form = 0;         // RIFF and LIST chunks: the form type
    std::size_t data_offset = 0;    // where the data begins in the file
};

class RiffReader {
public:
    RiffReader(const void* data, std::size_t size);

    // Finds, from the current position up to the end of parent (or of the
    // file), the "RIFF" chunk whose form type is form, and enters it: the
    // position goes past the form type. False when there is none, when a
    // chunk header is cut short, or when a chunk claims more bytes than its
    // parent (or the file) holds.
    bool descend_riff(RiffChunk& chunk, std::uint32_t form, const RiffChunk* parent = nullptr);
    // The same for the first chunk with this id; the position goes to its data.
    bool descend_chunk(RiffChunk& chunk, std::uint32_t id, const RiffChunk* parent = nullptr);
    // Leaves a chunk: the position goes past its data and pad byte.
    bool ascend(const RiffChunk& chunk);
    // Copies up to count bytes from the position; returns how many it copied.
    std::size_t read(void* out, std::size_t count);

    std::size_t position() const { return position_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    bool find(RiffChunk& chunk, std::uint32_t id, bool match_form, std::uint32_t form,
              const RiffChunk* parent);

    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A PCM WAVE file's format and sample data, read as the sound player reads it:
// into RIFF/"WAVE", its "fmt " chunk (a PCM format block), back out, into
// "data". False for anything malformed, truncated or not PCM; never reads
// outside [data, data + size).
struct WaveData {
    WaveFormat format;
    const unsigned char* samples = nullptr;
    std::uint32_t bytes = 0;
};
bool read_wave_file(const void* data, std::size_t size, WaveData& wave);

}  // namespace platform
