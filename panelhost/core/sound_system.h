// The host's audio: the devices and buffers that the modules' sound calls
// create, and where what they play goes.
//
//   recording  no audio; logs every call and can be told to fail a chosen
//              kind of call (for tests)
//   null       no audio device: every call works, nothing is heard
//   live       SDL audio, mixing every playing buffer at its volume; on a
//              machine without an audio device it falls back to null
//   tape       mixes everything played, each sound at its simulated time
//              (frame / 18 s), into a WAV file written when the system ends
//
// Time is the host's frame clock: a buffer plays for as many frames as its
// samples last at 18 frames per second, then stops and rewinds. Playing a
// buffer that is still playing starts nothing (it keeps playing); with the
// other looping flag it goes on from where it is, looping or to its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace panelhost {

enum class SoundBackend { recording, null, live, tape };

std::optional<SoundBackend> sound_backend_from_name(std::string_view name);
const char* sound_backend_name(SoundBackend backend);

enum class SoundOperation {
    create_device,
    cooperative_level,
    create_buffer,
    lock,
    unlock,
    set_position,
    play,
    status,
    volume,
    release_buffer,
    release_device,
};

const char* sound_operation_name(SoundOperation operation);

// One call as the recording backend logged it.
struct SoundCall {
    SoundOperation operation = SoundOperation::create_device;
    std::uint32_t label = 0;     // buffer calls: what the buffer holds (the WAVE id)
    std::int64_t argument = 0;   // level, size, flags or volume, as the call had it
    bool succeeded = false;
    std::uint64_t frame = 0;
};

// A buffer's samples as they stood when it was played.
struct SoundClip {
    GauWaveFormat format{};
    std::vector<unsigned char> bytes;
};

// What a buffer is and holds, for tests and tools.
struct SoundBufferInfo {
    std::uint32_t label = 0;
    GauWaveFormat format{};
    std::uint32_t capabilities = 0;
    std::int32_t volume = 0;
    std::uint32_t position = 0;
    bool playing = false;
    bool locked = false;
    std::vector<unsigned char> bytes;
};

// Where started sounds go.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte,
                       bool loop, double gain, std::uint64_t frame) = 0;
    virtual void stop(std::uint64_t voice, std::uint64_t frame) = 0;
    virtual void set_gain(std::uint64_t voice, double gain, std::uint64_t frame) = 0;
    // The host's clock reached this frame (a tape extends to it).
    virtual void reach(std::uint64_t /*frame*/) {}
    // Writes out what was played so far (a tape writes its file); throws
    // std::runtime_error naming the file when it cannot.
    virtual void finish() {}
};

// Opens the output of a backend (live, tape); null with the reason when it
// cannot. The sound backends (panelhost/sound/) provide one; without it live
// and tape sound goes nowhere.
using SoundOutputOpener = std::function<std::unique_ptr<SoundOutput>(
    SoundBackend backend, const std::filesystem::path& tape_path, std::string& reason)>;

inline constexpr std::uint64_t frames_per_second = 18;
inline constexpr std::int32_t volume_min = -10000;  // hundredths of a decibel
inline constexpr std::int32_t volume_max = 0;
inline constexpr std::uint32_t capability_control_volume = 0x80;

// Hundredths of a decibel as a linear gain.
double gain_from_volume(std::int32_t hundredths_of_db);

class SoundSystem {
public:
    struct Environment {
        std::function<std::uint64_t()> clock;          // the host's frame
        std::function<bool(void*)> is_window;          // whether a handle is one of the host's windows
        std::filesystem::path tape_path;               // tape backend: the WAV file to write
        SoundOutputOpener open_output;                 // live and tape outputs
    };

    SoundSystem(SoundBackend requested, Environment environment);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    SoundBackend requested_backend() const { return requested_; }
    // What is in use: live falls back to null without an audio device.
    SoundBackend backend() const { return backend_; }

    // The calls behind the platform services. Unknown handles fail.
    void* create_device();
    bool set_cooperative_level(void* device, void* window, std::uint32_t level);
    void* create_buffer(void* device, const GauWaveFormat& format, std::uint32_t bytes,
                        std::uint32_t capabilities, std::uint32_t label);
    bool lock(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
              void** part2, std::uint32_t* bytes2);
    bool unlock(void* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);
    bool set_position(void* buffer, std::uint32_t position);
    // started: whether the buffer began sounding (false when it already was).
    bool play(void* buffer, std::uint32_t flags, bool* started = nullptr);
    bool status(void* buffer, std::uint32_t* status);
    bool set_volume(void* buffer, std::int32_t hundredths_of_db);
    bool release_buffer(void* buffer);
    bool release_device(void* device);

    // What a buffer holds (its label), 0 for an unknown handle.
    std::uint32_t label_of(void* buffer) const;
    std::optional<SoundBufferInfo> buffer_info(void* buffer);
    bool has_device(void* device) const { return devices_.count(device) != 0; }
    std::size_t device_count() const { return devices_.size(); }
    std::size_t buffer_count() const { return buffers_.size(); }

    // Recording backend: the calls made, and calls told to fail.
    const std::vector<SoundCall>& calls() const { return calls_; }
    std::vector<SoundCall> calls_of(SoundOperation operation) const;
    void clear_calls() {
        calls_.clear();
        dropped_calls_ = 0;
    }
    // A long run keeps its first calls only; the rest are counted.
    static constexpr std::size_t max_logged_calls = 1'000'000;
    std::uint64_t dropped_calls() const { return dropped_calls_; }
    // Every later call of this kind fails (until cleared), as if the sound
    // library had refused it.
    void fail(SoundOperation operation, bool failing = true);

    // Tape backend: writes the mix now (it is also written when the system ends).
    void write_tape();

private:
    struct Device;
    struct Buffer;

    Device* device_of(void* handle);
    Buffer* buffer_of(void* handle);
    bool injected_failure(SoundOperation operation) const;
    bool log(SoundOperation operation, std::uint32_t label, std::int64_t argument, bool succeeded);
    std::uint64_t bytes_played(const Buffer& buffer);
    std::uint32_t played_position(const Buffer& buffer);
    void refresh(Buffer& buffer);
    void start(Buffer& buffer);
    void stop(Buffer& buffer);
    void* new_handle();
    std::uint64_t now();

    SoundBackend requested_;
    SoundBackend backend_;
    Environment environment_;
    std::unique_ptr<SoundOutput> output_;
    std::map<void*, std::unique_ptr<Device>> devices_;
    std::map<void*, std::unique_ptr<Buffer>> buffers_;
    std::vector<SoundCall> calls_;
    std::uint64_t dropped_calls_ = 0;
    std::set<SoundOperation> failing_;
    std::uint64_t next_voice_ = 1;
    std::uint64_t next_handle_ = 0x5000;
};

}  // namespace panelhost
