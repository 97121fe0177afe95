/*
 * Turns user text into words, numbers and lines, and throws HostError for what it cannot accept.
 * Integers go through the same number parser as reals, so both take the same spellings. Error
 * texts pass the offending word through quoted, which keeps control bytes out of the message.
 * open_text_file checks a path before it opens it, and read_bounded_line then takes text from a
 * stream one capped line at a time.
 */
#include "panelhost/core/parse.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fstream>

#include "panelhost/core/panel_host.h"

namespace panelhost {

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Each round skips the blanks before a word and then the word itself. With count 1, "set  a b"
// gives "a b": the round ends at index 3 and the last search finds index 5. Blanks inside and
// after the rest are kept, and a line with too few words gives an empty string.
std::string rest_after(const std::string& line, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return {};
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

std::string quoted(const std::string& word) { return quoted(word, 40); }

// The limit counts input bytes, not characters written, so an escaped byte uses up one place
// though it prints as two or four. A word of 50 bytes with 40 shown ends in '... (50 bytes).
std::string quoted(const std::string& word, std::size_t shown) {
    std::string out = "'";
    for (std::size_t i = 0; i < word.size() && i < shown; ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large numbers and print as two hex
        // digits; a negative char would widen to more.
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == 0) out += "\\0";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    if (word.size() > shown) out += "... (" + std::to_string(word.size()) + " bytes)";
    return out;
}

double parse_number(const std::string& word, const std::string& what) {
    if (word == "nan" || word == "NaN") return NAN;
    if (word == "inf" || word == "+inf") return INFINITY;
    if (word == "-inf") return -INFINITY;
    // The C functions set errno on failure but do not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    double value;
    if (word.starts_with("0x") || word.starts_with("0X") || word.starts_with("-0x")) {
        const long long integer = std::strtoll(word.c_str(), &end, 16);
        value = static_cast<double>(integer);
    } else {
        value = std::strtod(word.c_str(), &end);
    }
    // The whole word must be the number: a zero byte inside it ends the C text early.
    if (word.empty() || end != word.c_str() + word.size() || std::isspace(static_cast<unsigned char>(word[0])))
        throw HostError(what + ": " + quoted(word) + " is not a number");
    // Too small to tell from zero is zero; too large has no value.
    if (errno == ERANGE && (std::isinf(value) || std::fabs(value) >= 1.0))
        throw HostError(what + ": " + quoted(word) + " is out of range (numbers run to about 1.8e308, hex to 63 bits)");
    return value;
}

// Working through a double means "1e3" and "0x10" are accepted as 1000 and 16, while "1.5" fails
// the floor test. Infinity equals its own floor and is stopped by the range test instead.
std::int64_t parse_integer(const std::string& word, const std::string& what, std::int64_t low, std::int64_t high) {
    const double value = parse_number(word, what);
    if (std::isnan(value) || value != std::floor(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high))
        throw HostError(what + " " + quoted(word) + " out of range " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<std::int64_t>(value);
}

std::unique_ptr<std::istream> open_text_file(const std::filesystem::path& path, const std::string& what) {
    std::error_code error;
    // The error_code form reports trouble without throwing, so callers see a HostError and not a
    // filesystem exception.
    const auto status = std::filesystem::status(path, error);
    const std::string name = path.string();
    if (error || !std::filesystem::exists(status)) throw HostError(name + ": no such " + what);
    if (std::filesystem::is_directory(status)) throw HostError(name + ": is a directory, not a " + what);
    if (!std::filesystem::is_regular_file(status)) throw HostError(name + ": is not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw HostError(name + ": cannot read the " + what);
    if (size > max_text_file_bytes)
        throw HostError(name + ": " + std::to_string(size) + " bytes, longer than a " + what + " may be (" +
                        std::to_string(max_text_file_bytes) + ")");
    // Binary mode leaves line ends alone: the \r of a \r\n line stays at the end of what
    // read_bounded_line returns, and split_words drops it as a blank.
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) throw HostError(name + ": cannot open the " + what);
    return file;
}

// An empty line gives true with an empty string, and only the end of the input with nothing read
// gives false. So "a\nb" yields "a", then "b" without its newline, then false.
bool read_bounded_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') return true;
        // The newline is tested first, so a line of exactly max_line_length characters still
        // passes; one more character throws.
        if (line.size() >= max_line_length) {
            // Skip the rest of it, so the caller can go on with the next line if it wants.
            for (int rest = c; rest != '\n' && rest != std::char_traits<char>::eof(); rest = buffer->sbumpc()) {}
            throw HostError("line longer than " + std::to_string(max_line_length) + " characters");
        }
        line.push_back(static_cast<char>(c));
    }
}

// Each byte from 0x80 up is taken as the code point of the same number and written as two bytes:
// 0xB0 gives 0xC0|2 = 0xC2, then 0x80|0x30 = 0xB0.
std::string utf8_from_ansi(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace panelhost
