// The sound player linked straight into the test, over a resource directory
// made here and the host's recording sound system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "instruments/frame/module_state.h"
#include "instruments/sound/sound_player.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/platform_services.h"
#include "platform/resources.h"

namespace {

using panelhost::SoundOperation;
using Bytes = std::vector<unsigned char>;

// Builds small WAVE files in memory, serves them from a hand-made resource directory and drives
// the sound player with them, checking both what it returns and what the recording sound system
// saw. The byte helpers nest: fields go into chunks, chunks into a RIFF file, and the file into
// FakeResources, whose handle goes to the load calls. Tests share the global
// pelmar::sound_enabled, which a failed step sets to 0 and which then mutes later loads, plays and
// releases, so tests set it to 1 before provoking a failure. A host answers the player's calls
// only while a ServiceHostScope for it is alive.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The size field takes claimed_size while the bytes come from payload, so a test can make a header
// that lies. The pad byte follows the real payload length and is not counted in the size field: 5
// payload bytes give 8 + 5 + 1 = 14 bytes with a size of 5.
Bytes chunk(const char* id, const Bytes& payload, std::uint32_t claimed_size) {
    Bytes out(id, id + 4);
    put32(out, claimed_size);
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 != 0) out.push_back(0);  // pad byte
    return out;
}

Bytes chunk(const char* id, const Bytes& payload) {
    return chunk(id, payload, static_cast<std::uint32_t>(payload.size()));
}

// Lays out the 16-byte format block: tag at 0, channels at 2, rate at 4, bytes per second at 8,
// block align at 12, bits at 14. Tests that patch or cut the block rely on these offsets. One
// channel of 16 bits gives an align of 1 * 16 / 8 = 2.
Bytes format_block(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes out;
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    return out;
}

// The outer size is taken from the bytes really joined here, so an inner chunk with a false size
// still sits in a RIFF chunk whose own size is right.
Bytes riff(const char* form, const std::vector<Bytes>& chunks) {
    Bytes payload(form, form + 4);
    for (const Bytes& c : chunks) payload.insert(payload.end(), c.begin(), c.end());
    return chunk("RIFF", payload);
}

// Neighbouring bytes differ by 7 modulo 256, so the pattern repeats only after 256 bytes and a
// copy that is shifted by a few bytes does not compare equal.
Bytes ramp(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(i * 7 + 3);
    return out;
}

const Bytes samples = ramp(1000);

// Comes to 1044 bytes: 12 for the RIFF header and form, 24 for the format chunk, 1008 for the data
// chunk. Its RIFF size field is therefore 1036.
Bytes good_wave() {
    return riff("WAVE", {chunk("fmt ", format_block(1, 1, 11025, 8)), chunk("data", samples)});
}

// Resources kept in exactly-sized heap blocks, so a read past one is caught.
class FakeResources {
public:
    void add(std::uint32_t id, const char* type, const Bytes& bytes) {
        // A deque does not move its elements when it grows at the end, so the data pointers
        // already stored in entries_ stay valid.
        blocks_.emplace_back(bytes);
        entries_.push_back(platform::Resource{id, type, blocks_.back().data(), blocks_.back().size()});
        directory_.count = static_cast<std::uint32_t>(entries_.size());
        // The vector may have moved its entries while growing, so the directory's pointer has to
        // be set again after each addition.
        directory_.entries = entries_.data();
    }
    // The handle is the address of directory_ itself. It stays the same as resources are added,
    // but holds only as long as this object lives and is not copied or moved.
    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(&directory_); }

