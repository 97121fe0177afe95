/*
 * Keeps devices and sound buffers behind opaque handles and sends what should be heard to a
 * SoundOutput. No thread moves the playback: a buffer notes the frame and place where it started,
 * and later calls work out from the frame clock how far it has got. The playing flag may therefore
 * be out of date until refresh has run. A caller makes a device, sets its cooperative level, makes
 * a buffer, fills it between lock and unlock, and plays it. Operations can be made to fail on
 * request, and the recording backend also logs them.
 */
#include "panelhost/core/sound_system.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace panelhost {

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint32_t minimum_buffer_bytes = 4;
constexpr std::uint32_t maximum_buffer_bytes = 0x0FFFFFFF;
constexpr std::uint32_t lowest_sample_rate = 100;
constexpr std::uint32_t highest_sample_rate = 200000;
constexpr std::uint32_t lowest_cooperative_level = 1;   // normal
constexpr std::uint32_t highest_cooperative_level = 4;  // write primary
constexpr std::uint32_t play_looping = 1;
constexpr std::uint32_t status_playing = 0x1;
constexpr std::uint32_t status_looping = 0x4;

// The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4. The
// byte rate is not looked at, since create_buffer works it out itself.
bool valid_format(const GauWaveFormat& format) {
    if (format.format_tag != format_pcm) return false;
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
    if (format.samples_per_second < lowest_sample_rate || format.samples_per_second > highest_sample_rate)
        return false;
    return format.block_align == format.channels * format.bits_per_sample / 8;
}

// A null output: sounds go nowhere.
class SilentOutput : public SoundOutput {
public:
    // Doing nothing here is enough, because the playing state and positions are kept in
    // SoundSystem::Buffer. Status calls answer the same with or without a real output.
    void start(std::uint64_t, std::shared_ptr<const SoundClip>, std::uint32_t, bool, double,
               std::uint64_t) override {}
    void stop(std::uint64_t, std::uint64_t) override {}
    void set_gain(std::uint64_t, double, std::uint64_t) override {}
};

}  // namespace

struct SoundSystem::Device {
    // Set by a successful set_cooperative_level and required by create_buffer. A later call that
    // fails does not take it back.
    bool cooperative = false;
    std::set<void*> buffers;  // handles of the buffers made on it, in the order made
};

struct SoundSystem::Buffer {
    // Not owned. It stays valid because release_device removes a device's buffers before the
    // device.
    Device* device = nullptr;
    GauWaveFormat format{};
    // Sized once in create_buffer and not resized after, so the pointers handed out by lock hold
    // until the buffer is released.
    std::vector<unsigned char> bytes;
    std::uint32_t capabilities = 0;
    std::uint32_t label = 0;
    std::int32_t volume = 0;
    // Where the next start begins. It does not move while the buffer plays; the place reached is
    // worked out from start_frame and start_position.
    std::uint32_t position = 0;  // bytes
    bool locked = false;
    bool playing = false;
    bool looping = false;
    std::uint64_t start_frame = 0;
    std::uint32_t start_position = 0;
    // The output's number for the latest start, of use only while playing is true.
    std::uint64_t voice = 0;
};

// Names must match exactly. An unknown one gives no value, so the caller has to decide what to do
// about it.
std::optional<SoundBackend> sound_backend_from_name(std::string_view name) {
    if (name == "recording") return SoundBackend::recording;
    if (name == "null") return SoundBackend::null;
    if (name == "live") return SoundBackend::live;
    if (name == "tape") return SoundBackend::tape;
    return std::nullopt;
}

const char* sound_backend_name(SoundBackend backend) {
    switch (backend) {
    case SoundBackend::recording: return "recording";
    case SoundBackend::null: return "null";
    case SoundBackend::live: return "live";
    case SoundBackend::tape: return "tape";
    }
    return "?";
}

const char* sound_operation_name(SoundOperation operation) {
    switch (operation) {
    case SoundOperation::create_device: return "create_device";
    case SoundOperation::cooperative_level: return "cooperative_level";
    case SoundOperation::create_buffer: return "create_buffer";
    case SoundOperation::lock: return "lock";
    case SoundOperation::unlock: return "unlock";
    case SoundOperation::set_position: return "set_position";
    case SoundOperation::play: return "play";
    case SoundOperation::status: return "status";
    case SoundOperation::volume: return "volume";
    case SoundOperation::release_buffer: return "release_buffer";
    case SoundOperation::release_device: return "release_device";
    }
    return "?";
}

