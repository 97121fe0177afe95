// The live backend: SDL audio, mixing every playing buffer at its volume.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "panelhost/sound_system.h"

#if defined(GAU_HAVE_SDL2)
#include <SDL.h>
#endif

namespace panelhost {

#if defined(GAU_HAVE_SDL2)
namespace {

// Two threads meet here: the host starts, stops and adjusts voices while SDL's audio thread mixes
// them through callback and fill. Every access to voices_ after opening must hold mutex_.
class LiveOutput : public SoundOutput {
public:
    LiveOutput() = default;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;
    ~LiveOutput() override {
        // Closing the device ends the callbacks, which use this object, so it comes before the
        // subsystem is shut down and the members are destroyed.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (initialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the default audio device and starts mixing; false with the reason when there is none.
    bool open(std::string& reason) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        // Set only after SDL_InitSubSystem succeeded, so the destructor undoes exactly what was
        // done, even when opening the device fails next.
        initialized_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        wanted.callback = &LiveOutput::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // With no changes allowed, SDL converts to the hardware's format itself, so fill can rely
        // on mono 16-bit samples.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            reason = SDL_GetError();
            return false;
        }
        rate_ = obtained.freq;
        // SDL opens a device paused; the callbacks begin with this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte, bool loop,
               double gain, std::uint64_t) override {
        // The voice is prepared in full before the lock is taken, so converting the clip does not
        // hold up the audio thread.
        Voice v;
        v.id = voice;
        v.samples = clip_samples(*clip);
        // Clip samples to advance per output sample: 22050 Hz on a 44100 Hz device gives 0.5, so
        // each one is heard twice.
        v.step = static_cast<double>(clip->format.samples_per_second) / rate_;
        const std::uint32_t align = clip->format.block_align == 0 ? 1 : clip->format.block_align;
        v.at = static_cast<double>(start_byte / align);
        v.loop = loop;
        v.gain = static_cast<float>(gain);
        std::lock_guard<std::mutex> guard(mutex_);
        voices_.push_back(std::move(v));
    }
    void stop(std::uint64_t voice, std::uint64_t) override {
        std::lock_guard<std::mutex> guard(mutex_);
        std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
    }
    void set_gain(std::uint64_t voice, double gain, std::uint64_t) override {
        std::lock_guard<std::mutex> guard(mutex_);
        for (Voice& v : voices_)
            if (v.id == voice) v.gain = static_cast<float>(gain);
    }

    static void callback(void* self, Uint8* stream, int length) {
        // SDL gives the length in bytes: 2048 bytes are 1024 samples.
        static_cast<LiveOutput*>(self)->fill(reinterpret_cast<Sint16*>(stream),
                                             static_cast<std::size_t>(length) / sizeof(Sint16));
    }

private:
    struct Voice {
        std::uint64_t id = 0;
        std::vector<float> samples;
        double at = 0.0;
        double step = 1.0;
        bool loop = false;
        float gain = 1.0f;
    };

    void fill(Sint16* out, std::size_t count) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (Voice& v : voices_) {
                // An empty looping voice would otherwise make fmod divide by zero and yield no
                // usable index.
                if (v.samples.empty()) continue;
                // Wrapping keeps the fraction, so the pitch holds across the seam: 100.5 in a clip
                // of 100 samples becomes 0.5.
                if (v.loop) v.at = std::fmod(v.at, static_cast<double>(v.samples.size()));
                const auto index = static_cast<std::size_t>(v.at);
                if (index >= v.samples.size()) continue;
                sum += v.samples[index] * v.gain;
                v.at += v.step;
            }
            // Loud voices can add up past full scale; a sum of 1.5 is held at 1.0 and written as
            // 32767 instead of overflowing.
            out[i] = static_cast<Sint16>(std::lround(std::clamp(sum, -1.0f, 1.0f) * 32767.0f));
        }
        // Finished voices go only after the block, since erasing inside the loop would shift the
        // vector being walked.
        std::erase_if(voices_, [](const Voice& v) {
            return !v.loop && static_cast<std::size_t>(v.at) >= v.samples.size();
        });
    }

    SDL_AudioDeviceID device_ = 0;
    bool initialized_ = false;
    int rate_ = 44100;
    std::mutex mutex_;
    std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<SoundOutput> open_live_output(std::string& reason) {
    auto output = std::make_unique<LiveOutput>();
    if (!output->open(reason)) return nullptr;
    return output;
}

#else

std::unique_ptr<SoundOutput> open_live_output(std::string& reason) {
    reason = "this panel host was built without SDL2";
    return nullptr;
}

#endif

}  // namespace panelhost
