// Where the modules' sounds are heard: the live output over SDL audio and
// the tape that mixes them into a WAV file. The gauge engine reaches them
// only through the opener below (HostOptions::open_sound_output).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/core/sound_system.h"

namespace panelhost {

// Opens live (SDL) and tape outputs for the sound system.
SoundOutputOpener sound_output_opener();

// Mixes sounds at their frames into a WAV file (22050 Hz, 16-bit, mono).
class TapeOutput : public SoundOutput {
public:
    static constexpr std::uint32_t sample_rate = 22050;
    static constexpr std::uint32_t samples_per_frame = sample_rate / frames_per_second;

    explicit TapeOutput(std::filesystem::path path) : path_(std::move(path)) {}
    void start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte, bool loop,
               double gain, std::uint64_t frame) override;
    void stop(std::uint64_t voice, std::uint64_t frame) override;
    void set_gain(std::uint64_t voice, double gain, std::uint64_t frame) override;
    // Extends the tape to at least this frame.
    void reach(std::uint64_t frame) override { last_frame_ = std::max(last_frame_, frame); }
    void finish() override { write(); }
    // The mixed samples; throws HostError-like std::runtime_error when the file cannot be written.
    std::vector<std::int16_t> mix() const;
    void write() const;
    const std::filesystem::path& path() const { return path_; }

private:
    struct Sound {
        std::uint64_t voice = 0;
        std::shared_ptr<const SoundClip> clip;
        std::uint32_t start_byte = 0;
        bool loop = false;
        double gain = 1.0;
        std::uint64_t start_frame = 0;
        std::optional<std::uint64_t> stop_frame;
    };
    std::filesystem::path path_;
    std::vector<Sound> sounds_;
    std::uint64_t last_frame_ = 0;
};

// Samples of a clip as floats in [-1, 1], one per frame of samples (channels averaged).
std::vector<float> clip_samples(const SoundClip& clip);

// Writes 16-bit mono PCM samples as a WAV file; throws std::runtime_error naming the path on failure.
void write_wav_file(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                    std::uint32_t sample_rate);

// The live output over SDL audio, or null (with the reason) when there is no audio device.
std::unique_ptr<SoundOutput> open_live_output(std::string& reason);

}  // namespace panelhost
