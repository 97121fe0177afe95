// Click sounds of real gauges through the panel host: what is recorded, what
// the sound system is asked, and that switches act whether or not sound works.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sstream>

#include <nlohmann/json.hpp>

#include "panelhost/core/platform_services.h"
#include "panelhost/bench/script.h"
#include "panelhost/sound/sound_outputs.h"
#include "panelhost/testing/gauge_test.h"

namespace {

using panelhost::GaugeInstance;
using panelhost::SoundBackend;
using panelhost::SoundOperation;
using panelhost::testing::GaugeTest;

constexpr const char* radio_switch_gauge = "Pelmar_Instr!Radio_Altimeter_Switch";
constexpr std::size_t switch_lever = 1;  // the icon: 1 on, 0 off
constexpr std::uint32_t click_wave = 10;

const std::filesystem::path click_file =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "art" / "sounds" /
    "wave_0010_click.wav";

class SoundClicksTest : public GaugeTest {
protected:
    void use(SoundBackend backend, const std::string& program = "FS9", std::filesystem::path tape = {}) {
        panelhost::HostOptions o = options();
        o.sound = backend;
        o.program_name = program;
        if (!tape.empty()) o.sound_tape = tape;
        reset_host(o);
    }
    double lever(GaugeInstance& gauge) {
        frames();
        return gauge.state(switch_lever).values.at(0);
    }
    void flip(GaugeInstance& gauge) { click(gauge, 16, 23); }
    panelhost::SoundSystem& sound() { return host().sound_system(); }
};

TEST_F(SoundClicksTest, AClickIsRecordedWithItsGaugeWaveAndFrame) {
    auto& radio_switch = place(radio_switch_gauge);
    frames(5);
    flip(radio_switch);
    ASSERT_EQ(host().sounds().size(), 1u);
    EXPECT_EQ(host().sounds()[0].gauge, radio_switch.id());
    EXPECT_EQ(host().sounds()[0].wave_id, click_wave);
    EXPECT_EQ(host().sounds()[0].frame, 5u);

    // The buffer holds the click exactly as the module carries it.
    const auto buffers = sound().calls_of(SoundOperation::create_buffer);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].label, click_wave);
    EXPECT_EQ(buffers[0].argument, 3828);
    const auto plays = sound().calls_of(SoundOperation::play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].argument, 0);  // once
}

TEST_F(SoundClicksTest, RemovingTheGaugeReleasesItsSound) {
    auto& radio_switch = place(radio_switch_gauge);
    EXPECT_EQ(sound().device_count(), 1u);
    EXPECT_EQ(sound().buffer_count(), 1u);
    host().remove(radio_switch);
    EXPECT_EQ(sound().device_count(), 0u);
    EXPECT_EQ(sound().buffer_count(), 0u);
}

TEST_F(SoundClicksTest, SwitchesActWhenSoundFailsAtAnyStep) {
    for (SoundOperation failing : {SoundOperation::create_device, SoundOperation::cooperative_level,
                                   SoundOperation::create_buffer, SoundOperation::lock, SoundOperation::play}) {
        SCOPED_TRACE(panelhost::sound_operation_name(failing));
        use(SoundBackend::recording);
        sound().fail(failing);
        auto& radio_switch = place(radio_switch_gauge);
        EXPECT_EQ(lever(radio_switch), 0);
        flip(radio_switch);
        EXPECT_EQ(lever(radio_switch), 1);
        flip(radio_switch);
        EXPECT_EQ(lever(radio_switch), 0);
        EXPECT_TRUE(host().sounds().empty());
        // Once a step failed the module stays silent: at most the failing play was tried.
        EXPECT_LE(sound().calls_of(SoundOperation::play).size(), failing == SoundOperation::play ? 1u : 0u);
    }
}

// A second gauge whose sound cannot be set up silences the first as well.
TEST_F(SoundClicksTest, OneGaugesFailureSilencesEveryGauge) {
    auto& first = place(radio_switch_gauge);
    flip(first);
    frames(3);
    ASSERT_EQ(host().sounds().size(), 1u);
    sound().fail(SoundOperation::create_buffer);
    place("Pelmar_Instr!ILS_TACAN_Switch");
    flip(first);
    EXPECT_EQ(lever(first), 0);  // off again: the click acted
    EXPECT_EQ(host().sounds().size(), 1u);
}

