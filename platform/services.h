// The services a module's platform layer obtains from the program that loaded
// it: our stand-in for the operating system's sound and window functions.
//
// The host program exports one table of C function pointers under the name
// gau_platform_services. A module never links against the host; its platform
// layer looks the table up among the process's symbols at the moment of each
// call. When the table is absent (the module was loaded by some other
// program), every platform call fails cleanly and the module stays silent.
#pragma once

#include <cstdint>

extern "C" {

inline constexpr std::uint32_t gau_platform_services_version = 1;

// The sample format of a sound buffer, field for field as a RIFF "fmt " chunk
// of PCM data begins.
struct GauWaveFormat {
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t samples_per_second;
    std::uint32_t average_bytes_per_second;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
};

// Every entry returns 1 on success and 0 on failure unless it says otherwise.
// Devices, buffers and windows are opaque handles of the host; a handle the
// host does not know (released, or never made) makes the call fail.
struct GauPlatformServices {
    std::uint32_t version;  // gau_platform_services_version
    std::uint32_t size;     // sizeof(GauPlatformServices) as the host built it

    // System look-ups.
    // The host program's file name (full path allowed) into buffer, cut to
    // capacity - 1 characters and terminated; returns its full length, 0 when unknown.
    std::uint32_t (*program_file_name)(char* buffer, std::uint32_t capacity);
    // The top-level window registered under this class, or null.
    void* (*find_window)(const char* class_name);

    // Sound, shaped like the calls the sound player makes.
    std::int32_t (*sound_create_device)(void** device);
    std::int32_t (*sound_set_cooperative_level)(void* device, void* window, std::uint32_t level);
    // label: what the buffer holds (the WAVE id), reported with every play.
    std::int32_t (*sound_create_buffer)(void* device, const GauWaveFormat* format, std::uint32_t bytes,
                                        std::uint32_t capabilities, std::uint32_t label, void** buffer);
    // Gives one or two writable regions covering bytes from offset (the second
    // when the range wraps the end of the buffer; null and 0 otherwise).
    std::int32_t (*sound_lock)(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                               std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2);
    std::int32_t (*sound_unlock)(void* buffer, void* part1, std::uint32_t bytes1, void* part2,
                                 std::uint32_t bytes2);
    std::int32_t (*sound_set_position)(void* buffer, std::uint32_t position);
    std::int32_t (*sound_play)(void* buffer, std::uint32_t flags);  // flags: 1 loops
    std::int32_t (*sound_get_status)(void* buffer, std::uint32_t* status);  // bit 0: playing
    std::int32_t (*sound_set_volume)(void* buffer, std::int32_t hundredths_of_db);
    std::int32_t (*sound_release_buffer)(void* buffer);
    std::int32_t (*sound_release_device)(void* device);

    // The fixed file version of the program file of this name (as
    // program_file_name reports it), shaped like the version resource's two
    // words: major << 16 | minor, build << 16 | revision. 0 when the file has
    // no version information.
    std::int32_t (*program_file_version)(const char* file_name, std::uint32_t* most_significant,
                                         std::uint32_t* least_significant);
};

}  // extern "C"

#define GAU_PLATFORM_SERVICES_SYMBOL "gau_platform_services"

namespace platform {

// The host program's table, or null when this process has none (or one of
// another version). Looked up on every call: cheap, and never stale.
const GauPlatformServices* host_services();

}  // namespace platform
