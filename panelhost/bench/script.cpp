/*
 * Turns script lines into calls on the panel host. The constructor fills a table of named
 * commands; running a script reads line by line, splits each into words, looks up the first word
 * and passes the command both the remaining words and the unsplit rest of the line. Commands that
 * take free text read it from that rest, since splitting loses quotes and spacing. Errors travel
 * as exceptions up to the script loop, which adds the source and line number and ends the run.
 */
#include "panelhost/bench/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>

#include "panelhost/bench/dump.h"
#include "panelhost/core/module.h"
#include "panelhost/bench/bench_commands.h"

namespace panelhost {

namespace {

// Words, where a word in double quotes may hold spaces: the instance id of a
// gauge placed from a panel is its name ("Autopilot controls").
std::vector<std::string> split_quoted_words(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = text.find_first_not_of(" \t"); at != std::string::npos;
         at = text.find_first_not_of(" \t", at)) {
        // A quote counts only at the start of a word; inside one it is an ordinary character. A
        // pair of quotes with nothing between them gives an empty word.
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string::npos) throw HostError("a quoted word must end with '\"'");
            words.push_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            const std::size_t end = text.find_first_of(" \t", at);
            words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            // At the end of the text this is npos, from which the next search also gives npos, so
            // the loop ends.
            at = end;
        }
    }
    return words;
}

// The limits count the words after the command name, both ends included.
void need(const std::vector<std::string>& words, std::size_t low, std::size_t high, const std::string& usage) {
    if (words.size() < low || words.size() > high) throw HostError("usage: " + usage);
}

host::TokenId parse_token(const std::string& word) {
    return static_cast<host::TokenId>(parse_integer(word, "token", 1, highest_token));
}

}  // namespace

// A word that is none of the names is read as a raw flag value, where zero is refused.
std::uint32_t parse_mouse_flags(const std::string& word) {
    if (word == "left") return host::mouse_flags::left_click;
    if (word == "release") return host::mouse_flags::left_release;
    if (word == "right") return host::mouse_flags::right_click;
    if (word == "move") return host::mouse_flags::move;
    if (word == "drag") return host::mouse_flags::left_drag;
    return static_cast<std::uint32_t>(parse_integer(word, "mouse flags", 1, 0xFFFFFFFFL));
}

// The commands capture this runner's address, so a copied or moved runner would still have
// commands that act on the original. The host and the output stream are kept by reference and must
// outlive the runner.
ScriptRunner::ScriptRunner(PanelHost& host, std::ostream& out, ScriptOptions options)
    : host_(host), out_(out), options_(options) {
    auto instance = [this](const std::string& id) -> GaugeInstance& {
        GaugeInstance* found = host_.find_instance(id);
        if (found == nullptr) throw HostError("no gauge instance " + quoted(id));
        return *found;
    };
    add_command("load", [this](const auto& words, const auto&) {
        need(words, 1, 1, "load <module>");
        host_.load_module(words[0]);
    });
    add_command("unload", [this](const auto& words, const auto&) {
        need(words, 1, 1, "unload <module>");
        host_.unload_module(words[0]);
    });
    add_command("place", [this](const auto& given_words, const std::string& given_rest) {
        const std::string usage = "place <instance> <Module!Gauge> [at <x> <y> <w> <h>] [params <text>]";
        if (given_words.size() < 2) throw HostError("usage: " + usage);
        // A gauge name with spaces is written in double quotes: place ehsi "EHSI!Solvane EHSI"
        std::vector<std::string> words = given_words;
        std::string rest = given_rest;
        // The quoted name is read again from the raw line and the words are rebuilt around it, so
        // that what follows the closing quote is split in the same way as after an unquoted name.
        if (const std::string name_on = rest_after(given_rest, 1); name_on.starts_with('"')) {
            const std::size_t close = name_on.find('"', 1);
            if (close == std::string::npos) throw HostError("gauge name must end with '\"'");
            const std::string after = name_on.substr(close + 1);
            words = {given_words[0], name_on.substr(1, close - 1)};
            for (const std::string& word : split_words(after)) words.push_back(word);
            // The single word "gauge" takes the place of the quoted name, which keeps word
            // positions in rest in step with those in words. The parameter text below is found by
            // such a position.
            rest = given_words[0] + " gauge " + after;
        }
        host::Box box{};
        std::size_t next = 2;
        if (words.size() > next && words[next] == "at") {
            // The word "at" and its four numbers make five words.
            if (words.size() < next + 5) throw HostError("usage: " + usage);
            box = {static_cast<std::int32_t>(parse_integer(words[next + 1], "x", -100000, 100000)),
                   static_cast<std::int32_t>(parse_integer(words[next + 2], "y", -100000, 100000)),
                   static_cast<std::int32_t>(parse_integer(words[next + 3], "width", 0, 100000)),
                   static_cast<std::int32_t>(parse_integer(words[next + 4], "height", 0, 100000))};
            next += 5;
        }
        std::string parameters;
        if (words.size() > next) {
            if (words[next] != "params") throw HostError("usage: " + usage);
            // Taken from the line rather than joined from words, so that quotes and spacing in the
            // parameters survive.
            parameters = rest_after(rest, next + 1);
        }
        host_.place(words[1], box, parameters, words[0]);
    });
    add_command("remove", [this, instance](const auto& words, const auto&) {
        need(words, 1, 1, "remove <instance>");
        host_.remove(instance(words[0]));
    });
    // A value that begins with a quote is set as text, anything else as a number. The text is read
    // from the rest of the line because the split words no longer have their quotes.
    add_command("set", [this](const auto& words, const std::string& rest) {
        if (words.size() < 2) throw HostError("usage: set <token> <number> | set <token> \"<text>\"");
        const host::TokenId token = parse_token(words[0]);
        const std::string value = rest_after(rest, 1);
        if (value.starts_with('"')) {
            // A lone quote both starts and ends with a quote, so the length test is needed to
            // refuse it. Quotes inside the outer pair stay in the text.
            if (value.size() < 2 || !value.ends_with('"')) throw HostError("text value must end with '\"'");
            host_.variables().set_text(token, value.substr(1, value.size() - 2));
            return;
        }
        // The check at the top leaves room for texts of several words; a number must be exactly
        // one.
        need(words, 2, 2, "set <token> <number> | set <token> \"<text>\"");
        host_.variables().set(token, parse_number(words[1], "value of token " + std::to_string(token)));
    });
    add_command("frame", [this](const auto& words, const auto&) {
        need(words, 0, 1, "frame [count]");
        // Without a count one frame runs; a count of 0 is accepted.
        host_.run_frames(words.empty() ? 1 : static_cast<int>(parse_integer(words[0], "frame count", 0, 1000000)));
    });
    add_command("click", [this, instance](const auto& words, const auto&) {
        need(words, 3, 4, "click <instance> <x> <y> [left|release|right|move|drag|<flags>]");
        GaugeInstance& gauge = instance(words[0]);
        const int x = static_cast<int>(parse_integer(words[1], "x", -100000, 100000));
        const int y = static_cast<int>(parse_integer(words[2], "y", -100000, 100000));
        host_.mouse(gauge, x, y, words.size() == 4 ? parse_mouse_flags(words[3]) : host::mouse_flags::left_click);
    });
    add_command("cursor", [this, instance](const auto& words, const auto&) {
        need(words, 3, 3, "cursor <instance> <x> <y>");
        host_.hover(instance(words[0]), static_cast<int>(parse_integer(words[1], "x", -100000, 100000)),
                    static_cast<int>(parse_integer(words[2], "y", -100000, 100000)));
    });
    add_command("model", [this](const auto& words, const auto&) {
        need(words, 1, 1, "model on|off");
        if (words[0] != "on" && words[0] != "off") throw HostError("usage: model on|off");
        host_.set_aircraft_model(words[0] == "on");
    });
    add_command("dump", [this](const auto& words, const auto&) { dump(words); });
    // These add to the same table after the built-in commands, so a command registered here under
    // a name already in use replaces the earlier one.
    add_picture_command(*this, host_);
    add_navigation_commands(*this, host_);
    add_traffic_commands(*this, host_);
}

