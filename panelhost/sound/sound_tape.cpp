// The tape backend: every sound played, mixed at its simulated time into one WAV file
// streamed as the clock goes on.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "panelhost/sound/sound_outputs.h"

namespace panelhost {


// Mixes sounds into one 16-bit mono WAV file as simulated time advances, beginning with the
// decoding of a clip into floats. start, stop and set_gain first call reach, which mixes and
// writes what lies before their frame, so a change to sounds_ affects only what is not yet
// written. write_until mixes in chunks and forgets sounds that have ended. Frames should therefore
// come in rising order, and finish must be called last, as it plays out the rest and fills in the
// header's sizes. A failed write is remembered and thrown there.
std::vector<float> clip_samples(const SoundClip& clip) {
    // Taking 0 channels as 1 keeps frame_bytes above zero, which the division and the loop step
    // below need.
    const std::uint32_t channels = clip.format.channels == 0 ? 1 : clip.format.channels;
    const std::uint32_t bytes_per_sample = clip.format.bits_per_sample == 16 ? 2 : 1;
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * bytes_per_sample;
    std::vector<float> samples;
    samples.reserve(clip.bytes.size() / frame_bytes);
    // A last incomplete frame is left out: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
    // samples.
    for (std::size_t at = 0; at + frame_bytes <= clip.bytes.size(); at += frame_bytes) {
        float sum = 0.0f;
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            const unsigned char* sample = clip.bytes.data() + at + channel * bytes_per_sample;
            if (bytes_per_sample == 2)
                sum += static_cast<float>(static_cast<std::int16_t>(sample[0] | sample[1] << 8)) / 32768.0f;
            else
                sum += (static_cast<float>(sample[0]) - 128.0f) / 128.0f;  // 8-bit samples are unsigned
        }
        samples.push_back(sum / static_cast<float>(channels));
    }
    return samples;
}

std::uint64_t TapeOutput::Sound::end() const {
    std::uint64_t end = UINT64_MAX;
    if (!loop) {
        // Tape samples left to play: 1000 clip samples from offset 200 at step 0.5 last 1600. An
        // offset past the end gives a negative number, taken as 0, so the sound ends where it
        // starts.
        const double remaining = std::ceil((static_cast<double>(samples->size()) - offset) / step);
        end = first + (remaining > 0 ? static_cast<std::uint64_t>(remaining) : 0);
    }
    if (stop_frame) end = std::min(end, *stop_frame * samples_per_frame);
    return end;
}

TapeOutput::TapeOutput(std::filesystem::path path, std::uint64_t sample_limit)
    : path_(std::move(path)), sample_limit_(std::min(sample_limit, max_samples)) {
    std::error_code error;
    if (std::filesystem::is_directory(path_, error))
        throw std::runtime_error("cannot write the sound tape " + path_.string() + ": it is a directory");
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr)
        throw std::runtime_error("cannot write the sound tape " + path_.string() + ": " + std::strerror(errno));
    // The header, with its sizes written at finish.
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    auto u16 = [&](std::size_t at, std::uint16_t value) {
        header[at] = static_cast<unsigned char>(value & 0xFF);
        header[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    auto u32 = [&](std::size_t at, std::uint32_t value) {
        u16(at, static_cast<std::uint16_t>(value & 0xFFFF));
        u16(at + 2, static_cast<std::uint16_t>(value >> 16));
    };
    u32(16, 16);
    u16(20, 1);  // PCM
    u16(22, 1);  // mono
    u32(24, sample_rate);
    u32(28, sample_rate * 2);
    u16(32, 2);
    u16(34, 16);
    std::memcpy(header + 36, "data", 4);
    put(header, sizeof header);
}

TapeOutput::~TapeOutput() {
    // Only closes: without finish the sizes in the header stay 0. After finish file_ is null and
    // there is nothing left to close.
    if (file_ != nullptr) std::fclose(file_);
}

void TapeOutput::put(const void* bytes, std::size_t size) {
    // The first failure sticks: later writes are skipped, so failure_ keeps the original cause for
    // finish to report.
    if (failed_ || file_ == nullptr) return;
    if (std::fwrite(bytes, 1, size, file_) != size) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
}

void TapeOutput::start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte,
                       bool loop, double gain, std::uint64_t frame) {
    reach(frame);
    // A rate of 0 would give a step of 0, by which end() divides.
    if (clip == nullptr || clip->format.samples_per_second == 0) return;
    Sound sound;
    sound.voice = voice;
    sound.clip = clip;
    sound.start_byte = start_byte;
    sound.loop = loop;
    sound.gain = gain;
    sound.start_frame = frame;
    sound.samples = std::make_shared<const std::vector<float>>(clip_samples(*clip));
    // Looping over an empty clip would take fmod by 0 in write_until.
    if (sound.samples->empty()) return;
    sound.step = static_cast<double>(clip->format.samples_per_second) / sample_rate;
    const std::uint32_t align = clip->format.block_align == 0 ? 1 : clip->format.block_align;
    sound.offset = static_cast<double>(start_byte / align);
    sound.first = frame * samples_per_frame;
    sounds_.push_back(std::move(sound));
}

