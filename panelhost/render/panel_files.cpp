/*
 * Turns a file name and raw bytes from an aircraft's configuration into a real path and UTF-8
 * text. A name is first resolved part by part against the folders on disk, a separate test tells
 * whether the resulting path stays inside a given folder, a bounded read yields the bytes, and
 * decoding picks the encoding from the leading bytes. The steps share no state, and resolving a
 * name does not itself confine it, since ".." is kept. Failures of reading and decoding come back
 * as an empty optional with a short reason that names no file, so the caller has to add the name.
 */
#include "panelhost/render/panel_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// Folds byte by byte, so a multi-byte UTF-8 letter is not matched across cases in the C locale.
// The unsigned char parameter matters: tolower is undefined for negative values other than EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The entry of `folder` named `part` in any case, if there is one.
std::optional<fs::path> entry_ignoring_case(const fs::path& folder, const std::string& part) {
    std::error_code error;
    const fs::path exact = folder / part;
    // symlink_status does not follow the link, so a link whose target is gone still counts as an
    // exact match.
    if (fs::exists(fs::symlink_status(exact, error))) return exact;
    const std::string wanted = lower(part);
    std::optional<std::string> best;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Directory order is unspecified, so the smallest name in byte order wins: for "main.bmp",
        // "MAIN.bmp" is chosen over "Main.bmp" on every run.
        if (lower(name) == wanted && (!best || name < *best)) best = name;
    }
    if (!best) return std::nullopt;
    return folder / *best;
}

// Picks the shortest encoding by range, six bits per trailing byte: 0xE9 gives C3 A9. Surrogates
// are not filtered here; the caller replaces lone ones first.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Converts from byte `start`, past any mark. An odd last byte is dropped, because a unit needs two
// bytes.
std::string utf16_to_utf8(const std::string& bytes, std::size_t start, bool little_endian) {
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<std::uint32_t>(little_endian ? first | (second << 8) : (first << 8) | second);
    };
    constexpr std::uint32_t replacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t at = start; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t code = unit(at);
        // A high surrogate is joined only when a whole unit follows and is a low one: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Otherwise it becomes U+FFFD, and the
        // next unit is decoded on its own.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        append_utf8(out, code >= 0xD800 && code < 0xE000 ? replacement : code);
    }
    return out;
}

}  // namespace

// With folder "/a/panel", "..\Other\Main.BMP" can become "/a/panel/../other/main.bmp". A name with
// a leading slash or backslash starts at the root and ignores `folder`.
fs::path find_ignoring_case(const fs::path& folder, const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path path = text.starts_with('/') ? fs::path("/") : folder;
    bool found = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        const std::string part = text.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        // After the first miss nothing deeper can exist, so the remaining parts are appended
        // without reading folders.
        if (part == ".." || !found) {
            path /= part;
            continue;
        }
        if (auto entry = entry_ignoring_case(path, part)) {
            path = *entry;
        } else {
            path /= part;
            found = false;
        }
    }
    return path;
}

// Compares whole path parts, not characters, so "/a/panel2" is not inside "/a/panel". A folder
// lies within itself, and a path that cannot be resolved counts as outside.
bool lies_within(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) return false;
    auto inner_part = inner.begin();
    for (auto outer_part = outer.begin(); outer_part != outer.end(); ++outer_part, ++inner_part) {
        if (outer_part->empty()) continue;  // a trailing separator
        if (inner_part == inner.end() || *inner_part != *outer_part) return false;
    }
    return true;
}

std::optional<std::string> read_bounded_file(const fs::path& path, std::uintmax_t limit, std::string& error) {
    std::error_code status_error;
    const fs::file_status status = fs::status(path, status_error);
    if (!fs::exists(status)) {
        error = "does not exist";
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        error = "is a folder, not a file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = "is not a regular file";
        return std::nullopt;
    }
    const auto too_large = [&] {
        error = "is larger than " + std::to_string(limit >> 20) + " MiB";
        return std::nullopt;
    };
    // On failure file_size returns the largest value, which would pass for too large; the error
    // check lets the read below decide instead.
    if (fs::file_size(path, status_error) > limit && !status_error) return too_large();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    // Read at most one byte past the limit: a file may grow, or report no
    // size at all, while it is read.
    std::string bytes;
    char buffer[65536];
    // The last short read sets the stream's fail bit but still delivers bytes, hence the test of
    // gcount rather than of the stream.
    while (bytes.size() <= limit && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    if (bytes.size() > limit) return too_large();
    return bytes;
}

// Marks are tested before zero bytes, since UTF-16 text normally contains zeros. Bytes without a
// mark or a zero are returned unchanged and not checked for valid UTF-8.
std::optional<std::string> decode_config_text(const std::string& bytes, std::string& error) {
    const auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
    if (starts("\xEF\xBB\xBF")) return decode_config_text(bytes.substr(3), error);
    if (starts("\xFF\xFE")) return utf16_to_utf8(bytes, 2, true);
    if (starts("\xFE\xFF")) return utf16_to_utf8(bytes, 2, false);
    if (bytes.find('\0') == std::string::npos) return bytes;
    // UTF-16 without a mark: text begins with an ASCII character, one byte of
    // which is zero.
    std::optional<std::string> text;
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') text = utf16_to_utf8(bytes, 0, true);
    else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') text = utf16_to_utf8(bytes, 0, false);
    // A zero left after conversion means the guess of UTF-16 was wrong or the data is binary, so
    // both cases are refused.
    if (!text || text->find('\0') != std::string::npos) {
        error = "holds zero bytes: not a text file";
        return std::nullopt;
    }
    return text;
}

}  // namespace panelhost