// Dividing by 100 gives decibels and by 20 the power of ten for an amplitude, hence 2000. A volume
// of 0 gives 1.0 and -600 gives 10^-0.3, about 0.5. The lowest volume is made truly silent instead
// of very faint.
double gain_from_volume(std::int32_t hundredths_of_db) {
    if (hundredths_of_db <= volume_min) return 0.0;
    return std::pow(10.0, static_cast<double>(hundredths_of_db) / 2000.0);
}

// requested_ keeps what was asked for, while backend_ becomes null when a live or tape output
// cannot be opened. That is reported on stderr and does not stop the host.
SoundSystem::SoundSystem(SoundBackend requested, Environment environment)
    : requested_(requested), backend_(requested), environment_(std::move(environment)) {
    if (requested == SoundBackend::live || requested == SoundBackend::tape) {
        std::string reason = "no sound output opener";
        const std::filesystem::path path =
            environment_.tape_path.empty() ? "panel-sound.wav" : environment_.tape_path;
        if (environment_.open_output) output_ = environment_.open_output(requested, path, reason);
        if (!output_) {
            if (requested == SoundBackend::live)
                std::fprintf(stderr, "panelhost: no audio device (%s); sound goes to the null backend\n",
                             reason.c_str());
            else
                std::fprintf(stderr, "panelhost: no sound tape (%s); sound goes to the null backend\n",
                             reason.c_str());
            backend_ = SoundBackend::null;
        }
    }
    // Also covers the recording and null backends, so output_ is never null and later calls need
    // no test.
    if (!output_) output_ = std::make_unique<SilentOutput>();
}

SoundSystem::~SoundSystem() {
    // An exception leaving a destructor would end the program, so a failed write is only reported.
    // finish is called here even if write_tape was called earlier, so an output has to bear being
    // finished twice.
    try {
        write_tape();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "panelhost: %s\n", error.what());
    }
}

// Reading the time also tells the output how far it has come, so the output has reached the
// current frame before it gets an event stamped with it. With no clock the time stays 0 and a
// sound that does not loop never runs out.
std::uint64_t SoundSystem::now() {
    const std::uint64_t frame = environment_.clock ? environment_.clock() : 0;
    output_->reach(frame);
    return frame;
}

void SoundSystem::write_tape() {
    // Brings the output up to the present frame first, so that the time since the last event
    // counts too.
    now();
    output_->finish();
}

// Handles are looked up and never followed, so a null, stale or made-up one simply gives null.
SoundSystem::Device* SoundSystem::device_of(void* handle) {
    auto found = devices_.find(handle);
    return found == devices_.end() ? nullptr : found->second.get();
}

SoundSystem::Buffer* SoundSystem::buffer_of(void* handle) {
    auto found = buffers_.find(handle);
    return found == buffers_.end() ? nullptr : found->second.get();
}

// An unknown buffer gives 0, the same as a buffer whose label is 0.
std::uint32_t SoundSystem::label_of(void* buffer) const {
    auto found = buffers_.find(buffer);
    return found == buffers_.end() ? 0 : found->second->label;
}

std::optional<SoundBufferInfo> SoundSystem::buffer_info(void* handle) {
    Buffer* buffer = buffer_of(handle);
    if (buffer == nullptr) return std::nullopt;
    // Without this a sound that has run out would still be shown as playing. The position reported
    // for a playing buffer is the one it started from.
    refresh(*buffer);
    return SoundBufferInfo{buffer->label,  buffer->format,  buffer->capabilities, buffer->volume,
                           buffer->position, buffer->playing, buffer->locked,       buffer->bytes};
}

bool SoundSystem::injected_failure(SoundOperation operation) const { return failing_.count(operation) != 0; }

// The failure stays in force for every later check of that operation until it is turned off again.
void SoundSystem::fail(SoundOperation operation, bool failing) {
    if (failing)
        failing_.insert(operation);
    else
        failing_.erase(operation);
}