void ScriptRunner::add_command(const std::string& name, Command command) { commands_[name] = std::move(command); }

void ScriptRunner::dump(const std::vector<std::string>& only) {
    // Names are checked before the dump is made, so an unknown one writes nothing and leaves the
    // logs uncleared.
    for (const std::string& id : only)
        if (host_.find_instance(id) == nullptr) throw HostError("no gauge instance " + quoted(id));
    const nlohmann::ordered_json report = dump_host(host_, only);
    // Without pretty each dump is one line, the form that compare_dump_streams reads; indented
    // dumps span several lines and cannot be compared that way.
    out_ << report.dump(options_.pretty ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Clears the host's logs even when the dump named just some instances, so the next dump starts
    // from here.
    host_.clear_logs();
}

void ScriptRunner::run_line(const std::string& raw) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> all;
    try {
        all = split_quoted_words(line);
    } catch (const HostError&) {
        // Falling back keeps such lines usable: the command still gets its words and can judge the
        // quotes itself, as "set" does with its own error message.
        all = split_words(line);  // a text with a lone quote ("set" reads its text from the line itself)
    }
    // Blank lines do nothing, and neither does a line whose first word starts with '#'. A '#'
    // further on is part of the command.
    if (all.empty() || all[0].starts_with('#')) return;
    auto found = commands_.find(all[0]);
    if (found == commands_.end()) throw HostError("unknown command " + panelhost::quoted(all[0]));
    found->second(std::vector<std::string>(all.begin() + 1, all.end()), rest_after(line, 1));
}

void ScriptRunner::run_file(const std::string& path) {
    if (path == "-") {
        run(std::cin, "<stdin>");
        return;
    }
    const std::unique_ptr<std::istream> file = open_text_file(path, "script");
    run(*file, path);
}

void ScriptRunner::run(std::istream& script, const std::string& source) {
    std::string line;
    for (long number = 1;; ++number) {
        try {
            // Reading happens inside the try block so that an exception from it also gets the line
            // number. Blank and comment lines are counted as well, so the number matches the
            // script file.
            if (!read_bounded_line(script, line)) break;
            run_line(line);
        } catch (const std::exception& error) {
            throw HostError(source + ":" + std::to_string(number) + ": " + error.what());
        }
    }
}

}  // namespace panelhost
