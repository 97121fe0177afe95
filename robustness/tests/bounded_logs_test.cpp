// What the host keeps between dumps and what the tape keeps in memory stay
// bounded however long a script runs; the limits are said, not silent.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "panelhost/bench/dump.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sound/sound_outputs.h"

namespace {

namespace fs = std::filesystem;
using panelhost::PanelHost;
using panelhost::TapeOutput;

// The tests push a host past its log limit and a tape past many sounds or its size limit, then
// check what was kept, what was counted as dropped and what reached the disk. Host results are
// read through dump_host. A tape is given sounds with start, moved along with reach and closed
// with finish, after which its header is compared with the real file size. The sizes rest on a
// 44-byte WAV header and two bytes for each sample written.
constexpr std::size_t limit = 1000;

// The small limit lets a test overflow a log with about a thousand calls instead of the default
// hundred thousand.
panelhost::HostOptions quiet_host() {
    panelhost::HostOptions options;
    options.log_limit = limit;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

TEST(BoundedLogs, KeyEventsBeyondTheLimitAreCountedAndReported) {
    EXPECT_EQ(panelhost::HostOptions{}.log_limit, 100000u);
    PanelHost host(quiet_host());
    const std::size_t extra = 7;
    // This sends 1007 events: sequences 1 to 1000 fill the log and the last 7 are only counted.
    for (std::size_t i = 0; i < limit + extra; ++i)
        host.send_key_event(0x10000 + static_cast<std::uint32_t>(i % 16), 1);
    EXPECT_EQ(host.key_events().size(), limit);
    EXPECT_EQ(host.key_events().back().sequence, limit);  // the first ones are kept
    auto dump = panelhost::dump_host(host);
    // The fallback of 0 makes a missing key a failed comparison instead of an exception. The key
    // is present only when something was dropped, as the next check shows for sounds.
    EXPECT_EQ(dump.value("key_events_dropped", 0u), extra);
    EXPECT_FALSE(dump.contains("sounds_dropped"));
    // Clearing must reset the dropped count along with the list, or the next dump would still
    // report the 7.
    host.clear_logs();
    host.send_key_event(0x10000, 1);
    dump = panelhost::dump_host(host);
    EXPECT_FALSE(dump.contains("key_events_dropped"));
    EXPECT_EQ(dump["key_events"].size(), 1u);
}

// Both logs get 1003 entries in turn. Each must keep 1000 and report 3, which fails if they share
// one limit or one counter.
TEST(BoundedLogs, WindowRequestsAndSoundsToo) {
    PanelHost host(quiet_host());
    for (std::size_t i = 0; i < limit + 3; ++i) {
        host.request_window(panelhost::WindowAction::toggle, 1);
        host.record_sound(2);
    }
    const auto dump = panelhost::dump_host(host);
    EXPECT_EQ(dump["windows"].size(), limit);
    EXPECT_EQ(dump["sounds"].size(), limit);
    EXPECT_EQ(dump.value("windows_dropped", 0u), 3u);
    EXPECT_EQ(dump.value("sounds_dropped", 0u), 3u);
}

// ---- the tape ---------------------------------------------------------------------------

std::shared_ptr<const panelhost::SoundClip> half_scale_clip(std::size_t samples) {
    auto clip = std::make_shared<panelhost::SoundClip>();
    clip->format = GauWaveFormat{1, 1, 22050, 22050, 1, 8};
    // One byte is one sample here. In unsigned 8-bit sound silence is 0x80, so 0xC0 lies 64 of 128
    // steps above it, which is half scale.
    clip->bytes.assign(samples, 0xC0);
    return clip;
}

struct TapeFile {
    std::uint32_t riff_size = 0;
    std::uint32_t data_size = 0;
    std::uintmax_t file_size = 0;
};

// The RIFF size sits at byte 4 and the data size at byte 40. The buffer starts zeroed, so a file
// shorter than that leaves zero sizes and fails the comparisons.
TapeFile read_sizes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> header(44);
    in.read(reinterpret_cast<char*>(header.data()), 44);
    TapeFile tape;
    std::memcpy(&tape.riff_size, header.data() + 4, 4);
    std::memcpy(&tape.data_size, header.data() + 40, 4);
    tape.file_size = fs::file_size(path);
    return tape;
}

// The path is built from the test's name and the process id, so parallel runs do not share a tape.
// Removing it is no error when a test never created it.
class TapeTest : public ::testing::Test {
protected:
    fs::path path = fs::path(::testing::TempDir()) /
                    ("bounded_tape_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "_" + std::to_string(::getpid()) + ".wav");
    void TearDown() override { fs::remove(path); }
};

// A long tape keeps only what still sounds; its file grows as the clock goes.
TEST_F(TapeTest, StreamsToItsFileAndForgetsWhatHasEnded) {
    TapeOutput tape(path);
    // 200 sounds start, ten frames apart. Holding at most one after each start shows that the one
    // before has already been let go.
    for (std::uint64_t frame = 0; frame < 2000; frame += 10) {
        tape.start(frame, half_scale_clip(1000), 0, false, 1.0, frame);
        EXPECT_LE(tape.sounds_held(), 1u);
    }
    tape.reach(2000);
    EXPECT_EQ(tape.samples_written(), 2000u * TapeOutput::samples_per_frame);
    // Checked before finish, with one frame of slack for samples still waiting in a buffer.
    EXPECT_GE(fs::file_size(path), 44 + 1999u * TapeOutput::samples_per_frame * 2);  // on disk already
    tape.finish();
    const TapeFile file = read_sizes(path);
    EXPECT_EQ(file.data_size, 2000u * TapeOutput::samples_per_frame * 2);
    // The RIFF size leaves out the first 8 bytes of the file, hence 36 and not 44 on top of the
    // data.
    EXPECT_EQ(file.riff_size, 36 + file.data_size);
    EXPECT_EQ(file.file_size, 44 + file.data_size);
}

// At the size limit the tape stops, stays a valid WAV file and says it is full.
TEST_F(TapeTest, StopsAtItsSizeLimitWithAValidFile) {
    // This limit counts samples and hides the log limit of the same name. The extra 17 put it
    // inside the eleventh frame, so the tape has to stop partway through a frame.
    const std::uint64_t limit = 10 * TapeOutput::samples_per_frame + 17;
    TapeOutput tape(path, limit);
    tape.start(1, half_scale_clip(100), 0, true, 1.0, 0);
    ::testing::internal::CaptureStderr();
    // The clock is sent far past the limit. The notice is written during this call, so stderr is
    // captured around it.
    tape.reach(100);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tape.full());
    EXPECT_EQ(tape.sounds_held(), 0u);
    EXPECT_NE(said.find("the sound tape " + path.string() + " is full"), std::string::npos) << said;
    tape.finish();
    const TapeFile file = read_sizes(path);
    EXPECT_EQ(file.data_size, limit * 2);
    EXPECT_EQ(file.riff_size, 36 + limit * 2);
    EXPECT_EQ(file.file_size, 44 + limit * 2);
    EXPECT_LE(TapeOutput::max_samples * 2 + 36, 0xFFFFFFFFull);  // the real limit fits the 32-bit sizes
}

TEST_F(TapeTest, AnUnwritableTapeIsAnErrorNamingIt) {
    // The inner catch checks the text and throws again; without that, EXPECT_THROW would see no
    // exception and fail.
    EXPECT_THROW(
        {
            try {
                TapeOutput tape("/no/such/folder/tape.wav");
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "cannot write the sound tape /no/such/folder/tape.wav: No such file or directory");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(TapeOutput tape(::testing::TempDir()), std::runtime_error);  // a folder
    // This device opens normally but refuses every write for lack of space. reach stands outside
    // the try, so the error is expected from finish and not earlier.
    if (fs::exists("/dev/full")) {
        TapeOutput full("/dev/full");
        full.reach(100);
        try {
            full.finish();
            ADD_FAILURE() << "a tape on a full device finished";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "cannot write the sound tape /dev/full: No space left on device");
        }
    }
}

}  // namespace
