/*
 * Loads a WAVE resource into a sound buffer for a gauge and plays it on a click. A slot is filled
 * in a fixed order: the simulator's window is found from the host program's name, a device is
 * opened for that window, and a buffer on that device receives the samples. The functions share
 * sound_enabled, which failures clear and nothing here sets again, so one failed step makes the
 * later load and play calls of all slots return at once. Callers keep the device and buffer
 * pointers and pass their addresses, which lets a failed call null them.
 */
#include "instruments/sound/sound_player.h"

#include <cstddef>
#include <cstring>

#include "host/module.h"
#include "instruments/frame/module_state.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace pelmar {
namespace {

// Global focus, volume, pan and frequency control.
constexpr std::uint32_t buffer_capabilities = 0x80E0;
constexpr std::size_t program_path_capacity = 260;

const char* const wave_resource_type = "WAVE";
const char* const flight_simulator_window_class = "FS98MAIN";
const char* const combat_simulator_window_class = "MSCFSMAIN";

// Returns the 0 that means no bytes loaded, so each failing step of the load can leave with one
// return statement.
std::uint32_t fail_load(platform::SoundBuffer** buffer) {
    sound_enabled = 0;
    *buffer = nullptr;
    return 0;
}

// A failed play, status or volume call silences the module and forgets the buffer.
int fail_buffer_call(platform::SoundBuffer** buffer) {
    sound_enabled = 0;
    *buffer = nullptr;
    return 0;
}

// The buffer a call may act on: none while the module is silent or when the
// record holds nothing (a click before any sound was loaded).
platform::SoundBuffer* usable_buffer(platform::SoundBuffer** buffer) {
    // Callers need only one null test, since a silent module, a null address and an empty record
    // all come back as null.
    if (sound_enabled == 0 || buffer == nullptr) return nullptr;
    return *buffer;
}

// Copies the samples into the locked regions, never past either of them.
void copy_into(const unsigned char* samples, std::uint32_t bytes, void* part1, std::uint32_t bytes1,
               void* part2, std::uint32_t bytes2) {
    // A lock on a circular buffer can return its range in two parts when it wraps past the end.
    // For 1000 bytes and parts of 600 and 400, the first 600 go to part1 and the other 400 to
    // part2. If part1 takes all 1000, rest is 0 and part2 is not touched, so it may be null.
    const std::uint32_t first = bytes < bytes1 ? bytes : bytes1;
    if (first > 0) std::memcpy(part1, samples, first);
    const std::uint32_t rest = bytes - first;
    const std::uint32_t second = rest < bytes2 ? rest : bytes2;
    if (second > 0) std::memcpy(part2, samples + first, second);
}

}  // namespace

// Fourth character '2' first, then first 'C', then third '2'; characters
// beyond the end of the name never match.
int classify_host_program(const char* program_name) {
    const char* name = program_name != nullptr ? program_name : "";
    const std::size_t length = std::strlen(name);
    // The order decides names that fit two tests: CFS2 gives 4 although it also starts with C. CFS
    // gives 2, FS2000 gives 3 and FS98 falls through to 1. The comparison is case-sensitive, so
    // cfs gives 1 as well.
    if (length >= 4 && name[3] == '2') return 4;
    if (length >= 1 && name[0] == 'C') return 2;
    if (length >= 3 && name[2] == '2') return 3;
    return 1;
}

platform::WindowHandle find_simulator_window() {
    char path[program_path_capacity] = {};
    platform::host_program_file_name(path, sizeof path);

    // The executable's name without folder and extension.
    const char* name = path;
    // Moves name past each separator in turn, so it ends after the last one; a path without
    // separators is kept whole.
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    char stem[program_path_capacity] = {};
    host::format_text(stem, sizeof stem, "%s", name);
    // Only the last dot cuts the name, so CFS2.EXE becomes CFS2, which is kind 4 and selects the
    // combat simulator's window class. An empty path leaves an empty stem, which is kind 1 and
    // selects the other class.
    if (char* dot = std::strrchr(stem, '.')) *dot = '\0';

    const int kind = classify_host_program(stem);
    const bool combat = kind == 2 || kind == 4;
    return platform::find_top_level_window(combat ? combat_simulator_window_class
                                                  : flight_simulator_window_class);
}

int create_sound_device(platform::WindowHandle window, platform::SoundDevice** device) {
    if (device == nullptr) {
        sound_enabled = 0;
        return 0;
    }
    *device = nullptr;
    platform::SoundDevice* created = nullptr;
    if (!platform::sound_create_device(&created)) {
        sound_enabled = 0;
        return 0;
    }
    *device = created;
    // The level is set for the window just found, and the device counts as ready only after this
    // call succeeds.
    if (!platform::sound_set_cooperative_level(created, window, platform::cooperative_level_normal)) {
        *device = nullptr;  // the device is not released
        sound_enabled = 0;
        return 0;
    }
    return 1;
}