void TapeOutput::stop(std::uint64_t voice, std::uint64_t frame) {
    reach(frame);
    for (Sound& sound : sounds_)
        if (sound.voice == voice && !sound.stop_frame) sound.stop_frame = frame;
}

// A change of volume while a sound plays: the rest of it goes on at the new gain.
void TapeOutput::set_gain(std::uint64_t voice, double gain, std::uint64_t frame) {
    reach(frame);
    for (std::size_t i = 0; i < sounds_.size(); ++i) {
        Sound& sound = sounds_[i];
        if (sound.voice != voice || sound.stop_frame) continue;
        // Nothing of the sound is on the tape yet, so the gain is replaced without a cut.
        if (frame == sound.start_frame) {
            sound.gain = gain;
            continue;
        }
        // Cut the sound here and continue it, from where it has got to, at the new gain.
        Sound rest = sound;
        // rest was copied before this line and so has no stop frame. Cut at frame 10, the old
        // piece ends at tape sample 12250 and rest begins there, without gap or overlap.
        sound.stop_frame = frame;
        const SoundClip& clip = *rest.clip;
        const std::uint64_t bytes_per_second =
            static_cast<std::uint64_t>(clip.format.samples_per_second) * clip.format.block_align;
        // Where playback has got to, in clip bytes: at 22050 Hz, 16-bit mono, 9 frames are 44100 *
        // 9 / 18 = 22050 bytes. Multiplying first keeps the integer division from losing a part of
        // each frame.
        std::uint64_t played = rest.start_byte + (frame - rest.start_frame) * bytes_per_second / frames_per_second;
        const std::size_t size = clip.bytes.size();
        if (rest.loop && size > 0) played %= size;
        if (played >= size) return;
        const std::uint32_t align = clip.format.block_align == 0 ? 1 : clip.format.block_align;
        rest.start_byte = static_cast<std::uint32_t>(played - played % align);
        rest.offset = static_cast<double>(rest.start_byte / align);
        rest.start_frame = frame;
        rest.first = frame * samples_per_frame;
        rest.gain = gain;
        // This may reallocate sounds_ and leave the reference sound dangling, so the method
        // returns without using it again.
        sounds_.push_back(rest);
        return;
    }
}

void TapeOutput::reach(std::uint64_t frame) {
    if (frame <= last_frame_) return;
    last_frame_ = frame;
    write_until(frame * samples_per_frame);
}

