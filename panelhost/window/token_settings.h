// The token values the cockpit starts from (and returns to on restart): a
// file of `set <token> <value>` lines (as in bench scripts) or `TOKEN=VALUE`
// lines (as scenarios/cruise.set); `#` starts a comment line; a value in
// double quotes is a text.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/variables.h"

namespace panelhost {

struct TokenSetting {
    host::TokenId token = 0;
    std::variant<double, std::string> value;
};

// Reads the settings; a bad line throws HostError naming the file and line.
std::vector<TokenSetting> parse_token_settings(std::istream& in, const std::string& file_name);
std::vector<TokenSetting> load_token_settings(const std::filesystem::path& path);

void apply_token_settings(const std::vector<TokenSetting>& settings, Variables& variables);

}  // namespace panelhost
