// The Windows WAVE reader's steps (platform/windows/wave_reader.h), run over
// a stand-in for the multimedia file functions that behaves as they do: it
// trusts every chunk size it reads, walks with 32-bit offsets, and reads a
// memory file no further than its end. Whatever the file, the steps must give
// the same answer as the reader of the Linux build, and samples inside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "platform/windows/wave_reader.h"

namespace {

using platform::wave_reader::Chunk;
using platform::wave_reader::Find;
using Bytes = std::vector<unsigned char>;

// The multimedia functions over a memory file.
class MemoryFileStandIn {
public:
    explicit MemoryFileStandIn(const Bytes& file) : file_(file) {}

    // Walks the headers from the current position until one matches. The position moves only on
    // success, so a failed search can be followed by another from the same place.
    bool descend(Chunk& chunk, const Chunk* parent, Find find) {
        std::uint32_t at = position_;
        // The sum is 32-bit on purpose and may wrap: an offset of 8 with a size of 0xFFFFFFFF ends
        // at 7, before the chunk began.
        const std::uint32_t parent_end = parent != nullptr ? parent->data_offset + parent->size : 0;
        for (int step = 0;; ++step) {
            // Wrapped sizes can make the walk stand still. A size of 0xFFFFFFF8 plus the 8 header
            // bytes adds up to 0, so the same header would be read again and again.
            if (step > 100000) {
                looped = true;  // the real functions would go on for ever
                return false;
            }
            if (parent != nullptr && at >= parent_end) return false;
            unsigned char header[12] = {};
            const std::size_t got = copy(at, header, sizeof header);
            // An id and a size need 8 bytes; the form needs 12 and counts as 0 when the file ends
            // before it.
            if (got < 8) return false;
            const std::uint32_t id = platform::wave_reader::read_u32(header);
            const std::uint32_t size = platform::wave_reader::read_u32(header + 4);
            const std::uint32_t form = got >= 12 ? platform::wave_reader::read_u32(header + 8) : 0;
            const bool wanted = find == Find::riff ? id == platform::wave_reader::riff_id && form == chunk.form
                                                   : id == chunk.id;
            if (wanted) {
                // RIFF and LIST carry a form that belongs to their size, so data_offset points at
                // the form while reading resumes after it. Found at 0, such a chunk gives
                // data_offset 8 and position 12.
                const bool has_form = id == platform::wave_reader::riff_id || id == platform::wave_reader::list_id;
                chunk = Chunk{id, size, has_form ? form : 0, at + 8};
                position_ = at + 8 + (has_form ? 4 : 0);
                return true;
            }
            // Chunks start at even offsets, so an odd size is rounded up: from 12, a 3-byte chunk
            // leads to 12 + 8 + 4 = 24.
            at = at + 8 + ((size + 1) & ~1u);
        }
    }

    std::int32_t read(void* out, std::int32_t count) {
        if (count < 0) return -1;
        const std::size_t got = copy(position_, out, static_cast<std::size_t>(count));
        position_ += static_cast<std::uint32_t>(got);
        return static_cast<std::int32_t>(got);
    }

    bool ascend(const Chunk& chunk) {
        // The last term skips the pad byte of an odd chunk: offset 20 and size 5 lead to 26. The
        // result is not compared with the file's end; a read from beyond it simply gets 0 bytes.
        position_ = chunk.data_offset + chunk.size + (chunk.size & 1u);
        return true;
    }

    // Lets expect_same tell an endless search from a chunk that is merely absent, since descend
    // returns false for both.
    bool looped = false;

private:
    std::size_t copy(std::uint32_t at, void* out, std::size_t count) const {
        // Must come before the subtraction below, which is unsigned and would wrap for a position
        // past the end.
        if (at >= file_.size()) return 0;
        const std::size_t n = std::min(count, file_.size() - at);
        std::memcpy(out, file_.data() + at, n);
        return n;
    }

