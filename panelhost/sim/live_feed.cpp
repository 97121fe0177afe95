/*
 * Drives the panel's variables from text lines that arrive in UDP packets, and sends a line back
 * when a mapped key event happens. A mapping read from a text file fixes the field order, tokens
 * and conversions of both directions, and the simulator's protocol description and recorded test
 * streams are made from the same mapping so that positions agree. Before a frame, a poll reads the
 * waiting packets, tests each on scratch variables and applies just the newest good line. Polling
 * and sending update shared status counters, which the report compares with its last snapshot.
 */
#include "panelhost/sim/live_feed.h"

#include "panelhost/core/parse.h"
#include "panelhost/sim/scenario.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace panelhost {

namespace {

constexpr double feet_to_metres = 0.3048;

// An affine row computes value * scale + offset, so 15 degrees Celsius becomes 27 + 491.67 =
// 518.67; members left out keep their declared defaults. The plain rows differ in name alone,
// which lets a mapping state its unit. The flagN conversions are not listed here because
// find_conversion builds them on demand.
const Conversion conversions[] = {
    {.name = "number"},
    {.name = "knots"},
    {.name = "degrees"},
    {.name = "feet_to_metres", .scale = feet_to_metres},
    {.name = "metres_to_feet", .scale = 1.0 / feet_to_metres},
    {.name = "radians_to_degrees", .scale = 180.0 / std::numbers::pi},
    {.name = "degrees_to_radians", .scale = std::numbers::pi / 180.0},
    // Vertical speed tokens are metres per second x 256.
    {.name = "fpm_to_vertical_speed", .scale = 256.0 * feet_to_metres / 60.0},
    {.name = "celsius_to_rankine", .scale = 1.8, .offset = 491.67},
    {.name = "fahrenheit_to_rankine", .scale = 1.0, .offset = 459.67},
    {.name = "psi_to_psf", .scale = 144.0},
    {.name = "fraction_to_percent", .scale = 100.0},
    {.name = "percent_to_fraction", .scale = 0.01},
    {.name = "tank_fraction", .scale = 8388608.0},   // a full tank reads 8388608
    {.name = "flaps_fraction", .scale = 16380.0},    // flaps fully out read 16380
    {.name = "gear_fraction", .scale = 16384.0},     // a gear down and locked reads 16384
    {.name = "nav_mhz_bcd", .kind = ConversionKind::nav_mhz_bcd},
    {.name = "adf_khz_bcd", .kind = ConversionKind::adf_khz_bcd},
    {.name = "code_bcd", .kind = ConversionKind::code_bcd},
    {.name = "bool", .kind = ConversionKind::boolean},
    {.name = "text", .kind = ConversionKind::text},
};

// Decimal digits as BCD nibbles: 1050 -> 0x1050.
double to_bcd(long digits) {
    long bcd = 0;
    // Takes the lowest decimal digit first and places each one four bits higher: 1050 gives 0, 5
    // << 4, 0 and 1 << 12. Zero or a negative number never enters the loop and yields 0.
    for (int shift = 0; digits > 0; shift += 4, digits /= 10) bcd |= (digits % 10) << shift;
    return static_cast<double>(bcd);
}

long from_bcd(double token) {
    // Tested before the cast, because converting a double that does not fit a long is undefined.
    // The upper bound allows four BCD digits.
    if (!std::isfinite(token) || token < 0 || token > 0xFFFF) return 0;
    long bcd = static_cast<long>(token);
    long digits = 0;
    // A nibble above 9 is no decimal digit and counts as 9, so 0x1A50 reads as 1950 and no digit
    // carries into the next place.
    for (long place = 1; bcd > 0; place *= 10, bcd >>= 4) digits += std::min(bcd & 0xF, 9L) * place;
    return digits;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text has no first character to keep, and substr would throw if given npos as its
    // start.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Accepts a finite number that fills the whole word apart from blanks around it; "12x", "nan" and
// an empty field give no value. Both the mapping parser and the incoming lines rely on this
// strictness.
std::optional<double> parse_number(const std::string& text) {
    const std::string word = trim(text);
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would reject a good number.
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> parse_field_value(const FeedField& field, const std::string& text) {
    // Bool and flag fields may carry the words true and false, in lower case only. Other text
    // falls through to the number parser, so 1 and 0 work as well.
    if (field.type == "bool" || field.conversion.kind == ConversionKind::boolean ||
        field.conversion.kind == ConversionKind::flag) {
        const std::string word = trim(text);
        if (word == "true") return 1.0;
        if (word == "false") return 0.0;
    }
    return parse_number(text);
}

// Keeps empty fields: "a,,b" gives three and an empty line gives one. The field count check in
// apply_feed_line depends on this, since fields are matched by position. There is no quoting, so a
// separator inside a text field raises the count.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = line.find(separator, start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

std::string format_value(const FeedField& field, double value) {
    char buffer[64];
    // The clamp keeps the value inside what long long can hold before rounding, and halves round
    // away from zero. Other types get six significant digits, so 123.456789 is sent as 123.457.
    if (field.type == "int" || field.type == "bool")
        std::snprintf(buffer, sizeof buffer, "%lld", std::llround(std::clamp(value, -9.0e15, 9.0e15)));
    else std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// Text as XML character data.
std::string xml_text(const std::string& text) {
    // Quotes stay as they are because the result is placed between tags, never inside an
    // attribute.
    std::string escaped;
    for (char c : text) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    return escaped;
}

// A steady clock does not jump when the wall clock is set, so only differences between its
// readings mean anything. Times given to poll and report must come from one and the same clock.
double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in socket_address(const FeedAddress& address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(address.port);
    // Only numeric IPv4 is accepted. No name is looked up, so building an address cannot hold up a
    // frame.
    if (::inet_pton(AF_INET, address.host.c_str(), &result.sin_addr) != 1)
        throw HostError("feed: '" + address.host + "' is not an IPv4 address");
    return result;
}

}  // namespace

// Turns a value in the feed's unit into the token's unit. No result means that the value cannot be
// expressed, which apply_feed_line counts as out of range.
std::optional<double> Conversion::to_token(double value) const {
    switch (kind) {
    case ConversionKind::affine: return value * scale + offset;
    case ConversionKind::nav_mhz_bcd:
        // 108.00 .. 136.99 MHz: the four digits after the leading 1, to 10 kHz.
        if (value < 100.0 || value >= 200.0) return std::nullopt;
        // The small addition guards against a product such as 11029.999999 being floored one step
        // too low. 110.30 becomes 11030, then 1030, then 0x1030; a third decimal is cut, so
        // 108.125 gives 0x0812.
        return to_bcd(std::lround(std::floor(value * 100.0 + 1e-6)) - 10000);
    case ConversionKind::adf_khz_bcd:
        // The whole kilohertz must fit in three digits; fractions are dropped below.
        if (value < 0.0 || value >= 1000.0) return std::nullopt;
        return to_bcd(std::lround(std::floor(value + 1e-6)));
    case ConversionKind::code_bcd: {
        const long code = std::lround(value);
        if (code < 0 || code > 7777) return std::nullopt;
        // Checks the decimal digits one by one: 1200 passes and becomes 0x1200, while 1280 is
        // refused for its 8.
        for (long rest = code; rest > 0; rest /= 10)
            if (rest % 10 > 7) return std::nullopt;  // transponder digits are octal
        return to_bcd(code);
    }
    case ConversionKind::boolean: return value != 0.0 ? 1.0 : 0.0;
    // A true flag3 field yields 3 and a false one 0; apply_feed_line then merges the fields that
    // share a token.
    case ConversionKind::flag: return value != 0.0 ? flag : 0.0;
    case ConversionKind::text: return value;
    }
    return std::nullopt;
}

// The inverse of to_token, used for outgoing lines and recorded streams. Affine values lose the
// offset before the division, so 518.67 gives 27 / 1.8 = 15, and a scale must never be zero.
// Digits that to_token cut off do not come back.
double Conversion::from_token(double token) const {
    switch (kind) {
    case ConversionKind::affine: return (token - offset) / scale;
    case ConversionKind::nav_mhz_bcd: return (10000 + from_bcd(token)) / 100.0;
    case ConversionKind::adf_khz_bcd:
    case ConversionKind::code_bcd: return static_cast<double>(from_bcd(token));
    case ConversionKind::boolean: return token != 0.0 ? 1.0 : 0.0;
    // Exact equality picks one flag: a token of 3 makes flag3 read 1 and flag1 and flag2 read 0.
    case ConversionKind::flag: return token == flag ? 1.0 : 0.0;
    case ConversionKind::text: return token;
    }
    return token;
}

std::optional<Conversion> find_conversion(const std::string& name) {
    for (const Conversion& conversion : conversions)
        if (conversion.name == name) return conversion;
    // The number must be whole and between 1 and 9. Zero is excluded because a flag token of 0
    // already means that no flag is set.
    if (name.rfind("flag", 0) == 0 && name.size() > 4) {
        const auto number = parse_number(name.substr(4));
        if (number && *number >= 1 && *number <= 9 && *number == std::floor(*number))
            return Conversion{.name = name, .kind = ConversionKind::flag, .flag = static_cast<int>(*number)};
    }
    return std::nullopt;
}

// The pointer refers to an element of the events vector, so it is good only until that vector
// grows or the mapping goes away.
const FeedEvent* FeedMapping::find_event(host::EventId event) const {
    for (const FeedEvent& entry : events)
        if (entry.event == event) return &entry;
    return nullptr;
}

// Reads one directive a line and stops at the first bad one with an error naming source and line,
// so a caller never gets half a mapping. The order of the 'in' lines is the order of the fields in
// a packet.
FeedMapping parse_feed_mapping(std::istream& in, const std::string& source) {
    FeedMapping mapping;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Throws without exception, and the code below counts on that: it uses optional values and
        // word positions right after a failed check without leaving the function itself.
        const auto fail = [&](const std::string& what) {
            throw HostError(source + ":" + std::to_string(number) + ": " + what);
        };
        std::string comment;
        // The comment is cut off before the words are split, then kept because protocol_xml uses
        // it as the field's name. It follows that '#' cannot be chosen as the separator.
        if (const auto hash = text.find('#'); hash != std::string::npos) {
            comment = trim(text.substr(hash + 1));
            text.erase(hash);
        }
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const auto token_of = [&](const std::string& word) {
            const auto value = parse_number(word);
            // The range test precedes the cast, so a fraction or a huge number never turns into
            // some other token id.
            if (!value || *value < 1 || *value > highest_token || *value != std::floor(*value))
                fail("token: '" + word + "' is not a token id (1.." + std::to_string(highest_token) + ")");
            return static_cast<host::TokenId>(*value);
        };
        // Reads four words from position at onwards, so the caller must check the word count
        // first. An 'in' line starts at 1, an 'out' line at 2, after its event.
        const auto field_of = [&](std::size_t at) {
            FeedField field;
            field.property = w[at];
            if (field.property.empty() || field.property[0] != '/') fail("property: '" + w[at] + "' is no property path");
            field.type = w[at + 1];
            if (field.type != "int" && field.type != "float" && field.type != "bool" && field.type != "string")
                fail("type: '" + field.type + "' is not int, float, bool or string");
            field.token = token_of(w[at + 2]);
            const auto conversion = find_conversion(w[at + 3]);
            if (!conversion) fail("conversion: unknown '" + w[at + 3] + "'");
            field.conversion = *conversion;
            // The two tests must agree: a string with a numeric conversion fails, and so does a
            // float with 'text'.
            if ((field.type == "string") != (field.conversion.kind == ConversionKind::text))
                fail("conversion: strings, and only they, take 'text'");
            field.comment = comment;
            return field;
        };
        if (w[0] == "separator") {
            if (w.size() != 2 || w[1].size() != 1) fail("separator: one character wanted");
            // A point, a minus sign or a digit occurs inside numbers, so -12.5 would fall apart
            // into several fields.
            if (w[1][0] == '.' || w[1][0] == '-' || std::isdigit(static_cast<unsigned char>(w[1][0])))
                fail("separator: '" + w[1] + "' would split numbers");
            mapping.separator = w[1][0];
        } else if (w[0] == "in") {
            if (w.size() != 5 && w.size() != 7) fail("in: <property> <type> <token> <conversion> [<low> <high>]");
            FeedField field = field_of(1);
            if (w.size() == 7) {
                // The limits are in the feed's own unit, because they are tested before
                // conversion: a field in feet is limited in feet even when its token holds metres.
                // Low and high may be equal.
                field.low = parse_number(w[5]);
                field.high = parse_number(w[6]);
                if (!field.low || !field.high || *field.low > *field.high) fail("range: '" + w[5] + " " + w[6] + "'");
            }
            mapping.in_fields.push_back(field);
        } else if (w[0] == "out") {
            if (w.size() != 6 && !(w.size() == 7 && w[6] == "event"))
                fail("out: <event> <property> <type> <token> <conversion> [event]");
            // A hexadecimal id is rewritten in decimal first, so 0x10000 goes through the number
            // parser as 65536 and both spellings share the range check below.
            const auto event = parse_number(w[1].rfind("0x", 0) == 0 ? std::to_string(std::strtol(w[1].c_str(), nullptr, 16)) : w[1]);
            if (!event || *event < 0x10000 || *event > 0xFFFFFFFF) fail("event: '" + w[1] + "' is not a key event id");
            // An event may have one entry only, since find_event returns the first and a second
            // would never be used.
            if (mapping.find_event(static_cast<host::EventId>(*event))) fail("event: '" + w[1] + "' named twice");
            const FeedField field = field_of(2);
            if (field.conversion.kind == ConversionKind::text) fail("out: a key event sends no text");
            // Several events may change one property. They share a single output field, so the
            // property appears once in the line, with the conversion and comment of the 'out' line
            // that named it first.
            auto same = std::find_if(mapping.out_fields.begin(), mapping.out_fields.end(),
                                     [&](const FeedField& f) { return f.property == field.property; });
            if (same == mapping.out_fields.end()) {
                mapping.out_fields.push_back(field);
                // Adding a field may move the vector's storage, which makes the old iterator
                // invalid, so it is taken afresh.
                same = mapping.out_fields.end() - 1;
            } else if (same->token != field.token || same->type != field.type) {
                fail("out: '" + field.property + "' named before with another token or type");
            }
            // The field is stored as an index and not a pointer because later lines may still grow
            // out_fields. A seventh word, 'event', means that the value comes with the event
            // instead of from the token.
            mapping.events.push_back({.event = static_cast<host::EventId>(*event),
                                      .field = static_cast<std::size_t>(same - mapping.out_fields.begin()),
                                      .event_value = w.size() == 7,
                                      .comment = comment});
        } else {
            fail("'" + w[0] + "': separator, in or out wanted");
        }
    }
    // Splitting a line gives at least one field, so a mapping without 'in' fields could never
    // match a packet. 'out' lines are optional.
    if (mapping.in_fields.empty()) throw HostError(source + ": no 'in' field");
    return mapping;
}

FeedMapping load_feed_mapping(const std::filesystem::path& path) {
    // A regular file of bounded size: not a device or a pipe that never ends.
    const std::unique_ptr<std::istream> file = open_text_file(path, "feed mapping");
    return parse_feed_mapping(*file, path.string());
}

std::string protocol_xml(const FeedMapping& mapping, bool simulator_output) {
    std::ostringstream xml;
    // The direction is seen from the simulator: its output is what the panel reads, hence
    // in_fields.
    const auto& fields = simulator_output ? mapping.in_fields : mapping.out_fields;
    const char* direction = simulator_output ? "output" : "input";
    xml << "<?xml version=\"1.0\"?>\n"
        << "<!-- Panel host live feed: the lines the simulator " << (simulator_output ? "sends" : "reads")
        << ", one a packet. -->\n"
        << "<PropertyList>\n <generic>\n  <" << direction << ">\n"
        << "   <line_separator>newline</line_separator>\n"
        << "   <var_separator>" << mapping.separator << "</var_separator>\n";
    // Chunks follow the mapping's order. Both sides match fields by position alone, so a simulator
    // using a file made from an older mapping must be given a new one after fields move.
    for (const FeedField& field : fields) {
        const char* format = field.type == "float" ? "%.4f" : field.type == "string" ? "%s" : "%d";
        xml << "   <chunk>\n"
            << "    <name>" << xml_text(field.comment.empty() ? field.property : field.comment) << "</name>\n"
            << "    <type>" << field.type << "</type>\n";
        if (simulator_output) xml << "    <format>" << format << "</format>\n";
        xml << "    <node>" << xml_text(field.property) << "</node>\n"
            << "   </chunk>\n";
    }
    xml << "  </" << direction << ">\n </generic>\n</PropertyList>\n";
    return xml.str();
}

// Works in two passes: the first checks and converts every numeric field, the second writes. A
// line that fails at its last field therefore leaves the variables untouched.
LineResult apply_feed_line(const FeedMapping& mapping, const std::string& raw, Variables& variables) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A newline still inside after trimming the end means more than one line in the packet, and
    // that is refused.
    if (line.empty() || line.size() > 4096 || line.find('\n') != std::string::npos) return LineResult::malformed;
    // Text only: no control characters, and no byte that never appears in UTF-8.
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xC0 || c == 0xC1 || c >= 0xF5) return LineResult::malformed;
    const std::vector<std::string> fields = split(line, mapping.separator);
    if (fields.size() != mapping.in_fields.size()) return LineResult::wrong_field_count;
    std::vector<std::optional<double>> values(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FeedField& field = mapping.in_fields[i];
        // Text has nothing to convert, so its entry in values stays empty and the second pass must
        // not read it.
        if (field.conversion.kind == ConversionKind::text) continue;
        const auto value = parse_field_value(field, fields[i]);
        if (!value) return LineResult::not_a_number;
        // Limits apply to the value as received; the conversion may still refuse one that lies
        // within them.
        if ((field.low && *value < *field.low) || (field.high && *value > *field.high)) return LineResult::out_of_range;
        values[i] = field.conversion.to_token(*value);
        if (!values[i]) return LineResult::out_of_range;
    }
    // Flag fields share their token: it is N while field flagN is true, else 0.
    std::vector<host::TokenId> flagged;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FeedField& field = mapping.in_fields[i];
        if (field.conversion.kind == ConversionKind::text) {
            variables.set_text(field.token, trim(fields[i]));
        } else if (field.conversion.kind == ConversionKind::flag) {
            // The first field of a token always writes, which clears an old flag; later ones write
            // only when set, so they cannot erase it. With flag1 false, flag2 true and flag3 false
            // the token goes 0, 2, 2. If two are true, the later field wins.
            if (std::find(flagged.begin(), flagged.end(), field.token) != flagged.end()) {
                if (*values[i] != 0.0) variables.set(field.token, *values[i]);
            } else {
                flagged.push_back(field.token);
                variables.set(field.token, *values[i]);
            }
        } else {
            variables.set(field.token, *values[i]);
        }
    }
    return LineResult::applied;
}

