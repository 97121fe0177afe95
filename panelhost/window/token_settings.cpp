/*
 * Turns a settings text into token values and writes them into the variables. Loading opens the
 * file and hands its stream to the parser, which trims each line, splits it in one of two forms
 * and has one helper convert both. Parsing finishes before anything is applied, so a bad line
 * leaves the variables untouched.
 */
#include "panelhost/window/token_settings.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace panelhost {
namespace {

// Carriage return counts as blank, so files with CRLF line ends read the same; text of blanks
// alone gives an empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

TokenSetting setting(const std::string& token, const std::string& value) {
    TokenSetting result;
    result.token = static_cast<host::TokenId>(parse_integer(trim(token), "token id", 1, highest_token));
    const std::string text = trim(value);
    if (text.starts_with('"')) {
        // The size test rejects a lone quote, which both starts and ends with '"'; `""` gives an
        // empty text, and quotes further inside are kept as they are.
        if (text.size() < 2 || !text.ends_with('"')) throw HostError("text value must end with '\"'");
        result.value = text.substr(1, text.size() - 2);
    } else {
        result.value = parse_number(text, "value of token " + trim(token));
    }
    return result;
}

}  // namespace

std::vector<TokenSetting> parse_token_settings(std::istream& in, const std::string& file_name) {
    std::vector<TokenSetting> settings;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text.starts_with('#')) continue;
        try {
            // Lines starting with "set " skip this form, so `set 5 "a=b"` isn't split at its '='.
            if (const auto equals = text.find('='); equals != std::string::npos && !text.starts_with("set ")) {
                settings.push_back(setting(text.substr(0, equals), text.substr(equals + 1)));
                continue;
            }
            std::istringstream words(text);
            std::string command, token;
            words >> command >> token;
            std::string rest;
            // Takes the remainder whole, so spaces inside a quoted text survive.
            std::getline(words, rest);
            if (command != "set" || token.empty() || trim(rest).empty())
                throw HostError("expected 'set <token> <value>' or 'TOKEN=VALUE', got " + panelhost::quoted(text));
            settings.push_back(setting(token, rest));
        } catch (const HostError& error) {
            // The number counts blank and comment lines too, matching an editor's.
            throw HostError(file_name + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    return settings;
}

std::vector<TokenSetting> load_token_settings(const std::filesystem::path& path) {
    // A regular file of bounded size: not a device or a pipe that never ends.
    const std::unique_ptr<std::istream> file = open_text_file(path, "settings file");
    return parse_token_settings(*file, path.string());
}

// Applies in file order, so a repeated token is set last to its later value.
void apply_token_settings(const std::vector<TokenSetting>& settings, Variables& variables) {
    for (const TokenSetting& setting : settings) {
        if (const auto* number = std::get_if<double>(&setting.value)) variables.set(setting.token, *number);
        else variables.set_text(setting.token, std::get<std::string>(setting.value));
    }
}

}  // namespace panelhost