    const Bytes& file_;
    std::uint32_t position_ = 0;
};

void put32(Bytes& out, std::uint32_t value) {
    // Lowest byte first, as RIFF stores numbers: 22050 (0x5622) becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void put_id(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

// Left at its default, claimed stands for the data's real length; another value goes into the
// header as given. The bytes and the pad follow the real length either way, which is how a header
// comes to disagree with its contents.
void chunk(Bytes& out, const char* id, const Bytes& data, std::uint32_t claimed = 0xFFFFFFFF) {
    put_id(out, id);
    put32(out, claimed != 0xFFFFFFFF ? claimed : static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) out.push_back(0);
}

// A 16-byte format block: one channel, 22050 samples a second, 2 bytes a block, 16 bits, hence
// 44100 bytes a second. The extra zeros lengthen the block, and an odd number of them makes chunk
// add a pad.
Bytes pcm_format(std::uint16_t tag = 1, std::size_t extra = 0) {
    Bytes out = {static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8), 1, 0};
    put32(out, 22050);
    put32(out, 44100);
    out.insert(out.end(), {2, 0, 16, 0});
    out.insert(out.end(), extra, 0);
    return out;
}

// RIFF/WAVE around the given chunks; riff_size overrides the size written.
Bytes riff(const Bytes& inside, std::uint32_t riff_size = 0xFFFFFFFF, const char* form = "WAVE") {
    Bytes out;
    put_id(out, "RIFF");
    // The size covers the form's 4 bytes as well: a 24-byte format chunk and a 14-byte data chunk
    // give 38 + 4 = 42.
    put32(out, riff_size != 0xFFFFFFFF ? riff_size : static_cast<std::uint32_t>(inside.size() + 4));
    put_id(out, form);
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

Bytes chunks(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes one(const char* id, const Bytes& data, std::uint32_t claimed = 0xFFFFFFFF) {
    Bytes out;
    chunk(out, id, data, claimed);
    return out;
}

const Bytes samples = {1, 2, 3, 4, 5, 6};

// Both readers agree on the file; the samples lie inside it.
void expect_same(const Bytes& file, const std::string& what) {
    // Names the case in each failure message, as the checks below are shared by all of them.
    SCOPED_TRACE(what);
    platform::WaveData linux_wave;
    const bool linux_ok = platform::read_wave_file(file.data(), file.size(), linux_wave);
    MemoryFileStandIn stand_in(file);
    platform::WaveData windows_wave;
    const bool windows_ok = platform::wave_reader::read_wave(stand_in, file.data(), file.size(), windows_wave);
    EXPECT_FALSE(stand_in.looped);
    // On a mismatch this leaves only expect_same; the caller's loop goes on unless it checks for
    // failures itself.
    ASSERT_EQ(windows_ok, linux_ok);
    if (!windows_ok) return;
    // Compares addresses, not contents: both readers point into the same vector, so they must have
    // picked the same place in it.
    EXPECT_EQ(windows_wave.samples, linux_wave.samples);
    EXPECT_EQ(windows_wave.bytes, linux_wave.bytes);
    EXPECT_EQ(windows_wave.format.format_tag, linux_wave.format.format_tag);
    EXPECT_EQ(windows_wave.format.samples_per_second, linux_wave.format.samples_per_second);
    EXPECT_EQ(windows_wave.format.block_align, linux_wave.format.block_align);
    // Agreement alone would not show this, since both readers could be wrong in the same way.
    EXPECT_GE(windows_wave.samples, file.data());
    EXPECT_LE(windows_wave.samples + windows_wave.bytes, file.data() + file.size());
}

TEST(WindowsWaveReader, ReadsWhatTheLinuxReaderReads) {
    // A file with a known answer comes first, because the comparisons further down would also pass
    // if both readers refused everything.
    const Bytes good = riff(chunks({one("fmt ", pcm_format()), one("data", samples)}));
    MemoryFileStandIn stand_in(good);
    platform::WaveData wave;
    ASSERT_TRUE(platform::wave_reader::read_wave(stand_in, good.data(), good.size(), wave));
    EXPECT_EQ(wave.bytes, samples.size());
    EXPECT_EQ(std::memcmp(wave.samples, samples.data(), samples.size()), 0);
    EXPECT_EQ(wave.format.samples_per_second, 22050u);

    struct Case {
        const char* what;
        Bytes file;
    };
    // The table holds no expected answers: each file only has to get the same one from both
    // readers. With a RIFF size of 30, for instance, the RIFF ends at 38, so the data chunk's
    // header at 36 starts inside it while the samples at 44 lie outside.
    const Case cases[] = {
        {"plain", good},
        {"list and odd junk between", riff(chunks({one("LIST", {'I', 'N', 'F', 'O'}), one("fmt ", pcm_format(1, 2)),
                                                   one("junk", {9, 9, 9}), one("data", samples)}))},
        {"odd format block with its pad", riff(chunks({one("fmt ", pcm_format(1, 1)), one("data", samples)}))},
        {"data before the format only", riff(chunks({one("data", samples), one("fmt ", pcm_format())}))},
        {"a chunk before the RIFF", chunks({one("junk", {1, 2}), riff(chunks({one("fmt ", pcm_format()),
                                                                             one("data", samples)}))})},
        {"not WAVE", riff(chunks({one("fmt ", pcm_format()), one("data", samples)}), 0xFFFFFFFF, "AVI ")},
        {"RIFF longer than the file", riff(chunks({one("fmt ", pcm_format()), one("data", samples)}), 500)},
        {"RIFF shorter than its data", riff(chunks({one("fmt ", pcm_format()), one("data", samples)}), 30)},
        {"data claims more than the file", riff(chunks({one("fmt ", pcm_format()), one("data", samples, 4000)}))},
        {"format block too short", riff(chunks({one("fmt ", Bytes(14, 1)), one("data", samples)}))},
        {"not PCM", riff(chunks({one("fmt ", pcm_format(3)), one("data", samples)}))},
        {"no data", riff(chunks({one("fmt ", pcm_format())}))},
        {"a size that wraps before the format",
         riff(chunks({one("junk", {1, 2, 3, 4}, 0xFFFFFFF0), one("fmt ", pcm_format()), one("data", samples)}))},
        {"a size that wraps between", riff(chunks({one("fmt ", pcm_format()), one("junk", {}, 0xFFFFFFF8),
                                                  one("data", samples)}))},
        {"a broken chunk after the data", riff(chunks({one("fmt ", pcm_format()), one("data", samples),
                                                       one("junk", {}, 0xFFFFFFFF)}))},
        {"a LIST too short for its form", riff(chunks({one("LIST", {}), one("fmt ", pcm_format()),
                                                       one("data", samples)}))},
        {"header cut short", Bytes{'R', 'I', 'F', 'F', 4, 0, 0}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) expect_same(c.file, c.what);
}

// Damaged copies of a good file: whatever the bytes, the same answer.
TEST(WindowsWaveReader, AgreesOnDamagedFiles) {
    // The LIST and junk chunks have odd lengths, so the damage can also hit pad bytes and the
    // steps over them.
    const Bytes good = riff(chunks({one("LIST", {'I', 'N', 'F', 'O', 7}), one("fmt ", pcm_format()),
                                    one("junk", {1, 2, 3}), one("data", samples)}));
    // The fixed seed repeats the same rounds on every run, so a failing round number is enough to
    // find its file again.
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        Bytes file = good;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = random() % file.size();
            // Mostly size bytes and small values, where the damage matters.
            const std::uint32_t kind = random() % 4;
            // A quarter of the changes write 0xFF, which in the top byte of a size makes offsets
            // wrap; a quarter write 0 to 7, and the rest any byte.
            file[at] = kind == 0 ? 0xFF : kind == 1 ? static_cast<unsigned char>(random() % 8)
                                                    : static_cast<unsigned char>(random());
        }
        // About one file in five is also cut, to a length anywhere from empty to whole.
        if (random() % 5 == 0) file.resize(random() % (file.size() + 1));
        expect_same(file, "round " + std::to_string(round));
        // Stops at the first bad round, so one fault does not fill the log with thousands of
        // reports.
        if (HasFailure()) return;
    }
}

}  // namespace