private:
    std::deque<Bytes> blocks_;
    std::vector<platform::Resource> entries_;
    platform::ResourceDirectory directory_{};
};

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is global to the process and a preceding test may have left it at 0, in which
        // case loads would return early.
        pelmar::sound_enabled = 1;
        resources.add(10, "WAVE", good_wave());
    }
    void TearDown() override { pelmar::sound_enabled = 1; }

    // The recorder belongs to the fixture's host. Tests that build another host must ask that one
    // for its sound system instead.
    panelhost::SoundSystem& sound() { return host.sound_system(); }

    // A device bound to the host's window.
    platform::SoundDevice* device() {
        platform::SoundDevice* created = nullptr;
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. Each call makes a further device, which the test must
        // release itself if it counts devices.
        EXPECT_EQ(pelmar::create_sound_device(pelmar::find_simulator_window(), &created), 1);
        return created;
    }

    std::vector<SoundOperation> operations() const {
        std::vector<SoundOperation> result;
        // sound() is not const, hence the cast; the calls are only read.
        for (const auto& call : const_cast<SoundPlayerTest*>(this)->sound().calls()) result.push_back(call.operation);
        return result;
    }

    // The order of these members matters: the scope refers to the host, so the host is built first
    // and destroyed last.
    panelhost::PanelHost host{[] {
        panelhost::HostOptions options;
        options.aircraft_model = false;
        return options;
    }()};
    panelhost::ServiceHostScope scope{host};
    FakeResources resources;
    // Something a record holds before a call that must clear it.
    platform::SoundBuffer* const stale = reinterpret_cast<platform::SoundBuffer*>(std::uintptr_t{0xDEAD});
};

