/*
 * Registers script commands that drive the simulated navigation add-on, named variables, the
 * reported host version and the traffic simulation. Each handler receives the words after the
 * command name, checks and converts them, and then changes the host. The handlers hold references
 * to the host or its traffic, so those must outlive the runner's use of the commands.
 */
#include "panelhost/bench/bench_commands.h"

#include <cstring>
#include <memory>

#include "panelhost/core/parse.h"
#include "panelhost/core/platform_services.h"
#include "panelhost/sim/navigation_addon.h"
#include "panelhost/sim/traffic.h"

namespace panelhost {

namespace {

// The count must match exactly and leaves out the command name: "named" followed by a name and a
// value has 2 words.
void need_words(const std::vector<std::string>& words, std::size_t count, const char* usage) {
    if (words.size() != count) throw HostError(std::string("usage: ") + usage);
}

}  // namespace

void add_navigation_commands(ScriptRunner& runner, PanelHost& host) {
    // Shared ownership keeps the add-on alive between calls for as long as a copy of the handler
    // exists. Capturing the unique_ptr directly would make the lambda uncopyable.
    auto addon = std::make_shared<std::unique_ptr<NavigationAddon>>();
    runner.add_command("addon", [&host, addon](const std::vector<std::string>& words, const std::string&) {
        const char* usage = "addon <valid> <deviation> <tofrom> <track> <waypoint> <second text> <distance> | addon off";
        if (words.size() == 1 && words[0] == "off") {
            // Does nothing if no add-on was started. The object is kept after withdrawing, so a
            // later "addon" command publishes through the same one.
            if (*addon != nullptr) (*addon)->withdraw();
            return;
        }
        need_words(words, 7, usage);
        NavigationGuidance guidance;
        guidance.valid = parse_integer(words[0], "add-on valid word", -2147483648L, 2147483647L) != 0;
        guidance.deviation = parse_number(words[1], "add-on deviation");
        guidance.to_from = static_cast<std::int32_t>(parse_integer(words[2], "add-on TO/FROM", -2147483648L, 2147483647L));
        guidance.desired_track = parse_number(words[3], "add-on desired track");
        guidance.waypoint = words[4] == "-" ? "" : words[4];
        guidance.second_text = words[5] == "-" ? "" : words[5];
        guidance.distance = parse_number(words[6], "add-on distance");
        // Created only once all the words are converted, so an exception on the way starts no
        // add-on.
        if (*addon == nullptr) *addon = std::make_unique<NavigationAddon>(host.variables());
        (*addon)->publish(guidance);
    });
    runner.add_command("named", [&host](const std::vector<std::string>& words, const std::string&) {
        need_words(words, 2, "named <name> <value>");
        const auto named = host.variables().find_named(words[0]);
        if (!named || named->address == nullptr)
            throw HostError("named variable " + quoted(words[0]) + " is not registered");
        const auto value = static_cast<std::int32_t>(
            parse_integer(words[1], "value of named variable " + words[0], -2147483648L, 2147483647L));
        // Copies exactly four bytes, which needs no particular alignment at the address but does
        // need that much storage behind it.
        std::memcpy(named->address, &value, sizeof value);
    });
    runner.add_command("host-version", [&host](const std::vector<std::string>& words, const std::string&) {
#ifdef _WIN32
        // The modules ask the system for the version of panelhost.exe's own file.
        (void)words;
        (void)host;
        throw HostError("host-version is not available in this build: on Windows the modules read the version "
                        "resource of panelhost.exe itself (9.1.0.0)");
#endif
        const char* usage = "host-version <major> <minor> | host-version none";
        // Tested before the word count, which would reject this one-word form.
        if (words.size() == 1 && words[0] == "none") {
            host.platform().set_program_version(std::nullopt);
            return;
        }
        need_words(words, 2, usage);
        HostPlatform::ProgramVersion version;
        // The limit of 65535 keeps the narrowing to 16 bits lossless.
        version.major = static_cast<std::uint16_t>(parse_integer(words[0], "major version", 0, 65535));
        version.minor = static_cast<std::uint16_t>(parse_integer(words[1], "minor version", 0, 65535));
        host.platform().set_program_version(version);
    });
}

void add_traffic_commands(ScriptRunner& runner, PanelHost& host) {
    Traffic& simulated = traffic(host);
    runner.add_command("traffic", [&simulated](const std::vector<std::string>& words, const std::string&) {
        run_traffic_command(simulated, words);
    });
}

}  // namespace panelhost
