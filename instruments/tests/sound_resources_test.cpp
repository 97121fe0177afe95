// The WAVE resources listed for the module: each has its stated format and a
// data size in its range. Read here with a RIFF walk of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Checks the wave files on disk without using the sound player. The manifest gives an id, a type
// and a file name per line; listed_waves turns it into a map of paths, and read_facts parses a
// file's headers for comparison with a fixed table. A second test runs the generator script into a
// temporary directory and compares the results byte for byte. Paths start from __FILE__, so the
// source tree must still be where it was compiled.
const std::filesystem::path manifest =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "resources" / "waves.txt";

struct WaveFacts {
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint16_t block_align = 0;
    std::uint32_t data_bytes = 0;
};

// Reads a little-endian number from its highest byte down: for 22 56 in hex it takes 0x56, shifts
// it and adds 0x22, giving 0x5622 or 22050. There is no bounds check, so callers must know that
// the bytes exist.
std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[at + static_cast<std::size_t>(i)];
    return value;
}

// Top-level RIFF/WAVE with its chunks inside the file; the format and data chunks.
std::optional<WaveFacts> read_facts(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length test comes first so that the slices after it stay in range. A file that cannot be
    // opened reads as empty and ends here too.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return std::nullopt;
    // The size is widened before 8 is added, so with a 64-bit size_t a huge claim cannot wrap
    // round and pass the next test.
    const std::size_t end = 8 + static_cast<std::size_t>(le(b, 4, 4));
    if (end > b.size()) return std::nullopt;
    WaveFacts facts;
    bool format = false;
    bool data = false;
    for (std::size_t at = 12; at + 8 <= end;) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const std::size_t size = le(b, at + 4, 4);
        if (at + 8 + size > end) return std::nullopt;
        // The fields sit at fixed offsets in the chunk's payload, which begins at at + 8; the
        // bytes per second at at + 16 are not read. A format chunk under 16 bytes is passed over
        // and so counts as absent.
        if (id == "fmt " && size >= 16) {
            facts.format_tag = static_cast<std::uint16_t>(le(b, at + 8, 2));
            facts.channels = static_cast<std::uint16_t>(le(b, at + 10, 2));
            facts.rate = le(b, at + 12, 4);
            facts.block_align = static_cast<std::uint16_t>(le(b, at + 20, 2));
            facts.bits = static_cast<std::uint16_t>(le(b, at + 22, 2));
            format = true;
        } else if (id == "data") {
            facts.data_bytes = static_cast<std::uint32_t>(size);
            data = format;  // the data follows the format
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 8 + 5 + 1 = 14. The step may pass the end, which the loop condition handles.
        at += 8 + size + (size & 1);
    }
    if (!format || !data) return std::nullopt;
    return facts;
}

std::map<std::uint32_t, std::filesystem::path> listed_waves() {
    std::map<std::uint32_t, std::filesystem::path> waves;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::uint32_t id = 0;
        std::string type;
        std::string file;
        // Fields are split at white space, so a file name cannot contain any. A line that does not
        // parse leaves type empty and is skipped.
        fields >> id >> type >> file;
        if (type == "WAVE") waves[id] = manifest.parent_path() / file;
    }
    return waves;
}

TEST(WaveResources, EachHasItsFormatAndASizeInItsRange) {
    struct Expected {
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint32_t fewest_bytes;
        std::uint32_t most_bytes;
    };
    const Expected click{22050, 16, 3828, 3828};
    const Expected chime{22050, 8, 10304, 10304};
    const Expected callout{11025, 8, 3273, 11322};
    // Equal limits ask for an exact size, as for the click and the chime. The table in
    // sound_player_test.cpp lists the same ids and limits and must change along with this one.
    const std::map<std::uint32_t, Expected> expected = {
        {10, click},        {20, chime},        {1340, callout}, {1350, callout}, {1360, callout},
        {1370, callout},    {1380, callout},    {1400, callout}, {1410, callout}, {1420, callout},
        {1430, callout},    {1440, callout},    {1450, callout}, {1460, callout}, {1470, callout},
    };
    const auto waves = listed_waves();
    // Equal counts, together with finding every expected id below, mean that the manifest lists no
    // further wave. An unreadable manifest gives an empty map and fails here.
    ASSERT_EQ(waves.size(), expected.size()) << manifest;
    for (const auto& [id, want] : expected) {
        SCOPED_TRACE("WAVE " + std::to_string(id));
        ASSERT_EQ(waves.count(id), 1u);
        const auto facts = read_facts(waves.at(id));
        ASSERT_TRUE(facts.has_value()) << waves.at(id);
        EXPECT_EQ(facts->format_tag, 1);  // PCM
        EXPECT_EQ(facts->channels, 1);
        EXPECT_EQ(facts->rate, want.rate);
        EXPECT_EQ(facts->bits, want.bits);
        // With one channel a block is one sample, so 16 bits give 2 bytes.
        EXPECT_EQ(facts->block_align, want.bits / 8);
        EXPECT_GE(facts->data_bytes, want.fewest_bytes);
        EXPECT_LE(facts->data_bytes, want.most_bytes);
    }
}

// A file that cannot be opened gives an empty vector, so a wave the generator did not make differs
// from a committed one that has content.
std::vector<char> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The generator is repeatable: run again, it makes the very files committed.
TEST(WaveResources, TheCommittedFilesAreWhatTheGeneratorMakes) {
    // The script's tools may be missing on a machine, and then the test is skipped, not failed.
    if (std::system("command -v espeak-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "espeak-ng and sox are not installed";
    const std::filesystem::path generator =
        manifest.parent_path().parent_path() / "art" / "sounds" / "make_sounds.sh";
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path fresh = std::filesystem::path(::testing::TempDir()) / ("fresh_sounds_" + std::to_string(::getpid()));
    std::filesystem::remove_all(fresh);
    // The single quotes let the paths contain spaces. Only standard output is dropped, so the
    // script's error messages still appear.
    const std::string command = "bash '" + generator.string() + "' '" + fresh.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& [id, path] : listed_waves()) {
        SCOPED_TRACE("WAVE " + std::to_string(id));
        EXPECT_EQ(file_bytes(fresh / path.filename()), file_bytes(path)) << path;
    }
    std::filesystem::remove_all(fresh);
}

}  // namespace
