// Number parsing shared by every reader of user input (bench scripts, the
// command line, panel files): decimal, 0x hex, nan, inf; errors name `what`
// and show the offending word cut short and escaped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace panelhost {

// The words of a line, split at blanks.
std::vector<std::string> split_words(const std::string& text);
// The text after the first `count` words of a line.
std::string rest_after(const std::string& line, std::size_t count);

double parse_number(const std::string& word, const std::string& what);
// 64-bit on every system (a Windows long has 32: mouse flags and ids run to 0xFFFFFFFF).
std::int64_t parse_integer(const std::string& word, const std::string& what, std::int64_t low, std::int64_t high);

// The modules' single-byte texts (the Windows ANSI code page: 0xB0 is the
// degree sign) as UTF-8, for the host's pictures and reports.
std::string utf8_from_ansi(const std::string& text);

// A word of user input as an error shows it: in single quotes, at most 40
// characters, control and non-ASCII bytes escaped (\n, \t, \0, \xNN), and the
// length said when it was cut.
std::string quoted(const std::string& word);
// The same, showing at most `shown` characters.
std::string quoted(const std::string& word, std::size_t shown);

// The longest text file (script, settings) the host reads, and the longest line.
inline constexpr std::uintmax_t max_text_file_bytes = 64ull << 20;
inline constexpr std::size_t max_line_length = 1 << 16;

// Opens a text file for reading after checking that it is a regular file no
// longer than max_text_file_bytes; throws HostError "<path>: <what is wrong>"
// naming it as `what` ("script", ...).
std::unique_ptr<std::istream> open_text_file(const std::filesystem::path& path, const std::string& what);

// Reads one line of at most max_line_length characters (without its end of
// line); false at the end of the input. Throws HostError "line longer than
// ..." for a longer one, without reading it all into memory.
bool read_bounded_line(std::istream& in, std::string& line);

}  // namespace panelhost