// The expected kinds follow one order of tests: fourth character '2' gives 4, then first character
// 'C' gives 2, then third character '2' gives 3, and anything else, an empty or null name
// included, gives 1.
TEST(HostProgram, ClassifiedByItsCharactersInOrder) {
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {"CFS2", 4},    // first 'C' and fourth '2': the fourth character wins
        {"CFS3", 2},    // first 'C'
        {"C", 2},
        {"FS2002", 3},  // third '2', first not 'C'
        {"XX2", 3},
        {"CF2", 2},     // first 'C' is tried before third '2'
        {"ABC2", 4},
        {"FS9", 1},
        {"fs2004", 3},
        {"cfs2", 4},
        {"cfs3", 1},    // only a capital C counts
        {"FS", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(pelmar::classify_host_program(c.name), c.kind) << (c.name ? c.name : "null");
}

// Kinds 1 and 3 lead to the host's main window and kinds 2 and 4 do not. The path cases show that
// only the base name is classified: taken whole, the path under C: would begin with 'C' and count
// as kind 2.
TEST_F(SoundPlayerTest, FindsTheWindowOfTheProgramsKind) {
    struct Case {
        const char* program;
        bool finds_main_window;
    };
    // The host's main window is of class FS98MAIN.
    const Case cases[] = {
        {"FS9", true},
        {"FS2002", true},
        {"CFS2", false},
        {"CFS3", false},
        {"C:\\Program Files\\FS9\\FS9.EXE", true},   // folder and extension do not count
        {"/opt/sim/C2/fs2002.exe", true},
        {"D:\\Games\\CFS2.EXE", false},
        {"", true},
    };
    for (const Case& c : cases) {
        panelhost::HostOptions options;
        options.program_name = c.program;
        panelhost::PanelHost other(options);
        // Declared after its host so that it ends first; from here on the player's lookups are
        // answered by this host and not by the fixture's.
        panelhost::ServiceHostScope serving(other);
        void* window = pelmar::find_simulator_window();
        EXPECT_EQ(window != nullptr, c.finds_main_window) << c.program;
        if (c.finds_main_window) {
            EXPECT_EQ(window, other.platform().main_window()) << c.program;
        }
    }
    // A combat simulator's window is found by its own class.
    panelhost::HostOptions options;
    options.program_name = "CFS2";
    panelhost::PanelHost combat(options);
    // This host has its FS98MAIN window as well, so getting the registered handle back shows that
    // the search went by class for a program of kind 4.
    void* combat_window = combat.platform().register_window("MSCFSMAIN");
    panelhost::ServiceHostScope serving(combat);
    EXPECT_EQ(pelmar::find_simulator_window(), combat_window);
}

// What a module loaded by another program sees: no host answers its calls.
TEST(SoundPlayerWithoutHost, EveryCallFailsCleanlyAndSilences) {
    pelmar::sound_enabled = 1;
    EXPECT_EQ(pelmar::find_simulator_window(), nullptr);
    platform::SoundDevice* device = nullptr;
    EXPECT_EQ(pelmar::create_sound_device(nullptr, &device), 0);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(pelmar::sound_enabled, 0);
    pelmar::SoundSlot slot;
    // The failed device creation has just cleared the flag. Setting it again lets the install run
    // into its own failure, which the last check then sees as a fresh 0.
    pelmar::sound_enabled = 1;
    pelmar::sound_slot_install(slot, pelmar::click_wave, 0);
    pelmar::sound_slot_click(slot);
    pelmar::sound_slot_release(slot);
    EXPECT_EQ(slot.buffer, nullptr);
    EXPECT_EQ(pelmar::sound_enabled, 0);
    // This test has no fixture to restore the flag for the tests that run after it.
    pelmar::sound_enabled = 1;
}

TEST_F(SoundPlayerTest, AProgramNameLongerThanAPathIsCutNotOverrun) {
    panelhost::HostOptions options;
    // The backslash is character 301, so a cut at 259 drops it together with FS9.exe. Were the
    // whole name used, its base name FS9 would be kind 1 and the main window would be found, so a
    // null result proves the cut.
    options.program_name = std::string(300, 'C') + "\\FS9.exe";
    panelhost::PanelHost long_name(options);
    panelhost::ServiceHostScope serving(long_name);
    // Cut to its first 259 characters the name is all C: a combat simulator,
    // whose window this host does not have.
    EXPECT_EQ(pelmar::find_simulator_window(), nullptr);
}

TEST_F(SoundPlayerTest, CreatingADeviceBindsItToTheWindowAtNormalLevel) {
    // A non-null starting value shows that the call overwrites the record with the new device.
    platform::SoundDevice* record = reinterpret_cast<platform::SoundDevice*>(std::uintptr_t{0xBEEF});
    EXPECT_EQ(pelmar::create_sound_device(pelmar::find_simulator_window(), &record), 1);
    EXPECT_NE(record, nullptr);
    EXPECT_TRUE(sound().has_device(record));
    const auto levels = sound().calls_of(SoundOperation::cooperative_level);
    ASSERT_EQ(levels.size(), 1u);
    // The recorded argument is the cooperative level that was asked for, here 1 for the normal
    // level.
    EXPECT_EQ(levels[0].argument, 1);
    EXPECT_EQ(pelmar::sound_enabled, 1);
}

TEST_F(SoundPlayerTest, AFailingDeviceStepClearsTheFlagAndTheRecord) {
    struct Case {
        SoundOperation failing;
        std::size_t devices_left;  // a device whose cooperative level failed is not released
    };
    for (const Case& c : {Case{SoundOperation::create_device, 0}, Case{SoundOperation::cooperative_level, 1}}) {
        SCOPED_TRACE(panelhost::sound_operation_name(c.failing));
        // A new host for each case starts with no devices, so the count at the end belongs to this
        // case alone.
        panelhost::PanelHost fresh;
        panelhost::ServiceHostScope serving(fresh);
        pelmar::sound_enabled = 1;
        fresh.sound_system().fail(c.failing);
        platform::SoundDevice* record = reinterpret_cast<platform::SoundDevice*>(std::uintptr_t{0xBEEF});
        EXPECT_EQ(pelmar::create_sound_device(pelmar::find_simulator_window(), &record), 0);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(pelmar::sound_enabled, 0);
        EXPECT_EQ(fresh.sound_system().device_count(), c.devices_left);
    }
}

// A host is serving here, unlike in the test without one, so the null window is what makes the
// call fail.
TEST_F(SoundPlayerTest, ANullWindowFailsTheCooperativeLevel) {
    platform::SoundDevice* record = nullptr;
    EXPECT_EQ(pelmar::create_sound_device(nullptr, &record), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(pelmar::sound_enabled, 0);
}

TEST_F(SoundPlayerTest, DeviceCreationDoesNotConsultTheFlag) {
    pelmar::sound_enabled = 0;
    platform::SoundDevice* record = nullptr;
    EXPECT_EQ(pelmar::create_sound_device(pelmar::find_simulator_window(), &record), 1);
    EXPECT_NE(record, nullptr);
    // Success does not turn the flag back on: once cleared, it stays 0 until something else sets
    // it.
    EXPECT_EQ(pelmar::sound_enabled, 0);
}

TEST_F(SoundPlayerTest, LoadingCopiesTheSamplesIntoABufferOfExactlyTheirSize) {
    platform::SoundDevice* dev = device();
    platform::SoundBuffer* buffer = stale;
    // device() has already recorded its own calls; dropping them makes the list below hold the
    // load's steps alone and puts the buffer creation at index 0.
    sound().clear_calls();
    EXPECT_EQ(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), samples.size());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(operations(), (std::vector<SoundOperation>{SoundOperation::create_buffer, SoundOperation::lock,
                                                         SoundOperation::unlock, SoundOperation::set_position}));
    // The buffer is labelled with the resource id, which is how a played sound is later traced
    // back to its wave.
    EXPECT_EQ(sound().calls()[0].label, 10u);
    EXPECT_EQ(sound().calls()[0].argument, static_cast<std::int64_t>(samples.size()));
    EXPECT_EQ(sound().calls()[3].argument, 0);  // play position 0

    const auto info = sound().buffer_info(buffer);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->capabilities, 0x80E0u);
    EXPECT_EQ(info->format.samples_per_second, 11025u);
    EXPECT_EQ(info->format.bits_per_sample, 8);
    EXPECT_EQ(info->format.channels, 1);
    // The lock was matched by its unlock, so the samples have been handed back to the buffer.
    EXPECT_FALSE(info->locked);
    EXPECT_EQ(info->bytes, samples);
    EXPECT_EQ(pelmar::sound_enabled, 1);
}

