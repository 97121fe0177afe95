// The host's sound system: handles, buffer rules, timing on the frame clock,
// injected failures, the tape and live backends.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "panelhost/sound/sound_outputs.h"

namespace {

using panelhost::gain_from_volume;
using panelhost::SoundBackend;
using panelhost::SoundOperation;
using panelhost::SoundSystem;
using panelhost::TapeOutput;

// The volume test makes a buffer with 0x8000 alone and sees set_volume refused, so the bits in
// 0x00E0 include the one that volume control needs.
constexpr std::uint32_t capabilities = 0x80E0;

// The block align and byte rate follow from the arguments: pcm(22050, 16) gives an align of 2 and
// 44100 bytes per second. The result is mono PCM; stereo and malformed formats are written out
// field by field in the tests.
GauWaveFormat pcm(std::uint32_t rate, std::uint16_t bits) {
    const auto align = static_cast<std::uint16_t>(bits / 8);
    return GauWaveFormat{1, 1, rate, rate * align, align, bits};
}

// A sound system on a clock the test moves, with one known window.
struct Bench {
    // The callbacks hold `this` and read `frame` and `window` at each call, so a test moves time
    // just by assigning to `frame`. A copied or moved Bench would leave them pointing at the old
    // object.
    explicit Bench(SoundBackend backend, std::filesystem::path tape = {})
        : system(backend, SoundSystem::Environment{[this] { return frame; },
                                                   [this](void* handle) { return handle == window; },
                                                   std::move(tape), panelhost::sound_output_opener()}) {}

    // create_buffer refuses a device that has no cooperative level, so both steps come before any
    // buffer. On the recording backend they leave two entries in the log.
    void* ready_device() {
        void* device = system.create_device();
        EXPECT_TRUE(system.set_cooperative_level(device, window, 1));
        return device;
    }

    // A buffer filled with the given bytes.
    void* filled(void* device, const GauWaveFormat& format, const std::vector<unsigned char>& bytes,
                 std::uint32_t label = 7) {
        void* buffer = system.create_buffer(device, format, static_cast<std::uint32_t>(bytes.size()), capabilities, label);
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. EXPECT records the failure and lets the helper go on.
        EXPECT_NE(buffer, nullptr);
        void* part1 = nullptr;
        void* part2 = nullptr;
        std::uint32_t bytes1 = 0;
        std::uint32_t bytes2 = 0;
        EXPECT_TRUE(system.lock(buffer, 0, static_cast<std::uint32_t>(bytes.size()), &part1, &bytes1, &part2, &bytes2));
        // The lock starts at 0 and spans the whole buffer, so it cannot wrap: part1 covers every
        // byte and part2 has nothing to fill.
        std::memcpy(part1, bytes.data(), bytes1);
        EXPECT_TRUE(system.unlock(buffer, part1, bytes1, part2, bytes2));
        return buffer;
    }

    // Bit 0 of the status means playing. Looping is a separate bit, so the value is masked rather
    // than compared with 1.
    bool playing(void* buffer) {
        std::uint32_t status = 0;
        EXPECT_TRUE(system.status(buffer, &status));
        return (status & 1) != 0;
    }

    // The clock and the window are declared before `system`, so they are set up before it is built
    // and outlive it when the bench is destroyed.
    std::uint64_t frame = 0;
    int window_object = 0;
    void* window = &window_object;
    SoundSystem system;
};

// 16-bit little-endian samples of a constant value.
std::vector<unsigned char> constant16(std::size_t samples, std::int16_t value) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < samples; ++i) {
        // The low byte goes first: 8000 is 0x1F40 and is stored as 0x40, 0x1F.
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    }
    return bytes;
}