// Hands succeeded back so that a caller can log and return in one statement. Once the log is full
// the earliest calls are kept and later ones are only counted.
bool SoundSystem::log(SoundOperation operation, std::uint32_t label, std::int64_t argument, bool succeeded) {
    if (backend_ == SoundBackend::recording) {
        if (calls_.size() < max_logged_calls)
            calls_.push_back(SoundCall{operation, label, argument, succeeded, now()});
        else
            ++dropped_calls_;
    }
    return succeeded;
}

std::vector<SoundCall> SoundSystem::calls_of(SoundOperation operation) const {
    std::vector<SoundCall> result;
    for (const SoundCall& call : calls_)
        if (call.operation == operation) result.push_back(call);
    return result;
}

// Bytes played since the buffer last started.
std::uint64_t SoundSystem::bytes_played(const Buffer& buffer) {
    // The subtraction is unsigned, so the clock must not run backwards: a frame before start_frame
    // would wrap to a huge time.
    const std::uint64_t elapsed_frames = now() - buffer.start_frame;
    const std::uint64_t bytes_per_second =
        static_cast<std::uint64_t>(buffer.format.samples_per_second) * buffer.format.block_align;
    // Dividing last means rounding down only once. At 11025 Hz, mono, 16 bits, the rate is 22050
    // bytes a second, so ten frames give 220500 / frames_per_second.
    return elapsed_frames * bytes_per_second / frames_per_second;
}

// Where a playing buffer has got to, at a sample boundary.
std::uint32_t SoundSystem::played_position(const Buffer& buffer) {
    const std::uint64_t size = buffer.bytes.size();
    std::uint64_t at = buffer.start_position + bytes_played(buffer);
    // Wraps a looping sound. With 1000 bytes, a start at 900 and 250 played, 1150 becomes 150; a
    // block size of 4 then brings it down to 148.
    if (size > 0) at %= size;
    const std::uint32_t align = buffer.format.block_align == 0 ? 1 : buffer.format.block_align;
    return static_cast<std::uint32_t>(at - at % align);
}

// A buffer that has played to its end stops and rewinds.
void SoundSystem::refresh(Buffer& buffer) {
    // Nothing acts at the moment a sound ends; the next call on the buffer notices it here. A
    // looping buffer has no end to reach.
    if (!buffer.playing || buffer.looping) return;
    if (buffer.start_position + bytes_played(buffer) >= buffer.bytes.size()) {
        buffer.playing = false;
        buffer.position = 0;
    }
}

// The caller sets position and looping first and stops any voice still sounding, since the old
// voice number is overwritten here.
void SoundSystem::start(Buffer& buffer) {
    buffer.playing = true;
    buffer.start_frame = now();
    buffer.start_position = buffer.position;
    buffer.voice = next_voice_++;
    // A buffer made without volume control plays at full gain; set_volume refuses such a buffer,
    // so there is no setting to lose.
    const double gain =
        (buffer.capabilities & capability_control_volume) != 0 ? gain_from_volume(buffer.volume) : 1.0;
    // The output gets its own copy of the bytes, so writing to the buffer or releasing it does not
    // disturb a sound already started.
    auto clip = std::make_shared<SoundClip>(SoundClip{buffer.format, buffer.bytes});
    output_->start(buffer.voice, std::move(clip), buffer.position, buffer.looping, gain, buffer.start_frame);
}

// Handles are numbers that are never reused, so a released handle stays unknown.
void* SoundSystem::new_handle() { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(next_handle_++)); }

// Leaves position alone for the caller to set. Callers run refresh first, so a sound that has
// already run out is not stopped again at the output.
void SoundSystem::stop(Buffer& buffer) {
    if (buffer.playing) output_->stop(buffer.voice, now());
    buffer.playing = false;
}

void* SoundSystem::create_device() {
    if (injected_failure(SoundOperation::create_device)) {
        log(SoundOperation::create_device, 0, 0, false);
        return nullptr;
    }
    void* handle = new_handle();
    devices_.emplace(handle, std::make_unique<Device>());
    log(SoundOperation::create_device, 0, 0, true);
    return handle;
}

bool SoundSystem::set_cooperative_level(void* handle, void* window, std::uint32_t level) {
    Device* device = device_of(handle);
    // With no is_window callback no window counts as known, and the call is refused.
    const bool window_known = window != nullptr && environment_.is_window && environment_.is_window(window);
    const bool ok = device != nullptr && window_known && level >= lowest_cooperative_level &&
                    level <= highest_cooperative_level && !injected_failure(SoundOperation::cooperative_level);
    // Only the fact of success is kept; the level itself goes no further than the log.
    if (ok) device->cooperative = true;
    return log(SoundOperation::cooperative_level, 0, level, ok);
}

