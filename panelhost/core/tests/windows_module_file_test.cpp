// The checks of a Windows module before it is loaded, and the size of its
// bitmaps, run on every system: a 32-bit DLL made up byte by byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "panelhost/core/module.h"

namespace {

namespace fs = std::filesystem;

// Builds a minimal 32-bit DLL in memory, writes it to a temporary folder and checks what
// pe_module_file_problem says about it: an empty string for a good file, otherwise a message
// naming the file and what is wrong. Each bad case starts from a fresh good image and spoils one
// thing. The put helpers store numbers low byte first and do not check bounds, so the buffer must
// already reach past the field. The bitmap tests at the end use no file and pass made-up headers
// straight to dib_size.
void put16(std::vector<char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Byte i takes bits 8i to 8i + 7, so 0x200 is stored as 00 02 00 00.
void put32(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// "MZ" header pointing at 0x80, PE header, a PE32 optional header of the
// usual 224 bytes, sections .text (0x200 bytes at 0x200) and .rsrc (0x200 at 0x400).
constexpr std::size_t pe_at = 0x80;
// Skips the four signature bytes. The offsets build on each other: 0x84 here, 0x98 for the
// optional header and 0x178 for the section table.
constexpr std::size_t file_header_at = pe_at + 4;
constexpr std::size_t optional_at = file_header_at + 20;
constexpr std::size_t sections_at = optional_at + 224;

std::vector<char> small_dll() {
    // 0x600 bytes are 0x200 for the headers and 0x200 for each section. The table of two 40-byte
    // entries ends at byte 456, inside the first 0x200.
    std::vector<char> bytes(0x600, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The field at 0x3C of the "MZ" header holds the file offset of the PE header.
    put32(bytes, 0x3C, pe_at);
    std::memcpy(&bytes[pe_at], "PE\0\0", 4);
    put16(bytes, file_header_at, 0x014C);       // i386
    put16(bytes, file_header_at + 2, 2);        // sections
    put16(bytes, file_header_at + 16, 224);     // optional header size
    put16(bytes, file_header_at + 18, 0x2102);  // DLL, 32-bit, executable image
    put16(bytes, optional_at, 0x010B);          // PE32
    const char* names[] = {".text", ".rsrc"};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = sections_at + i * 40;
        // Section names have eight bytes; the rest of the field is already zero.
        std::memcpy(&bytes[at], names[i], std::strlen(names[i]));
        put32(bytes, at + 16, 0x200);
        // The second section starts at 0x400 and ends at 0x600, exactly the file's length, so
        // cutting the file at all cuts into .rsrc.
        put32(bytes, at + 20, static_cast<std::uint32_t>(0x200 * (i + 1)));
    }
    return bytes;
}

class WindowsModuleFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = fs::path(::testing::TempDir()) / ("windows_module_file_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string problem_of(const std::vector<char>& bytes) {
        const fs::path path = folder / "Test.gau";
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the check opens it. Truncating matters because every case reuses the same
        // name.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return panelhost::pe_module_file_problem(path);
    }

    fs::path folder;
};

TEST_F(WindowsModuleFile, AWholeThirtyTwoBitDllPasses) { EXPECT_EQ(problem_of(small_dll()), ""); }

TEST_F(WindowsModuleFile, BadFilesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> spoil;
        const char* message;
    };
    // The byte counts follow from the layout. A PE header at 0x5F0 (1520) needs 4 + 20 more bytes
    // and ends at 1544, past 1536. Forty sections of 40 bytes from 376 end at 1976. Cutting the
    // file to 0x500 leaves 1280 bytes, while .rsrc needs 1536.
    const Case cases[] = {
        {"tiny", [](auto& b) { b.resize(20); }, " is too short to be a module (20 bytes)"},
        {"text", [](auto& b) { b.assign(0x600, 'a'); }, " is not a Windows DLL (no \"MZ\" header)"},
        {"header beyond the end", [](auto& b) { put32(b, 0x3C, 0x5F0); },
         " is cut short: its PE header ends at byte 1544 of 1536"},
        {"no PE signature", [](auto& b) { b[pe_at] = 'N'; }, "no PE header where its \"MZ\" header points"},
        {"64-bit machine", [](auto& b) { put16(b, file_header_at, 0x8664); },
         " is built for another machine (x86-64, this host runs i386)"},
        {"unknown machine", [](auto& b) { put16(b, file_header_at, 0x1234); }, "(machine 4660, this host runs i386)"},
        {"a program", [](auto& b) { put16(b, file_header_at + 18, 0x0102); }, " is not a DLL (a program or other image)"},
        {"PE32+", [](auto& b) { put16(b, optional_at, 0x020B); }, " is not a 32-bit library"},
        {"odd optional header", [](auto& b) { put16(b, optional_at, 0x0107); }, ": its optional header is malformed"},
        {"section table cut", [](auto& b) { put16(b, file_header_at + 2, 40); },
         " is cut short: its section table ends at byte 1976 of 1536"},
        {"section cut", [](auto& b) { b.resize(0x500); }, " is cut short: section \".rsrc\" ends at byte 1536 of 1280"},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = small_dll();
        c.spoil(bytes);
        const std::string problem = problem_of(bytes);
        // Searched for as a part, since the message also carries the path, which differs from run
        // to run.
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.name << ": " << problem;
        EXPECT_NE(problem.find("Test.gau"), std::string::npos) << c.name << ": names the file";
    }
}

TEST_F(WindowsModuleFile, NoFileAndFoldersAreNamed) {
    EXPECT_EQ(panelhost::pe_module_file_problem(folder / "none.gau"), "no file " + (folder / "none.gau").string());
    EXPECT_NE(panelhost::pe_module_file_problem(folder).find(" is a directory, not a module file"), std::string::npos);
}

// Makes a header of the given size with 16 bytes after it. Negative sizes go through unsigned and
// keep their bit pattern, so -64 is stored as C0 FF FF FF.
std::vector<unsigned char> info_header(std::uint32_t header_size, std::int32_t width, std::int32_t height) {
    std::vector<unsigned char> bytes(header_size + 16, 0);
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(0, header_size);
    put(4, static_cast<std::uint32_t>(width));
    put(8, static_cast<std::uint32_t>(height));
    bytes[12] = 1;  // planes
    bytes[14] = 32;
    return bytes;
}

TEST(BitmapResourceSize, ReadsTheInfoHeaderOfADib) {
    struct Case {
        std::vector<unsigned char> bytes;
        host::Size size;
    };
    // The old 12-byte header has 16-bit sizes: 0x40, 0x01 is 0x0140, or 320, and 0x20, 0x00 is 32.
    std::vector<unsigned char> core = {12, 0, 0, 0, 0x40, 0x01, 0x20, 0x00, 1, 0, 24, 0};
    std::vector<unsigned char> no_planes = info_header(40, 10, 10);
    no_planes[12] = 0;
    std::vector<unsigned char> cut = info_header(124, 10, 10);
    // The header says 124 bytes but 60 are there, so it is refused even though width and height
    // could still be read.
    cut.resize(60);
    // A negative height means rows from the top down and counts as its absolute value. INT32_MIN
    // has no positive 32-bit counterpart, so it gives the empty size, as do a zero or negative
    // width and a header size of 41.
    const Case cases[] = {
        {info_header(40, 300, 64), {300, 64}},
        {info_header(40, 300, -64), {300, 64}},  // top-down rows
        {info_header(124, 7, 9), {7, 9}},         // V5 header
        {core, {320, 32}},
        {info_header(40, 0, 64), {}},
        {info_header(40, -5, 64), {}},
        {info_header(40, 5, INT32_MIN), {}},
        {info_header(41, 5, 5), {}},
        {no_planes, {}},
        {cut, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const host::Size size = panelhost::dib_size(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
    }
    // A null pointer gives the empty size even when the length claims 40 bytes.
    EXPECT_EQ(panelhost::dib_size(nullptr, 40).width, 0);
}

}  // namespace
