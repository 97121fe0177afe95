// The soak: every gauge of every module placed, then many frames of hostile
// use — token values that are not numbers, infinite or huge, random texts,
// random clicks, drags and cursor moves over the gauges' rectangles, gauges
// removed and placed again, the add-on's record scribbled on, the aircraft
// model on — until a frame count or a time budget runs out. It stops by
// itself, prints what it did and the memory it held after warm-up and at the
// end, and fails when that memory grew by more than allowed.
//
//   robustness_soak [--frames N] [--seconds S] [--seed N] [--max-growth-kb K] [--tape FILE]
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "panelhost/bench/dump.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/navigation_addon.h"
#include "panelhost/sound/sound_outputs.h"
#include "robustness/tests/module_files.h"

namespace {

// Stresses the panel host with seeded random input and turns the growth of its resident memory
// into an exit status. `main` parses the options into a `Settings` and builds a `Soak`, whose
// constructor creates the host and places the gauges. `run` then repeats `one_frame` until a limit
// is reached, sampling memory on the way, and only after it does `growth_kb` hold a result. One
// generator feeds the random choices, those made during construction included, so adding or moving
// a draw changes what a given seed does from there on.
struct Settings {
    long frames = 20000;
    double seconds = 60;
    unsigned seed = 1;
    long max_growth_kb = 16384;  // 0: not checked (sanitizers hold freed memory on purpose)
    // Empty selects the null sound backend; a file name selects the tape backend.
    std::string tape;
};

// The second field of statm is the resident size in pages. With 4096-byte pages, 2500 pages give
// 2500 * 4 = 10000 KB.
long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (static_cast<long>(sysconf(_SC_PAGESIZE)) / 1024);
}

Settings parse(int argc, char** argv) {
    Settings settings;
    // Arguments are read as pairs of option and value, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--frames") settings.frames = std::atol(value);
        else if (option == "--seconds") settings.seconds = std::atof(value);
        else if (option == "--seed") settings.seed = static_cast<unsigned>(std::atol(value));
        else if (option == "--max-growth-kb") settings.max_growth_kb = std::atol(value);
        else if (option == "--tape") settings.tape = value;
        else {
            std::fprintf(stderr, "robustness_soak: unknown option %s\n", option.c_str());
            // Status 2 tells a usage error from a failed soak, which returns 1.
            std::exit(2);
        }
    }
    return settings;
}

class Soak {
public:
    // The generator is seeded before the body runs because placing gauges already draws parameter
    // texts.
    Soak(const Settings& settings) : settings_(settings), random_(settings.seed) {
        panelhost::HostOptions options;
        options.module_dir = GAU_MODULE_DIR;
        options.aircraft_model = true;
        options.sound = settings.tape.empty() ? panelhost::SoundBackend::null : panelhost::SoundBackend::tape;
        options.sound_tape = settings.tape;
        options.open_sound_output = panelhost::sound_output_opener();
        host_ = std::make_unique<panelhost::PanelHost>(options);
        panelhost::attach_aircraft_model(*host_);
        addon_ = std::make_unique<panelhost::NavigationAddon>(host_->variables());
        // Names are built as "module!gauge", the form `place` passes to the host. Gauges without a
        // name are skipped.
        for (const std::string& module : robustness::module_names())
            for (const host::GaugeHeader* gauge : host_->load_module(module).gauges())
                if (gauge->name != nullptr) gauges_.push_back(module + "!" + gauge->name);
        // A refused gauge stays in `gauges_`, so a later replacement may try it again.
        for (const std::string& gauge : gauges_) place(gauge);
    }