TEST_F(SoundPlayerTest, WellFormedVariationsLoad) {
    // The chunk takes 14 bytes, not 13. A reader that skipped only header and payload would land
    // on the pad byte and miss the format chunk behind it.
    const Bytes odd_list = {'I', 'N', 'F', 'O', 'a'};  // odd size: a pad byte follows
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"a chunk of odd size before the format",
         riff("WAVE", {chunk("LIST", odd_list), chunk("fmt ", format_block(1, 1, 11025, 8)), chunk("data", samples)})},
        {"an extended format block",
         riff("WAVE", {chunk("fmt ", [] {
                           Bytes b = format_block(1, 1, 11025, 8);
                           // Two more bytes, a zero extension size, make the block 18 bytes long,
                           // so the loader must accept more than the basic 16.
                           put16(b, 0);
                           return b;
                       }()),
                       chunk("data", samples)})},
        {"a chunk between format and data",
         riff("WAVE", {chunk("fmt ", format_block(1, 1, 11025, 8)), chunk("fact", Bytes(4, 1)), chunk("data", samples)})},
        {"trailing bytes after the RIFF chunk", [] {
             Bytes b = good_wave();
             // The RIFF size still says 1036, so the chunk ends at byte 1044 of 1053 and the nine
             // extra bytes lie outside it.
             b.insert(b.end(), 9, 0xEE);
             return b;
         }()},
    };
    std::uint32_t id = 500;
    // Ids run from 500 in the order of the table. The loop that loads them counts the same way, so
    // the two must stay in step.
    for (const Case& c : cases) resources.add(id++, "WAVE", c.file);
    platform::SoundDevice* dev = device();
    id = 500;
    for (const Case& c : cases) {
        platform::SoundBuffer* buffer = nullptr;
        EXPECT_EQ(pelmar::load_wave_resource(&dev, &buffer, id, resources.handle()), samples.size()) << c.what;
        ASSERT_NE(buffer, nullptr) << c.what;
        EXPECT_EQ(sound().buffer_info(buffer)->bytes, samples) << c.what;
        ++id;
    }
    EXPECT_EQ(pelmar::sound_enabled, 1);
}

