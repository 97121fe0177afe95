// The check of a Windows module file before it is loaded: the loader trusts
// the headers, so a cut or foreign file is refused here with a clear message.
#include <cstring>
#include <fstream>

#include "panelhost/core/module.h"
#include "panelhost/core/module_library.h"

namespace panelhost {

namespace {

constexpr std::uint16_t machine_i386 = 0x014C;
constexpr std::uint16_t characteristic_dll = 0x2000;
constexpr std::uint16_t optional_magic_pe32 = 0x010B;
constexpr std::uint16_t optional_magic_pe32_plus = 0x020B;
// Offsets and sizes are 64-bit so that sums with the file's 32-bit fields cannot wrap around
// before they are compared with the file size.
constexpr std::uint64_t dos_header_size = 64;
constexpr std::uint64_t new_header_offset_at = 0x3C;
constexpr std::uint64_t file_header_size = 20;  // after the 4-byte signature
constexpr std::uint64_t pe32_optional_header_size = 96;  // without its data directories
constexpr std::uint64_t section_header_size = 40;

// Used for messages only. Null means an unlisted machine, which the caller then reports by its
// number.
const char* machine_name(std::uint16_t machine) {
    switch (machine) {
        case 0x014C: return "i386";
        case 0x8664: return "x86-64";
        case 0xAA64: return "ARM64";
        case 0x01C0:
        case 0x01C4: return "ARM";
        default: return nullptr;
    }
}

// Reads at absolute offsets, so the checks can jump about in the file without loading it whole.
// The number readers put little-endian bytes together themselves and leave `out` unchanged when
// the read fails.
class Bytes {
public:
    explicit Bytes(const std::filesystem::path& path) : file_(path, std::ios::binary) {}
    // Tests the stream's state, so it tells whether opening worked only as long as no read has
    // failed.
    bool is_open() const { return static_cast<bool>(file_); }
    bool read(std::uint64_t offset, void* out, std::size_t count) {
        // A read past the end leaves error flags set, which would make each later read fail too;
        // clearing them keeps the reads independent.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<bool>(file_);
    }
    bool u16(std::uint64_t offset, std::uint16_t& out) {
        unsigned char bytes[2];
        if (!read(offset, bytes, 2)) return false;
        out = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    }
    bool u32(std::uint64_t offset, std::uint32_t& out) {
        unsigned char bytes[4];
        if (!read(offset, bytes, 4)) return false;
        out = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
              std::uint32_t{bytes[3]} << 24;
        return true;
    }

private:
    std::ifstream file_;
};

// The field has no terminator when the name takes all 8 bytes, hence the bounded length.
// Unprintable bytes become '?' because the name goes into an error message.
std::string section_name(const char (&raw)[8]) {
    std::string name(raw, strnlen(raw, sizeof raw));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return name;
}

}  // namespace

// Follows the headers in file order, each step relying on the ones before: the "MZ" header gives
// the PE offset, the file header the section count and optional header size, and these the place
// of the section table. The first problem found is returned.
std::string pe_module_file_problem(const std::filesystem::path& path) {
    std::uintmax_t size = 0;
    if (std::string problem = regular_file_problem(path, size); !problem.empty()) return problem;
    const std::string file = path.string();
    Bytes bytes(path);
    if (!bytes.is_open()) return "cannot open " + file;
    char magic[2] = {};
    if (size < dos_header_size || !bytes.read(0, magic, sizeof magic))
        return file + " is too short to be a module (" + std::to_string(size) + " bytes)";
    if (magic[0] != 'M' || magic[1] != 'Z') return file + " is not a Windows DLL (no \"MZ\" header)";
    std::uint32_t pe_offset = 0;
    if (!bytes.u32(new_header_offset_at, pe_offset)) return "cannot read " + file;
    // With a PE offset of 128 the signature takes 4 bytes and the file header 20, so it ends at
    // byte 152.
    const std::uint64_t file_header_end = std::uint64_t{pe_offset} + 4 + file_header_size;
    if (file_header_end > size)
        return file + " is cut short: its PE header ends at byte " + std::to_string(file_header_end) + " of " +
               std::to_string(size);
    char signature[4] = {};
    if (!bytes.read(pe_offset, signature, sizeof signature)) return "cannot read " + file;
    // Compares all four bytes; a string comparison would stop at the first zero and not check the
    // second.
    if (std::memcmp(signature, "PE\0\0", 4) != 0)
        return file + " is not a Windows DLL (no PE header where its \"MZ\" header points)";
    // Fields are read relative to the byte after the signature: machine at 0, section count at 2,
    // optional header size at 16, characteristics at 18.
    const std::uint64_t header = std::uint64_t{pe_offset} + 4;
    std::uint16_t machine = 0, section_count = 0, optional_size = 0, characteristics = 0;
    if (!bytes.u16(header, machine) || !bytes.u16(header + 2, section_count) ||
        !bytes.u16(header + 16, optional_size) || !bytes.u16(header + 18, characteristics))
        return "cannot read " + file;
    // Comes before the optional header is looked at, so a 64-bit x86 DLL is reported by its
    // machine name and not as "not a 32-bit library".
    if (machine != machine_i386) {
        const char* name = machine_name(machine);
        return file + " is built for another machine (" +
               (name ? std::string(name) : "machine " + std::to_string(machine)) + ", this host runs i386)";
    }
    if ((characteristics & characteristic_dll) == 0) return file + " is not a DLL (a program or other image)";
    const std::uint64_t optional_start = file_header_end;
    std::uint16_t optional_magic = 0;
    // The magic is the first 2 bytes of the optional header, so that much must be declared and
    // present before it is read.
    if (optional_size < 2 || optional_start + 2 > size || !bytes.u16(optional_start, optional_magic))
        return file + ": its optional header is malformed";
    if (optional_magic == optional_magic_pe32_plus) return file + " is not a 32-bit library";
    if (optional_magic != optional_magic_pe32 || optional_size < pe32_optional_header_size)
        return file + ": its optional header is malformed";
    if (section_count == 0) return file + ": it has no sections";
    // The section table follows the optional header at its declared size, not at the 96-byte
    // minimum. Continuing the example, 152 + 224 gives 376, and three sections of 40 bytes end at
    // 496. Since the table lies behind the optional header, the check on its end covers that
    // header as well.
    const std::uint64_t sections_start = optional_start + optional_size;
    const std::uint64_t sections_end = sections_start + section_count * section_header_size;
    if (sections_end > size)
        return file + " is cut short: its section table ends at byte " + std::to_string(sections_end) + " of " +
               std::to_string(size);
    for (std::uint16_t i = 0; i < section_count; ++i) {
        const std::uint64_t at = sections_start + i * section_header_size;
        char name[8] = {};
        std::uint32_t raw_size = 0, raw_offset = 0;
        // Within a section's 40-byte entry the name comes first, the size of its data in the file
        // at 16 and the offset of that data at 20.
        if (!bytes.read(at, name, sizeof name) || !bytes.u32(at + 16, raw_size) || !bytes.u32(at + 20, raw_offset))
            return "cannot read " + file;
        if (raw_size == 0) continue;  // uninitialised data: nothing in the file
        // In 32 bits, offset 0xFFFFFF00 plus size 0x200 would wrap to 0x100 and seem to fit. Data
        // ending exactly at the end of the file is accepted.
        const std::uint64_t end = std::uint64_t{raw_offset} + raw_size;
        if (end > size)
            return file + " is cut short: section \"" + section_name(name) + "\" ends at byte " + std::to_string(end) +
                   " of " + std::to_string(size);
    }
    return {};
}

}  // namespace panelhost
