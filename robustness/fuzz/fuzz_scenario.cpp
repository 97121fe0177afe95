// Scenario files: any bytes read as a scenario. A bad line must stop with a
// message naming the line; a scenario that reads is played as the flight
// does, but only at the times it names (its keyframes and actions, between
// them and its end, at most 64 times): the tracks onto the tokens, its key
// events and bench lines (frames capped, no pictures), one frame at each.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "panelhost/bench/script.h"
#include "panelhost/core/parse.h"
#include "panelhost/sim/scenario.h"
#include "robustness/fuzz/fuzz_host.h"

namespace {

constexpr std::size_t most_times = 64;

// The times to play at: 0, the keyframes and actions, halfway between
// neighbours, and the end.
std::vector<double> times_of(const panelhost::Scenario& scenario) {
    std::vector<double> named{0.0, scenario.duration};
    for (const auto& [token, track] : scenario.tracks)
        for (const panelhost::Keypoint& point : track.points) named.push_back(point.time);
    for (const panelhost::ScenarioAction& action : scenario.actions) named.push_back(action.time);
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::vector<double> times;
    for (std::size_t i = 0; i < named.size() && times.size() < most_times; ++i) {
        if (i > 0) times.push_back((named[i - 1] + named[i]) / 2);
        times.push_back(named[i]);
    }
    return times;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    panelhost::PanelHost& host = robustness::fuzz_host();
    static robustness::HostBaseline baseline(host);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    panelhost::Scenario scenario;
    try {
        scenario = panelhost::parse_scenario(in, "fuzz.scn");
    } catch (const panelhost::HostError& error) {
        if (std::string(error.what()).rfind("fuzz.scn:", 0) != 0) std::abort();  // names the file
        return 0;
    }
    if (!std::isfinite(scenario.duration) || scenario.duration < 0) std::abort();
    if (!std::is_sorted(scenario.actions.begin(), scenario.actions.end(),
                        [](const auto& a, const auto& b) { return a.time < b.time; }))
        std::abort();

    std::ostringstream out;
    panelhost::ScriptRunner bench(host, out);
    robustness::add_fuzz_bench_commands(bench, host);
    panelhost::ScenarioPlayer player(scenario);
    std::size_t next_action = 0;
    try {
        for (const double t : times_of(scenario)) {
            host.variables().set(panelhost::tick_count_token, std::fmod(std::floor(t * panelhost::ticks_per_second), 65536.0));
            host.variables().set(panelhost::elapsed_seconds_token, t);
            player.apply(t, host.variables());
            for (; next_action < scenario.actions.size() && scenario.actions[next_action].time <= t; ++next_action) {
                const panelhost::ScenarioAction& action = scenario.actions[next_action];
                if (action.kind == panelhost::ScenarioAction::Kind::key)
                    host.send_key_event(action.event, action.value);
                else
                    bench.run_line(action.line);
            }
            host.run_frames(1);
        }
    } catch (const panelhost::HostError&) {
        // A bench line that fails stops the flight with a message: fine.
    }
    baseline.restore();
    return 0;
}
