/*
 * Turns scenario text into tracks and actions, then plays the tracks onto tokens as time advances.
 * parse_scenario feeds a Reader one line at a time; the Reader remembers the open keyframe between
 * lines, converts values to token units at once and sorts in finish. A bad line throws HostError,
 * so no partial scenario comes out. Track::value_at relies on the sorted points with distinct
 * times that the Reader delivers. ScenarioPlayer::apply writes those values and backs off from a
 * token that no longer holds what it wrote; it does not run the actions.
 */
#include "panelhost/sim/scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace panelhost {

namespace {

// A scenario longer than this is refused (a day of flight at 18 ticks a second).
constexpr double longest_scenario_seconds = 24.0 * 3600.0;
constexpr std::uintmax_t largest_scenario_file = 16u << 20;

// Each quote toggles the state, so the '#' in "runway #2" survives when quoted; after an unclosed
// quote, every later '#' stays in the line.
std::string strip_comment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    void line(const std::string& raw) {
        ++number_;
        if (raw.find('\0') != std::string::npos) fail("line", "holds a NUL byte");
        const std::string text = strip_comment(raw);
        const std::vector<std::string> words = split_words(text);
        // Blank and comment-only lines return before keyframe_ is cleared, so they may stand
        // between an 'at' line and its values. Any other unindented line closes the keyframe.
        if (words.empty()) return;
        const bool indented = text[0] == ' ' || text[0] == '\t';
        if (indented) return keyframe_value(words);
        keyframe_ = std::nullopt;
        const std::string& head = words[0];
        if (head == "title") {
            scenario_.title = rest_after(text, 1);
        } else if (head == "duration") {
            need(words, 2, "duration <seconds>");
            duration_ = time_of(words[1], "duration");
        } else if (head == "at") {
            at(words, text);
        } else {
            fail(head, "unknown line (title, duration, at)");
        }
    }

