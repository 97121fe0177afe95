// The tape backend: every sound played, mixed at its simulated time into one WAV file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "panelhost/sound/sound_outputs.h"

namespace panelhost {

namespace {

void put_u16(std::ofstream& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void put_u32(std::ofstream& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<float> clip_samples(const SoundClip& clip) {
    const std::uint32_t channels = clip.format.channels == 0 ? 1 : clip.format.channels;
    const std::uint32_t bytes_per_sample = clip.format.bits_per_sample == 16 ? 2 : 1;
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * bytes_per_sample;
    std::vector<float> samples;
    samples.reserve(clip.bytes.size() / frame_bytes);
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

void write_wav_file(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                    std::uint32_t sample_rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write the sound tape " + path.string());
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, sample_rate);
    put_u32(out, sample_rate * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out.write("data", 4);
    put_u32(out, data_bytes);
    for (std::int16_t sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
    if (!out) throw std::runtime_error("cannot write the sound tape " + path.string());
}

void TapeOutput::start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte,
                       bool loop, double gain, std::uint64_t frame) {
    sounds_.push_back(Sound{voice, std::move(clip), start_byte, loop, gain, frame, std::nullopt});
    reach(frame);
}

void TapeOutput::stop(std::uint64_t voice, std::uint64_t frame) {
    for (Sound& sound : sounds_)
        if (sound.voice == voice && !sound.stop_frame) sound.stop_frame = frame;
    reach(frame);
}

// A change of volume while a sound plays: the rest of it goes on at the new gain.
void TapeOutput::set_gain(std::uint64_t voice, double gain, std::uint64_t frame) {
    for (std::size_t i = 0; i < sounds_.size(); ++i) {
        Sound& sound = sounds_[i];
        if (sound.voice != voice || sound.stop_frame) continue;
        if (frame == sound.start_frame) {
            sound.gain = gain;
            continue;
        }
        // Cut the sound here and continue it, from where it has got to, at the new gain.
        Sound rest = sound;
        sound.stop_frame = frame;
        const std::uint64_t bytes_per_second =
            static_cast<std::uint64_t>(rest.clip->format.samples_per_second) * rest.clip->format.block_align;
        std::uint64_t played = rest.start_byte + (frame - rest.start_frame) * bytes_per_second / frames_per_second;
        const std::size_t size = rest.clip->bytes.size();
        if (rest.loop && size > 0) played %= size;
        if (played >= size) return;
        const std::uint32_t align = rest.clip->format.block_align == 0 ? 1 : rest.clip->format.block_align;
        rest.start_byte = static_cast<std::uint32_t>(played - played % align);
        rest.start_frame = frame;
        rest.gain = gain;
        sounds_.push_back(rest);
        return;
    }
}

std::vector<std::int16_t> TapeOutput::mix() const {
    std::uint64_t length = last_frame_ * samples_per_frame;
    struct Prepared {
        std::vector<float> samples;
        double step = 1.0;
        std::uint64_t first = 0;
        std::uint64_t end = 0;  // exclusive, in tape samples
        double offset = 0.0;    // where in the clip it starts, in clip samples
        bool loop = false;
        double gain = 1.0;
    };
    std::vector<Prepared> prepared;
    for (const Sound& sound : sounds_) {
        Prepared p;
        p.samples = clip_samples(*sound.clip);
        if (p.samples.empty() || sound.clip->format.samples_per_second == 0) continue;
        p.step = static_cast<double>(sound.clip->format.samples_per_second) / sample_rate;
        const std::uint32_t align = sound.clip->format.block_align == 0 ? 1 : sound.clip->format.block_align;
        p.offset = static_cast<double>(sound.start_byte / align);
        p.first = sound.start_frame * samples_per_frame;
        p.loop = sound.loop;
        p.gain = sound.gain;
        const auto natural = static_cast<std::uint64_t>(
            std::ceil((static_cast<double>(p.samples.size()) - p.offset) / p.step));
        std::uint64_t end = p.loop ? UINT64_MAX : p.first + natural;
        if (sound.stop_frame) end = std::min(end, *sound.stop_frame * samples_per_frame);
        if (end == UINT64_MAX) end = std::max(length, p.first);  // a loop never stopped runs to the end
        p.end = end;
        length = std::max(length, end);
        prepared.push_back(std::move(p));
    }

    std::vector<float> mixed(length, 0.0f);
    for (const Prepared& p : prepared) {
        const double size = static_cast<double>(p.samples.size());
        for (std::uint64_t n = p.first; n < p.end && n < length; ++n) {
            double at = p.offset + static_cast<double>(n - p.first) * p.step;
            if (p.loop) at = std::fmod(at, size);
            if (at >= size) break;
            const auto index = static_cast<std::size_t>(at);
            const double fraction = at - static_cast<double>(index);
            const float next = index + 1 < p.samples.size() ? p.samples[index + 1]
                               : p.loop                     ? p.samples[0]
                                                            : p.samples[index];
            const double value = p.samples[index] * (1.0 - fraction) + next * fraction;
            mixed[n] += static_cast<float>(value * p.gain);
        }
    }

    std::vector<std::int16_t> result(length);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        const float clamped = std::clamp(mixed[i], -1.0f, 1.0f);
        result[i] = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    }
    return result;
}

void TapeOutput::write() const { write_wav_file(path_, mix(), sample_rate); }

SoundOutputOpener sound_output_opener() {
    return [](SoundBackend backend, const std::filesystem::path& tape_path,
              std::string& reason) -> std::unique_ptr<SoundOutput> {
        if (backend == SoundBackend::tape) return std::make_unique<TapeOutput>(tape_path);
        if (backend == SoundBackend::live) return open_live_output(reason);
        return nullptr;
    };
}

}  // namespace panelhost