TEST_F(SoundPlayerTest, MalformedFilesFailTheLoadCleanly) {
    const Bytes format = format_block(1, 1, 11025, 8);
    // Takes the file by value and overwrites the four size bytes after the "RIFF" id, leaving the
    // caller's copy alone. The file must have at least 8 bytes.
    auto with_riff_size = [](Bytes file, std::uint32_t size) {
        std::memcpy(file.data() + 4, &size, 4);  // little-endian host
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    // This is 1036. Claiming 2 more puts the end at 1046 in a file of 1044 bytes. Claiming
    // 0xFFFFFFFF tests the arithmetic too: with 8 added in 32 bits it wraps round to 7, which
    // would look like a chunk that fits.
    const std::uint32_t true_riff_size = static_cast<std::uint32_t>(good_wave().size() - 8);
    // Each entry departs from a loadable file in one respect, so a failure points at one rule. In
    // the 4 GiB data case the samples start at byte 44, and 44 + 0xFFFFFFF0 wraps to 28 in 32
    // bits, so a check on the wrapped sum would pass.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than a chunk header", {'R', 'I', 'F', 'F', 4, 0}},
        {"RIFF without a form type", chunk("RIFF", {'W', 'A'})},
        {"RIFF chunk longer than its file", with_riff_size(good_wave(), true_riff_size + 2)},
        {"RIFF chunk claiming 4 GiB", with_riff_size(good_wave(), 0xFFFFFFFF)},
        {"not a RIFF file", [] {
             Bytes b = good_wave();
             b[0] = 'X';
             return b;
         }()},
        {"form is not WAVE", riff("AVI ", {chunk("fmt ", format), chunk("data", samples)})},
        {"no format chunk", riff("WAVE", {chunk("data", samples)})},
        {"format block too short", riff("WAVE", {chunk("fmt ", Bytes(format.begin(), format.begin() + 14)),
                                                 chunk("data", samples)})},
        {"floating-point samples", riff("WAVE", {chunk("fmt ", format_block(3, 1, 11025, 32)), chunk("data", samples)})},
        {"extensible format", riff("WAVE", {chunk("fmt ", format_block(0xFFFE, 1, 11025, 16)), chunk("data", samples)})},
        {"no data chunk", riff("WAVE", {chunk("fmt ", format)})},
        {"data before the format", riff("WAVE", {chunk("data", samples), chunk("fmt ", format)})},
        {"data chunk longer than its file",
         riff("WAVE", {chunk("fmt ", format), chunk("data", samples, static_cast<std::uint32_t>(samples.size() + 1))})},
        {"data chunk claiming 4 GiB", riff("WAVE", {chunk("fmt ", format), chunk("data", samples, 0xFFFFFFF0)})},
        {"format chunk longer than the RIFF chunk", riff("WAVE", {chunk("fmt ", format, 4096)})},
        {"data chunk header cut short", [&] {
             Bytes b = riff("WAVE", {chunk("fmt ", format)});
             const Bytes partial = {'d', 'a', 't', 'a', 0x10};
             b.insert(b.end(), partial.begin(), partial.end());
             // The RIFF size is raised to 33 to take in the five bytes of the cut header, for a
             // file of 41 bytes. Without this they would be trailing bytes outside the RIFF chunk,
             // and the case would only repeat the one with no data chunk.
             const auto size = static_cast<std::uint32_t>(b.size() - 8);
             std::memcpy(b.data() + 4, &size, 4);
             return b;
         }()},
        {"no samples", riff("WAVE", {chunk("fmt ", format), chunk("data", {})})},
        {"mono block size that does not match", riff("WAVE", {chunk("fmt ", [] {
                                                                  Bytes b = format_block(1, 1, 11025, 16);
                                                                  // This is the low byte of the block align, which
                                                                  // should be 2 for one channel of 16 bits.
                                                                  b[12] = 3;  // block align
                                                                  return b;
                                                              }()),
                                                              chunk("data", samples)})},
    };
    std::uint32_t id = 700;
    for (const Case& c : cases) resources.add(id++, "WAVE", c.file);
    id = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preceding case left the flag at 0. A load made while silent also returns 0 but
        // leaves the record untouched, so without this line the null check below would fail.
        pelmar::sound_enabled = 1;
        platform::SoundDevice* dev = device();
        platform::SoundBuffer* buffer = stale;
        EXPECT_EQ(pelmar::load_wave_resource(&dev, &buffer, id++, resources.handle()), 0u);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(pelmar::sound_enabled, 0);
    }
    // Counted over the whole table: none of the failed loads left a buffer behind.
    EXPECT_EQ(sound().buffer_count(), 0u);
}

// Every cut of a good file short of its end is a truncated file.
TEST_F(SoundPlayerTest, EveryTruncationFailsWithoutReadingPastTheResource) {
    const Bytes whole = good_wave();
    // The lengths run from 0 to 1043. The size field keeps saying 1036, so a cut that still holds
    // it claims more bytes than the resource has, wherever the cut falls.
    for (std::size_t length = 0; length < whole.size(); ++length)
        resources.add(static_cast<std::uint32_t>(10000 + length), "WAVE", Bytes(whole.begin(), whole.begin() + length));
    platform::SoundDevice* dev = device();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Needed on each pass, since the expected failure clears the flag and a silent load would
        // return 0 without looking at the file.
        pelmar::sound_enabled = 1;
        platform::SoundBuffer* buffer = nullptr;
        ASSERT_EQ(pelmar::load_wave_resource(&dev, &buffer, static_cast<std::uint32_t>(10000 + length),
                                             resources.handle()),
                  0u)
            << length;
        EXPECT_EQ(pelmar::sound_enabled, 0);
    }
}

