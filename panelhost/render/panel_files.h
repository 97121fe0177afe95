// Files of an aircraft's panel as the simulator finds them: names that ignore
// case and may use backslashes, only regular files of bounded size, only
// inside the aircraft's own folders, and text that may be UTF-8 (with or
// without a byte-order mark) or UTF-16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace panelhost {

// The largest panel.cfg and the largest bitmap the host reads.
inline constexpr std::uintmax_t max_panel_config_bytes = 4u << 20;
inline constexpr std::uintmax_t max_bitmap_bytes = 64u << 20;

// `name` (a file name of the panel: "Radio_Stack.bmp", "..\other\panel.bmp")
// looked up under `folder` one part at a time, each part matching an entry of
// its folder whatever its case (an exact match first, else the first of the
// matches in name order). Parts that match nothing are kept as written, so the
// result names what was looked for.
std::filesystem::path find_ignoring_case(const std::filesystem::path& folder, const std::string& name);

// Whether `path` lies in `folder` (both taken with links resolved and "..").
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// The bytes of a regular file of at most `limit` bytes; none, with `error`
// saying why ("is a folder", "is not a regular file", "is larger than ...",
// "cannot be read"), otherwise.
std::optional<std::string> read_bounded_file(const std::filesystem::path& path, std::uintmax_t limit,
                                             std::string& error);

// Text of a configuration file as UTF-8: a UTF-8 byte-order mark is dropped,
// UTF-16 (little or big endian, with a byte-order mark or recognised by its
// zero bytes) is converted. None, with `error` saying why, for bytes that are
// no text (zero bytes in what is not UTF-16).
std::optional<std::string> decode_config_text(const std::string& bytes, std::string& error);

}  // namespace panelhost
