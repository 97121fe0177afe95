// The shipped autopilot climb through the gauge bench with the aircraft
// model: its events and display texts, dump by dump.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "panelhost/bench/script.h"
#include "panelhost/testing/gauge_test.h"

namespace {

struct Dump {
    std::vector<std::string> events;  // "0x10107=0", without the IAS hold's tick
    std::string texts(const std::string& instance) const {
        const auto found = gauge_texts.find(instance);
        return found == gauge_texts.end() ? "(absent)" : found->second;
    }
    std::map<std::string, std::string> gauge_texts;  // the string texts of each instance, joined by '|'
};

// Just enough of the dump lines for this script.
std::vector<Dump> read_dumps(const std::string& output) {
    static const std::regex gauge_start{R"re(\{"instance":"([^"]*)")re"};
    static const std::regex text_field{R"re("text":"([^"]*)")re"};
    static const std::regex key_event{R"re("hex":"(0x[0-9A-F]+)","value":(-?[0-9]+))re"};
    std::vector<Dump> dumps;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        Dump dump;
        const std::size_t events_at = line.find("\"key_events\"");
        const std::string gauges = line.substr(0, events_at);
        const std::string events = events_at == std::string::npos ? "" : line.substr(events_at);
        std::vector<std::pair<std::size_t, std::string>> starts;
        for (auto it = std::sregex_iterator(gauges.begin(), gauges.end(), gauge_start); it != std::sregex_iterator(); ++it)
            starts.emplace_back(it->position(), (*it)[1]);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : gauges.size();
            const std::string chunk = gauges.substr(starts[i].first, end - starts[i].first);
            std::string joined;
            bool first = true;
            for (auto it = std::sregex_iterator(chunk.begin(), chunk.end(), text_field); it != std::sregex_iterator(); ++it) {
                joined += (first ? "" : "|") + (*it)[1].str();
                first = false;
            }
            dump.gauge_texts[starts[i].second] = joined;
        }
        for (auto it = std::sregex_iterator(events.begin(), events.end(), key_event); it != std::sregex_iterator(); ++it)
            if ((*it)[1] != "0x10162") dump.events.push_back((*it)[1].str() + "=" + (*it)[2].str());
        dumps.push_back(dump);
    }
    return dumps;
}

std::vector<std::string> repeated(const std::string& event, int times) { return std::vector<std::string>(times, event); }

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ClimbScriptTest : public panelhost::testing::GaugeTest {};

TEST_F(ClimbScriptTest, ClimbsWithVsThenIasAndCapturesBothAltitudes) {
    std::ifstream script(std::string(AUTOPILOT_SCENARIOS) + "/autopilot_climb.bench");
    ASSERT_TRUE(script) << "scenarios/autopilot_climb.bench";
    std::ostringstream out;
    panelhost::ScriptRunner runner(host(), out);
    runner.run(script, "autopilot_climb.bench");
    const std::vector<Dump> dumps = read_dumps(out.str());
    ASSERT_EQ(dumps.size(), 10u);

    // disp: YD IAS ALT APP NAV HDG AP | heading HDG-label | altsel ALTSEL-label | course CRS-label |
    //       speed IAS-label | vertical speed VS-label.   adi: VS IAS ALT LOC VOR HDG
    const std::string labels_after_course = "|000|CRS      |160|IAS      KT|";
    EXPECT_EQ(dumps[0].texts("adi"), "|||||");
    EXPECT_EQ(dumps[0].texts("disp"), "|||||||090|HDG      |05000|ALTSEL      FT|000|CRS      |160|IAS      KT|    0|VS       FT/MIN");

    EXPECT_EQ(dumps[1].events, joined({{"0x10215=0", "0x1002C=0"}, repeated("0x10157=0", 5), {"0x10106=0"}}));
    EXPECT_EQ(dumps[1].texts("disp"), "YD|||||HDG|AP|095|HDG      |05000|ALTSEL      FT|000|CRS      |160|IAS      KT|    0|VS       FT/MIN");

    EXPECT_EQ(dumps[2].events, repeated("0x10164=0", 20));
    EXPECT_EQ(dumps[2].texts("disp").substr(0, 48), "YD|||||HDG|AP|095|HDG      |07000|ALTSEL      FT");

    EXPECT_EQ(dumps[3].events, joined({{"0x10107=0", "0x1024C=7000"}, repeated("0x10166=0", 15)}));
    EXPECT_EQ(dumps[3].texts("disp"), "YD||ALT|||HDG|AP|095|HDG      |07000|ALTSEL      FT|000|CRS      |160|IAS      KT| 1500|VS       FT/MIN");
    EXPECT_EQ(dumps[3].texts("adi"), "VS|||||HDG");

    // 6000 ft, 6900 ft (the window's edge): still VS; 6900.5 ft: captured.
    EXPECT_EQ(dumps[4].texts("adi"), "VS|||||HDG");
    EXPECT_EQ(dumps[5].texts("adi"), "VS|||||HDG");
    EXPECT_EQ(dumps[6].texts("adi"), "||ALT|||HDG");
    EXPECT_TRUE(dumps[6].events.empty());

    // IAS: the present speed and the new selection, no toggle of the hold.
    ASSERT_GE(dumps[7].events.size(), 2u);
    EXPECT_EQ(dumps[7].events[0], "0x101F5=160");
    EXPECT_EQ(dumps[7].events[1], "0x1024C=8000");
    for (const std::string& event : dumps[7].events) EXPECT_NE(event, "0x10107=0");
    EXPECT_EQ(dumps[7].texts("adi"), "|IAS||||HDG");
    EXPECT_NE(dumps[7].texts("disp").find("|08000|"), std::string::npos);

    // Fast in the climb: the hold raises the vertical speed, never lowers it.
    EXPECT_FALSE(dumps[8].events.empty());
    for (const std::string& event : dumps[8].events) EXPECT_EQ(event, "0x10166=0");
    EXPECT_EQ(dumps[8].texts("adi"), "|IAS||||HDG");

    EXPECT_EQ(dumps[9].texts("adi"), "||ALT|||HDG");
    EXPECT_NE(dumps[9].texts("disp").find(labels_after_course), std::string::npos);
}

}  // namespace