void TapeOutput::write_until(std::uint64_t until) {
    constexpr std::uint64_t chunk = 1 << 15;
    std::vector<float> mixed;
    std::vector<unsigned char> bytes;
    while (written_ < until && !full_ && !failed_) {
        // Tested only when more is wanted, so a tape that ends exactly at the limit does not count
        // as full.
        if (written_ >= sample_limit_) {
            full_ = true;
            std::fprintf(stderr,
                         "panelhost: the sound tape %s is full (the WAV format's 4 GiB limit) at frame %llu; "
                         "later sound is not on it\n",
                         path_.c_str(), static_cast<unsigned long long>(written_ / samples_per_frame));
            break;
        }
        const std::uint64_t from = written_;
        // At most 32768 samples at a time, so a long gap between calls does not need a buffer of
        // its whole length.
        const std::uint64_t to = std::min({until, from + chunk, sample_limit_});
        mixed.assign(to - from, 0.0f);
        for (const Sound& sound : sounds_) {
            const std::vector<float>& samples = *sound.samples;
            const double size = static_cast<double>(samples.size());
            const std::uint64_t end = std::min(sound.end(), to);
            for (std::uint64_t n = std::max(from, sound.first); n < end; ++n) {
                // Worked out from the sound's start, not summed up, so chunk borders leave no
                // trace. At step 0.5 the fourth tape sample lies at 1.5, halfway between clip
                // samples 1 and 2.
                double at = sound.offset + static_cast<double>(n - sound.first) * sound.step;
                if (sound.loop) at = std::fmod(at, size);
                if (at >= size) break;
                const auto index = static_cast<std::size_t>(at);
                const double fraction = at - static_cast<double>(index);
                // The neighbour after the last sample is the first one for a loop, which smooths
                // the seam, and the last itself for a one-shot.
                const float next = index + 1 < samples.size() ? samples[index + 1]
                                   : sound.loop               ? samples[0]
                                                              : samples[index];
                const double value = samples[index] * (1.0 - fraction) + next * fraction;
                mixed[n - from] += static_cast<float>(value * sound.gain);
            }
        }
        bytes.resize(mixed.size() * 2);
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            const float clamped = std::clamp(mixed[i], -1.0f, 1.0f);
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f)));
            bytes[2 * i] = static_cast<unsigned char>(sample & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(sample >> 8);
        }
        put(bytes.data(), bytes.size());
        written_ = to;
    }
    // What has ended is behind the tape for good.
    std::erase_if(sounds_, [&](const Sound& sound) { return full_ || failed_ || sound.end() <= written_; });
}

void TapeOutput::finish() {
    if (file_ == nullptr) return;
    // Sounds still playing run out; loops never stopped end with the tape.
    std::uint64_t length = last_frame_ * samples_per_frame;
    for (const Sound& sound : sounds_)
        if (sound.end() != UINT64_MAX) length = std::max(length, sound.end());
    // An endless loop gets the frame at or after length as its stop: 1500 samples round up to
    // frame 2, sample 2450. write_until still ends at 1500.
    for (Sound& sound : sounds_)
        if (sound.end() == UINT64_MAX) sound.stop_frame = (length + samples_per_frame - 1) / samples_per_frame;
    for (Sound& sound : sounds_) sound.loop = sound.loop && sound.end() != UINT64_MAX;
    write_until(length);
    // The constructor caps the limit at max_samples, so 36 + data_bytes fits in 32 bits.
    const std::uint64_t data_bytes = written_ * 2;
    // Seeks back into the header, so it must come after the last sample is written; after a failed
    // seek put writes nothing.
    auto patch = [&](long at, std::uint32_t value) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 24)};
        if (!failed_ && std::fseek(file_, at, SEEK_SET) != 0) {
            failed_ = true;
            failure_ = std::strerror(errno);
        }
        put(bytes, sizeof bytes);
    };
    patch(4, static_cast<std::uint32_t>(36 + data_bytes));
    patch(40, static_cast<std::uint32_t>(data_bytes));
    if (!failed_ && std::fflush(file_) != 0) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
    if (std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
    // Cleared before the throw, so the destructor does not close the file a second time.
    file_ = nullptr;
    if (failed_) throw std::runtime_error("cannot write the sound tape " + path_.string() + ": " + failure_);
}

SoundOutputOpener sound_output_opener() {
    return [](SoundBackend backend, const std::filesystem::path& tape_path,
              std::string& reason) -> std::unique_ptr<SoundOutput> {
        // An unwritable tape path throws from here, while a failed live output returns null with a
        // reason.
        if (backend == SoundBackend::tape) return std::make_unique<TapeOutput>(tape_path);
        if (backend == SoundBackend::live) return open_live_output(reason);
        return nullptr;
    };
}

}  // namespace panelhost
