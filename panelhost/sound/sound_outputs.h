// Where the modules' sounds are heard: the live output over SDL audio and
// the tape that mixes them into a WAV file. The gauge engine reaches them
// only through the opener below (HostOptions::open_sound_output).
#pragma once

#include <algorithm>
#include <cstdio>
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

// Mixes sounds at their frames into a WAV file (22050 Hz, 16-bit, mono),
// streamed: what is behind the clock is written as the clock goes on, so the
// tape holds in memory only the sounds still playing. The file is opened at
// once (an unwritable path fails there) and its sizes are written at finish.
// At the WAV format's 4 GiB limit the tape stops recording and says so.
class TapeOutput : public SoundOutput {
public:
    static constexpr std::uint32_t sample_rate = 22050;
    static constexpr std::uint32_t samples_per_frame = sample_rate / frames_per_second;
    // The most samples whose size fits the 32-bit RIFF and data sizes.
    static constexpr std::uint64_t max_samples = (0xFFFFFFFFull - 36) / 2;

    // Throws std::runtime_error naming the path when it cannot be written.
    explicit TapeOutput(std::filesystem::path path, std::uint64_t sample_limit = max_samples);
    ~TapeOutput() override;
    TapeOutput(const TapeOutput&) = delete;
    TapeOutput& operator=(const TapeOutput&) = delete;

    void start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte, bool loop,
               double gain, std::uint64_t frame) override;
    void stop(std::uint64_t voice, std::uint64_t frame) override;
    void set_gain(std::uint64_t voice, double gain, std::uint64_t frame) override;
    // Writes the tape up to this frame.
    void reach(std::uint64_t frame) override;
    // Plays out what is still sounding, writes the sizes and closes the file;
    // throws std::runtime_error naming the path when anything could not be written.
    void finish() override;
    const std::filesystem::path& path() const { return path_; }
    // Samples written so far, and whether the tape reached its size limit.
    std::uint64_t samples_written() const { return written_; }
    bool full() const { return full_; }
    // Sounds kept in memory (those that may still sound).
    std::size_t sounds_held() const { return sounds_.size(); }

private:
    struct Sound {
        std::uint64_t voice = 0;
        std::shared_ptr<const SoundClip> clip;
        std::shared_ptr<const std::vector<float>> samples;
        std::uint32_t start_byte = 0;
        bool loop = false;
        double gain = 1.0;
        std::uint64_t start_frame = 0;
        std::optional<std::uint64_t> stop_frame;
        double step = 1.0;        // clip samples per tape sample
        double offset = 0.0;      // where in the clip it starts, in clip samples
        std::uint64_t first = 0;  // first tape sample
        // Exclusive, in tape samples; UINT64_MAX for a loop never stopped.
        std::uint64_t end() const;
    };
    void write_until(std::uint64_t sample);
    void put(const void* bytes, std::size_t size);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t sample_limit_;
    std::vector<Sound> sounds_;
    std::uint64_t last_frame_ = 0;
    std::uint64_t written_ = 0;
    bool full_ = false;
    bool failed_ = false;
    std::string failure_;
};

// Samples of a clip as floats in [-1, 1], one per frame of samples (channels averaged).
std::vector<float> clip_samples(const SoundClip& clip);

// The live output over SDL audio, or null (with the reason) when there is no audio device.
std::unique_ptr<SoundOutput> open_live_output(std::string& reason);

}  // namespace panelhost