// The module's own WAVE resources, found through the handle the host passes
// with service message 2, each load into a buffer of its format holding its
// samples.
TEST(ModuleWaves, EachLoadsWithItsFormatAndSize) {
    struct Case {
        std::uint32_t id;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint32_t fewest_bytes;
        std::uint32_t most_bytes;
    };
    // Equal bounds pin the size exactly, as for ids 10 and 20; the remaining ids share one range.
    // sound_resources_test.cpp holds the same ids and limits, so a change to a wave has to be made
    // in both tables.
    std::vector<Case> cases = {{10, 22050, 16, 3828, 3828}, {20, 22050, 8, 10304, 10304}};
    for (std::uint32_t id : {1340u, 1350u, 1360u, 1370u, 1380u, 1400u, 1410u, 1420u, 1430u, 1440u, 1450u, 1460u,
                             1470u})
        cases.push_back({id, 11025, 8, 3273, 11322});

    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    panelhost::PanelHost host(options);
    const std::uintptr_t handle = host.load_module("Pelmar_Instr").resource_handle();
    panelhost::ServiceHostScope serving(host);
    pelmar::sound_enabled = 1;
    platform::SoundDevice* device = nullptr;
    ASSERT_EQ(pelmar::create_sound_device(pelmar::find_simulator_window(), &device), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE("WAVE " + std::to_string(c.id));
        platform::SoundBuffer* buffer = nullptr;
        const std::uint32_t size = pelmar::load_wave_resource(&device, &buffer, c.id, handle);
        EXPECT_GE(size, c.fewest_bytes);
        EXPECT_LE(size, c.most_bytes);
        const auto info = host.sound_system().buffer_info(buffer);
        // Must hold before info is read. It also ends the test at the first bad wave, because a
        // failed load clears the flag and later loads would fail with it.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->bytes.size(), size);
        EXPECT_EQ(info->format.channels, 1);
        EXPECT_EQ(info->format.samples_per_second, c.rate);
        EXPECT_EQ(info->format.bits_per_sample, c.bits);
        // Sample data, not the silence a fresh buffer holds.
        const unsigned char silence = c.bits == 8 ? 0x80 : 0x00;
        // Silence is the midpoint of the sample range: 0x80 for unsigned 8-bit samples, 0 for
        // signed 16-bit ones. One differing byte is enough to show that samples were copied.
        EXPECT_TRUE(std::any_of(info->bytes.begin(), info->bytes.end(), [&](unsigned char b) { return b != silence; }));
        pelmar::release_sound_buffer(&buffer);
    }
    EXPECT_EQ(pelmar::sound_enabled, 1);
    pelmar::release_sound_device(&device);
}

TEST_F(SoundPlayerTest, AMissingResourceFailsTheLoad) {
    // The bytes are a valid wave, so a load that matched on the id alone would succeed.
    resources.add(30, "BITMAP", good_wave());  // the id exists, but not as a WAVE
    struct Case {
        const char* what;
        std::uint32_t id;
        std::uintptr_t handle;
    };
    // Its address is a nonzero handle to live memory, so it has to be turned down for some reason
    // other than being null.
    int not_a_directory = 0;
    const Case cases[] = {
        {"unknown id", 11, resources.handle()},
        {"id of another type", 30, resources.handle()},
        {"no module handle", 10, 0},
        {"a handle that is no resource directory", 10, reinterpret_cast<std::uintptr_t>(&not_a_directory)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pelmar::sound_enabled = 1;
        platform::SoundDevice* dev = device();
        platform::SoundBuffer* buffer = stale;
        EXPECT_EQ(pelmar::load_wave_resource(&dev, &buffer, c.id, c.handle), 0u);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(pelmar::sound_enabled, 0);
    }
}

TEST_F(SoundPlayerTest, AFailingLoadStepClearsTheFlagAndTheBufferRecord) {
    for (SoundOperation failing : {SoundOperation::create_buffer, SoundOperation::lock, SoundOperation::unlock,
                                   SoundOperation::set_position}) {
        SCOPED_TRACE(panelhost::sound_operation_name(failing));
        pelmar::sound_enabled = 1;
        // None of the operations in this list is used to make a device, so device() still succeeds
        // and the failure falls inside the load.
        sound().fail(failing);
        platform::SoundDevice* dev = device();
        platform::SoundBuffer* buffer = stale;
        EXPECT_EQ(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), 0u);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(pelmar::sound_enabled, 0);
        // Lifted again so that the next pass has a single broken step.
        sound().fail(failing, false);
    }
}