TEST_F(SoundClicksTest, TheHostProgramsKindChoosesTheWindow) {
    struct Case {
        const char* program;
        bool sounds;
    };
    // The host's main window is of class FS98MAIN: a combat simulator's name finds none.
    for (const Case& c : {Case{"FS9", true}, Case{"FS2002", true}, Case{"C:\\FS9\\FS9.EXE", true},
                          Case{"CFS2", false}, Case{"CFS3", false}}) {
        SCOPED_TRACE(c.program);
        use(SoundBackend::recording, c.program);
        auto& radio_switch = place(radio_switch_gauge);
        flip(radio_switch);
        EXPECT_EQ(lever(radio_switch), 1);
        EXPECT_EQ(host().sounds().size(), c.sounds ? 1u : 0u);
    }
}

// The bench reports each sound that starts: the placed instance that played it,
// the WAVE and the frame. A second click while the click still sounds starts
// nothing; each dump reports only what started since the last one.
TEST_F(SoundClicksTest, TheBenchDumpListsTheSoundsStartedSinceTheLastDump) {
    std::ostringstream out;
    panelhost::ScriptRunner runner(host(), out);
    std::istringstream script(
        "place upper Pelmar_Instr!Radio_Altimeter_Switch\n"
        "place lower Pelmar_Instr!Radio_Altimeter_Switch\n"
        "frame 3\n"
        "click upper 16 23\n"
        "click upper 16 23\n"
        "frame 4\n"
        "click lower 16 23\n"
        "dump\n"
        "frame 1\n"
        "dump\n");
    runner.run(script, "sounds.bench");

    std::istringstream lines(out.str());
    std::string first;
    std::string second;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    const auto sounds = nlohmann::json::parse(first)["sounds"];
    ASSERT_EQ(sounds.size(), 2u) << sounds;
    const std::pair<const char*, int> expected[] = {{"upper", 3}, {"lower", 7}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sounds[i]["gauge"], expected[i].first) << sounds[i];
        EXPECT_EQ(sounds[i]["wave"], click_wave) << sounds[i];
        EXPECT_EQ(sounds[i]["frame"], expected[i].second) << sounds[i];
    }
    EXPECT_TRUE(nlohmann::json::parse(second)["sounds"].empty());
}

TEST_F(SoundClicksTest, TheNullBackendRecordsSoundsWithoutALog) {
    use(SoundBackend::null);
    auto& radio_switch = place(radio_switch_gauge);
    flip(radio_switch);
    EXPECT_EQ(host().sounds().size(), 1u);
    EXPECT_TRUE(sound().calls().empty());
}

// The click's samples, as 16-bit values, from the file the module carries.
std::vector<std::int16_t> click_samples() {
    std::ifstream in(click_file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const std::size_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24;
        if (id == "data") {
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST_F(SoundClicksTest, TheTapeHasTheClickAtTheFrameItWasPlayed) {
    const std::filesystem::path tape = std::filesystem::path(::testing::TempDir()) / "clicks_tape.wav";
    use(SoundBackend::tape, "FS9", tape);
    auto& radio_switch = place(radio_switch_gauge);
    frames(30);
    flip(radio_switch);
    ASSERT_EQ(host().sounds().size(), 1u);
    const std::uint64_t played_at = host().sounds()[0].frame;
    frames(10);
    reset_host(options());  // the tape is written when its host ends

    std::ifstream in(tape, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    std::vector<std::int16_t> mixed;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        mixed.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));

    const std::vector<std::int16_t> click = click_samples();
    ASSERT_EQ(click.size(), 1914u);
    const std::size_t start = played_at * panelhost::TapeOutput::samples_per_frame;
    ASSERT_GE(mixed.size(), start + click.size());
    for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(mixed[i], 0) << "before the click, sample " << i;
    // The tape is at the click's own rate: the samples come through unchanged (to rounding).
    for (std::size_t i = 0; i < click.size(); ++i)
        ASSERT_NEAR(mixed[start + i], click[i], 1) << "click sample " << i;
    for (std::size_t i = start + click.size(); i < mixed.size(); ++i) ASSERT_EQ(mixed[i], 0) << i;
    std::filesystem::remove(tape);
}

}  // namespace