// Builds a complete line with all output fields, not just the changed one, because the reader
// matches by position. An event without an 'out' line gives no result.
std::optional<std::string> feed_event_line(const FeedMapping& mapping, const KeyEvent& event,
                                           const Variables& variables) {
    const FeedEvent* entry = mapping.find_event(event.id);
    if (entry == nullptr) return std::nullopt;
    std::string line;
    for (std::size_t i = 0; i < mapping.out_fields.size(); ++i) {
        const FeedField& field = mapping.out_fields[i];
        // The event's own value replaces the token only in the field this event names. Either way
        // the number is in token units and still goes through from_token.
        const double token = i == entry->field && entry->event_value ? event.value : variables.get(field.token);
        if (i != 0) line += mapping.separator;
        line += format_value(field, field.conversion.from_token(token));
    }
    return line + '\n';
}

FeedAddress parse_feed_address(const std::string& text) {
    // Always throws; the return type is there so that callers can write return fail().
    const auto fail = [&]() -> FeedAddress {
        throw HostError("feed: '" + text + "' is not udp:PORT or udp:HOST:PORT");
    };
    if (text.rfind("udp:", 0) != 0) return fail();
    FeedAddress address;
    std::string rest = text.substr(4);
    // Without a second colon the host keeps the default of FeedAddress. Port 0 is allowed and lets
    // the system choose one.
    if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        address.host = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
        in_addr probe{};
        if (::inet_pton(AF_INET, address.host.c_str(), &probe) != 1) return fail();
    }
    const auto port = parse_number(rest);
    if (!port || *port < 0 || *port > 65535 || *port != std::floor(*port)) return fail();
    address.port = static_cast<std::uint16_t>(*port);
    return address;
}

