// panelhost: our stand-in for the simulator's panel host.
//   panelhost run <script>...   runs gauge bench scripts and prints their dumps as JSON
//   panelhost gauges <module>   lists a module's gauges in registration order
//   panelhost window [panel]    flies a panel in a window (the live cockpit)
// The Windows build (panelhost.exe) has the engine and the bench only: run
// and gauges; the commands that need pictures, sound outputs, a window or the
// network say that they are not available there.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "panelhost/bench/dump_compare.h"
#include "panelhost/bench/script.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/traffic.h"
#ifndef _WIN32
#include <unistd.h>

#include "panelhost/fly/fly.h"
#include "panelhost/render/render_commands.h"
#include "panelhost/sim/live_feed.h"
#include "panelhost/sim/scenario.h"
#include "panelhost/sound/sound_outputs.h"
#endif
#ifdef GAU_HAVE_WINDOW
#include "panelhost/window/cockpit_window.h"
#endif

namespace {

// Runs each script with a host of its own, made from the options and
// prepared like the command's: before a script's dumps a line
// {"script": path}, after a failure {"script": path, "error": what} (also on
// standard error). True when every script ran clean.
bool run_separately(const std::vector<std::string>& scripts, const panelhost::HostOptions& options,
                    const std::function<void(panelhost::PanelHost&)>& prepare, bool pretty, std::ostream& out) {
    // Remembers a failure while the loop goes on to the next script; it turns into exit code 1 in
    // main.
    bool clean = true;
    for (const std::string& path : scripts) {
        out << nlohmann::ordered_json{{"script", path}}.dump() << '\n';
        try {
            // Built inside the try block, so a host that can't be made or prepared is reported
            // like a failing script. It is destroyed at the end of each round, so no tokens or
            // gauges carry over to the next script.
            panelhost::PanelHost host(options);
            prepare(host);
            panelhost::ScriptRunner runner(host, out, {.pretty = pretty});
            runner.run_file(path);
        } catch (const std::exception& error) {
            clean = false;
            // The message may quote bytes that are not valid UTF-8, on which dump throws by
            // default. That would escape from this handler and end the whole run, so such bytes
            // are replaced instead.
            out << nlohmann::ordered_json{{"script", path}, {"error", error.what()}}.dump(
                             -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                      << '\n';
            std::cerr << "panelhost: " << error.what() << '\n';
        }
    }
    out.flush();
    return clean;
}

// Where the dumps go: standard output, or the file given with --out.
std::ostream& dump_output(const std::string& path, std::ofstream& file) {
    // The returned reference is either std::cout or the caller's own stream, so the caller must
    // keep that stream alive for as long as it writes dumps.
    if (path.empty()) return std::cout;
    // Binary mode keeps line ends as a single \n on Windows too, so dumps from both platforms can
    // be compared byte for byte.
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) throw panelhost::HostError("cannot write the dumps to " + path);
    return file;
}

#ifdef _WIN32
// The modules play their sounds through the system themselves: the host's own
// sound outputs are not built.
panelhost::HostOptions host_options(const std::string& module_dir, bool no_model) {
    panelhost::HostOptions options;
    if (!module_dir.empty()) options.module_dir = module_dir;
    options.aircraft_model = !no_model;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

// A command of the full host that this build leaves out: known, so that it
// fails with the reason instead of "not a command".
CLI::App* unavailable_command(CLI::App& app, const std::string& name, const std::string& description) {
    auto* command = app.add_subcommand(name, description + " (not available in this build)");
    // Without this, the arguments of a left-out command would fail the parse as unknown, and main
    // would never get to give the real reason.
    command->allow_extras();
    return command;
}
#else

panelhost::HostOptions host_options(const std::string& module_dir, bool no_model, const std::string& sound,
                                    const std::string& tape) {
    panelhost::HostOptions options;
    if (!module_dir.empty()) options.module_dir = module_dir;
    options.aircraft_model = !no_model;
    // A name that is not recognised falls back to the silent backend; the command line already
    // limits the choice to four names.
    options.sound = panelhost::sound_backend_from_name(sound).value_or(panelhost::SoundBackend::null);
    options.sound_tape = tape;
    options.open_sound_output = panelhost::sound_output_opener();
    return options;
}
#endif

// Arguments longer than this are cut when an error shows them.
constexpr std::size_t shown_argument = 120;

// True when a word can be printed as it stands: at most 120 bytes, all of them printable ASCII.
// The cast to unsigned matters, as a byte such as 0xC3 could be negative in a plain char and would
// then pass for a control byte.
bool shows_whole(const std::string& word) {
    return word.size() <= shown_argument && std::none_of(word.begin(), word.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte >= 0x7F;
           });
}

// An error about the command line as it is printed: each argument (or the
// value after an option's '=') that holds bytes a terminal would act on is
// shown escaped (\x1B, \0 ...), and one too long to read is cut, quoted and
// its length said, as a script's words are; any other control byte is escaped.
std::string readable_error(const std::string& message, const std::vector<std::string>& arguments) {
    // Collects only the arguments that need treatment. An option written as --out=VALUE is entered
    // whole and again as VALUE alone, because a message may quote either form.
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        if (!shows_whole(argument)) words.push_back(argument);
        const auto equals = argument.find('=');
        if (argument.starts_with("-") && equals != std::string::npos && !shows_whole(argument.substr(equals + 1)))
            words.push_back(argument.substr(equals + 1));
    }
    // Longest first, so that where one argument is the beginning of another, the search below
    // finds the longer one and doesn't leave its tail behind as plain text.
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string out;
    // Walks through the message once. At each position it either replaces a whole argument and
    // jumps past it, or handles one byte, so text that was already escaped is not looked at again.
    for (std::size_t at = 0; at < message.size();) {
        // Empty words are skipped because they would match everywhere and never move the position
        // forward.
        const auto word = std::find_if(words.begin(), words.end(), [&](const std::string& w) {
            return !w.empty() && message.compare(at, w.size(), w) == 0;
        });
        // Short enough to show in full, so only its special bytes change. quoted puts quotes
        // around its result, and the substr takes them off again because the message has its own
        // punctuation.
        if (word != words.end() && word->size() <= shown_argument) {
            const std::string escaped = panelhost::quoted(*word, shown_argument);
            out += escaped.substr(1, escaped.size() - 2);  // escaped in place, without quotes
            at += word->size();
            continue;
        }
        if (word != words.end()) {
            // Cut, in quotes (once, where the message quotes it already), with its length.
            const bool in_quotes = !out.empty() && out.back() == '\'' && at + word->size() < message.size() &&
                                   message[at + word->size()] == '\'';
            // When the message already has the argument in single quotes, the opening one is taken
            // back here and the closing one is skipped by the extra 1 below, which leaves only the
            // pair that quoted adds.
            if (in_quotes) out.pop_back();
            out += panelhost::quoted(*word, shown_argument);
            at += word->size() + (in_quotes ? 1 : 0);
            continue;
        }
        const auto byte = static_cast<unsigned char>(message[at]);
        // Covers control bytes that came from somewhere other than an argument, such as text read
        // from a file. Newlines and tabs stay because messages use them for layout, and bytes from
        // 0x80 up pass through so UTF-8 text remains readable.
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
            const std::string escaped = panelhost::quoted(std::string(1, message[at]));
            out += escaped.substr(1, escaped.size() - 2);  // without its quotes
        } else {
            out += message[at];
        }
        ++at;
    }
    return out;
}

}  // namespace

