/*
 * Forwards sound calls to the host's service table and parses WAVE files held in memory. Each
 * sound call fetches the table afresh through services_with, passes typed pointers on as the
 * host's void handles and turns its integer result into a bool. The parser moves one position
 * through the file: find searches forward from it, the two descend methods enter a chunk, read
 * advances inside it and ascend moves past it. read_wave_file runs that sequence for the format,
 * then for the samples, which it points to rather than copies.
 */
#include "platform/sound.h"

#include <cstring>

#include "platform/services.h"

namespace platform {
namespace {

void* handle(SoundDevice* device) { return static_cast<void*>(device); }
void* handle(SoundBuffer* buffer) { return static_cast<void*>(buffer); }

// The table when it has the entry, else null.
template <typename Entry>
const GauPlatformServices* services_with(Entry GauPlatformServices::*entry) {
    const GauPlatformServices* services = host_services();
    // A table may be present yet leave an entry null; testing the entry here lets callers invoke
    // it without a check of their own.
    if (services == nullptr || services->*entry == nullptr) return nullptr;
    return services;
}

// Builds the value byte by byte, low byte first, so neither alignment nor the machine's byte order
// matters: 10 00 00 00 in hex gives 16. The caller must have checked that four bytes are there.
std::uint32_t read_u32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t read_u16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// fourcc puts the first character in the lowest byte, as read_u32 does, so chunk ids compare as
// plain integers.
constexpr std::uint32_t riff_id = fourcc('R', 'I', 'F', 'F');
constexpr std::uint32_t list_id = fourcc('L', 'I', 'S', 'T');
constexpr std::size_t chunk_header_bytes = 8;
constexpr std::size_t pcm_format_bytes = 16;

}  // namespace

bool sound_create_device(SoundDevice** device) {
    if (device == nullptr) return false;
    *device = nullptr;
    const auto* services = services_with(&GauPlatformServices::sound_create_device);
    void* created = nullptr;
    // A host that reports success but hands back no device counts as a failure, so true guarantees
    // a non-null device.
    if (services == nullptr || services->sound_create_device(&created) == 0 || created == nullptr)
        return false;
    *device = static_cast<SoundDevice*>(created);
    return true;
}

bool sound_set_cooperative_level(SoundDevice* device, WindowHandle window, std::uint32_t level) {
    const auto* services = services_with(&GauPlatformServices::sound_set_cooperative_level);
    return services != nullptr && services->sound_set_cooperative_level(handle(device), window, level) != 0;
}

bool sound_create_buffer(SoundDevice* device, const WaveFormat& format, std::uint32_t bytes,
                         std::uint32_t capabilities, std::uint32_t label, SoundBuffer** buffer) {
    if (buffer == nullptr) return false;
    *buffer = nullptr;
    const auto* services = services_with(&GauPlatformServices::sound_create_buffer);
    if (services == nullptr) return false;
    // The host gets a pointer to this local copy, which is gone once the function returns.
    const GauWaveFormat host_format{format.format_tag,         format.channels,
                                    format.samples_per_second, format.average_bytes_per_second,
                                    format.block_align,        format.bits_per_sample};
    void* created = nullptr;
    if (services->sound_create_buffer(handle(device), &host_format, bytes, capabilities, label, &created) == 0 ||
        created == nullptr)
        return false;
    *buffer = static_cast<SoundBuffer*>(created);
    return true;
}

bool sound_lock(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    if (part1 == nullptr || bytes1 == nullptr || part2 == nullptr || bytes2 == nullptr) return false;
    *part1 = *part2 = nullptr;
    *bytes1 = *bytes2 = 0;
    const auto* services = services_with(&GauPlatformServices::sound_lock);
    // The host writes straight into the caller's variables, so whatever a failed call left there
    // is cleared again.
    if (services == nullptr ||
        services->sound_lock(handle(buffer), offset, bytes, part1, bytes1, part2, bytes2) == 0) {
        *part1 = *part2 = nullptr;
        *bytes1 = *bytes2 = 0;
        return false;
    }
    // A missing region gets length 0, so a caller that copies by length does not write through
    // null.
    if (*part1 == nullptr) *bytes1 = 0;
    if (*part2 == nullptr) *bytes2 = 0;
    return true;
}

bool sound_unlock(SoundBuffer* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
    const auto* services = services_with(&GauPlatformServices::sound_unlock);
    return services != nullptr && services->sound_unlock(handle(buffer), part1, bytes1, part2, bytes2) != 0;
}

bool sound_set_position(SoundBuffer* buffer, std::uint32_t position) {
    const auto* services = services_with(&GauPlatformServices::sound_set_position);
    return services != nullptr && services->sound_set_position(handle(buffer), position) != 0;
}

bool sound_play(SoundBuffer* buffer, std::uint32_t flags) {
    const auto* services = services_with(&GauPlatformServices::sound_play);
    return services != nullptr && services->sound_play(handle(buffer), flags) != 0;
}

bool sound_get_status(SoundBuffer* buffer, std::uint32_t* status) {
    if (status == nullptr) return false;
    *status = 0;
    const auto* services = services_with(&GauPlatformServices::sound_get_status);
    if (services == nullptr || services->sound_get_status(handle(buffer), status) == 0) {
        *status = 0;
        return false;
    }
    return true;
}

bool sound_set_volume(SoundBuffer* buffer, std::int32_t hundredths_of_db) {
    const auto* services = services_with(&GauPlatformServices::sound_set_volume);
    return services != nullptr && services->sound_set_volume(handle(buffer), hundredths_of_db) != 0;
}

bool sound_release_buffer(SoundBuffer* buffer) {
    const auto* services = services_with(&GauPlatformServices::sound_release_buffer);
    return services != nullptr && services->sound_release_buffer(handle(buffer)) != 0;
}

bool sound_release_device(SoundDevice* device) {
    const auto* services = services_with(&GauPlatformServices::sound_release_device);
    return services != nullptr && services->sound_release_device(handle(device)) != 0;
}

// ---------------------------------------------------------------------------

RiffReader::RiffReader(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(data == nullptr ? 0 : size) {}

// Walks sibling chunks from position_ and does not look inside those it skips. chunk and position_
// change only on a match, so a failed search can be followed by another from the same place.
bool RiffReader::find(RiffChunk& chunk, std::uint32_t id, bool match_form, std::uint32_t form,
                      const RiffChunk* parent) {
    std::size_t end = size_;
    if (parent != nullptr) {
        // Compares by subtraction, because the sum of offset and size could wrap where size_t is
        // 32 bits.
        if (parent->data_offset > size_ || parent->size > size_ - parent->data_offset) return false;
        end = parent->data_offset + parent->size;
    }
    std::size_t at = position_;
    // The position may already lie past the parent's end, for example after a pad byte; without
    // the first test the unsigned subtraction would wrap to a huge number.
    while (at <= end && end - at >= chunk_header_bytes) {
        const std::uint32_t found_id = read_u32(data_ + at);
        const std::uint32_t found_size = read_u32(data_ + at + 4);
        const std::size_t data_offset = at + chunk_header_bytes;
        if (found_size > end - data_offset) return false;  // claims more than it can hold
        const bool has_form = found_id == riff_id || found_id == list_id;
        if (has_form && found_size < 4) return false;
        const std::uint32_t found_form = has_form ? read_u32(data_ + data_offset) : 0;
        if (found_id == id && (!match_form || found_form == form)) {
            chunk = RiffChunk{found_id, found_size, found_form, data_offset};
            // The form type is part of the chunk's data, so size still counts its 4 bytes and
            // data_offset + size remains the true end when this chunk serves as parent.
            position_ = data_offset + (has_form ? 4 : 0);
            return true;
        }
        // Skip the chunk and its pad byte.
        const std::size_t skip = static_cast<std::size_t>(found_size) + (found_size & 1u);
        // Chunks start on even sizes: 5 data bytes take 6. If only 5 remain, the pad is missing
        // and this was the last chunk, so the search ends.
        if (skip > end - data_offset) break;
        at = data_offset + skip;
    }
    return false;
}

bool RiffReader::descend_riff(RiffChunk& chunk, std::uint32_t form, const RiffChunk* parent) {
    return find(chunk, riff_id, true, form, parent);
}

bool RiffReader::descend_chunk(RiffChunk& chunk, std::uint32_t id, const RiffChunk* parent) {
    return find(chunk, id, false, 0, parent);
}

// Works from the chunk's record alone, so it does not matter how much of the chunk was read. With
// data at 20 and size 5 the position becomes 26, or 25 if the file ends there.
bool RiffReader::ascend(const RiffChunk& chunk) {
    if (chunk.data_offset > size_ || chunk.size > size_ - chunk.data_offset) return false;
    std::size_t next = chunk.data_offset + chunk.size;
    if ((chunk.size & 1u) != 0 && next < size_) ++next;  // a pad byte, when the file has it
    position_ = next;
    return true;
}

// Stops at the end of the file, not of the chunk; the caller must compare its count with the
// chunk's size first.
std::size_t RiffReader::read(void* out, std::size_t count) {
    if (out == nullptr || position_ >= size_) return 0;
    const std::size_t available = size_ - position_;
    const std::size_t copied = count < available ? count : available;
    std::memcpy(out, data_ + position_, copied);
    position_ += copied;
    return copied;
}

// The result points into data, which must outlive wave. On failure wave stays empty, since it is
// filled only after both chunks are found.
bool read_wave_file(const void* data, std::size_t size, WaveData& wave) {
    wave = WaveData{};
    RiffReader reader(data, size);
    RiffChunk riff;
    if (!reader.descend_riff(riff, fourcc('W', 'A', 'V', 'E'))) return false;

    RiffChunk format_chunk;
    if (!reader.descend_chunk(format_chunk, fourcc('f', 'm', 't', ' '), &riff)) return false;
    // A longer format chunk is accepted; only its first 16 bytes are used.
    if (format_chunk.size < pcm_format_bytes) return false;
    unsigned char block[pcm_format_bytes];
    if (reader.read(block, sizeof block) != sizeof block) return false;
    WaveFormat format;
    format.format_tag = read_u16(block);
    format.channels = read_u16(block + 2);
    format.samples_per_second = read_u32(block + 4);
    format.average_bytes_per_second = read_u32(block + 8);
    format.block_align = read_u16(block + 12);
    format.bits_per_sample = read_u16(block + 14);
    if (format.format_tag != wave_format_pcm) return false;
    // Skips any format bytes left unread, which the next search would otherwise take for a chunk
    // header. In a plain file the format data runs from 20 to 36, the next header sits at 36 and
    // its samples begin at 44.
    if (!reader.ascend(format_chunk)) return false;

    RiffChunk data_chunk;
    // The search only goes forward, so a data chunk placed before the format chunk is not found.
    // An empty one is accepted and gives bytes 0.
    if (!reader.descend_chunk(data_chunk, fourcc('d', 'a', 't', 'a'), &riff)) return false;
    wave.format = format;
    wave.samples = reader.data() + data_chunk.data_offset;
    wave.bytes = data_chunk.size;
    return true;
}

}  // namespace platform