    // Call once, after the last line: the scenario is moved out of the Reader.
    Scenario finish() {
        double last = 0.0;
        for (const auto& [token, track] : scenario_.tracks)
            if (!track.points.empty()) last = std::max(last, track.points.back().time);
        for (const ScenarioAction& action : scenario_.actions) last = std::max(last, action.time);
        scenario_.duration = duration_.value_or(last);
        std::stable_sort(scenario_.actions.begin(), scenario_.actions.end(),
                         [](const ScenarioAction& a, const ScenarioAction& b) { return a.time < b.time; });
        // value_at searches by bisection, so the points must be in time order even when the file's
        // 'at' lines are not.
        for (auto& [token, track] : scenario_.tracks)
            std::stable_sort(track.points.begin(), track.points.end(),
                             [](const Keypoint& a, const Keypoint& b) { return a.time < b.time; });
        return std::move(scenario_);
    }

private:
    // The field is cut to 40 bytes and each byte outside printable ASCII becomes '?', so a
    // multi-byte character shows as several question marks.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        std::string shown = field.size() > 40 ? field.substr(0, 40) + "..." : field;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
        throw HostError(source_ + ":" + std::to_string(number_) + ": " + shown + ": " + what);
    }
    std::string where() const { return source_ + ":" + std::to_string(number_); }

    void need(const std::vector<std::string>& words, std::size_t count, const char* usage) const {
        if (words.size() != count) fail(words[0], std::string("usage: ") + usage);
    }

    double number(const std::string& word, const std::string& field) const {
        double value = 0;
        try {
            value = parse_number(word, field);
        } catch (const HostError&) {
            fail(field, "'" + word + "' is not a number (or out of range)");
        }
        // A NaN would pass the range test in time_of, since both of its comparisons would be
        // false.
        if (!std::isfinite(value)) fail(field, "must be a finite number, not '" + word + "'");
        return value;
    }

    double time_of(const std::string& word, const std::string& field) const {
        const double t = number(word, field);
        if (t < 0 || t > longest_scenario_seconds)
            fail(field, "must be 0 to " + std::to_string(static_cast<long>(longest_scenario_seconds)) + " seconds");
        return t;
    }

    void at(const std::vector<std::string>& words, const std::string& text) {
        if (words.size() < 2) fail("at", "usage: at <seconds> [do <bench line> | key <event> <value>]");
        const double t = time_of(words[1], "time");
        if (words.size() == 2) {
            // Leaves the keyframe open for the indented lines that follow. An action leaves none
            // open, so an indented line after it is an error.
            keyframe_ = t;
            return;
        }
        ScenarioAction action;
        action.time = t;
        action.source = where();
        if (words[2] == "do") {
            action.line = rest_after(text, 3);
            if (action.line.empty()) fail("do", "needs a bench line");
        } else if (words[2] == "key") {
            if (words.size() != 5) fail("key", "usage: at <seconds> key <event> <value>");
            action.kind = ScenarioAction::Kind::key;
            action.event = static_cast<host::EventId>(integer(words[3], "key event", 0x10000, 0x1FFFF));
            action.value = static_cast<std::int32_t>(integer(words[4], "key value", INT32_MIN, INT32_MAX));
        } else {
            fail(words[2], "expected 'do' or 'key' after the time");
        }
        scenario_.actions.push_back(std::move(action));
    }

    long integer(const std::string& word, const std::string& field, long low, long high) const {
        const double value = number(word, field);
        // The range is tested on the double before the cast, because converting a double that does
        // not fit in a long is undefined. 12.5 is refused because its floor is 12.
        if (value != std::floor(value) || value < static_cast<double>(low) || value > static_cast<double>(high))
            fail(field, "'" + word + "' is not a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high));
        return static_cast<long>(value);
    }

    void keyframe_value(const std::vector<std::string>& words) {
        if (!keyframe_) fail(words[0], "an indented value belongs under an 'at <seconds>' line");
        std::size_t at = 0;
        std::optional<Glide> glide;
        if (words[0] == "step" || words[0] == "angle" || words[0] == "linear") {
            glide = words[0] == "step" ? Glide::step : words[0] == "angle" ? Glide::angle : Glide::linear;
            at = 1;
        }
        // A leading glide word moves the name to index 1, so three words are needed with it and
        // two without.
        if (words.size() != at + 2) fail(words[0], "usage: [step|angle|linear] <name or token> <value>");
        const std::string& name = words[at];
        host::TokenId token = 0;
        Glide kind = Glide::linear;
        double scale = 1.0;
        double offset = 0.0;
        // Names are tried first. A word that is no known name but starts with a digit is taken as
        // a token id; its value is not scaled, and it glides linearly unless a glide word says
        // otherwise.
        if (const FlightValue* value = find_flight_value(name)) {
            token = value->token;
            kind = value->glide;
            scale = value->scale;
            offset = value->offset;
        } else if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
            token = static_cast<host::TokenId>(integer(name, "token", 1, highest_token));
        } else {
            fail(name, "no such flight value (see the README's table) and not a token id");
        }
        if (token == tick_count_token || token == elapsed_seconds_token)
            fail(name, "the clock is the host's: a scenario's time sets it");
        // Converted here, so tracks hold token units and the gliding between points happens in
        // those units.
        const double value = number(words[at + 1], name) * scale + offset;
        Track& track = scenario_.tracks[token];
        // The first point fixes the track's glide. Later lines may leave the word out and inherit
        // it, but 'step 331 1' followed by 'linear 331 0' fails. A name and an id for the same
        // token share one track.
        if (track.points.empty()) {
            track.token = token;
            track.glide = glide.value_or(kind);
        } else if (glide && *glide != track.glide) {
            fail(name, "glides one way only (it was set before without '" + words[0] + "')");
        }
        // Two points at the same time would make the divisor b.time - a.time zero in value_at.
        for (const Keypoint& point : track.points)
            if (point.time == *keyframe_) fail(name, "set twice at the same time");
        track.points.push_back({*keyframe_, value});
    }

    std::string source_;
    int number_ = 0;
    Scenario scenario_;
    std::optional<double> keyframe_;
    std::optional<double> duration_;
};

}  // namespace