    void run() {
        const auto start = std::chrono::steady_clock::now();
        // A fifth of the run: the traffic screen and the drawing surfaces of gauges
        // placed again come into being early on, once.
        const long warm_up = std::max(1L, settings_.frames / 5);
        long frame = 0;
        for (; frame < settings_.frames; ++frame) {
            // The time is checked before each frame, so a run can exceed its budget by the length
            // of one frame.
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > settings_.seconds)
                break;
            one_frame();
            if (frame + 1 == warm_up) warm_rss_ = resident_kb();
            // With 20000 frames this samples after each 2000, ten samples in all. With 25 the
            // interval is 25 / 10 = 2, which gives twelve. The lower bound of 1 avoids a remainder
            // by zero for runs under ten frames.
            if ((frame + 1) % std::max(1L, settings_.frames / 10) == 0) samples_.push_back(resident_kb());
        }
        host_->sound_system().write_tape();
        const long end_rss = resident_kb();
        // When time runs out before warm-up ends there is no earlier figure, so growth is reported
        // as 0.
        if (warm_rss_ == 0) warm_rss_ = end_rss;
        // Placements include those made by the constructor. Refusals count attempts, so one gauge
        // can add several.
        std::printf("soak: %ld frames, %zu gauges (%zu refused), %ld placements, %ld removals, %ld clicks, "
                    "%ld token writes, %ld dumps in %.1f s\n",
                    frame, gauges_.size(), refused_, placements_, removals_, clicks_, token_writes_, dumps_,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::printf("soak: memory after warm-up %ld KB, at the end %ld KB, growth %ld KB\n", warm_rss_, end_rss,
                    end_rss - warm_rss_);
        std::printf("soak: memory every tenth of the run (KB):");
        for (long sample : samples_) std::printf(" %ld", sample);
        std::printf("\n");
        // Negative when memory shrank, which passes the check in `main`.
        growth_kb_ = end_rss - warm_rss_;
    }

    long growth_kb() const { return growth_kb_; }

private:
    // A `HostError` is counted and swallowed so that the soak continues; other exceptions reach
    // `main` and fail the run.
    void place(const std::string& gauge) {
        try {
            host_->place(gauge, {0, 0, 0, 0}, random_text(0.5));
            ++placements_;
        } catch (const panelhost::HostError& error) {
            ++refused_;  // a test module's deliberately malformed gauge
        }
    }

    double hostile_number() {
        // Draws 8 to 11 fall to the default, so a third of the values are ordinary whole numbers
        // from -50 to 349. -9.3e18 lies just below the signed 64-bit range, and 4294967296 is
        // 2^32, one past the unsigned 32-bit range.
        switch (pick(12)) {
            case 0: return NAN;
            case 1: return INFINITY;
            case 2: return -INFINITY;
            case 3: return 1e300;
            case 4: return -1e300;
            case 5: return -9.3e18;
            case 6: return 4294967296.0 * (pick(2) ? 1 : -1);
            case 7: return std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
            default: return static_cast<double>(pick(400)) - 50.0;
        }
    }

    // Printable or not, sometimes long; empty as often as `empty_share` says.
    std::string random_text(double empty_share) {
        if (std::uniform_real_distribution<double>(0, 1)(random_) < empty_share) return {};
        // One text in five has 100 to 499 characters, the rest 0 to 39, so a text may be empty
        // even when the first draw did not ask for it.
        std::string text(pick(5) == 0 ? 100 + pick(400) : pick(40), ' ');
        // A quarter of the characters are arbitrary bytes, zero included; the others are printable
        // ASCII, 32 to 126.
        for (char& c : text) c = static_cast<char>(pick(4) == 0 ? pick(256) : 32 + pick(95));
        return text;
    }