// Dropped lines and reconnects are not shown here. Three good packets in one poll count as three
// packets but one applied line, so the figures need not add up.
std::string FeedStatus::text() const {
    std::ostringstream out;
    out << (stale ? "feed stale" : "feed live") << ": " << applied << " lines applied of " << packets
        << " packets; bad: " << malformed << " malformed, " << wrong_field_count << " wrong field count, "
        << not_a_number << " not a number, " << out_of_range << " out of range; " << sent << " sent";
    return out.str();
}

LiveFeed::LiveFeed(FeedMapping mapping, FeedAddress input, std::optional<FeedAddress> output)
    : mapping_(std::move(mapping)), input_(std::move(input)), output_(std::move(output)) {
    open_input();
    if (output_) {
        // The result is thrown away on purpose: a bad host should stop construction, not surface
        // at the first key event.
        socket_address(*output_);  // checks the address
        output_socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (output_socket_ < 0) throw HostError(std::string("feed: cannot open the output socket: ") + std::strerror(errno));
    }
}

LiveFeed::~LiveFeed() {
    if (input_socket_ >= 0) ::close(input_socket_);
    if (output_socket_ >= 0) ::close(output_socket_);
}

// Serves both the first opening and the recovery in poll, so it closes any earlier socket first.
// On failure it throws with input_socket_ at -1, so a closed descriptor is not closed twice.
void LiveFeed::open_input() {
    if (input_socket_ >= 0) ::close(input_socket_);
    input_socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (input_socket_ < 0) throw HostError(std::string("feed: cannot open a UDP socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(input_socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = socket_address(input_);
    if (::bind(input_socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved at once, since close may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(input_socket_);
        input_socket_ = -1;
        throw HostError("feed: cannot listen on udp:" + input_.host + ":" + std::to_string(input_.port) + ": " + why);
    }
    // With port 0 the system picks a free port. Remembering it means a reopened socket listens
    // where the sender already sends.
    if (input_.port == 0) input_.port = input_port();  // keep the port when reopening
}

std::uint16_t LiveFeed::input_port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // Asks the socket itself, so the answer is the port really bound; a failure gives 0.
    if (::getsockname(input_socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

void LiveFeed::poll(Variables& variables) { poll(variables, now_seconds()); }

// Takes the time as an argument so that the caller can use one reading for polling and reporting.
// The packet limit bounds the work in a frame, and what remains waits for the next poll.
void LiveFeed::poll(Variables& variables, double now) {
    std::string newest;
    bool have_newest = false;
    char buffer[8192];
    for (int n = 0; n < max_packets_per_poll; ++n) {
        // MSG_TRUNC makes recv return the packet's full length even when the buffer is smaller,
        // which is how the size test below notices a cut packet.
        const ssize_t size = ::recv(input_socket_, buffer, sizeof buffer, MSG_TRUNC);
        if (size < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            // The socket failed: open it again and carry on next frame.
            ++status_.reconnects;
            try {
                // If this fails the descriptor stays -1, the next recv fails too, and the
                // reopening is tried again at the next poll.
                open_input();
            } catch (const HostError&) {
            }
            break;
        }
        ++status_.packets;
        // Set before the content is checked, so bad packets also keep the feed from going stale:
        // stale means silence, not errors.
        last_packet_ = now;
        if (static_cast<std::size_t>(size) > sizeof buffer) {
            ++status_.malformed;  // cut short: longer than any line we read
            continue;
        }
        std::string line(buffer, static_cast<std::size_t>(size));
        // Checked against a scratch copy so only the newest good line is applied.
        Variables scratch;
        switch (apply_feed_line(mapping_, line, scratch)) {
        case LineResult::applied:
            // An earlier good line from this poll is being replaced unseen. Three good lines give
            // two dropped and one applied.
            if (have_newest) ++status_.dropped;
            newest = std::move(line);
            have_newest = true;
            break;
        case LineResult::malformed: ++status_.malformed; break;
        case LineResult::wrong_field_count: ++status_.wrong_field_count; break;
        case LineResult::not_a_number: ++status_.not_a_number; break;
        case LineResult::out_of_range: ++status_.out_of_range; break;
        }
    }
    if (have_newest) {
        // This line already passed on the scratch variables with the same mapping, so its result
        // needs no second check.
        apply_feed_line(mapping_, newest, variables);
        ++status_.applied;
    }
    // Until a first packet arrives there is no time to compare, and the feed counts as stale.
    status_.receiving = last_packet_ && now - *last_packet_ < stale_after;
    status_.stale = !status_.receiving;
}

// Returns false when there is no output, the event is not mapped or the system refuses the packet.
// True means only that the packet was handed over, as UDP does not confirm arrival.
bool LiveFeed::send(const KeyEvent& event, const Variables& variables) {
    if (output_socket_ < 0) return false;
    const auto line = feed_event_line(mapping_, event, variables);
    if (!line) return false;
    const sockaddr_in address = socket_address(*output_);
    if (::sendto(output_socket_, line->data(), line->size(), 0, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address) < 0)
        return false;
    ++status_.sent;
    return true;
}

// Gives text at most once a second and an empty string when there is nothing to say. Bad lines
// that arrive during the quiet second are not lost, because the counts are compared with the last
// snapshot.
std::string LiveFeed::report(double now) {
    if (last_report_ && now - *last_report_ < 1.0) return "";
    std::ostringstream out;
    const auto delta = [&](const char* what, std::uint64_t now_count, std::uint64_t before) {
        if (now_count > before) out << (out.tellp() > 0 ? ", " : "") << now_count - before << ' ' << what;
    };
    delta("malformed", status_.malformed, reported_.malformed);
    delta("with a wrong field count", status_.wrong_field_count, reported_.wrong_field_count);
    delta("not a number", status_.not_a_number, reported_.not_a_number);
    delta("out of range", status_.out_of_range, reported_.out_of_range);
    std::string text;
    if (out.tellp() > 0) text = "feed: bad lines in the last second: " + out.str();
    // Compared with the state last told, so a lasting silence is reported once and not every
    // second.
    if (status_.stale != reported_stale_) {
        if (!text.empty()) text += "; ";
        text += status_.stale ? "feed: no packet for a second, the tokens hold their last values"
                              : "feed: receiving";
        reported_stale_ = status_.stale;
    }
    if (text.empty()) return text;
    // The snapshot moves only when text is returned. After a quiet spell last_report_ is old, so
    // the next bad line is reported without delay.
    reported_ = status_;
    last_report_ = now;
    return text;
}

// The hooks keep references, so the feed and the report stream must outlive the host's use of
// them. Without a stream the feed is still polled, but nothing is reported.
void attach_live_feed(PanelHost& host, LiveFeed& feed, std::ostream* reports) {
    host.before_frame([&host, &feed, reports] {
        const double now = now_seconds();
        feed.poll(host.variables(), now);
        if (reports == nullptr) return;
        if (const std::string report = feed.report(now); !report.empty()) *reports << report << std::endl;
    });
    // The result is ignored because most failures here are ordinary, such as an event with no
    // 'out' line.
    host.on_key_event([&host, &feed](const KeyEvent& event) { feed.send(event, host.variables()); });
}

std::vector<std::string> record_feed_stream(const FeedMapping& mapping, const Scenario& scenario, double from,
                                            double to, const Variables& resting) {
    std::vector<std::string> lines;
    // Counts in whole ticks so that no rounding error builds up over a long recording. Both ends
    // are included: one second gives ticks_per_second + 1 lines, and a start after the end gives
    // none.
    for (long tick = std::lround(from * ticks_per_second); tick <= std::lround(to * ticks_per_second); ++tick) {
        const double t = static_cast<double>(tick) / ticks_per_second;
        std::string line;
        for (std::size_t i = 0; i < mapping.in_fields.size(); ++i) {
            const FeedField& field = mapping.in_fields[i];
            if (i != 0) line += mapping.separator;
            if (field.conversion.kind == ConversionKind::text) {
                const char* text = resting.text(field.token);
                line += text ? text : "";
                continue;
            }
            std::optional<double> token;
            // A token the scenario does not move takes its resting value. Tracks hold token units,
            // so from_token brings either one back to the feed's unit.
            if (const auto track = scenario.tracks.find(field.token); track != scenario.tracks.end())
                token = track->second.value_at(t);
            const double value = field.conversion.from_token(token.value_or(resting.get(field.token)));
            char buffer[64];
            // Nine significant digits keep the loss small when the line is read back and converted
            // to a token again.
            if (field.type == "float") std::snprintf(buffer, sizeof buffer, "%.9g", value);
            else std::snprintf(buffer, sizeof buffer, "%lld", std::llround(value));
            line += buffer;
        }
        lines.push_back(line + '\n');
    }
    return lines;
}

}  // namespace panelhost