// fmod keeps the sign of its dividend, so both the difference and the result may need correcting.
// From 350 to 10 the difference is -340, which becomes +20, and halfway gives 360, wrapped to 0.
// From 10 to 350 it becomes -20, and three quarters of the way gives -5, wrapped to 355. A
// difference of exactly 180 keeps the direction of b - a.
double glide_angle(double a, double b, double fraction) {
    double delta = std::fmod(b - a, 360.0);
    if (delta > 180.0) delta -= 360.0;
    if (delta < -180.0) delta += 360.0;
    double value = std::fmod(a + delta * fraction, 360.0);
    if (value < 0) value += 360.0;
    return value;
}

std::optional<double> Track::value_at(double t) const {
    if (points.empty() || t < points.front().time) return std::nullopt;
    if (t >= points.back().time) return points.back().value;
    // The two returns above leave t at or after the first point and before the last, so a later
    // point exists and has a predecessor. At exactly a point's time that point is a, which is how
    // a step takes its new value on time.
    const auto later = std::upper_bound(points.begin(), points.end(), t,
                                        [](double time, const Keypoint& point) { return time < point.time; });
    const Keypoint& b = *later;
    const Keypoint& a = *(later - 1);
    const double fraction = (t - a.time) / (b.time - a.time);
    switch (glide) {
    case Glide::step: return a.value;
    case Glide::angle: return glide_angle(a.value, b.value, fraction);
    case Glide::linear: break;
    }
    return a.value + (b.value - a.value) * fraction;
}

Scenario parse_scenario(std::istream& in, const std::string& source) {
    Reader reader(source);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 4096) throw HostError(source + ": a line is longer than 4096 characters");
        reader.line(line);
    }
    return reader.finish();
}

Scenario load_scenario(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) throw HostError(path.string() + ": cannot open the scenario");
    if (!std::filesystem::is_regular_file(status)) throw HostError(path.string() + ": not a regular file");
    // On failure file_size returns the largest uintmax_t, so a file whose size cannot be read is
    // refused here too.
    if (std::filesystem::file_size(path, error) > largest_scenario_file)
        throw HostError(path.string() + ": larger than 16 MB; not a scenario");
    std::ifstream file(path);
    if (!file) throw HostError(path.string() + ": cannot open the scenario");
    return parse_scenario(file, path.string());
}

// Call once a frame with t never decreasing. The player keeps a reference to the scenario, which
// must outlive it.
void ScenarioPlayer::apply(double t, Variables& variables) {
    for (const auto& [token, track] : scenario_.tracks) {
        Held& held = state_[token];
        // The comparison is exact, so it depends on get returning the very double that set was
        // given. Before the first write there is nothing to compare, and an outside write of the
        // same value goes unnoticed. While a token is held, further changes do not move
        // free_after.
        if (held.written && !held.held && variables.get(token) != *held.written) {
            // Something else moved it: hold until the track's next keyframe.
            held.held = true;
            const auto next = std::upper_bound(track.points.begin(), track.points.end(), t,
                                               [](double time, const Keypoint& p) { return time < p.time; });
            // With points at 0, 10 and 20, a change noticed at t = 4 holds the token until 10.
            // With no later point, the hold never ends.
            held.free_after = next == track.points.end() ? INFINITY : next->time;
        }
        if (held.held) {
            if (t < held.free_after) continue;
            held.held = false;
        }
        const std::optional<double> value = track.value_at(t);
        if (!value) continue;
        variables.set(token, *value);
        held.written = *value;
    }
}

}  // namespace panelhost
