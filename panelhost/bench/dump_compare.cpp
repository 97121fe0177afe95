#include "panelhost/bench/dump_compare.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>

namespace panelhost {

namespace {

using json = nlohmann::ordered_json;

// '*' stands for one key or one array position: any run of characters
// without '.', '[' or ']'.
bool glob_match(const char* pattern, const char* path) {
    if (*pattern == '\0') return *path == '\0' || *path == '.' || *path == '[';
    if (*pattern == '*') {
        for (const char* at = path;; ++at) {
            if (glob_match(pattern + 1, at)) return true;
            if (*at == '\0' || *at == '.' || *at == '[' || *at == ']') return false;
        }
    }
    return *pattern == *path && glob_match(pattern + 1, path + 1);
}

std::string short_text(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

class Comparison {
public:
    Comparison(const DumpCompareOptions& options, std::string where, std::vector<DumpDifference>& found)
        : options_(options), where_(std::move(where)), found_(found) {}

    void compare(const json& first, const json& second, const std::string& path) {
        if (excluded(path)) return;
        if (first.is_number() && second.is_number()) return compare_numbers(first, second, path);
        if (first.type() != second.type()) return differ(path, first, second);
        if (first.is_object()) return compare_objects(first, second, path);
        if (first.is_array()) {
            if (first.size() != second.size()) {
                add(path, std::to_string(first.size()) + " entries (" + options_.first_name + ") vs " +
                              std::to_string(second.size()) + " (" + options_.second_name + ")");
                return;
            }
            for (std::size_t i = 0; i < first.size(); ++i)
                compare(first[i], second[i], path + "[" + std::to_string(i) + "]");
            return;
        }
        if (first != second) differ(path, first, second);
    }

private:
    bool excluded(const std::string& path) const {
        return !path.empty() && std::any_of(options_.excluded.begin(), options_.excluded.end(),
                                            [&](const std::string& pattern) { return path_excluded(path, pattern); });
    }

    void compare_numbers(const json& first, const json& second, const std::string& path) {
        if (!first.is_number_float() && !second.is_number_float()) {
            // Integers exactly, signed or not.
            const bool same = first.is_number_unsigned() == second.is_number_unsigned()
                                  ? first == second
                                  : first.get<double>() == second.get<double>();
            if (!same) differ(path, first, second);
            return;
        }
        const double a = first.get<double>();
        const double b = second.get<double>();
        const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
        if (!(std::fabs(a - b) <= options_.tolerance * scale)) differ(path, first, second);
    }

    void compare_objects(const json& first, const json& second, const std::string& path) {
        for (const auto& [key, value] : first.items()) {
            const std::string at = join(path, key);
            if (excluded(at)) continue;
            if (!second.contains(key)) add(at, "only in " + options_.first_name + ": " + short_text(value));
            else compare(value, second.at(key), at);
        }
        for (const auto& [key, value] : second.items()) {
            const std::string at = join(path, key);
            if (!first.contains(key) && !excluded(at)) add(at, "only in " + options_.second_name + ": " + short_text(value));
        }
    }

    void differ(const std::string& path, const json& first, const json& second) {
        add(path, short_text(first) + " (" + options_.first_name + ") vs " + short_text(second) + " (" +
                      options_.second_name + ")");
    }

    void add(const std::string& path, std::string what) {
        found_.push_back({where_.empty() ? path : where_ + ": " + path, std::move(what)});
    }

    const DumpCompareOptions& options_;
    std::string where_;
    std::vector<DumpDifference>& found_;
};

bool next_line(std::istream& in, std::string& line) {
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) return true;
    }
    return false;
}

}  // namespace

bool path_excluded(const std::string& path, const std::string& pattern) {
    return glob_match(pattern.c_str(), path.c_str());
}

std::vector<DumpDifference> compare_dump(const json& first, const json& second, const DumpCompareOptions& options,
                                         const std::string& where) {
    std::vector<DumpDifference> found;
    Comparison(options, where, found).compare(first, second, "");
    return found;
}

std::vector<DumpDifference> compare_dump_streams(std::istream& first, std::istream& second,
                                                 const DumpCompareOptions& options) {
    std::vector<DumpDifference> found;
    std::string first_line, second_line;
    std::string script;  // from the last {"script": ...} line (panelhost run --separately)
    std::size_t dump = 0;
    for (;;) {
        const bool has_first = next_line(first, first_line);
        const bool has_second = next_line(second, second_line);
        if (!has_first && !has_second) break;
        ++dump;
        std::string where = (script.empty() ? "" : script + " ") + "dump " + std::to_string(dump);
        if (!has_first || !has_second) {
            found.push_back({where, "only in " + (has_first ? options.first_name : options.second_name) +
                                        " (the other run has fewer lines)"});
            break;
        }
        json parsed[2];
        const std::string* lines[2] = {&first_line, &second_line};
        const std::string* names[2] = {&options.first_name, &options.second_name};
        bool readable = true;
        for (int side = 0; side < 2; ++side) {
            parsed[side] = json::parse(*lines[side], nullptr, false);
            if (parsed[side].is_discarded()) {
                found.push_back({where, "the " + *names[side] + " line is no JSON: " + lines[side]->substr(0, 80)});
                readable = false;
            } else if (options.sequence_without_sounds) {
                renumber_without_sounds(parsed[side]);
            }
        }
        if (!readable) continue;
        if (parsed[0].is_object() && parsed[0].contains("script") && !parsed[0].contains("frame")) {
            // A script begins (or failed): its dumps are counted from 1.
            script = parsed[0]["script"].is_string() ? parsed[0]["script"].get<std::string>() : "";
            where = script;
            dump = 0;
        }
        for (DumpDifference& difference : compare_dump(parsed[0], parsed[1], options, where))
            found.push_back(std::move(difference));
    }
    return found;
}

void renumber_without_sounds(json& dump) {
    if (!dump.is_object()) return;
    std::vector<json*> numbered;
    for (const char* log : {"key_events", "windows"}) {
        if (!dump.contains(log) || !dump[log].is_array()) continue;
        for (json& entry : dump[log])
            if (entry.is_object() && entry.contains("seq") && entry["seq"].is_number()) numbered.push_back(&entry["seq"]);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const json* a, const json* b) { return a->get<double>() < b->get<double>(); });
    for (std::size_t i = 0; i < numbered.size(); ++i) *numbered[i] = i;
}

}  // namespace panelhost