    // `count` must be at least 1: for 0, `count - 1` wraps to the largest `size_t`. Callers guard
    // lists that may be empty.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    // Changes are made first and the frame is run after them, so the gauges meet the new values
    // together.
    void one_frame() {
        panelhost::Variables& variables = host_->variables();
        for (int i = 0; i < 24; ++i) {
            // Adding 1 gives tokens from 1 to `highest_token`, leaving out 0.
            const auto token = static_cast<host::TokenId>(1 + pick(panelhost::highest_token));
            if (pick(10) == 0) variables.set_text(token, random_text(0.2));
            else variables.set(token, hostile_number());
            ++token_writes_;
        }
        const auto& instances = host_->instances();
        for (int i = 0; i < 4 && !instances.empty(); ++i) {
            panelhost::GaugeInstance& gauge = *instances[pick(instances.size())];
            const host::Size size = gauge.pixel_size();
            // Points reach ten pixels beyond the gauge: a width of 100 gives x from -10 to 109. A
            // size of zero is treated as 1.
            const int x = static_cast<int>(pick(static_cast<std::size_t>(std::max(1, size.width)) + 20)) - 10;
            const int y = static_cast<int>(pick(static_cast<std::size_t>(std::max(1, size.height)) + 20)) - 10;
            static constexpr std::uint32_t actions[] = {
                host::mouse_flags::left_click, host::mouse_flags::left_release, host::mouse_flags::right_click,
                host::mouse_flags::move, host::mouse_flags::left_drag};
            if (pick(4) == 0) host_->hover(gauge, x, y);
            else host_->mouse(gauge, x, y, pick(8) == 0 ? static_cast<std::uint32_t>(random_()) : actions[pick(5)]);
            // Hovers are counted as clicks too.
            ++clicks_;
        }
        if (pick(50) == 0 && !instances.empty()) {
            host_->remove(*instances[pick(instances.size())]);
            ++removals_;
            // The new gauge is drawn independently of the removed one, so over time some gauges
            // may be absent and others placed more than once.
            place(gauges_[pick(gauges_.size())]);
        }
        if (pick(40) == 0) {
            auto record = addon_->record();
            for (unsigned char& byte : record) byte = static_cast<unsigned char>(pick(256));
        }
        if (pick(60) == 0) {
            // The variable may not exist or may have no address yet, so both are checked before 0,
            // 1 or 2 is copied in.
            if (auto named = variables.find_named("FSNAV_ON"); named && named->address) {
                const std::int32_t value = static_cast<std::int32_t>(pick(3));
                std::memcpy(named->address, &value, sizeof value);
            }
        }
        // The setting lasts until the next such draw; three times in four it is on.
        if (pick(100) == 0) host_->set_aircraft_model(pick(4) != 0);
        host_->run_frames(1);
        // Random texts can hold invalid UTF-8, on which the JSON library's default handler throws;
        // `replace` substitutes those bytes. Clearing the logs also keeps their entries from
        // piling up as memory growth.
        if (pick(200) == 0) {
            // What a script's dump does: report, then start the logs again.
            const auto report = panelhost::dump_host(*host_);
            (void)report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            host_->clear_logs();
            ++dumps_;
        }
    }

    Settings settings_;
    std::mt19937_64 random_;
    std::unique_ptr<panelhost::PanelHost> host_;
    // Declared after `host_` so that it is destroyed first, as it was built on the host's
    // variables.
    std::unique_ptr<panelhost::NavigationAddon> addon_;
    std::vector<std::string> gauges_;
    std::size_t refused_ = 0;
    long placements_ = 0, removals_ = 0, clicks_ = 0, token_writes_ = 0, dumps_ = 0;
    // 0 means not measured yet.
    long warm_rss_ = 0;
    std::vector<long> samples_;
    long growth_kb_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    // Kept outside the block because the `Soak` is destroyed before the limit is checked.
    long growth = 0;
    try {
        Soak soak(settings);
        soak.run();
        growth = soak.growth_kb();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak: %s\n", error.what());
        return 1;
    }
    // Growth equal to the limit passes: with the default, 16384 KB is accepted and 16385 KB fails.
    if (settings.max_growth_kb > 0 && growth > settings.max_growth_kb) {
        std::fprintf(stderr, "soak: memory grew by %ld KB after warm-up, more than the %ld KB allowed\n", growth,
                     settings.max_growth_kb);
        return 1;
    }
    std::printf("soak: passed\n");
    return 0;
}
