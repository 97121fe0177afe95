/*
 * Plays a scenario against a panel in simulated time and leaves a video, a sound file, two stills
 * and a dump file behind. Each tick sets the clock tokens, applies the scenario's values, runs the
 * actions that are due, advances the host one frame and then renders the video frames owed so far.
 * The frames go through a pipe into a silent video, and the taped sound is joined to it once the
 * loop is over. What the host recorded on the way (events, sounds, tokens read) becomes the
 * summary that print_summary writes out.
 */
#include "panelhost/fly/fly.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "panelhost/bench/script.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/render/renderer.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/scenario.h"
#include "panelhost/sim/traffic.h"
#include "panelhost/sound/sound_outputs.h"

namespace panelhost {

namespace {

struct CalloutWave {
    std::uint32_t wave;
    const char* words;
};
constexpr CalloutWave callout_waves[] = {
    {1340, "2500"}, {1350, "1000"}, {1360, "500"}, {1370, "400"}, {1380, "300"}, {1400, "200"}, {1410, "100"},
    {1420, "50"},   {1430, "40"},   {1440, "30"},  {1450, "20"},  {1460, "10"},  {1470, "minimums"},
};

// A shell word for a path (single-quoted).
std::string quoted(const std::filesystem::path& path) {
    // A single quote can't be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word opened again: it's becomes 'it'\''s'.
    std::string text = "'";
    for (char c : path.string()) {
        if (c == '\'') text += "'\\''";
        else text += c;
    }
    return text + "'";
}

// Writes raw BGRA frames into ffmpeg, which encodes them as H.264.
class VideoPipe {
public:
    VideoPipe(const std::filesystem::path& file, int width, int height, double fps) {
        std::ostringstream command;
        // The pad filter rounds both sides up to even numbers, because yuv420p halves the colour
        // planes in each direction and the encoder refuses odd sizes. A panel of 201 by 99 pixels
        // is encoded as 202 by 100.
        command << "ffmpeg -y -loglevel error -f rawvideo -pix_fmt bgra -s " << width << 'x' << height
                << " -r " << fps << " -i - -vf 'pad=ceil(iw/2)*2:ceil(ih/2)*2' -c:v libx264 -preset veryfast"
                << " -pix_fmt yuv420p " << quoted(file);
        pipe_ = ::popen(command.str().c_str(), "w");
        if (pipe_ == nullptr) throw HostError("cannot start ffmpeg (is it installed?)");
        width_ = width;
        height_ = height;
    }
    // Reached with the pipe still open only when the flight ends early by an exception; the exit
    // status is dropped here because a destructor must not throw.
    ~VideoPipe() {
        if (pipe_ != nullptr) ::pclose(pipe_);
    }
    void write(const Image& frame) {
        // Cairo may still hold drawing back, so the surface is flushed before its bytes are read
        // directly.
        cairo_surface_flush(frame.surface());
        const unsigned char* data = cairo_image_surface_get_data(frame.surface());
        const int stride = cairo_image_surface_get_stride(frame.surface());
        // Rows are written one at a time because the stride may be longer than width * 4 bytes,
        // and ffmpeg expects raw frames without padding.
        for (int y = 0; y < height_; ++y)
            if (std::fwrite(data + static_cast<std::ptrdiff_t>(y) * stride, 4, static_cast<std::size_t>(width_),
                            pipe_) != static_cast<std::size_t>(width_))
                throw HostError("ffmpeg stopped taking frames");
    }
    // Waits for ffmpeg to finish the file and reports its failure. The pipe is cleared before the
    // throw so that the destructor can't close it a second time.
    void close() {
        const int status = ::pclose(pipe_);
        pipe_ = nullptr;
        if (status != 0) throw HostError("ffmpeg could not encode the video (exit " + std::to_string(status) + ")");
    }

private:
    FILE* pipe_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

void run_or_fail(const std::string& command, const std::string& what) {
    if (std::system(command.c_str()) != 0) throw HostError(what + " failed: " + command);
}

// A progress line on a terminal: frames done and the time left.
class Progress {
public:
    Progress(std::ostream& out, bool shown, std::uint64_t total) : out_(out), shown_(shown), total_(total) {}
    void tick(std::uint64_t done) {
        // Prints on every 18th tick, about once per simulated second, and on the last one, which
        // also ends the line.
        if (!shown_ || total_ == 0 || (done % 18 != 0 && done != total_)) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Assumes the rest goes at the average pace so far: 90 of 270 ticks done in 10 s gives 10
        // / 90 * 180 = 20 s left. Tick 0 has no pace yet and shows 0.
        const double left = done == 0 ? 0 : elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
        out_ << "\rflying: tick " << done << '/' << total_ << " (" << done * 100 / total_ << " %), about "
             << static_cast<int>(left + 0.5) << " s left   " << std::flush;
        if (done == total_) out_ << '\n';
    }

private:
    std::ostream& out_;
    bool shown_;
    std::uint64_t total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::string callout_words(std::uint32_t wave) {
    for (const CalloutWave& callout : callout_waves)
        if (callout.wave == wave) return callout.words;
    return {};
}

FlySummary fly(const FlyOptions& options, std::ostream& progress_out) {
    const Scenario scenario = load_scenario(options.scenario);
    if (!std::isfinite(options.fps) || options.fps < 1 || options.fps > 60)
        throw HostError("the frame rate must be 1 to 60 frames a second");
    std::error_code error;
    std::filesystem::create_directories(options.output, error);
    if (error) throw HostError(options.output.string() + ": cannot create the output folder: " + error.message());

    FlySummary summary;
    summary.warnings = scenario.warnings;
    summary.sound = options.output / "cockpit.wav";
    summary.dumps = options.output / "dumps.jsonl";
    summary.day_still = options.output / "panel-day.png";
    summary.night_still = options.output / "panel-night.png";
    const std::filesystem::path silent_video = options.output / "video-only.mp4";
    summary.video = options.output / "cockpit.mp4";

    HostOptions host_options;
    if (!options.module_dir.empty()) host_options.module_dir = options.module_dir;
    host_options.sound = SoundBackend::tape;
    host_options.sound_tape = summary.sound;
    host_options.open_sound_output = sound_output_opener();
    PanelHost host(host_options);
    attach_aircraft_model(host);
    // A key event is credited to the gauge whose code is running when it is sent. With no current
    // gauge it came from outside the panel and is counted under "(scenario)".
    host.on_key_event([&host, &summary](const KeyEvent&) {
        const GaugeInstance* gauge = host.current_instance();
        ++summary.events_per_gauge[gauge ? gauge->id() : "(scenario)"];
    });

    traffic(host);  // the traffic interface, before a traffic display is placed
    Panel panel(host, load_panel_config(options.panel));
    for (const ConfigError& config_error : panel.errors()) summary.warnings.push_back(config_error.text());

    std::ofstream dumps(summary.dumps);
    if (!dumps) throw HostError(summary.dumps.string() + ": cannot write");
    ScriptRunner bench(host, dumps);
    ScenarioPlayer player(scenario);
    Renderer renderer;
    if (!renderer.fonts_loaded()) summary.warnings.push_back("panel fonts not found; the system's fonts were used");

    // The loop includes both ends: 15 s gives 270, so ticks 0 to 270 run, 271 in all, and the last
    // one lands exactly on the scenario's duration.
    const auto ticks = static_cast<std::uint64_t>(std::llround(scenario.duration * ticks_per_second));
    std::unique_ptr<VideoPipe> video;
    Image frame;  // the video's frame, drawn over from one frame to the next
    Progress progress(progress_out, options.progress, ticks);
    std::size_t next_action = 0;
    for (std::uint64_t tick = 0; tick <= ticks; ++tick) {
        const double t = static_cast<double>(tick) / ticks_per_second;
        host.variables().set(tick_count_token, static_cast<double>(tick % 65536));
        host.variables().set(elapsed_seconds_token, t);
        player.apply(t, host.variables());
        // Runs the actions whose time has come, after the tick's values are set and before the
        // gauges run, so both are seen in the same frame. The index only moves forward, and the
        // loop stops at the first action still in the future, so the list has to be in time order.
        for (; next_action < scenario.actions.size() && scenario.actions[next_action].time <= t; ++next_action) {
            const ScenarioAction& action = scenario.actions[next_action];
            try {
                if (action.kind == ScenarioAction::Kind::key)
                    host.send_key_event(action.event, action.value);
                else
                    bench.run_line(action.line);
            } catch (const std::exception& failure) {
                // Puts the action's place in the scenario in front of the message, so a failing
                // line can be found.
                throw HostError(action.source + ": " + failure.what());
            }
        }
        host.run_frames(1);
        // Video frames due by the end of this tick.
        const auto due = static_cast<std::uint64_t>(std::floor(static_cast<double>(tick + 1) * options.fps / ticks_per_second));
        if (options.video) {
            while (summary.video_frames < due) {
                panel.render_into(renderer, frame, options.scale, panel_lighting(host.variables(), options.night));
                // Opened at the first frame, because ffmpeg must be told the pixel size and that
                // is known only after a render.
                if (!video) video = std::make_unique<VideoPipe>(silent_video, frame.width(), frame.height(), options.fps);
                video->write(frame);
                ++summary.video_frames;
            }
        }
        progress.tick(tick);
    }
    summary.ticks = ticks + 1;
    summary.seconds_flown = static_cast<double>(ticks) / ticks_per_second;

    panel.render(renderer, options.scale, panel_lighting(host.variables(), false)).write_png(summary.day_still);
    {
        // At night the instrument lights are on unless the scenario switched them off.
        Lighting night = panel_lighting(host.variables(), true);
        if (!host.variables().is_set(panel_lights_token)) night.panel_lights = true;
        panel.render(renderer, options.scale, night).write_png(summary.night_still);
    }

    for (const SoundRecord& sound : host.sounds()) {
        const std::string words = callout_words(sound.wave_id);
        if (!words.empty())
            summary.callouts.push_back({words, static_cast<double>(sound.frame) / ticks_per_second, sound.wave_id});
    }
    // Checked after the flight, since was_read fills up only as gauges look tokens up.
    for (const auto& [token, track] : scenario.tracks)
        if (!host.variables().was_read(token))
            summary.warnings.push_back(options.scenario.string() + ": token " + std::to_string(token) +
                                       " is set by the scenario but no gauge of the panel reads it");

    // The WAV has to be on disk before ffmpeg reads it below.
    host.sound_system().write_tape();
    if (video) {
        // Closing first lets ffmpeg complete the silent file; the mux then copies the video stream
        // as it is and encodes only the sound.
        video->close();
        run_or_fail("ffmpeg -y -loglevel error -i " + quoted(silent_video) + " -i " + quoted(summary.sound) +
                        " -map 0:v -map 1:a -c:v copy -c:a aac -b:a 96k " + quoted(summary.video),
                    "muxing the sound into the video");
        std::filesystem::remove(silent_video, error);
    } else {
        // An empty path tells print_summary that there is no video to list.
        summary.video.clear();
    }
    return summary;
}

void print_summary(const FlySummary& summary, std::ostream& out) {
    out << std::fixed << std::setprecision(1);
    out << "Flown: " << summary.seconds_flown << " s, " << summary.ticks << " ticks, " << summary.video_frames
        << " video frames\n";
    out << "Events sent, by gauge:";
    if (summary.events_per_gauge.empty()) out << " none";
    out << '\n';
    for (const auto& [gauge, count] : summary.events_per_gauge) out << "  " << gauge << ": " << count << '\n';
    out << "Callouts heard:";
    if (summary.callouts.empty()) out << " none";
    out << '\n';
    for (const Callout& callout : summary.callouts) out << "  " << callout.seconds << " s  " << callout.words << '\n';
    out << "Warnings:";
    if (summary.warnings.empty()) out << " none";
    out << '\n';
    for (const std::string& warning : summary.warnings) out << "  " << warning << '\n';
    out << "Files:\n";
    if (!summary.video.empty()) out << "  video with sound: " << summary.video.string() << '\n';
    out << "  cockpit sound:    " << summary.sound.string() << '\n';
    out << "  day still:        " << summary.day_still.string() << '\n';
    out << "  night still:      " << summary.night_still.string() << '\n';
    out << "  bench dumps:      " << summary.dumps.string() << '\n';
}

}  // namespace panelhost