// Returns the number of sample bytes loaded, or 0 on failure. The caller's buffer stays null until
// the samples are in place, so a half-filled buffer is never handed out.
std::uint32_t load_wave_resource(platform::SoundDevice** device, platform::SoundBuffer** buffer,
                                 std::uint32_t wave_id, std::uintptr_t module_handle) {
    if (sound_enabled == 0) return 0;
    if (buffer == nullptr) {
        sound_enabled = 0;
        return 0;
    }
    *buffer = nullptr;

    const platform::Resource* resource = platform::find_resource(module_handle, wave_id, wave_resource_type);
    if (resource == nullptr || resource->data == nullptr) return fail_load(buffer);
    platform::WaveData wave;
    if (!platform::read_wave_file(resource->data, resource->size, wave)) return fail_load(buffer);

    platform::SoundBuffer* created = nullptr;
    platform::SoundDevice* owner = device != nullptr ? *device : nullptr;
    if (!platform::sound_create_buffer(owner, wave.format, wave.bytes, buffer_capabilities, wave_id, &created))
        return fail_load(buffer);

    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    if (!platform::sound_lock(created, 0, wave.bytes, &part1, &bytes1, &part2, &bytes2))
        return fail_load(buffer);
    copy_into(wave.samples, wave.bytes, part1, bytes1, part2, bytes2);
    if (!platform::sound_unlock(created, part1, bytes1, part2, bytes2)) return fail_load(buffer);
    // Puts the play position at the first sample, so the first click starts at the beginning.
    if (!platform::sound_set_position(created, 0)) return fail_load(buffer);

    *buffer = created;
    return wave.bytes;
}

int play_sound(platform::SoundBuffer** buffer, std::uint32_t flags) {
    platform::SoundBuffer* target = usable_buffer(buffer);
    if (target == nullptr) return 0;
    if (!platform::sound_play(target, flags)) return fail_buffer_call(buffer);
    return 1;
}

// A 0 can mean that the sound has ended, that the module is silent or that the status call failed;
// the caller cannot tell these apart.
int sound_is_playing(platform::SoundBuffer** buffer) {
    platform::SoundBuffer* target = usable_buffer(buffer);
    if (target == nullptr) return 0;
    std::uint32_t status = 0;
    if (!platform::sound_get_status(target, &status)) return fail_buffer_call(buffer);
    return (status & platform::buffer_status_playing) != 0 ? 1 : 0;
}

// The value is passed on without a range check; -600 stands for -6 dB.
int set_sound_volume(platform::SoundBuffer** buffer, std::int32_t hundredths_of_db) {
    platform::SoundBuffer* target = usable_buffer(buffer);
    if (target == nullptr) return 0;
    if (!platform::sound_set_volume(target, hundredths_of_db)) return fail_buffer_call(buffer);
    return 1;
}

void release_sound_buffer(platform::SoundBuffer** buffer) {
    if (sound_enabled == 0 || buffer == nullptr || *buffer == nullptr) return;
    platform::sound_release_buffer(*buffer);
    *buffer = nullptr;
}

void release_sound_device(platform::SoundDevice** device) {
    if (sound_enabled == 0 || device == nullptr || *device == nullptr) return;
    platform::sound_release_device(*device);
    *device = nullptr;
}

void sound_slot_install(SoundSlot& slot, std::uint32_t wave_id, std::uintptr_t extra) {
    // A slot is module-wide: a second placement of its gauge takes it over,
    // and what the first one set up is released rather than lost.
    sound_slot_release(slot);
    slot.module_handle = extra;
    slot.window = find_simulator_window();
    // The result is not tested here: a failure has already cleared sound_enabled, so the load
    // below returns 0 and loaded_size becomes 0.
    create_sound_device(slot.window, &slot.device);
    slot.loaded_size = load_wave_resource(&slot.device, &slot.buffer, wave_id, slot.module_handle);
}

// The result is dropped on purpose, so that a gauge's click handler does the same work with or
// without sound.
void sound_slot_click(SoundSlot& slot) { play_sound(&slot.buffer, 0); }

void sound_slot_release(SoundSlot& slot) {
    // The buffer was created on the device, so it is let go first.
    release_sound_buffer(&slot.buffer);
    release_sound_device(&slot.device);
}

}  // namespace pelmar