// Declares the subcommands and their options, parses, then runs the one that was given. An App
// pointer tests true once its subcommand was on the command line, which is how the branches below
// choose. Failures arrive as exceptions and end in one message on standard error and exit code 1.
int main(int argc, char** argv) {
    CLI::App app{"Panel host stand-in: loads gauge modules, runs them and reports what they do"};
    app.require_subcommand(1);
    // Copied because the failure message callback and the error handler at the end both need the
    // raw arguments, to find them again inside a message.
    const std::vector<std::string> arguments(argv, argv + argc);
    // CLI11 calls this for parse errors, so a mistyped argument goes through the same escaping as
    // errors raised later. The callback holds a reference, so the vector has to live as long as
    // the app.
    app.failure_message([&arguments](const CLI::App* failed, const CLI::Error& error) {
        return readable_error("panelhost: " + CLI::FailureMessage::simple(failed, error), arguments);
    });
    std::string module_dir;
    app.add_option("--modules", module_dir, "Folder of the .gau module files")->check(CLI::ExistingDirectory);
#ifndef _WIN32
    std::string sound = "null";
    std::string tape = "panel-sound.wav";
    app.add_option("--sound", sound, "Where the gauges' sounds go: null, live (the audio device), tape, recording")
        ->check(CLI::IsMember({"null", "live", "tape", "recording"}));
    app.add_option("--tape", tape, "The WAV file that --sound tape writes");
#endif
    std::string traffic_file;
    app.add_option("--traffic", traffic_file, "A traffic scenario: 'traffic ...' bench commands, one a line")
        ->check(CLI::ExistingFile);

    auto* run = app.add_subcommand("run", "Run gauge bench scripts; each dump prints one JSON line");
    std::vector<std::string> scripts;
    bool pretty = false;
    bool no_model = false;
    run->add_option("scripts", scripts, "Script files ('-' for standard input)")->required();
    run->add_flag("--pretty", pretty, "Indent the JSON");
    run->add_flag("--no-model", no_model, "Start with the aircraft model off");
    std::string dump_file;
    run->add_option("--out", dump_file, "Write the dumps to this file instead of standard output");
    bool separately = false;
    run->add_flag("--separately", separately,
                  "Run each script with a fresh host, a line {\"script\": path} before its dumps, and go on after "
                  "a failing one (reported as {\"script\": path, \"error\": what}; exit 1)");
#ifndef _WIN32
    // One variable takes --feed-map for run, feed-protocol and feed-record alike. They can share
    // it because a single subcommand runs per call, and the default stays in place when the option
    // is absent.
    std::string feed, feed_out, feed_map = std::string(PANELHOST_PANELS_DIR) + "/default/feed/panelhost.map";
    run->add_option("--feed", feed, "Live feed from a simulator: udp:PORT (loopback) or udp:HOST:PORT; "
                                    "frames then run at 18 a second");
    run->add_option("--feed-out", feed_out, "Where the key events go back: udp:PORT or udp:HOST:PORT");
    run->add_option("--feed-map", feed_map, "The feed's mapping file (default: the default panel's)");

#endif

    auto* gauges = app.add_subcommand("gauges", "List a module's gauges in registration order");
    std::string module_name;
    gauges->add_option("module", module_name, "Module name or .gau path")->required();

#ifdef _WIN32
    const std::vector<CLI::App*> unavailable{
        unavailable_command(app, "feed-protocol", "Print the simulator's protocol XML for the live feed"),
        unavailable_command(app, "feed-record", "Print the lines a simulator would send while flying a scenario"),
        unavailable_command(app, "render-panel", "Render a panel to a PNG"),
        unavailable_command(app, "render-gauge", "Render one gauge to a PNG"),
        unavailable_command(app, "fly", "Fly a scenario through a panel"),
        unavailable_command(app, "window", "Fly a panel in a window"),
    };
    // On a parse error or a help request this macro returns from main with CLI11's exit code, so
    // nothing below it runs.
    CLI11_PARSE(app, argc, argv);
    try {
        // Checked before the dump file is opened or a host is made, so a command that can't run
        // here leaves nothing behind.
        for (const CLI::App* command : unavailable)
            if (*command)
                throw panelhost::HostError(command->get_name() +
                                           " is not available in this build: the Windows host has no renderer, "
                                           "sound outputs, window or live feed (use the Linux panelhost)");
        // Shared by the single host and the separate ones, so a script meets the same aircraft
        // model and traffic either way. It captures by reference and reads traffic_file when it is
        // called.
        auto prepare = [&](panelhost::PanelHost& host) {
            panelhost::attach_aircraft_model(host);
            panelhost::Traffic& traffic = panelhost::traffic(host);
            if (!traffic_file.empty()) panelhost::load_traffic_file(traffic, traffic_file);
        };
        std::ofstream dump_file_stream;
        // Only run writes dumps. For other commands standard output stands in, so no file is
        // created or emptied.
        std::ostream& dumps = *run ? dump_output(dump_file, dump_file_stream) : std::cout;
        if (*run && separately)
            return run_separately(scripts, host_options(module_dir, no_model), prepare, pretty, dumps) ? 0 : 1;
        panelhost::PanelHost host(host_options(module_dir, no_model));
        prepare(host);
        if (*run) {
            panelhost::ScriptRunner runner(host, dumps, {.pretty = pretty});
            // The scripts share one host here, so a later script sees the tokens and gauges an
            // earlier one left, and the first failure ends the run.
            for (const std::string& path : scripts) runner.run_file(path);
        } else if (*gauges) {
            panelhost::Module& module = host.load_module(module_name);
            for (const host::GaugeHeader* gauge : module.gauges())
                std::cout << (gauge->name ? gauge->name : "") << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "panelhost: " << error.what() << '\n';
        return 1;
    }
    return 0;
#else

    auto* feed_protocol = app.add_subcommand("feed-protocol", "Print the simulator's protocol XML for the live feed");
    std::string protocol_direction;
    feed_protocol->add_option("direction", protocol_direction, "out (what the simulator sends) or in (what it reads)")
        ->required()->check(CLI::IsMember({"out", "in"}));
    feed_protocol->add_option("--feed-map", feed_map, "The mapping file (default: the default panel's)");
    auto* feed_record = app.add_subcommand("feed-record", "Print the lines a simulator would send while flying a scenario");
    std::string record_scenario;
    double record_from = 0, record_to = 0;
    feed_record->add_option("scenario", record_scenario, "Scenario file")->required();
    feed_record->add_option("from", record_from, "From (seconds)")->required();
    feed_record->add_option("to", record_to, "To (seconds)")->required();
    feed_record->add_option("--feed-map", feed_map, "The mapping file (default: the default panel's)");

    auto* compare = app.add_subcommand(
        "compare-dumps", "Compare two runs' dumps field by field (numbers within a tolerance); exit 1 on a difference");
    std::string compare_first, compare_second;
    panelhost::DumpCompareOptions compare_options;
    compare->add_option("first", compare_first, "Dump lines of the first run")->required()->check(CLI::ExistingFile);
    compare->add_option("second", compare_second, "Dump lines of the second run")->required()->check(CLI::ExistingFile);
    compare->add_option("--tolerance", compare_options.tolerance, "Relative tolerance of non-integer numbers")
        ->check(CLI::Range(0.0, 1.0));
    compare->add_option("--exclude", compare_options.excluded,
                        "A path left out, e.g. 'gauges[*].elements[*].drawing.pixels' (repeatable)");
    compare->add_flag("--seq-without-sounds", compare_options.sequence_without_sounds,
                      "Renumber key events and window requests as if no sound had taken a sequence number");
    compare->add_option("--first-name", compare_options.first_name, "Name of the first run in reports");
    compare->add_option("--second-name", compare_options.second_name, "Name of the second run in reports");

    // Adds its own subcommands to the app, so it has to be created before the parse. The last
    // branch below hands it whatever command no other branch took.
    panelhost::RenderCommands render(app);

    auto* fly = app.add_subcommand("fly", "Fly a scenario through a panel: video with the cockpit sound, stills, summary");
    panelhost::FlyOptions fly_options;
    fly_options.panel = std::filesystem::path(PANELHOST_PANELS_DIR) / "default";
    fly_options.output = "out";
    fly->add_option("scenario", fly_options.scenario, "Scenario file")->required();
    fly->add_option("--panel", fly_options.panel, "panel.cfg or its folder (default: the default panel)");
    fly->add_option("--out", fly_options.output, "Output folder (default: out)");
    fly->add_option("--scale", fly_options.scale, "Pixels per panel unit (default 1)")->check(CLI::Range(0.1, 4.0));
    fly->add_option("--fps", fly_options.fps, "Video frames per second (default 18)")->check(CLI::Range(1.0, 60.0));
    fly->add_flag("--night", fly_options.night, "Fly the video at night");
    bool no_video = false;
    fly->add_flag("--no-video", no_video, "Skip the video (stills, sound and summary only)");
    std::string progress = "auto";
    fly->add_option("--progress", progress, "Progress line: auto (on a terminal), on, off")
        ->check(CLI::IsMember({"auto", "on", "off"}));

#ifdef GAU_HAVE_WINDOW
    auto* window = app.add_subcommand("window", "Fly a panel in a window: click, drag and hear its gauges");
    panelhost::CockpitOptions cockpit;
    window->add_option("panel", cockpit.panel, "panel.cfg, or a folder holding one (default: panels/default)");
    window->add_option("--scenario", cockpit.scenario,
                       "A scenario to fly (.scn), or token settings to hold (.set); default: a powered panel holding still");
    std::string size;
    window->add_option("--size", size, "Window size in points, WIDTHxHEIGHT (default: the panel, fitted to the desktop)");
    window->add_option("--screenshot-dir", cockpit.screenshot_dir, "Folder for screenshots (F12), default the current one");
    window->add_option("--screenshot-after", cockpit.screenshot_after, "Take a screenshot after this many ticks");
    window->add_option("--quit-after", cockpit.quit_after, "Close after this many ticks");
#endif

    CLI11_PARSE(app, argc, argv);
    try {
        if (*compare) {
            std::ifstream first(compare_first), second(compare_second);
            const auto differences = panelhost::compare_dump_streams(first, second, compare_options);
            // Limits the printout, not the result: with 63 differences the first 50 are listed,
            // then "... and 13 more", and the exit code is 1 just as for a single one.
            constexpr std::size_t shown = 50;
            for (std::size_t i = 0; i < differences.size() && i < shown; ++i)
                std::cout << differences[i].path << ": " << differences[i].what << '\n';
            if (differences.size() > shown) std::cout << "... and " << differences.size() - shown << " more\n";
            return differences.empty() ? 0 : 1;
        }
        // This and feed-record need only the mapping file, and for the latter a scenario, so both
        // return before any host is built or any module folder is used.
        if (*feed_protocol) {
            std::cout << panelhost::protocol_xml(panelhost::load_feed_mapping(feed_map), protocol_direction == "out");
            return 0;
        }
        if (*feed_record) {
            for (const std::string& line :
                 panelhost::record_feed_stream(panelhost::load_feed_mapping(feed_map),
                                               panelhost::load_scenario(record_scenario), record_from, record_to, {}))
                std::cout << line;
            return 0;
        }
        std::unique_ptr<panelhost::LiveFeed> live_feed;  // outlives the host that calls it
        panelhost::HostOptions options = host_options(module_dir, no_model, sound, tape);
#ifdef GAU_HAVE_WINDOW
        // The cockpit is heard unless told otherwise.
        if (*window && app.count("--sound") == 0) options.sound = panelhost::SoundBackend::live;
        if (*window && !size.empty()) {
            const auto x = size.find('x');
            try {
                // Thrown only to reach the handler below, so a missing x gives the same message as
                // a part that std::stoi can't read. For 1280x720 the x is at index 4, which gives
                // 1280 from the front and 720 from the rest.
                if (x == std::string::npos) throw std::invalid_argument(size);
                cockpit.width = std::stoi(size.substr(0, x));
                cockpit.height = std::stoi(size.substr(x + 1));
            } catch (const std::exception&) {
                throw panelhost::HostError("--size needs WIDTHxHEIGHT, got " + panelhost::quoted(size));
            }
            // Stands outside the inner try, so a size that was read correctly but is out of range
            // keeps its own message.
            if (cockpit.width < 1 || cockpit.height < 1 || cockpit.width > 16384 || cockpit.height > 16384)
                throw panelhost::HostError("--size out of range: " + panelhost::quoted(size));
        }
#endif
        auto prepare = [&](panelhost::PanelHost& host) {
            panelhost::attach_aircraft_model(host);
            panelhost::Traffic& traffic = panelhost::traffic(host);
            if (!traffic_file.empty()) panelhost::load_traffic_file(traffic, traffic_file);
        };
        std::ofstream dump_file_stream;
        std::ostream& dumps = *run ? dump_output(dump_file, dump_file_stream) : std::cout;
        if (*run && separately) {
            // Both refusals come before the first script starts. A feed is attached to one
            // particular host, and this mode makes a new one for each script.
            if (!feed.empty() || !feed_out.empty()) throw panelhost::HostError("--separately cannot take a live feed");
            if (options.sound == panelhost::SoundBackend::tape)
                throw panelhost::HostError("--separately cannot record a sound tape (one host a script)");
            return run_separately(scripts, options, prepare, pretty, dumps) ? 0 : 1;
        }
        panelhost::PanelHost host(options);
        prepare(host);
        if (*run && (!feed.empty() || !feed_out.empty())) {
            if (feed.empty()) throw panelhost::HostError("--feed-out needs --feed");
            // Stays empty without --feed-out, which leaves the feed with no address to send key
            // events to.
            std::optional<panelhost::FeedAddress> out;
            if (!feed_out.empty()) out = panelhost::parse_feed_address(feed_out);
            live_feed = std::make_unique<panelhost::LiveFeed>(panelhost::load_feed_mapping(feed_map),
                                                              panelhost::parse_feed_address(feed), out);
            // The stream comes at the simulator's pace: so do the frames.
            const auto start = std::chrono::steady_clock::now();
            // Each frame waits for a moment counted from the common start, not from the frame
            // before, so small delays don't add up: frame 36 is due 36 / 18 = 2 s after the start.
            // A frame that is already late doesn't wait at all, which lets the run catch up.
            host.before_frame([&host, start] {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(
                                                          static_cast<double>(host.frame()) / panelhost::ticks_per_second));
            });
            // Attached after the pacing callback and before the first script runs. The feed
            // reports to standard error, which keeps its messages out of dumps printed on standard
            // output.
            panelhost::attach_live_feed(host, *live_feed, &std::cerr);
        }
        if (*run) {
            panelhost::ScriptRunner runner(host, dumps, {.pretty = pretty});
            for (const std::string& path : scripts) runner.run_file(path);
        } else if (*fly) {
            // fly builds a host of its own that records to a tape in the output folder, so the
            // module folder is passed on here, while --sound, --tape and --traffic act only on the
            // host made above.
            fly_options.module_dir = module_dir;
            fly_options.video = !no_video;
            // Auto looks at descriptor 2 because the progress line goes to standard error. The
            // summary goes to standard output, so that can be sent to a file while the progress
            // stays on the terminal.
            fly_options.progress = progress == "on" || (progress == "auto" && ::isatty(2));
            panelhost::print_summary(panelhost::fly(fly_options, std::cerr), std::cout);
        } else if (*gauges) {
            panelhost::Module& module = host.load_module(module_name);
            for (const host::GaugeHeader* gauge : module.gauges())
                std::cout << (gauge->name ? gauge->name : "") << '\n';
        }
#ifdef GAU_HAVE_WINDOW
        else if (*window) {
            return panelhost::run_cockpit(host, cockpit, std::cout, std::cerr);
        }
#endif
        else {
            render.run(host);
        }
        // The tape is finished here, so a tape that could not be written fails the command.
        host.sound_system().write_tape();
    } catch (const std::exception& error) {
        // Messages from scripts and options can repeat what was typed, so they are escaped like
        // the parse errors before they reach the terminal.
        std::cerr << "panelhost: " << readable_error(error.what(), arguments) << '\n';
        return 1;
    }
    return 0;
#endif
}