TEST_F(SoundPlayerTest, WhileSilentNothingReachesTheSoundSystem) {
    platform::SoundDevice* dev = device();
    platform::SoundBuffer* buffer = nullptr;
    ASSERT_NE(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), 0u);
    // Cleared only after a real load, so that buffer and device are live objects and a call that
    // ignored the flag would show up in the record.
    pelmar::sound_enabled = 0;
    sound().clear_calls();

    platform::SoundBuffer* untouched = stale;
    EXPECT_EQ(pelmar::load_wave_resource(&dev, &untouched, 10, resources.handle()), 0u);
    EXPECT_EQ(untouched, stale);  // returns before touching the record
    EXPECT_EQ(pelmar::play_sound(&buffer, 0), 0);
    EXPECT_EQ(pelmar::sound_is_playing(&buffer), 0);
    EXPECT_EQ(pelmar::set_sound_volume(&buffer, -500), 0);
    // Release leaves the objects in place.
    platform::SoundBuffer* kept_buffer = buffer;
    platform::SoundDevice* kept_device = dev;
    // With the flag at 0 a release does nothing at all: the record keeps its pointer and the
    // object lives on. Code that must free sounds has to do so while the flag is still 1.
    pelmar::release_sound_buffer(&buffer);
    pelmar::release_sound_device(&dev);
    EXPECT_EQ(buffer, kept_buffer);
    EXPECT_EQ(dev, kept_device);
    EXPECT_TRUE(sound().buffer_info(buffer).has_value());
    EXPECT_TRUE(sound().has_device(dev));
    EXPECT_TRUE(sound().calls().empty());
    EXPECT_TRUE(host.sounds().empty());
}

TEST_F(SoundPlayerTest, PlayStatusAndVolume) {
    platform::SoundDevice* dev = device();
    platform::SoundBuffer* buffer = nullptr;
    ASSERT_NE(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), 0u);
    EXPECT_EQ(pelmar::set_sound_volume(&buffer, -500), 1);
    EXPECT_EQ(sound().buffer_info(buffer)->volume, -500);
    EXPECT_EQ(pelmar::sound_is_playing(&buffer), 0);
    EXPECT_EQ(pelmar::play_sound(&buffer, 0), 1);
    EXPECT_EQ(pelmar::sound_is_playing(&buffer), 1);
    ASSERT_EQ(host.sounds().size(), 1u);
    EXPECT_EQ(host.sounds()[0].wave_id, 10u);
    EXPECT_EQ(host.sounds()[0].frame, host.frame());
    // 1000 bytes at 11025 per second last 1.6 frames.
    host.run_frames(2);
    EXPECT_EQ(pelmar::sound_is_playing(&buffer), 0);
    // A status of 0 can mean finished or failed. The flag tells them apart: it is still 1 here,
    // while a failed query clears it.
    EXPECT_EQ(pelmar::sound_enabled, 1);
}

