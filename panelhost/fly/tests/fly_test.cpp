// Flying a short scenario end to end: the callouts are heard in the order
// the radio heights are crossed, at the ticks they are crossed, and the video
// has the frames, the length and the sound it should.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panelhost/fly/fly.h"

namespace {

namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
        ::pclose(pipe);
    }
    return text;
}

class FlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("fly_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "panel");
        std::ofstream(folder / "panel" / "panel.cfg") << "[Window Titles]\nWindow00=Main\n\n"
                                                        "[Window00]\nsize_mm=200,100\nvisible=1\nident=MAIN_PANEL\n"
                                                        "gauge00=Pelmar_Instr!Radio_Altimeter, 0, 0, 100, 100, s1\n"
                                                        "gauge01=Pelmar_Instr!Radio_Altimeter_Switch, 120, 20, 30, 43\n";
        // Radio height falls at 3,000 ft/min (50 ft a second) from 1,100 ft,
        // crossing 1,000 ft at 2 s, 500 ft at 12 s and 400 ft at 14 s.
        std::ofstream(folder / "descent.scn") << "title descent\nduration 15\n"
                                                "at 0\n  radio_height 1100\n  vertical_speed -3000\n"
                                                "  converter_bus 28\n  decision_height 0\n  123 5\n"
                                                "at 0.5 do click Radio_Altimeter_Switch 16 23\n"
                                                "at 22\n  radio_height 0\n";
        options.scenario = folder / "descent.scn";
        options.panel = folder / "panel";
        options.output = folder / "out";
        options.fps = 6;
        options.scale = 0.5;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    panelhost::FlyOptions options;
    std::ostringstream progress;
};

TEST_F(FlyTest, CalloutsAreHeardInOrderAtTheHeightsCrossed) {
    options.video = false;
    const panelhost::FlySummary summary = panelhost::fly(options, progress);
    EXPECT_DOUBLE_EQ(summary.seconds_flown, 15.0);
    EXPECT_EQ(summary.ticks, 15u * 18 + 1);
    ASSERT_EQ(summary.callouts.size(), 3u);
    const struct {
        const char* words;
        double feet;
    } expected[] = {{"1000", 1000}, {"500", 500}, {"400", 400}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(summary.callouts[i].words, expected[i].words);
        // Heard on the first tick at or below the height (50 ft a second from 1,100 ft at t = 0).
        const double crossed = (1100 - expected[i].feet) / 50.0;
        EXPECT_GE(summary.callouts[i].seconds, crossed - 1e-9) << expected[i].words;
        EXPECT_LE(summary.callouts[i].seconds, crossed + 1.0 / 18 + 1e-9) << expected[i].words;
    }
    EXPECT_EQ(summary.events_per_gauge.count("Radio_Altimeter_Switch"), 0u);  // the switch sends no event
    // Token 123 is read by no gauge of this panel.
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_NE(summary.warnings[0].find("token 123 is set by the scenario but no gauge of the panel reads it"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(summary.day_still));
    EXPECT_TRUE(fs::exists(summary.night_still));
}

TEST_F(FlyTest, TheVideoHasItsFramesLengthAndSound) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const panelhost::FlySummary summary = panelhost::fly(options, progress);
    EXPECT_EQ(summary.video_frames, 15u * 6);  // the video lasts the time flown
    const std::string video = "'" + summary.video.string() + "'";
    const std::string streams =
        output_of("ffprobe -v error -show_entries stream=codec_type,nb_frames -of csv=p=0 " + video);
    EXPECT_NE(streams.find("video," + std::to_string(summary.video_frames)), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    const double seconds = std::atof(output_of("ffprobe -v error -show_entries format=duration -of csv=p=0 " + video).c_str());
    EXPECT_NEAR(seconds, 15.0, 0.3);
}

TEST_F(FlyTest, ABadScenarioLineStopsTheFlightNamingIt) {
    std::ofstream(folder / "descent.scn", std::ios::app) << "at 3 do click No_Such_Gauge 1 1\n";
    options.video = false;
    try {
        panelhost::fly(options, progress);
        FAIL() << "flew a scenario clicking a gauge that is not there";
    } catch (const panelhost::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("descent.scn:12: "), std::string::npos) << error.what();
    }
}

}  // namespace
