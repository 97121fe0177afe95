/*
 * Turns a gauge's parameter text into panel events and into changes of the gauge's own image and
 * tool-tip. Each command is located by find_param, and the text after its letter is then read as a
 * name or a number. The names in both tables hold no lower-case letter, so scanning on through an
 * argument finds no false command. Nothing is remembered between calls; a caller that wants a
 * command to act once must see to that itself, as toggle_service does for "a".
 */
#include "instruments/frame/params.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/module.h"

namespace pelmar {
namespace {

using namespace host;

constexpr const char* comment_characters = "/#'";

constexpr EventId open_panel = 66507;
constexpr EventId close_panel = 66508;
constexpr EventId toggle_panel = 66506;
// The three events of the "p" command, each sent with value 0.
constexpr EventId p_event_zero = 65875;
constexpr EventId p_event_positive = 65734;
constexpr EventId p_event_negative = 65735;
// A "p" count beyond this is a typing error; sending it would flood the event
// queue for nothing, so the count is held to it.
constexpr std::int64_t max_p_repeats = 100;

struct NamedValue {
    const char* name;
    std::int32_t value;
};

// Tried in this order; the first name the argument begins with wins.
constexpr NamedValue panel_names[] = {
    {"MAIN_PANEL", 0},           {"RADIO_STACK_PANEL", 50},    {"COMPASS_PANEL", 75},
    {"ANNUNCIATOR_PANEL", 125},  {"ANNUNCIATOR2_PANEL", 150},  {"COLLECTIVE_PANEL", 200},
    {"THROTTLE_PANEL", 10},      {"MINI_CONTROLS_PANEL", 100}, {"IFR_MAIN_PANEL", 175},
    {"GPS_PANEL", 225},          {"OVERHEAD_PANEL", 250},
};

constexpr NamedValue help_names[] = {
    {"TOGGLE_RADIO_WINDOW", 43910},   {"TOGGLE_GPS_WINDOW", 43911},
    {"TOGGLE_THROTTLE_WINDOW", 43912}, {"TOGGLE_COMPASS_WINDOW", 43913},
    {"TOGGLE_FUEL_WINDOW", 43914},    {"TOGGLE_COLLECTIVE_WINDOW", 43915},
};

// Help ids below this are not tool-tips.
constexpr std::int32_t first_help_id = 40960;

// Compares just the length of the prefix, because an argument is not terminated: "GPS_PANEL c75"
// still matches "GPS_PANEL".
bool begins_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Sends `event` with the ident after every `letter`, for each that names a panel.
void send_for_each(const char* text, char letter, EventId event) {
    // The search resumes one character after the hit, which is at worst the terminator; "o50 o75"
    // opens 50, then 75.
    for (const char* hit = find_param(text, letter); hit != nullptr; hit = find_param(hit + 1, letter)) {
        const std::int32_t ident = panel_ident_from_text(hit + 1);
        // A letter that ends the text gives -1 and is dropped, as is a negative number. An
        // argument without digits or a known name gives 0, the main panel.
        if (ident >= 0) trigger_key_event(event, ident);
    }
}

void step_views(const char* text) {
    const char* hit = find_param(text, 'p');
    // A "p" that ends the text has no argument and steps nothing.
    if (hit == nullptr || hit[1] == '\0') return;
    // Held in 64 bits so that negating the lowest 32-bit number below cannot overflow.
    const std::int64_t count = param_number(hit + 1);
    if (count == 0) {
        trigger_key_event(p_event_zero, 0);
        return;
    }
    const EventId event = count > 0 ? p_event_positive : p_event_negative;
    // "p-3" sends the negative event three times, "p500" the positive one 100 times.
    const std::int64_t repeats = std::min(count > 0 ? count : -count, max_p_repeats);
    for (std::int64_t i = 0; i < repeats; ++i) trigger_key_event(event, 0);
}

}  // namespace

const char* find_param(const char* text, char letter) {
    if (text == nullptr) return nullptr;
    for (const char* c = text; *c != '\0'; ++c) {
        // strchr would also match the terminator, but the loop condition has already excluded it.
        // Testing for a comment before the letter hides everything behind it: "o50 /c75" holds no
        // "c".
        if (std::strchr(comment_characters, *c) != nullptr) return nullptr;
        if (*c == letter) return c;
    }
    return nullptr;
}

std::int32_t param_number(const char* text) {
    if (text == nullptr) return 0;
    while (is_white_space(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Magnitude held one past the 32-bit range so that both ends saturate.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however long
        // the number is.
        magnitude = std::min(magnitude * 10 + (*text - '0'), limit);
    }
    // At the clamp of 2147483648 a negative number becomes exactly the 32-bit minimum, while a
    // positive one must give up one to fit.
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, limit - 1);
    return static_cast<std::int32_t>(value);
}

std::int32_t panel_ident_from_text(const char* text) {
    // -1 keeps a missing argument apart from ident 0, which is a real panel.
    if (is_empty(text)) return -1;
    for (const NamedValue& panel : panel_names) {
        if (begins_with(text, panel.name)) return panel.value;
    }
    return param_number(text);
}

std::uint32_t help_id_from_text(const char* text) {
    if (is_empty(text)) return 0;
    for (const NamedValue& help : help_names) {
        if (begins_with(text, help.name)) return static_cast<std::uint32_t>(help.value);
    }
    const std::int32_t number = param_number(text);
    return number >= first_help_id ? static_cast<std::uint32_t>(number) : 0;
}

std::int32_t run_panel_commands(GaugeHeader* gauge) {
    if (gauge == nullptr || is_empty(gauge->parameters)) return 0;
    const char* text = gauge->parameters;
    // Each letter gets a full pass, so the order in the text does not matter between letters: "c50
    // o50" opens panel 50 and then closes it.
    send_for_each(text, 'o', open_panel);
    send_for_each(text, 'c', close_panel);
    send_for_each(text, 't', toggle_panel);
    step_views(text);
    return 1;
}

void apply_toggle_look(GaugeHeader* gauge) {
    if (gauge == nullptr) return;
    const char* text = gauge->parameters;
    if (const char* hit = find_param(text, 'b')) {
        const std::int32_t image = param_number(hit + 1);
        if (gauge->root == nullptr || image % 10 != 0 || image < 100 || image > 200) return;
        gauge->root->image_id = static_cast<std::uint32_t>(image);
    }
    // An "h" whose argument yields no id writes 0 and so replaces the id from the gauge's table.
    if (const char* hit = find_param(text, 'h')) {
        MouseRect* parent = gauge->mouse_rects;
        if (parent == nullptr || parent->kind == MouseRectKind::end) return;
        parent->help_id = help_id_from_text(hit + 1);
    }
}

void close_panel_at_start(GaugeHeader* gauge) {
    if (gauge == nullptr) return;
    const char* hit = find_param(gauge->parameters, 'a');
    if (hit == nullptr) return;
    const std::int32_t ident = panel_ident_from_text(hit + 1);
    if (ident >= 0) trigger_key_event(close_panel, ident);
}

}  // namespace pelmar
