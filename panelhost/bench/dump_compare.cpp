/*
 * Walks two JSON values side by side and collects each disagreement as a path and a text. A stream
 * comparison first cuts both inputs into blocks of lines by script, pairs blocks and then lines by
 * position, and hands each pair of parsed dumps to Comparison, which recurses through objects and
 * arrays and appends to one shared result vector. Unreadable lines, early stops and unequal
 * lengths become differences too, so a caller finds the runs equal when the vector comes back
 * empty.
 */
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
    // The pattern may end only where a key ends, so "sounds" covers "sounds[3].wave" but not
    // "sounds_dropped".
    if (*pattern == '\0') return *path == '\0' || *path == '.' || *path == '[';
    if (*pattern == '*') {
        // Tries the shortest run first, starting with an empty one. For "[*]" against "[12]" the
        // rest of the pattern fails at '1' and '2' and succeeds at ']'.
        for (const char* at = path;; ++at) {
            if (glob_match(pattern + 1, at)) return true;
            // This test must follow the match attempt: the separator itself is where the rest of
            // the pattern has to continue, but the star may not run past it.
            if (*at == '\0' || *at == '.' || *at == '[' || *at == ']') return false;
        }
    }
    return *pattern == *path && glob_match(pattern + 1, path + 1);
}

std::string short_text(const json& value) {
    // With the replace handler, invalid UTF-8 in a gauge's text is substituted; the default
    // handler would throw and end the comparison.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// One comparison of two values. It keeps references to the options and the result vector, so both
// must outlive it; compare_dump uses it as a temporary.
class Comparison {
public:
    Comparison(const DumpCompareOptions& options, std::string where, std::vector<DumpDifference>& found)
        : options_(options), where_(std::move(where)), found_(found) {}

    // The order of the checks matters. Numbers come before the type check because the library
    // gives signed, unsigned and floating numbers different types, and 3 against 3.0 would
    // otherwise be reported as a type difference.
    void compare(const json& first, const json& second, const std::string& path) {
        if (excluded(path)) return;
        if (first.is_number() && second.is_number()) return compare_numbers(first, second, path);
        if (first.type() != second.type()) return differ(path, first, second);
        if (first.is_object()) return compare_objects(first, second, path);
        if (first.is_array()) {
            // Arrays of unequal length give one difference at the array's own path. Their entries
            // are not compared, since one inserted entry would shift the others and report each of
            // them.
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
        // The root has an empty path and is never excluded; without this test a pattern such as
        // "*" would match it and skip the whole dump.
        return !path.empty() && std::any_of(options_.excluded.begin(), options_.excluded.end(),
                                            [&](const std::string& pattern) { return path_excluded(path, pattern); });
    }

    void compare_numbers(const json& first, const json& second, const std::string& path) {
        // Taken when neither side is a float. Equal signedness uses the library's comparison;
        // mixed signedness goes through double, because a cast between the two integer types could
        // make -1 equal a huge unsigned value.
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
        // Written as a negated "within" so that a NaN, for which each comparison is false, counts
        // as a difference. At 123.456789 the default tolerance allows about 0.000123.
        if (!(std::fabs(a - b) <= options_.tolerance * scale)) differ(path, first, second);
    }

    void compare_objects(const json& first, const json& second, const std::string& path) {
        // The first pass handles shared keys and those found in the first object alone; the second
        // pass adds keys found in the second alone. The order of the keys does not matter, but a
        // key holding null still differs from an absent key.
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

// Blank lines are skipped and a trailing carriage return or spaces are cut, so line endings do not
// count as differences and dump numbers count non-blank lines.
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

namespace {

// One script's lines ({"script"} line, dumps, {"script", "error"} line), or
// the whole stream when it names no scripts.
struct ScriptBlock {
    std::string script;
    std::vector<std::string> lines;
};

bool is_script_line(const std::string& line, bool with_error) {
    // The cheap prefix test spares a full parse of ordinary dump lines. It also means that
    // "script" must be the first key, with no space around it.
    if (!line.starts_with("{\"script\":")) return false;
    // Parsing without exceptions gives a discarded value on bad input, which is not an object, so
    // a broken line is simply no script line.
    const json parsed = json::parse(line, nullptr, false);
    return parsed.is_object() && parsed.contains("script") && !parsed.contains("frame") &&
           parsed.contains("error") == with_error;
}

// A header line opens a new block and is kept as its first line. An error line is no header and
// stays in the block it ends. Lines before the first header go into a block with an empty name.
std::vector<ScriptBlock> script_blocks(std::istream& in) {
    std::vector<ScriptBlock> blocks;
    std::string line;
    while (next_line(in, line)) {
        if (is_script_line(line, false)) {
            const json header = json::parse(line);
            blocks.push_back({header["script"].is_string() ? header["script"].get<std::string>() : "", {}});
        } else if (blocks.empty()) {
            blocks.push_back({});
        }
        blocks.back().lines.push_back(line);
    }
    return blocks;
}

// The text is returned as JSON with its quotes, so even an empty error message gives a non-empty
// result, and an empty result means that the line is no error line.
std::string error_of(const std::string& line) {
    return is_script_line(line, true) ? json::parse(line)["error"].dump() : "";
}

}  // namespace

std::vector<DumpDifference> compare_dump_streams(std::istream& first, std::istream& second,
                                                 const DumpCompareOptions& options) {
    std::vector<DumpDifference> found;
    const std::vector<ScriptBlock> blocks[2] = {script_blocks(first), script_blocks(second)};
    const std::string* names[2] = {&options.first_name, &options.second_name};
    const std::size_t common = std::min(blocks[0].size(), blocks[1].size());
    for (std::size_t b = 0; b < common; ++b) {
        const ScriptBlock& one = blocks[0][b];
        const ScriptBlock& other = blocks[1][b];
        const std::string prefix = one.script.empty() ? "" : one.script + " ";
        // Blocks are paired by position, so after a name mismatch later pairs would compare
        // unrelated scripts. The loop ends here; the block counts are still compared below.
        if (one.script != other.script) {
            found.push_back({one.script, "the scripts differ: \"" + one.script + "\" (" + options.first_name +
                                             ") vs \"" + other.script + "\" (" + options.second_name + ")"});
            break;
        }
        // The first line of a named block is its {"script"} line: dumps count from the next.
        const std::size_t first_dump = one.script.empty() ? 0 : 1;
        const std::size_t lines = std::min(one.lines.size(), other.lines.size());
        bool stopped = false;
        for (std::size_t i = first_dump; i < lines && !stopped; ++i) {
            // Numbers count from 1: index 1 in a named block and index 0 in an unnamed one are
            // both "dump 1".
            const std::string where = prefix + "dump " + std::to_string(i + 1 - first_dump);
            const std::string errors[2] = {error_of(one.lines[i]), error_of(other.lines[i])};
            if (!errors[0].empty() || !errors[1].empty()) {
                // Equal errors on both sides are no difference, but they still end the block.
                // Setting stopped also keeps the length check below from reporting the same stop a
                // second time.
                if (errors[0] != errors[1])
                    found.push_back({where, errors[0].empty()
                                                ? "stopped in " + options.second_name + ": " + errors[1]
                                            : errors[1].empty()
                                                ? "stopped in " + options.first_name + ": " + errors[0]
                                                : errors[0] + " (" + options.first_name + ") vs " + errors[1] + " (" +
                                                      options.second_name + ")"});
                stopped = true;
                break;
            }
            json parsed[2];
            const std::string* texts[2] = {&one.lines[i], &other.lines[i]};
            bool readable = true;
            // Both sides are parsed before deciding, so two unreadable lines give two differences,
            // even if their texts are equal. The loop then goes on with the next pair.
            for (int side = 0; side < 2; ++side) {
                parsed[side] = json::parse(*texts[side], nullptr, false);
                if (parsed[side].is_discarded()) {
                    found.push_back({where, "the " + *names[side] + " line is no JSON: " + texts[side]->substr(0, 80)});
                    readable = false;
                } else if (options.sequence_without_sounds) {
                    renumber_without_sounds(parsed[side]);
                }
            }
            if (!readable) continue;
            for (DumpDifference& difference : compare_dump(parsed[0], parsed[1], options, where))
                found.push_back(std::move(difference));
        }
        if (!stopped && one.lines.size() != other.lines.size()) {
            const bool first_longer = one.lines.size() > other.lines.size();
            // The index is valid because the longer block has more than the common number of
            // lines. Just the first extra line is reported: with 3 dumps against 2, that is "dump
            // 3".
            const std::string& extra = (first_longer ? one : other).lines[lines];
            const std::string error = error_of(extra);
            found.push_back({prefix + "dump " + std::to_string(lines + 1 - first_dump),
                             error.empty() ? "only in " + *names[first_longer ? 0 : 1] + " (the other run has fewer lines)"
                                           : "stopped in " + *names[first_longer ? 0 : 1] + ": " + error});
        }
    }
    if (blocks[0].size() != blocks[1].size()) {
        const bool first_longer = blocks[0].size() > blocks[1].size();
        found.push_back({blocks[first_longer ? 0 : 1][common].script,
                         "only in " + *names[first_longer ? 0 : 1] + " (the other run has fewer scripts)"});
    }
    return found;
}

// Changes the dump in place. Entries without a numeric "seq" are left alone, and a value that is
// no object is ignored.
void renumber_without_sounds(json& dump) {
    if (!dump.is_object()) return;
    std::vector<json*> numbered;
    for (const char* log : {"key_events", "windows"}) {
        // Checking for the key first matters, since operator[] would insert an absent one.
        if (!dump.contains(log) || !dump[log].is_array()) continue;
        for (json& entry : dump[log])
            if (entry.is_object() && entry.contains("seq") && entry["seq"].is_number()) numbered.push_back(&entry["seq"]);
    }
    // Sorts pointers into the dump, so the entries keep their places and just their numbers
    // change. With a sound at 0, a key event at 1 and a window at 2 become 0 and 1. Equal numbers
    // keep key events ahead of windows.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const json* a, const json* b) { return a->get<double>() < b->get<double>(); });
    for (std::size_t i = 0; i < numbered.size(); ++i) *numbered[i] = i;
}

}  // namespace panelhost
