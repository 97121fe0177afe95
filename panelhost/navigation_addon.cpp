/*
 * Keeps one block of navigation guidance bytes registered in the host's variable table and lets
 * script commands fill it, withdraw it, set other named variables and set the platform's program
 * version. Script words are parsed into a guidance value, which publish() writes at fixed offsets
 * into the registered bytes. The add-on behind the block is created by the first well-formed
 * "addon" line and then reused by later ones.
 */
#include "panelhost/navigation_addon.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "panelhost/panel_host.h"
#include "panelhost/platform_services.h"
#include "panelhost/script.h"

namespace panelhost {

namespace {

// Copies bytes, so the offset need not be aligned for Field. Callers name Field explicitly because
// it sets how many bytes are written; offset plus that size must stay within the record.
template <typename Field>
void write_field(std::span<unsigned char> record, std::size_t offset, Field value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// A text cut to its field, zero-filled to the field's end.
void write_text(std::span<unsigned char> record, std::size_t offset, std::size_t size, const std::string& text) {
    std::fill_n(record.data() + offset, size, 0);
    // At most size - 1 bytes are copied, so the last zero from the fill always ends the text: a
    // field of 8 keeps 7 characters of a 10-character text. The size must be at least 1.
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), size - 1));
}

void need_words(const std::vector<std::string>& words, std::size_t count, const char* usage) {
    if (words.size() != count) throw HostError(std::string("usage: ") + usage);
}

}  // namespace

// The table holds the address of record_, so the object must stay where it is while registered.
NavigationAddon::NavigationAddon(Variables& variables) : variables_(variables) {
    variables_.register_named(record_name, record_.data(), record_type);
}

NavigationAddon::~NavigationAddon() {
    if (published()) variables_.unregister_named(record_name);
}

// Compares the address as well as the name, so an entry of the same name that points to other
// storage is never unregistered from here.
bool NavigationAddon::published() const {
    const auto named = variables_.find_named(record_name);
    return named && named->address == record_.data();
}

// The object survives this, and a later publish() registers the same storage again.
void NavigationAddon::withdraw() {
    if (published()) variables_.unregister_named(record_name);
    record_.fill(0);
}

void NavigationAddon::publish(const NavigationGuidance& guidance) {
    if (!published()) variables_.register_named(record_name, record_.data(), record_type);
    write_field<std::int32_t>(record_, valid_offset, guidance.valid ? 1 : 0);
    write_field<double>(record_, deviation_offset, guidance.deviation);
    write_field<std::int32_t>(record_, to_from_offset, guidance.to_from);
    write_field<double>(record_, desired_track_offset, guidance.desired_track);
    write_text(record_, waypoint_offset, waypoint_size, guidance.waypoint);
    write_text(record_, second_text_offset, second_text_size, guidance.second_text);
    write_field<double>(record_, distance_offset, guidance.distance);
}

void add_navigation_commands(ScriptRunner& runner, PanelHost& host) {
    // The shared outer pointer keeps the lambda copyable, with one add-on for all copies; the
    // inner pointer is null until guidance is first published.
    auto addon = std::make_shared<std::unique_ptr<NavigationAddon>>();
    runner.add_command("addon", [&host, addon](const std::vector<std::string>& words, const std::string&) {
        const char* usage = "addon <valid> <deviation> <tofrom> <track> <waypoint> <second text> <distance> | addon off";
        if (words.size() == 1 && words[0] == "off") {
            if (*addon != nullptr) (*addon)->withdraw();
            return;
        }
        need_words(words, 7, usage);
        // Everything is parsed into this local first, so a word that fails to parse leaves the
        // published record as it was.
        NavigationGuidance guidance;
        guidance.valid = parse_integer(words[0], "add-on valid word", -2147483648L, 2147483647L) != 0;
        guidance.deviation = parse_number(words[1], "add-on deviation");
        guidance.to_from = static_cast<std::int32_t>(parse_integer(words[2], "add-on TO/FROM", -2147483648L, 2147483647L));
        guidance.desired_track = parse_number(words[3], "add-on desired track");
        guidance.waypoint = words[4] == "-" ? "" : words[4];
        guidance.second_text = words[5] == "-" ? "" : words[5];
        guidance.distance = parse_number(words[6], "add-on distance");
        if (*addon == nullptr) *addon = std::make_unique<NavigationAddon>(host.variables());
        (*addon)->publish(guidance);
    });
    runner.add_command("named", [&host](const std::vector<std::string>& words, const std::string&) {
        need_words(words, 2, "named <name> <value>");
        const auto named = host.variables().find_named(words[0]);
        // An entry can exist with a null address, which must be refused too because the value is
        // copied there.
        if (!named || named->address == nullptr)
            throw HostError("named variable '" + words[0] + "' is not registered");
        const auto value = static_cast<std::int32_t>(
            parse_integer(words[1], "value of named variable " + words[0], -2147483648L, 2147483647L));
        std::memcpy(named->address, &value, sizeof value);
    });
    runner.add_command("host-version", [&host](const std::vector<std::string>& words, const std::string&) {
        const char* usage = "host-version <major> <minor> | host-version none";
        if (words.size() == 1 && words[0] == "none") {
            // Having no version is a separate state from version 0.0.
            host.platform().set_program_version(std::nullopt);
            return;
        }
        need_words(words, 2, usage);
        HostPlatform::ProgramVersion version;
        // The bounds match 16 bits, as the cast alone would turn 65536 into 0.
        version.major = static_cast<std::uint16_t>(parse_integer(words[0], "major version", 0, 65535));
        version.minor = static_cast<std::uint16_t>(parse_integer(words[1], "minor version", 0, 65535));
        host.platform().set_program_version(version);
    });
}

}  // namespace panelhost