TEST_F(SoundPlayerTest, AFailingPlayStatusOrVolumeSilencesAndForgetsTheBuffer) {
    struct Case {
        SoundOperation failing;
        int (*call)(platform::SoundBuffer**);
    };
    const Case cases[] = {
        {SoundOperation::play, [](platform::SoundBuffer** b) { return pelmar::play_sound(b, 0); }},
        {SoundOperation::status, [](platform::SoundBuffer** b) { return pelmar::sound_is_playing(b); }},
        {SoundOperation::volume, [](platform::SoundBuffer** b) { return pelmar::set_sound_volume(b, -500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(panelhost::sound_operation_name(c.failing));
        pelmar::sound_enabled = 1;
        platform::SoundDevice* dev = device();
        platform::SoundBuffer* buffer = nullptr;
        ASSERT_NE(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), 0u);
        // With the sound running, a working status query would answer 1, so the 0 expected below
        // can only come from the failure.
        if (c.failing == SoundOperation::status) {
            ASSERT_EQ(pelmar::play_sound(&buffer, 0), 1);
        }
        sound().fail(c.failing);
        EXPECT_EQ(c.call(&buffer), 0);
        // The caller's record is nulled although the load had succeeded, so a caller must not
        // expect to retry with the same buffer.
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(pelmar::sound_enabled, 0);
        sound().fail(c.failing, false);
    }
}

TEST_F(SoundPlayerTest, ReleaseFreesTheObjectsAndClearsTheRecords) {
    platform::SoundDevice* dev = device();
    platform::SoundBuffer* buffer = nullptr;
    ASSERT_NE(pelmar::load_wave_resource(&dev, &buffer, 10, resources.handle()), 0u);
    pelmar::release_sound_buffer(&buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(sound().buffer_count(), 0u);
    pelmar::release_sound_device(&dev);
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(sound().device_count(), 0u);
    // Empty records: nothing to do.
    sound().clear_calls();
    // A null record makes no call and does not count as a failure, so releasing twice is harmless.
    pelmar::release_sound_buffer(&buffer);
    pelmar::release_sound_device(&dev);
    EXPECT_TRUE(sound().calls().empty());
    EXPECT_EQ(pelmar::sound_enabled, 1);
}

TEST_F(SoundPlayerTest, SlotInstallsClicksAndReleases) {
    pelmar::SoundSlot slot;
    // One call does the whole chain of window, device and load and leaves the results in the slot.
    // The fixture serves a single wave, id 10, so the size check also shows that click_wave is
    // that id.
    pelmar::sound_slot_install(slot, pelmar::click_wave, resources.handle());
    EXPECT_EQ(slot.module_handle, resources.handle());
    EXPECT_EQ(slot.window, host.platform().main_window());
    EXPECT_TRUE(sound().has_device(slot.device));
    EXPECT_EQ(slot.loaded_size, samples.size());
    ASSERT_NE(slot.buffer, nullptr);

    pelmar::sound_slot_click(slot);
    ASSERT_EQ(host.sounds().size(), 1u);
    EXPECT_EQ(host.sounds()[0].wave_id, pelmar::click_wave);

    // The slot owns both objects, and this one call frees the buffer and the device.
    pelmar::sound_slot_release(slot);
    EXPECT_EQ(slot.buffer, nullptr);
    EXPECT_EQ(slot.device, nullptr);
    EXPECT_EQ(sound().buffer_count(), 0u);
    EXPECT_EQ(sound().device_count(), 0u);
}

TEST_F(SoundPlayerTest, AClickBeforeAnyLoadDoesNothingAndDoesNotFail) {
    pelmar::SoundSlot slot;
    pelmar::sound_slot_click(slot);
    // A default slot has no buffer. Clicking it is a quiet no-op, unlike a failing play, which
    // would clear the flag and mute the other sounds.
    EXPECT_EQ(pelmar::sound_enabled, 1);
    EXPECT_TRUE(host.sounds().empty());
    EXPECT_TRUE(sound().calls().empty());
}

TEST_F(SoundPlayerTest, AMissingWaveInOneSlotSilencesEverySlot) {
    pelmar::SoundSlot working;
    pelmar::SoundSlot broken;
    pelmar::sound_slot_install(working, pelmar::click_wave, resources.handle());
    ASSERT_NE(working.buffer, nullptr);
    // No resource has id 99, so the device is made but the load fails and clears the flag.
    pelmar::sound_slot_install(broken, 99, resources.handle());
    EXPECT_EQ(broken.buffer, nullptr);
    EXPECT_EQ(broken.loaded_size, 0u);
    EXPECT_EQ(pelmar::sound_enabled, 0);

    sound().clear_calls();
    // This slot still holds its loaded buffer, yet its click makes no call, because the flag is
    // shared by the slots and not kept in each.
    pelmar::sound_slot_click(working);
    pelmar::sound_slot_click(broken);
    EXPECT_TRUE(host.sounds().empty());
    EXPECT_TRUE(sound().calls().empty());
}

}  // namespace
