// Two placements of one gauge: removing one leaves the other exactly as a
// lone placement of it would be, for every gauge of every module.
#include <gtest/gtest.h>

#include <set>

#include <sstream>

#include "panelhost/bench/dump.h"
#include "panelhost/bench/script.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"
#include "robustness/tests/module_files.h"

namespace {

using panelhost::PanelHost;

panelhost::HostOptions quiet_host() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

std::vector<std::string> gauge_names(const std::string& module) {
    PanelHost host(quiet_host());
    std::vector<std::string> names;
    for (const host::GaugeHeader* gauge : host.load_module(module).gauges())
        if (gauge->name != nullptr) names.emplace_back(gauge->name);
    return names;
}

// What a placement shows and offers, and which named variables stand.
struct Seen {
    nlohmann::ordered_json gauge;
    std::set<std::string> named;
};

Seen look(PanelHost& host, panelhost::GaugeInstance& instance) {
    nlohmann::ordered_json dump = panelhost::dump_instance(host, instance);
    dump.erase("instance");
    std::set<std::string> named;
    for (const auto& [name, variable] : host.variables().named()) named.insert(name);
    return {dump, named};
}

// A lone placement running two frames.
Seen alone(const std::string& module_gauge) {
    PanelHost host(quiet_host());
    auto& lone = host.place(module_gauge, {}, "", "a");
    host.run_frames(2);
    return look(host, lone);
}

// The same, with a sibling placed beside it that goes before the last frame.
Seen after_sibling_removed(const std::string& module_gauge, bool sibling_runs) {
    PanelHost host(quiet_host());
    auto& kept = host.place(module_gauge, {}, "", "a");
    auto& sibling = host.place(module_gauge, {}, "", "b");
    if (sibling_runs) {
        host.run_frames(1);
    } else {
        host.remove(sibling);
        host.run_frames(1);
    }
    if (sibling_runs) host.remove(sibling);
    host.run_frames(1);
    return look(host, kept);
}

// Gauges whose module-wide state advances once per placement by design: the
// throttle quadrant's levers take one smoothing step per element call, so
// two placements running a frame together step it twice.
const std::set<std::string> stepped_per_placement = {"Orlen.TavishB!throttle.levers"};

TEST(SiblingPlacement, RemovingOnePlacementLeavesTheOtherAsALonePlacementWouldBe) {
    std::size_t checked = 0;
    for (const std::string& module : robustness::module_names()) {
        for (const std::string& gauge : gauge_names(module)) {
            const std::string module_gauge = module + "!" + gauge;
            if (stepped_per_placement.count(module_gauge) != 0) continue;
            SCOPED_TRACE(module_gauge);
            const Seen lone = alone(module_gauge);
            for (bool sibling_runs : {false, true}) {
                SCOPED_TRACE(sibling_runs ? "the sibling ran a frame" : "the sibling went before any frame");
                const Seen kept = after_sibling_removed(module_gauge, sibling_runs);
                EXPECT_EQ(kept.gauge.dump(), lone.gauge.dump());
                EXPECT_EQ(kept.named, lone.named);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

// The case first seen: the EHSI's texts, parameter text and navigation
// switch survive the removal of a second EHSI.
TEST(SiblingPlacement, TheEhsiKeepsItsTextsAndItsNavigationSwitch) {
    PanelHost host(quiet_host());
    auto& first = host.place("EHSI!Solvane EHSI", {}, "first", "e1");
    auto& second = host.place("EHSI!Solvane EHSI", {}, "second", "e2");
    host.run_frames(1);
    host.remove(second);
    host.run_frames(1);
    std::size_t texts = 0;
    for (const auto& state : first.states())
        if (state.kind == host::ElementKind::string) texts += state.text.empty() ? 0 : 1;
    EXPECT_EQ(texts, 13u);
    ASSERT_NE(first.header().parameters, nullptr);
    EXPECT_STREQ(first.header().parameters, "first");
    EXPECT_TRUE(host.variables().find_named("FSNAV_ON").has_value());
    host.remove(first);
    EXPECT_FALSE(host.variables().find_named("FSNAV_ON").has_value());
}

// The same through the bench, as it was first met.
TEST(SiblingPlacement, TheEhsiScriptAsFirstMet) {
    PanelHost host(quiet_host());
    std::ostringstream out;
    panelhost::ScriptRunner runner(host, out);
    std::istringstream script(
        "place e1 \"EHSI!Solvane EHSI\"\nplace e2 \"EHSI!Solvane EHSI\"\nframe\nremove e2\nframe\n"
        "dump e1\nnamed FSNAV_ON 1\n");
    ASSERT_NO_THROW(runner.run(script, "ehsi.bench"));
    const auto dump = nlohmann::json::parse(out.str());
    std::size_t texts = 0;
    for (const auto& element : dump["gauges"][0]["elements"])
        if (element["kind"] == "string" && element["text"].is_string() && !element["text"].get<std::string>().empty())
            ++texts;
    EXPECT_EQ(texts, 13u);
}

}  // namespace

// Gauges that sound keep their sound device and buffers module-wide: two
// placements (callouts switched on), removed in either order, leave no
// device or buffer behind, so panels that come and go do not pile them up.
TEST(SiblingPlacement, NoSoundDeviceOrBufferOutlivesThePlacements) {
    PanelHost host(quiet_host());
    const std::size_t devices = host.sound_system().device_count();
    const std::size_t buffers = host.sound_system().buffer_count();
    std::size_t sounding = 0;
    for (const std::string& module : robustness::module_names()) {
        for (const std::string& gauge : gauge_names(module)) {
            const std::string module_gauge = module + "!" + gauge;
            SCOPED_TRACE(module_gauge);
            for (bool first_goes_first : {true, false}) {
                auto& first = host.place(module_gauge, {}, "s1", "a");
                auto& second = host.place(module_gauge, {}, "s1", "b");
                host.run_frames(1);
                if (host.sound_system().buffer_count() > buffers) ++sounding;
                host.remove(first_goes_first ? first : second);
                host.remove(first_goes_first ? second : first);
                EXPECT_EQ(host.sound_system().device_count(), devices);
                EXPECT_EQ(host.sound_system().buffer_count(), buffers);
            }
        }
    }
    EXPECT_GT(sounding, 0u) << "no gauge made a sound buffer";
}
