// The live backend: SDL audio, mixing every playing buffer at its volume.
//
// Each sound starts at the wall-clock moment of its frame (18 frames a
// second from the first sound), so a script that runs faster than real time
// is heard as it would sound in the simulator; when the system ends, what is
// still to play is played out (for at most half a minute).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "panelhost/sound/sound_outputs.h"

#if defined(GAU_HAVE_SDL2)
#include "panelhost/sound/sdl_library.h"
#endif

namespace panelhost {

#if defined(GAU_HAVE_SDL2)
namespace {

// Plays sounds on the default audio device by mixing a shared list of voices in a callback that
// SDL runs on its own audio thread. start, stop and set_gain edit that list from the caller's
// side, so mutex_ guards voices_; the frame anchor is used by start alone and not by the callback.
// open must succeed before start, since it sets the device and the rate. Destruction waits for
// one-shot sounds, closes the device, then leaves the audio subsystem.
class LiveOutput : public SoundOutput {
public:
    LiveOutput() = default;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;
    ~LiveOutput() override {
        if (device_ != 0) {
            // Draining needs the device still running, as the callback is what removes finished
            // voices. Closing it next ends the callbacks before mutex_ and voices_ are destroyed.
            drain();
            sdl_->CloseAudioDevice(device_);
        }
        if (initialized_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the default audio device and starts mixing; false with the reason when there is none.
    bool open(std::string& reason) {
        sdl_ = load_sdl(reason);
        if (sdl_ == nullptr) {
            reason = "live sound needs SDL2: " + reason;
            return false;
        }
        if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = sdl_->GetError();
            return false;
        }
        initialized_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        wanted.callback = &LiveOutput::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // The last 0 allows no change to the wanted format, so SDL converts for the hardware and
        // fill can count on 16-bit mono.
        device_ = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            reason = sdl_->GetError();
            return false;
        }
        rate_ = obtained.freq;
        sdl_->PauseAudioDevice(device_, 0);
        return true;
    }

    void start(std::uint64_t voice, std::shared_ptr<const SoundClip> clip, std::uint32_t start_byte, bool loop,
               double gain, std::uint64_t frame) override {
        Voice v;
        v.delay = delay_for(frame);
        v.id = voice;
        v.samples = clip_samples(*clip);
        // Clip samples to advance per output sample: a 22050 Hz clip on a 44100 Hz device gives
        // 0.5, so each of its samples is heard twice.
        v.step = static_cast<double>(clip->format.samples_per_second) / rate_;
        const std::uint32_t align = clip->format.block_align == 0 ? 1 : clip->format.block_align;
        v.at = static_cast<double>(start_byte / align);
        v.loop = loop;
        v.gain = static_cast<float>(gain);
        // Taken only now, so that converting the clip does not hold up the audio thread.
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
        static_cast<LiveOutput*>(self)->fill(reinterpret_cast<Sint16*>(stream),
                                             static_cast<std::size_t>(length) / sizeof(Sint16));
    }

private:
    struct Voice {
        std::uint64_t id = 0;
        std::uint64_t delay = 0;  // output samples of silence before it starts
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
                // An empty clip has nothing to index, and for a loop the fmod below would take a
                // size of zero.
                if (v.samples.empty()) continue;
                if (v.delay > 0) {
                    --v.delay;
                    continue;
                }
                if (v.loop) v.at = std::fmod(v.at, static_cast<double>(v.samples.size()));
                const auto index = static_cast<std::size_t>(v.at);
                if (index >= v.samples.size()) continue;
                sum += v.samples[index] * v.gain;
                v.at += v.step;
            }
            // Voices add up freely and may pass full scale: 0.8 and 0.7 make 1.5, which is clamped
            // to 1.0 and written as 32767 rather than wrapping round.
            out[i] = static_cast<Sint16>(std::lround(std::clamp(sum, -1.0f, 1.0f) * 32767.0f));
        }
        std::erase_if(voices_, [](const Voice& v) {
            return !v.loop && static_cast<std::size_t>(v.at) >= v.samples.size();
        });
    }

    using Clock = std::chrono::steady_clock;

    // Output samples from now until the moment of this frame.
    std::uint64_t delay_for(std::uint64_t frame) {
        const Clock::time_point now = Clock::now();
        // The anchor pairs a frame with a wall-clock moment. A frame before it sets a new anchor,
        // which also keeps the unsigned subtraction below from wrapping.
        if (!anchor_ || frame < anchor_frame_) {
            anchor_ = now;
            anchor_frame_ = frame;
        }
        // With frame 0 anchored at T, frame 36 is due at T + 2 s. Asked for at T + 0.5 s, it gets
        // 1.5 s of delay, 66150 samples at 44100 Hz. Asked for at T + 3 s, it starts at once and
        // the anchor moves to T + 1 s, so frame 54 is due one second later.
        const auto due = *anchor_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                        static_cast<double>(frame - anchor_frame_) / frames_per_second));
        if (due <= now) {
            // Frames run slower than real time: start now and count from here.
            anchor_ = now - (due - *anchor_);
            return 0;
        }
        return static_cast<std::uint64_t>(std::chrono::duration<double>(due - now).count() * rate_);
    }

    void drain() {
        const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < give_up) {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                // Loops have no end of their own and are not waited for. The lock is dropped
                // before the sleep so that fill can go on.
                const bool done = std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
                if (done) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::optional<Clock::time_point> anchor_;
    std::uint64_t anchor_frame_ = 0;
    const SdlLibrary* sdl_ = nullptr;  // loaded on opening
    SDL_AudioDeviceID device_ = 0;
    bool initialized_ = false;
    int rate_ = 44100;
    std::mutex mutex_;
    std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<SoundOutput> open_live_output(std::string& reason) {
    auto output = std::make_unique<LiveOutput>();
    // On failure the destructor undoes what open had set up, such as an initialized audio
    // subsystem without a device.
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