void* SoundSystem::create_buffer(void* device_handle, const GauWaveFormat& format, std::uint32_t bytes,
                                 std::uint32_t capabilities, std::uint32_t label) {
    Device* device = device_of(device_handle);
    // The device must have had its cooperative level set before it can make buffers. Both size
    // limits are themselves allowed.
    const bool ok = device != nullptr && device->cooperative && valid_format(format) &&
                    bytes >= minimum_buffer_bytes && bytes <= maximum_buffer_bytes &&
                    !injected_failure(SoundOperation::create_buffer);
    log(SoundOperation::create_buffer, label, bytes, ok);
    if (!ok) return nullptr;
    auto buffer = std::make_unique<Buffer>();
    buffer->device = device;
    buffer->format = format;
    // Worked out afresh, so the stored format is consistent whatever rate the caller filled in.
    buffer->format.average_bytes_per_second = format.samples_per_second * format.block_align;
    // 8-bit samples are unsigned and rest at 0x80, while 16-bit ones are signed and rest at 0;
    // zero bytes in an 8-bit buffer would be full deflection.
    buffer->bytes.assign(bytes, format.bits_per_sample == 8 ? 0x80 : 0x00);  // silence
    buffer->capabilities = capabilities;
    buffer->label = label;
    void* handle = new_handle();
    buffers_.emplace(handle, std::move(buffer));
    // The device's set and buffers_ must name the same buffers: release_device looks up each
    // handle without checking that it is found.
    device->buffers.insert(handle);
    return handle;
}

// A buffer holds one lock at a time. All four outputs are required even if the range does not
// wrap, because the second pair is written as null and 0 then.
bool SoundSystem::lock(void* handle, std::uint32_t offset, std::uint32_t bytes, void** part1,
                       std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    if (buffer == nullptr || part1 == nullptr || bytes1 == nullptr || part2 == nullptr || bytes2 == nullptr ||
        buffer->locked || offset >= buffer->bytes.size() || bytes == 0 || bytes > buffer->bytes.size() ||
        injected_failure(SoundOperation::lock))
        return log(SoundOperation::lock, label, bytes, false);
    // The range may wrap round the end of the buffer into a second region.
    const std::uint32_t size = static_cast<std::uint32_t>(buffer->bytes.size());
    // The offset is already known to be below size, so this is at least 1. With 1000 bytes, offset
    // 900 and 300 asked for, the first part has 100 bytes and the second the 200 from the start.
    const std::uint32_t first = std::min(bytes, size - offset);
    *part1 = buffer->bytes.data() + offset;
    *bytes1 = first;
    *part2 = bytes > first ? buffer->bytes.data() : nullptr;
    *bytes2 = bytes - first;
    buffer->locked = true;
    return log(SoundOperation::lock, label, bytes, true);
}

// The data was written in place through the pointers from lock, so only the flag changes here.
// part1 may lie anywhere inside the buffer, but part2 must be null or the buffer's start, as lock
// gives it. The byte counts are added in 64 bits so that their sum cannot wrap.
bool SoundSystem::unlock(void* handle, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    const bool ok = buffer != nullptr && buffer->locked && part1 != nullptr &&
                    static_cast<unsigned char*>(part1) >= buffer->bytes.data() &&
                    static_cast<unsigned char*>(part1) < buffer->bytes.data() + buffer->bytes.size() &&
                    (part2 == nullptr || part2 == buffer->bytes.data()) &&
                    static_cast<std::uint64_t>(bytes1) + bytes2 <= buffer->bytes.size() &&
                    !injected_failure(SoundOperation::unlock);
    if (ok) buffer->locked = false;
    return log(SoundOperation::unlock, label, static_cast<std::int64_t>(bytes1) + bytes2, ok);
}

