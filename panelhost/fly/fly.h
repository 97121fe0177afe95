// Flying a scenario through a panel: the panel placed in a host with the
// aircraft model on, the scenario's values and actions applied tick by tick
// (18 a second), every video frame rendered and piped to ffmpeg, the cockpit
// sound taped and muxed in, a day and a night still, and a summary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"

namespace panelhost {

struct FlyOptions {
    std::filesystem::path scenario;
    std::filesystem::path panel;        // panel.cfg or its folder
    std::filesystem::path output;       // folder for the video, stills, sound, dumps
    std::filesystem::path module_dir;   // empty: the host's default
    double scale = 1.0;                 // pixels per panel design unit
    double fps = 18.0;                  // video frames per second
    bool night = false;                 // the video at night (both stills are made anyway)
    bool video = true;                  // false: no ffmpeg, stills and summary only
    bool progress = false;              // a progress line on the error stream
};

// A sound the panel played that a pilot hears as a spoken callout.
struct Callout {
    std::string words;   // "1000", "minimums", ...
    double seconds = 0;  // scenario time it began
    std::uint32_t wave = 0;
};

struct FlySummary {
    double seconds_flown = 0;
    std::uint64_t ticks = 0;
    std::uint64_t video_frames = 0;
    std::map<std::string, std::uint64_t> events_per_gauge;  // "(scenario)" for scripted key events
    std::vector<Callout> callouts;
    std::vector<std::string> warnings;
    std::filesystem::path video, sound, day_still, night_still, dumps;
};

// The words a callout WAVE speaks, or empty when the WAVE is no callout.
std::string callout_words(std::uint32_t wave);

// Flies it. Throws HostError for a bad scenario, panel or output folder, or
// when ffmpeg is wanted and fails.
FlySummary fly(const FlyOptions& options, std::ostream& progress);

// The one-screen summary.
void print_summary(const FlySummary& summary, std::ostream& out);

}  // namespace panelhost