// The zero defaults double as the failure result: read_tape returns them with no samples when the
// file is missing, short or not a WAV, and the callers' size checks then fail.
struct WavFile {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads the 44-byte header layout our tape writes.
WavFile read_tape(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFile wav;
    // The size is tested first, so the comparisons here and the fixed offsets below, up to byte
    // 43, stay inside the vector.
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return wav;
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
    wav.channels = u16(22);
    wav.rate = u32(24);
    wav.bits = u16(34);
    const std::uint32_t data = u32(40);
    // Stops at the stated data size or the end of the file, whichever comes first, and reads only
    // whole pairs of bytes.
    for (std::size_t at = 44; at + 1 < bytes.size() && at < 44 + data; at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
    return wav;
}

TEST(SoundSystem, BackendNamesRoundTrip) {
    for (SoundBackend backend : {SoundBackend::recording, SoundBackend::null, SoundBackend::live, SoundBackend::tape})
        EXPECT_EQ(panelhost::sound_backend_from_name(panelhost::sound_backend_name(backend)), backend);
    // An unknown name gives an empty optional, not a default backend.
    EXPECT_FALSE(panelhost::sound_backend_from_name("speaker").has_value());
}

TEST(SoundSystem, ReleasedAndUnknownHandlesFailEveryCall) {
    Bench bench(SoundBackend::recording);
    void* device = bench.ready_device();
    void* buffer = bench.filled(device, pcm(22050, 8), std::vector<unsigned char>(100, 0x80));
    ASSERT_TRUE(bench.system.release_buffer(buffer));

    int stranger = 0;
    // Three kinds of bad handle: one that was valid until its release, an address the system never
    // gave out, and null.
    for (void* handle : {buffer, static_cast<void*>(&stranger), static_cast<void*>(nullptr)}) {
        // Starts at a value no call would leave by chance, so the check below proves that a failed
        // status call still writes 0.
        std::uint32_t status = 99;
        void* part1 = nullptr;
        void* part2 = nullptr;
        std::uint32_t bytes1 = 0;
        std::uint32_t bytes2 = 0;
        EXPECT_FALSE(bench.system.play(handle, 0));
        EXPECT_FALSE(bench.system.status(handle, &status));
        EXPECT_EQ(status, 0u);
        EXPECT_FALSE(bench.system.set_volume(handle, -500));
        EXPECT_FALSE(bench.system.set_position(handle, 0));
        EXPECT_FALSE(bench.system.lock(handle, 0, 10, &part1, &bytes1, &part2, &bytes2));
        EXPECT_FALSE(bench.system.release_buffer(handle));
        // The released buffer is also tried as a device, so the device calls must reject it just
        // as the buffer calls do.
        EXPECT_FALSE(bench.system.release_device(handle));
        EXPECT_EQ(bench.system.create_buffer(handle, pcm(22050, 8), 100, capabilities, 1), nullptr);
    }
    // A new buffer never takes the old handle back.
    void* again = bench.filled(device, pcm(22050, 8), std::vector<unsigned char>(100, 0x80));
    EXPECT_NE(again, buffer);
}

TEST(SoundSystem, ReleasingADeviceReleasesItsBuffers) {
    Bench bench(SoundBackend::recording);
    void* first = bench.ready_device();
    void* second = bench.ready_device();
    void* a = bench.filled(first, pcm(22050, 8), std::vector<unsigned char>(64, 0x80));
    void* b = bench.filled(second, pcm(22050, 8), std::vector<unsigned char>(64, 0x80));
    void* gone = bench.filled(first, pcm(22050, 8), std::vector<unsigned char>(64, 0x80));
    // Releasing the first device must cope with a buffer that has already left it, and must not
    // bring that handle back to life.
    ASSERT_TRUE(bench.system.release_buffer(gone));  // released before its device
    ASSERT_TRUE(bench.system.play(a, 0));
    ASSERT_TRUE(bench.system.release_device(first));
    // Only the second device and its buffer b remain; a went with the first device although it was
    // playing.
    EXPECT_EQ(bench.system.device_count(), 1u);
    EXPECT_EQ(bench.system.buffer_count(), 1u);
    EXPECT_FALSE(bench.system.buffer_info(a).has_value());
    EXPECT_TRUE(bench.system.buffer_info(b).has_value());
    EXPECT_FALSE(bench.system.release_buffer(gone));
}

TEST(SoundSystem, CooperativeLevelNeedsAKnownWindowAndAValidLevel) {
    Bench bench(SoundBackend::recording);
    void* device = bench.system.create_device();
    int other = 0;
    EXPECT_FALSE(bench.system.set_cooperative_level(device, nullptr, 1));
    EXPECT_FALSE(bench.system.set_cooperative_level(device, &other, 1));
    // Levels 0 and 5 lie outside the accepted range, even with the right window.
    EXPECT_FALSE(bench.system.set_cooperative_level(device, bench.window, 0));
    EXPECT_FALSE(bench.system.set_cooperative_level(device, bench.window, 5));
    // Without a cooperative level no buffer can be made.
    EXPECT_EQ(bench.system.create_buffer(device, pcm(22050, 8), 100, capabilities, 1), nullptr);
    // The refused attempts leave the device usable: a valid level set afterwards still lets it
    // make buffers.
    EXPECT_TRUE(bench.system.set_cooperative_level(device, bench.window, 1));
    EXPECT_NE(bench.system.create_buffer(device, pcm(22050, 8), 100, capabilities, 1), nullptr);
}

TEST(SoundSystem, CreateBufferChecksFormatAndSize) {
    struct Case {
        const char* what;
        GauWaveFormat format;
        std::uint32_t bytes;
        bool accepted;
    };
    // The format fields run tag, channels, samples per second, bytes per second, block align,
    // bits. Align must be channels times bits over 8: the stereo row has 2 * 16 / 8 = 4 and 44100
    // * 4 = 176400, while the "block align wrong" row gives 1 where 16-bit mono needs 2.
    const Case cases[] = {
        {"8-bit mono", pcm(11025, 8), 3273, true},
        {"16-bit mono", pcm(22050, 16), 3828, true},
        {"16-bit stereo", {1, 2, 44100, 176400, 4, 16}, 400, true},
        {"not PCM", {3, 1, 22050, 88200, 4, 32}, 400, false},
        {"no channels", {1, 0, 22050, 0, 0, 8}, 400, false},
        {"three channels", {1, 3, 22050, 66150, 3, 8}, 400, false},
        {"12-bit samples", {1, 1, 22050, 44100, 2, 12}, 400, false},
        {"rate too low", pcm(50, 8), 400, false},
        {"block align wrong", {1, 1, 22050, 44100, 1, 16}, 400, false},
        {"empty", pcm(22050, 8), 0, false},
        {"below the smallest buffer", pcm(22050, 8), 3, false},
    };
    Bench bench(SoundBackend::recording);
    void* device = bench.ready_device();
    for (const Case& c : cases) {
        void* buffer = bench.system.create_buffer(device, c.format, c.bytes, capabilities, 1);
        EXPECT_EQ(buffer != nullptr, c.accepted) << c.what;
        if (buffer != nullptr) {
            auto info = bench.system.buffer_info(buffer);
            ASSERT_TRUE(info.has_value());
            // The size is kept exactly as asked, with no rounding up: 3273 bytes stay 3273.
            EXPECT_EQ(info->bytes.size(), c.bytes) << c.what;
            EXPECT_EQ(info->capabilities, capabilities);
        }
    }
}

TEST(SoundSystem, LockGivesTheRangeWrappingRoundTheEnd) {
    Bench bench(SoundBackend::recording);
    void* device = bench.ready_device();
    void* buffer = bench.system.create_buffer(device, pcm(22050, 8), 100, capabilities, 1);
    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;

    // Bytes 70 to 119 of a 100-byte buffer: the first part gets the 30 bytes from 70 to 99, the
    // second the remaining 20 from 0 to 19.
    ASSERT_TRUE(bench.system.lock(buffer, 70, 50, &part1, &bytes1, &part2, &bytes2));
    EXPECT_EQ(bytes1, 30u);
    EXPECT_EQ(bytes2, 20u);
    std::memset(part1, 1, bytes1);
    std::memset(part2, 2, bytes2);
    // A second lock while locked, and an unlock with foreign pointers, fail.
    void* p = nullptr;
    void* q = nullptr;
    std::uint32_t n = 0;
    std::uint32_t m = 0;
    EXPECT_FALSE(bench.system.lock(buffer, 0, 10, &p, &n, &q, &m));
    unsigned char foreign[4];
    EXPECT_FALSE(bench.system.unlock(buffer, foreign, 4, nullptr, 0));
    // This unlock succeeds, which shows that the refused lock and the refused unlock before it
    // left the first lock in force.
    ASSERT_TRUE(bench.system.unlock(buffer, part1, bytes1, part2, bytes2));

    auto info = bench.system.buffer_info(buffer);
    ASSERT_TRUE(info.has_value());
    // The different fill values tell the parts apart: 2 at bytes 0 to 19 from the wrapped part, 1
    // at bytes 70 to 99 from the first.
    EXPECT_EQ(info->bytes[0], 2);
    EXPECT_EQ(info->bytes[19], 2);
    EXPECT_EQ(info->bytes[20], 0x80);  // untouched: 8-bit silence
    EXPECT_EQ(info->bytes[70], 1);
    EXPECT_EQ(info->bytes[99], 1);

    // Ranges the buffer cannot hold.
    EXPECT_FALSE(bench.system.lock(buffer, 100, 1, &p, &n, &q, &m));
    EXPECT_FALSE(bench.system.lock(buffer, 0, 101, &p, &n, &q, &m));
    // An empty range is refused as well, not granted with zero bytes.
    EXPECT_FALSE(bench.system.lock(buffer, 0, 0, &p, &n, &q, &m));
}

// 4410 bytes of 8-bit samples at 22050 Hz last 0.2 s: 3.6 frames at 18 frames per second.
TEST(SoundSystem, ABufferPlaysForItsLengthOnTheFrameClockThenRewinds) {
    Bench bench(SoundBackend::recording);
    void* buffer = bench.filled(bench.ready_device(), pcm(22050, 8), std::vector<unsigned char>(4410, 0x90));
    // Starting away from frame 0 shows that the playing time is counted from the frame of the play
    // call, not from the start of the clock.
    bench.frame = 100;
    bool started = false;
    ASSERT_TRUE(bench.system.play(buffer, 0, &started));
    EXPECT_TRUE(started);
    // Frames 100 to 103 are 0 to 3 frames into a sound of 3.6 frames, so it is still playing at
    // each of them.
    for (std::uint64_t frame = 100; frame <= 103; ++frame) {
        bench.frame = frame;
        EXPECT_TRUE(bench.playing(buffer)) << "frame " << frame;
        // Playing a buffer that plays starts nothing.
        ASSERT_TRUE(bench.system.play(buffer, 0, &started));
        // The repeated calls must not restart the sound either. Had the one at frame 103 done so,
        // the buffer would still be playing at 104.
        EXPECT_FALSE(started);
    }
    // Four frames have passed, more than 3.6, so this is the first whole frame at which the sound
    // is over.
    bench.frame = 104;
    EXPECT_FALSE(bench.playing(buffer));
    EXPECT_EQ(bench.system.buffer_info(buffer)->position, 0u);
    ASSERT_TRUE(bench.system.play(buffer, 0, &started));
    EXPECT_TRUE(started);
}

TEST(SoundSystem, ALoopingBufferPlaysUntilReleased) {
    Bench bench(SoundBackend::recording);
    void* device = bench.ready_device();
    void* buffer = bench.filled(device, pcm(22050, 8), std::vector<unsigned char>(100, 0x90));
    ASSERT_TRUE(bench.system.play(buffer, 1));
    // The 100 bytes last about 4.5 ms, less than a tenth of one frame, so only looping can keep
    // the buffer playing this long.
    bench.frame = 1000;
    std::uint32_t status = 0;
    ASSERT_TRUE(bench.system.status(buffer, &status));
    EXPECT_EQ(status, 0x5u);  // playing, looping
}

TEST(SoundSystem, VolumeNeedsItsCapabilityAndStaysInRange) {
    Bench bench(SoundBackend::recording);
    void* device = bench.ready_device();
    void* with = bench.system.create_buffer(device, pcm(22050, 8), 100, capabilities, 1);
    // Same format and size as the other buffer but without the 0x00E0 bits, so the refusal below
    // can only come from the capabilities.
    void* without = bench.system.create_buffer(device, pcm(22050, 8), 100, 0x8000, 2);
    EXPECT_TRUE(bench.system.set_volume(with, -500));
    EXPECT_EQ(bench.system.buffer_info(with)->volume, -500);
    EXPECT_TRUE(bench.system.set_volume(with, 0));
    EXPECT_TRUE(bench.system.set_volume(with, -10000));
    // Both ends of the range, 0 and -10000, are accepted above; one step beyond either is refused.
    EXPECT_FALSE(bench.system.set_volume(with, 1));
    EXPECT_FALSE(bench.system.set_volume(with, -10001));
    EXPECT_FALSE(bench.system.set_volume(without, -500));

    EXPECT_DOUBLE_EQ(gain_from_volume(0), 1.0);
    // Volume is in hundredths of a decibel, so the gain is 10 to the power volume / 2000: -2000
    // gives 0.1 and -500 gives 10^-0.25, about 0.562.
    EXPECT_NEAR(gain_from_volume(-2000), 0.1, 1e-12);
    EXPECT_NEAR(gain_from_volume(-500), 0.5623413251903491, 1e-12);
    // The lowest volume is true silence. The formula alone would give 0.00001 here, so this end is
    // a case of its own.
    EXPECT_EQ(gain_from_volume(-10000), 0.0);
}

TEST(SoundSystem, ToldToFailACallItFailsAndLogsIt) {
    const SoundOperation operations[] = {SoundOperation::create_device, SoundOperation::cooperative_level,
                                         SoundOperation::create_buffer, SoundOperation::lock,
                                         SoundOperation::play,          SoundOperation::status,
                                         SoundOperation::volume};
    for (SoundOperation failing : operations) {
        SCOPED_TRACE(panelhost::sound_operation_name(failing));
        // Each operation gets a new bench, so neither an injected failure nor a log entry carries
        // over to the next.
        Bench bench(SoundBackend::recording);
        bench.system.fail(failing);
        void* device = bench.system.create_device();
        const bool device_made = bench.system.set_cooperative_level(device, bench.window, 1);
        // The sequence goes on after a failure, passing null handles along, so the failing
        // operation is reached and logged wherever it stands in the chain.
        void* buffer = bench.system.create_buffer(device, pcm(22050, 8), 100, capabilities, 42);
        void* part1 = nullptr;
        void* part2 = nullptr;
        std::uint32_t bytes1 = 0;
        std::uint32_t bytes2 = 0;
        const bool locked = bench.system.lock(buffer, 0, 100, &part1, &bytes1, &part2, &bytes2);
        // After a failed lock there are no parts to give back, so unlock is called only when the
        // lock was granted.
        if (locked) bench.system.unlock(buffer, part1, bytes1, part2, bytes2);
        const bool played = bench.system.play(buffer, 0);
        std::uint32_t status = 0;
        const bool got_status = bench.system.status(buffer, &status);
        const bool volume = bench.system.set_volume(buffer, -500);

        // Listed in the order of the calls above, because the loop below treats everything ahead
        // of the failing entry as having run before it.
        const std::vector<std::pair<SoundOperation, bool>> outcomes = {
            {SoundOperation::create_device, device != nullptr},
            {SoundOperation::cooperative_level, device_made},
            {SoundOperation::create_buffer, buffer != nullptr},
            {SoundOperation::lock, locked},
            {SoundOperation::play, played},
            {SoundOperation::status, got_status},
            {SoundOperation::volume, volume},
        };
        // The failing call and what depends on it fail; the calls before it work.
        bool reached_failure = false;
        for (const auto& [operation, succeeded] : outcomes) {
            if (operation == failing) reached_failure = true;
            if (!reached_failure) {
                EXPECT_TRUE(succeeded) << panelhost::sound_operation_name(operation);
            }
        }
        const auto logged = bench.system.calls_of(failing);
        ASSERT_FALSE(logged.empty());
        EXPECT_FALSE(logged.front().succeeded);

        // Lifting the failure takes effect at once on the same system: a new device can be made
        // and given its level.
        bench.system.fail(failing, false);
        bench.system.clear_calls();
        void* fresh = bench.system.create_device();
        EXPECT_NE(fresh, nullptr);
        EXPECT_TRUE(bench.system.set_cooperative_level(fresh, bench.window, 1));
    }
}

TEST(SoundSystem, OnlyTheRecordingBackendKeepsALog) {
    Bench recording(SoundBackend::recording);
    recording.ready_device();
    // ready_device makes two calls, creating the device and setting its level, so entry 1 is the
    // level call and its argument is the level 1.
    EXPECT_EQ(recording.system.calls().size(), 2u);
    EXPECT_EQ(recording.system.calls()[1].operation, SoundOperation::cooperative_level);
    EXPECT_EQ(recording.system.calls()[1].argument, 1);

    Bench null(SoundBackend::null);
    null.ready_device();
    EXPECT_TRUE(null.system.calls().empty());
}

// Gives each test a tape file named after the test, so that tests do not write over one another's,
// and removes it afterwards.
class TapeTest : public ::testing::Test {
protected:
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                 (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wav");
    void TearDown() override { std::filesystem::remove(path); }
};

// Two sounds at frames 10 and 12 land at samples 12250 and 14700 of the tape
// and add where they overlap; the volume scales the second.
TEST_F(TapeTest, MixesEachSoundAtItsFrame) {
    constexpr std::int16_t loud = 8000;
    // The second sound starts two frames, or 2450 samples, after the first, so the two overlap for
    // the last 1550 samples of the first.
    constexpr std::size_t length = 4000;  // samples at 22050 Hz, longer than two frames
    {
        // The inner block ends the bench, and its sound system with it, before read_tape opens the
        // file.
        Bench bench(SoundBackend::tape, path);
        void* device = bench.ready_device();
        void* first = bench.filled(device, pcm(22050, 16), constant16(length, loud), 1);
        void* second = bench.filled(device, pcm(22050, 16), constant16(length, loud), 2);
        ASSERT_TRUE(bench.system.set_volume(second, -2000));  // a tenth
        bench.frame = 10;
        ASSERT_TRUE(bench.system.play(first, 0));
        bench.frame = 12;
        ASSERT_TRUE(bench.system.play(second, 0));
        bench.frame = 30;
        bench.system.status(first, nullptr);  // any call shows the tape the clock
    }
    const WavFile tape = read_tape(path);
    EXPECT_EQ(tape.rate, 22050u);
    EXPECT_EQ(tape.channels, 1);
    EXPECT_EQ(tape.bits, 16);
    ASSERT_GE(tape.samples.size(), 30u * TapeOutput::samples_per_frame);

    const std::size_t first_start = 10 * TapeOutput::samples_per_frame;
    const std::size_t second_start = 12 * TapeOutput::samples_per_frame;
    auto at = [&](std::size_t i) { return static_cast<int>(tape.samples.at(i)); };
    // Samples are scaled down by 32768 and back up by 32767: 8000 comes out as 7999.76, rounded to
    // 8000, and a tenth of it as 800. The checks allow a difference of 1 for rounding.
    const int single = static_cast<int>(std::lround(loud / 32768.0 * 32767.0));
    const int tenth = static_cast<int>(std::lround(loud / 32768.0 * 0.1 * 32767.0));
    EXPECT_EQ(at(first_start - 1), 0);
    EXPECT_NEAR(at(first_start), single, 1);
    EXPECT_NEAR(at(second_start - 1), single, 1);
    EXPECT_NEAR(at(second_start), single + tenth, 1);
    // Sample 16249 is the last with both sounds, about 8800. From 16250 only the quiet one is
    // left, about 800, and it ends after sample 18699.
    EXPECT_NEAR(at(first_start + length - 1), single + tenth, 1);
    EXPECT_NEAR(at(first_start + length), tenth, 1);
    EXPECT_NEAR(at(second_start + length - 1), tenth, 1);
    EXPECT_EQ(at(second_start + length), 0);
}

TEST_F(TapeTest, ReleasingAPlayingBufferCutsItsSound) {
    {
        Bench bench(SoundBackend::tape, path);
        void* device = bench.ready_device();
        // One second of sound, or 18 frames, so the release at frame 5 comes long before its
        // natural end.
        void* buffer = bench.filled(device, pcm(11025, 8), std::vector<unsigned char>(11025, 0xC0));
        bench.frame = 2;
        ASSERT_TRUE(bench.system.play(buffer, 0));
        bench.frame = 5;
        ASSERT_TRUE(bench.system.release_buffer(buffer));
    }
    const WavFile tape = read_tape(path);
    const std::size_t start = 2 * TapeOutput::samples_per_frame;
    const std::size_t cut = 5 * TapeOutput::samples_per_frame;
    ASSERT_GE(tape.samples.size(), cut);
    EXPECT_EQ(tape.samples[start - 1], 0);
    EXPECT_NEAR(tape.samples[start], 16384, 1);  // 0xC0 is half scale in 8-bit samples
    EXPECT_NEAR(tape.samples[cut - 1], 16384, 1);
    // A sound that was not cut would go on to frame 20, so any sample the tape holds past the cut
    // must be silent.
    for (std::size_t i = cut; i < tape.samples.size(); ++i) ASSERT_EQ(tape.samples[i], 0) << i;
}

// Played again with the other looping flag, a playing buffer goes on from where
// it is: looping, or to its end. The tape sounds exactly while its status says
// playing.
TEST_F(TapeTest, PlayingAgainWithTheOtherLoopFlagChangesWhatIsHeard) {
    // The flags are those given to play: 1 loops, 0 plays once. `playing_later` is checked twice,
    // against the status and against the samples on the tape.
    struct Case {
        const char* what;
        std::uint32_t first_flags;
        std::uint32_t second_flags;
        bool playing_later;
    };
    const Case cases[] = {
        {"looping, then once: plays to its end", 1, 0, false},
        {"once, then looping: goes on", 0, 1, true},
    };
    // Well past 3.6 frames, where a single pass ends, so only a sound that loops can still be
    // heard.
    constexpr std::uint64_t later = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Bench bench(SoundBackend::tape, path);
            // 0.2 s: 3.6 frames.
            void* buffer = bench.filled(bench.ready_device(), pcm(22050, 8), std::vector<unsigned char>(4410, 0xC0));
            // Both cases use the same path, so each bench is closed and its tape read before the
            // next case begins.
            ASSERT_TRUE(bench.system.play(buffer, c.first_flags));
            bench.frame = 2;
            ASSERT_TRUE(bench.system.play(buffer, c.second_flags));
            bench.frame = later;
            EXPECT_EQ(bench.playing(buffer), c.playing_later);
            bench.frame = later + 2;
            bench.system.status(buffer, nullptr);  // the tape runs to here
        }
        const WavFile tape = read_tape(path);
        ASSERT_GE(tape.samples.size(), (later + 1) * TapeOutput::samples_per_frame);
        // Checks the whole of frame 20, samples 24500 to 25724. The buffer holds one constant
        // nonzero value, so a zero sample can only mean silence.
        for (std::size_t i = later * TapeOutput::samples_per_frame; i < (later + 1) * TapeOutput::samples_per_frame; ++i)
            ASSERT_EQ(tape.samples[i] != 0, c.playing_later) << "sample " << i;
        // Nothing lost at the change: the sound runs on through frame 2.
        EXPECT_NEAR(tape.samples[2 * TapeOutput::samples_per_frame + 10], 16384, 1);
    }
}

// SDL reads the driver name when its audio starts, so the variable is set before the system is
// built and cleared only after it is gone.
TEST(SoundSystem, LiveFallsBackToNullWithoutAnAudioDevice) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The message is printed while the system is being built, so the capture has to begin
        // before that.
        testing::internal::CaptureStderr();
        SoundSystem::Environment environment;
        environment.open_output = panelhost::sound_output_opener();
        SoundSystem system(SoundBackend::live, environment);
        const std::string message = testing::internal::GetCapturedStderr();
        // The request is kept as it was made, while backend() tells what is really in use.
        EXPECT_EQ(system.requested_backend(), SoundBackend::live);
        EXPECT_EQ(system.backend(), SoundBackend::null);
        EXPECT_NE(message.find("no audio device"), std::string::npos) << message;
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

// SDL's dummy driver pulls samples from the mixer on its own thread like a
// sound card would.
TEST(SoundSystem, LiveMixesOnTheAudioThread) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        testing::internal::CaptureStderr();
        Bench bench(SoundBackend::live);
        testing::internal::GetCapturedStderr();
        if (bench.system.backend() != SoundBackend::live) {
            ::unsetenv("SDL_AUDIODRIVER");
            // GTEST_SKIP returns from the test at once, so the variable has to be cleared before
            // it and not only at the end.
            GTEST_SKIP() << "this host was built without live sound";
        }
        void* device = bench.ready_device();
        void* looping = bench.filled(device, pcm(22050, 16), constant16(2000, 1000));
        // 500 samples at 11025 Hz last about 45 ms and the looping 2000 at 22050 Hz about 91 ms.
        // The sleep is longer than either, so one can run out and the other wrap while the audio
        // thread mixes.
        void* once = bench.filled(device, pcm(11025, 8), std::vector<unsigned char>(500, 0xA0));
        ASSERT_TRUE(bench.system.play(looping, 1));
        ASSERT_TRUE(bench.system.play(once, 0));
        ASSERT_TRUE(bench.system.set_volume(looping, -600));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The looping sound is still being mixed here, so this removes a voice while the audio
        // thread is running.
        EXPECT_TRUE(bench.system.release_buffer(looping));
        EXPECT_TRUE(bench.system.release_device(device));
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