bool SoundSystem::set_position(void* handle, std::uint32_t position) {
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    const bool ok = buffer != nullptr && position < buffer->bytes.size() &&
                    !injected_failure(SoundOperation::set_position);
    if (ok) {
        // Has to come before the playing flag is read, or a sound that had already ended would be
        // started again from the new position.
        refresh(*buffer);
        // Kept aside because stop clears the flag.
        const bool was_playing = buffer->playing;
        stop(*buffer);
        buffer->position = position;
        if (was_playing) start(*buffer);  // the sound goes on from the new place
    }
    return log(SoundOperation::set_position, label, position, ok);
}

// started is set only when a silent buffer begins to sound. Switching a playing one between
// looping and not looping succeeds but leaves it false.
bool SoundSystem::play(void* handle, std::uint32_t flags, bool* started) {
    if (started != nullptr) *started = false;
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    if (buffer == nullptr || buffer->locked || injected_failure(SoundOperation::play))
        return log(SoundOperation::play, label, flags, false);
    // A sound that has run out is stopped and rewound here, so this play starts it again from the
    // beginning.
    refresh(*buffer);
    const bool looping = (flags & play_looping) != 0;
    if (!buffer->playing) {
        buffer->looping = looping;
        start(*buffer);
        if (started != nullptr) *started = true;
    } else if (looping != buffer->looping) {
        // A playing buffer changes between looping and playing to its end
        // from where it has got to: what is heard follows its status.
        buffer->position = played_position(*buffer);
        // The position reached was taken first because start overwrites the start frame and place
        // it is worked out from. The output sees the change as one voice ending and a new one
        // beginning in the same place.
        stop(*buffer);
        buffer->looping = looping;
        start(*buffer);
    }
    return log(SoundOperation::play, label, flags, true);
}

bool SoundSystem::status(void* handle, std::uint32_t* status) {
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    // Cleared before the checks, so a failed call also reads as stopped.
    if (status != nullptr) *status = 0;
    if (buffer == nullptr || status == nullptr || injected_failure(SoundOperation::status))
        return log(SoundOperation::status, label, 0, false);
    refresh(*buffer);
    // The looping bit comes only together with the playing bit: 0x1 or 0x5 while sounding, 0 once
    // stopped, even if the last play looped.
    if (buffer->playing) *status = status_playing | (buffer->looping ? status_looping : 0);
    return log(SoundOperation::status, label, *status, true);
}

bool SoundSystem::set_volume(void* handle, std::int32_t hundredths_of_db) {
    Buffer* buffer = buffer_of(handle);
    const std::uint32_t label = buffer ? buffer->label : 0;
    // A volume outside the limits is refused, not brought to the nearest one.
    const bool ok = buffer != nullptr && (buffer->capabilities & capability_control_volume) != 0 &&
                    hundredths_of_db >= volume_min && hundredths_of_db <= volume_max &&
                    !injected_failure(SoundOperation::volume);
    if (ok) {
        // Stored even when nothing is playing; the next start turns it into the gain. A playing
        // voice is changed at once.
        buffer->volume = hundredths_of_db;
        refresh(*buffer);
        if (buffer->playing) output_->set_gain(buffer->voice, gain_from_volume(hundredths_of_db), now());
    }
    return log(SoundOperation::volume, label, hundredths_of_db, ok);
}

bool SoundSystem::release_buffer(void* handle) {
    Buffer* buffer = buffer_of(handle);
    if (buffer == nullptr) return log(SoundOperation::release_buffer, 0, 0, false);
    // Copied now because the log entry is written after the buffer is gone.
    const std::uint32_t label = buffer->label;
    refresh(*buffer);
    stop(*buffer);
    // The device must forget the handle too, or release_device would later look for a buffer that
    // no longer exists.
    buffer->device->buffers.erase(handle);
    buffers_.erase(handle);
    return log(SoundOperation::release_buffer, label, 0, true);
}

// Releasing a device releases the buffers made on it.
bool SoundSystem::release_device(void* handle) {
    Device* device = device_of(handle);
    if (device == nullptr) return log(SoundOperation::release_device, 0, 0, false);
    // Does not go through release_buffer, which would erase from the very set being walked. The
    // buffers therefore get no log entries of their own, only the device does.
    for (void* buffer_handle : device->buffers) {
        const auto found = buffers_.find(buffer_handle);
        refresh(*found->second);
        stop(*found->second);
        buffers_.erase(found);
    }
    // Comes last because the set walked above belongs to the device.
    devices_.erase(handle);
    return log(SoundOperation::release_device, 0, 0, true);
}

}  // namespace panelhost
