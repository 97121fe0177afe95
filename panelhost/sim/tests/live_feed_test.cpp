// The live feed: unit conversions, the mapping file, lines in and out, and a
// recorded approach replayed over loopback through the default panel.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panelhost/render/panel_config.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/live_feed.h"
#include "panelhost/sim/scenario.h"

namespace {

namespace fs = std::filesystem;
using panelhost::FeedMapping;
using panelhost::LineResult;
using panelhost::LiveFeed;
using panelhost::Variables;

// Follows simulator data from text to token and back. mapping_of parses a mapping, apply_feed_line
// checks a line against it and sets the tokens, and feed_event_line builds the line that a key
// event sends out. The socket tests put a LiveFeed between a Loopback and a PanelHost. The last
// two tests use the shipped mapping: one checks it against the protocol files and the tokens the
// panel reads, the other runs the same approach by feed and by script and compares the gauges.
const fs::path panels = PANELHOST_PANELS_DIR;
const fs::path shipped_mapping = panels / "default" / "feed" / "panelhost.map";

// A UDP socket on loopback that the test sends from and reads back on.
class Loopback {
public:
    // Port 0 lets the system choose a free port, so tests can run side by side; getsockname then
    // reads the choice back. The socket does not block, so receive() returns at once when nothing
    // has come.
    Loopback() {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Loopback() { ::close(socket_); }
    std::uint16_t port() const { return port_; }
    // Sends the data as one datagram. A failed ASSERT leaves only this function, and the calling
    // test goes on.
    void send(std::uint16_t port, const std::string& data) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ASSERT_EQ(::sendto(socket_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
                  static_cast<ssize_t>(data.size()));
    }
    // What has arrived (loopback delivers as the sender returns), or none.
    std::optional<std::string> receive() const {
        char buffer[4096];
        const ssize_t size = ::recv(socket_, buffer, sizeof buffer, 0);
        // An empty queue gives -1 without a wait; any other socket error also reads as nothing
        // received.
        if (size < 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(size));
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

FeedMapping mapping_of(const std::string& text) {
    std::istringstream in(text);
    // The name given here leads the error texts, as in "test.map:2: token".
    return panelhost::parse_feed_mapping(in, "test.map");
}

// The order of the "in" lines is the order of the fields in a packet: airspeed first, the text
// last. Two of them feed token 354, one for each marker, and two "out" events share one property.
// The two numbers after a conversion are the lowest and highest values accepted.
const char* small_mapping =
    "in /instrumentation/airspeed-indicator/indicated-speed-kt float 61 knots 0 500  # airspeed\n"
    "in /position/altitude-agl-ft float 614 feet_to_metres -100 60000  # radio height\n"
    "in /instrumentation/nav/frequencies/selected-mhz float 24 nav_mhz_bcd  # NAV 1\n"
    "in /instrumentation/marker-beacon/outer bool 354 flag1\n"
    "in /instrumentation/marker-beacon/middle bool 354 flag2\n"
    "in /sim/aircraft-id string 30 text\n"
    "out 0x102C1 /controls/switches/master-bat bool 364 bool  # battery master\n"
    "out 0x1015B /instrumentation/altimeter/setting-hpa float 75 number  # setting up\n"
    "out 0x1015C /instrumentation/altimeter/setting-hpa float 75 number  # setting down\n";

// The BCD forms keep one decimal digit in each four bits. 110.50 drops its leading 1 and keeps
// 1050, so it becomes 0x1050; 118.975 keeps 1897 and loses the 5. With the leading 1 implied, 99
// and 250 do not fit nav_mhz_bcd, and code_bcd refuses 1280 and 8000 for their digit 8.
TEST(LiveFeedConversion, SimulatorUnitsBecomeTokenUnitsAndBack) {
    struct Case {
        const char* conversion;
        double simulator;
        double token;
    } cases[] = {
        {"feet_to_metres", 1000, 304.8},
        {"metres_to_feet", 304.8, 1000},
        {"radians_to_degrees", M_PI, 180},
        {"degrees_to_radians", 90, M_PI / 2},
        {"fpm_to_vertical_speed", -1000, -1300.48},
        {"celsius_to_rankine", 0, 491.67},
        {"fahrenheit_to_rankine", 32, 491.67},
        {"psi_to_psf", 20, 2880},
        {"fraction_to_percent", 0.5, 50},
        {"nav_mhz_bcd", 110.50, 0x1050},
        {"nav_mhz_bcd", 118.975, 0x1897},  // 25 kHz steps end at 10 kHz
        {"adf_khz_bcd", 379, 0x0379},
        {"code_bcd", 1200, 0x1200},
        {"code_bcd", 7700, 0x7700},
        {"bool", 3, 1},
        {"flag3", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        const auto conversion = panelhost::find_conversion(c.conversion);
        ASSERT_TRUE(conversion);
        const auto token = conversion->to_token(c.simulator);
        ASSERT_TRUE(token);
        EXPECT_NEAR(*token, c.token, 1e-6);
        // bool, flag3 and the BCD forms can lose part of a value (bool turns 3 into 1), so the
        // close match on the way back is asked only of the plain scalings.
        if (std::string(c.conversion) != "bool" && std::string(c.conversion) != "flag3" &&
            std::string(c.conversion).find("bcd") == std::string::npos) {
            EXPECT_NEAR(conversion->from_token(c.token), c.simulator, 1e-9);
        }
    }
    // BCD back: what the simulator reads, to its own resolution.
    EXPECT_DOUBLE_EQ(panelhost::find_conversion("nav_mhz_bcd")->from_token(0x1050), 110.50);
    EXPECT_DOUBLE_EQ(panelhost::find_conversion("code_bcd")->from_token(0x7700), 7700);
    // Values a BCD register cannot hold.
    for (const auto& [name, value] : {std::pair{"code_bcd", 1280.0}, {"code_bcd", 8000.0}, {"adf_khz_bcd", 1200.0},
                                      {"nav_mhz_bcd", 99.0}, {"nav_mhz_bcd", 250.0}})
        EXPECT_FALSE(panelhost::find_conversion(name)->to_token(value)) << name << ' ' << value;
    EXPECT_FALSE(panelhost::find_conversion("miles"));
}

TEST(LiveFeedMapping, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"in /a float 61 knots\nin /b float 5000 knots\n", "test.map:2: token"},
        {"in /a float 61 furlongs\n", "test.map:1: conversion"},
        {"in /a double 61 knots\n", "test.map:1: type"},
        {"in a float 61 knots\n", "test.map:1: property"},
        {"in /a float 61 knots 10\n", "test.map:1: in:"},
        {"in /a float 61 knots 10 5\n", "test.map:1: range"},
        {"in /a string 61 knots\n", "test.map:1: conversion"},
        {"in /a float 61 knots\nout 0x12 /b bool 364 bool\n", "test.map:2: event"},
        {"in /a float 61 knots\nout 0x102C1 /b bool 364 bool\nout 0x102C1 /c bool 364 bool\n", "test.map:3: event"},
        {"in /a float 61 knots\nout 0x102C1 /b bool 364 bool\nout 0x102C2 /b float 75 number\n", "test.map:3: out"},
        {"separator .\n", "test.map:1: separator"},
        {"speed /a float 61 knots\n", "test.map:1: 'speed'"},
        {"# nothing\n", "test.map: no 'in' field"},
    };
    for (const Case& c : cases) {
        try {
            mapping_of(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const panelhost::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

TEST(LiveFeedLine, GoodLinesSetTokensAndBadLinesSetNothing) {
    const FeedMapping mapping = mapping_of(small_mapping);
    Variables variables;
    // This line ends in a newline and the next one does not; both are accepted, as are false and 0
    // for a bool.
    ASSERT_EQ(panelhost::apply_feed_line(mapping, "120.5,1000,110.50,false,true,F-ABCD\n", variables),
              LineResult::applied);
    EXPECT_DOUBLE_EQ(variables.get(61), 120.5);
    EXPECT_NEAR(variables.get(614), 304.8, 1e-9);
    EXPECT_DOUBLE_EQ(variables.get(24), 0x1050);
    EXPECT_DOUBLE_EQ(variables.get(354), 2);  // the middle marker
    EXPECT_STREQ(variables.text(30), "F-ABCD");
    ASSERT_EQ(panelhost::apply_feed_line(mapping, "120.5,1000,110.50,0,0,F-ABCD", variables), LineResult::applied);
    EXPECT_DOUBLE_EQ(variables.get(354), 0);  // no marker

    struct Case {
        std::string line;
        LineResult result;
    } cases[] = {
        {"", LineResult::malformed},
        {"\n", LineResult::malformed},
        {std::string("90,1000,110.5,0,0,") + '\x01' + "x", LineResult::malformed},
        {"90,1000,110.5,0,0,x\n90,1000,110.5,0,0,x\n", LineResult::malformed},
        {"90,1000,110.5,0,0", LineResult::wrong_field_count},  // truncated
        {"90,1000,110.5,0,0,x,7", LineResult::wrong_field_count},
        {"fast,1000,110.5,0,0,x", LineResult::not_a_number},
        {"90,,110.5,0,0,x", LineResult::not_a_number},
        {"90,1e999,110.5,0,0,x", LineResult::not_a_number},
        {"nan,1000,110.5,0,0,x", LineResult::not_a_number},
        {"90 kt,1000,110.5,0,0,x", LineResult::not_a_number},
        {"600,1000,110.5,0,0,x", LineResult::out_of_range},
        {"90,1000,99.5,0,0,x", LineResult::out_of_range},
    };
    // The rows share the Variables that the good lines filled. Rows such as "90,,110.5,0,0,x"
    // start with a valid airspeed, so a parser that set tokens before checking the whole line
    // would leave 90 where 120.5 has to stay.
    for (const Case& c : cases) {
        EXPECT_EQ(panelhost::apply_feed_line(mapping, c.line, variables), c.result) << c.line;
        EXPECT_DOUBLE_EQ(variables.get(61), 120.5) << c.line;  // the last good value holds
        EXPECT_STREQ(variables.text(30), "F-ABCD") << c.line;
    }
}

TEST(LiveFeedLine, KeyEventsBecomeLinesOfEveryOutProperty) {
    const FeedMapping mapping = mapping_of(small_mapping);
    Variables variables;
    variables.set(364, 1);
    variables.set(75, 1013.25);
    // The event decides only whether a line goes out. The line holds the current value of each
    // "out" property once, so a battery event and an altimeter event give the same text, and the
    // two altimeter events share one column.
    EXPECT_EQ(panelhost::feed_event_line(mapping, {.id = 0x102C1}, variables), "1,1013.25\n");
    EXPECT_EQ(panelhost::feed_event_line(mapping, {.id = 0x1015C}, variables), "1,1013.25\n");
    EXPECT_FALSE(panelhost::feed_event_line(mapping, {.id = 0x10000}, variables));
}

TEST(LiveFeedSocket, AClickSendsItsLineBackOut) {
    Loopback simulator;
    panelhost::PanelHost host;
    panelhost::attach_aircraft_model(host);
    LiveFeed feed(mapping_of(small_mapping), {.port = 0}, panelhost::FeedAddress{.port = simulator.port()});
    panelhost::attach_live_feed(host, feed);
    host.variables().set(75, 1013);
    auto& gauge = host.place("Pelmar_Instr!Master_Battery_Switch");
    host.run_frames(1);
    host.mouse(gauge, gauge.pixel_size().width / 2, gauge.pixel_size().height / 2, 0x20000000);
    ASSERT_FALSE(host.key_events().empty());
    EXPECT_EQ(host.key_events().back().id, 0x102C1u);
    // The model switched the battery on before the line left.
    EXPECT_EQ(simulator.receive(), "1,1013\n");
    EXPECT_EQ(feed.status().sent, 1u);
    // A second read finds nothing, so one click made one packet.
    EXPECT_FALSE(simulator.receive());
}

TEST(LiveFeedSocket, BadPacketsAStopAndAFloodLeaveThePanelWorking) {
    Loopback simulator;
    panelhost::PanelHost host;
    LiveFeed feed(mapping_of(small_mapping), {.port = 0});
    host.place("Pelmar_Instr!Airspeed");
    // The feed is not attached to this host. The test polls it by hand and passes the time in, so
    // the stale and once-a-second rules are tested without waiting.
    const auto frame = [&](double now) {
        feed.poll(host.variables(), now);
        host.run_frames(1);
    };
    const std::string good = "140,500,110.5,1,0,F-ABCD\n";
    simulator.send(feed.input_port(), good);
    frame(0.0);
    EXPECT_DOUBLE_EQ(host.variables().get(61), 140);
    EXPECT_FALSE(feed.status().stale);
    EXPECT_EQ(feed.report(0.0), "feed: receiving");

    // These all wait for a single poll: two fields instead of six, bytes that are not text,
    // letters in place of numbers, 999 above the limit of 500, and 9000 digits in a row.
    for (const std::string& bad : {std::string("140,500"), std::string("\xff\xfe", 2), std::string("a,b,c,d,e,f"),
                                   std::string("999,500,110.5,1,0,x"), std::string(9000, '7')})
        simulator.send(feed.input_port(), bad);
    frame(0.1);
    EXPECT_DOUBLE_EQ(host.variables().get(61), 140);
    const auto& status = feed.status();
    EXPECT_EQ(status.malformed, 2u);  // binary, and longer than any line
    EXPECT_EQ(status.wrong_field_count, 1u);
    EXPECT_EQ(status.not_a_number, 1u);
    EXPECT_EQ(status.out_of_range, 1u);
    // The first report came at 0.0, so 0.5 is too soon for another, while 1.05 is late enough.
    EXPECT_EQ(feed.report(0.5), "");  // once a second
    EXPECT_EQ(feed.report(1.05), "feed: bad lines in the last second: 2 malformed, 1 with a wrong field count, "
                                 "1 not a number, 1 out of range");

    // The stream stops: stale after a second, the tokens hold.
    frame(1.2);
    // At 1.2 more than a second has passed since both the good line at 0.0 and the bad ones at
    // 0.1.
    EXPECT_TRUE(feed.status().stale);
    EXPECT_DOUBLE_EQ(host.variables().get(61), 140);
    EXPECT_EQ(feed.report(2.1), "feed: no packet for a second, the tokens hold their last values");
    // ... and resumes.
    simulator.send(feed.input_port(), "150,500,110.5,1,0,F-ABCD\n");
    frame(3.0);
    EXPECT_FALSE(feed.status().stale);
    EXPECT_DOUBLE_EQ(host.variables().get(61), 150);

    // A flood: more packets than one poll reads; each poll reads its share
    // without waiting, and the newest good line wins.
    const int flood = 3 * LiveFeed::max_packets_per_poll;
    // Speeds run from 100 to 299, inside the accepted range. Polling after every 64 packets helps
    // to keep the socket's receive buffer from filling; UDP drops what does not fit, and the
    // packet count below would then fall short.
    for (int n = 0; n < flood; ++n) {
        simulator.send(feed.input_port(), std::to_string(100 + n % 200) + ",500,110.5,1,0,x\n");
        if (n % 64 == 63) frame(3.1);
    }
    for (int n = 0; n < 4; ++n) frame(3.2);
    // Seven came before the flood: the first good line, five bad ones and the one that resumed the
    // stream.
    EXPECT_EQ(feed.status().packets, 7u + flood);
    EXPECT_DOUBLE_EQ(host.variables().get(61), 100 + (flood - 1) % 200);
    EXPECT_GT(host.frame(), 0u);
}

TEST(LiveFeedShipped, ProtocolFilesMatchTheMappingAndCoverThePanel) {
    const FeedMapping mapping = panelhost::load_feed_mapping(shipped_mapping);
    // The text must match exactly, so a change to the mapping that alters the output of
    // protocol_xml means both files have to be written again.
    for (const auto& [file, output] : {std::pair{"panelhost-out.xml", true}, {"panelhost-in.xml", false}}) {
        std::ifstream in(panels / "default" / "feed" / file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), panelhost::protocol_xml(mapping, output)) << file << " is out of step with the mapping";
    }
    // Every token the default panel reads is fed, save the host's own clock.
    panelhost::PanelHost host;
    panelhost::Panel panel(host, panelhost::load_panel_config(panels / "default"));
    // The gauges have to run before was_read has anything to show, and only tokens read by then
    // are asked of the mapping.
    host.run_frames(2);
    for (host::TokenId token = 1; token <= panelhost::highest_token; ++token) {
        if (!host.variables().was_read(token) || token == panelhost::tick_count_token ||
            token == panelhost::elapsed_seconds_token)
            continue;
        const bool fed = std::any_of(mapping.in_fields.begin(), mapping.in_fields.end(),
                                     [&](const panelhost::FeedField& field) { return field.token == token; });
        EXPECT_TRUE(fed) << "token " << token << " is read by the default panel but not fed";
    }
}

// A recorded approach, replayed over loopback, drives the default panel as
// the scenario does.
TEST(LiveFeedReplay, ARecordedApproachDrivesThePanelAsTheScenarioDoes) {
    const FeedMapping mapping = panelhost::load_feed_mapping(shipped_mapping);
    const panelhost::Scenario scenario = panelhost::load_scenario(panels.parent_path() / "scenarios" / "ils_approach.scn");
    const double from = 40.0, to = 43.0;  // the glideslope, passing the outer marker
    const std::vector<std::string> stream = panelhost::record_feed_stream(mapping, scenario, from, to, Variables{});

    panelhost::HostOptions options;
    // With the model on, its own changes to the tokens could mix with those of the script and the
    // feed.
    options.aircraft_model = false;
    panelhost::PanelHost scripted(options), fed(options);
    panelhost::Panel scripted_panel(scripted, panelhost::load_panel_config(panels / "default"));
    panelhost::Panel fed_panel(fed, panelhost::load_panel_config(panels / "default"));
    panelhost::ScenarioPlayer player(scenario);
    LiveFeed feed(mapping, {.port = 0});
    // Once attached, the feed is polled as the host runs, so the loop below makes no poll call.
    panelhost::attach_live_feed(fed, feed);
    Loopback simulator;

    // Entry n of the stream belongs to the time 40 + n / ticks_per_second. Its packet is sent
    // before the fed host runs its frame, so both hosts show the same moment; sent afterwards, it
    // would leave the fed panel a tick behind.
    for (std::size_t tick = 0; tick < stream.size(); ++tick) {
        player.apply(from + static_cast<double>(tick) / panelhost::ticks_per_second, scripted.variables());
        scripted.run_frames(1);
        simulator.send(feed.input_port(), stream[tick]);
        fed.run_frames(1);
    }
    // Both counts equal to the stream's length show that no packet was lost or refused.
    EXPECT_EQ(feed.status().applied, stream.size());
    EXPECT_EQ(feed.status().packets, stream.size());
    for (const panelhost::FeedField& field : mapping.in_fields)
        if (field.conversion.kind != panelhost::ConversionKind::text) {
            EXPECT_NEAR(fed.variables().get(field.token), scripted.variables().get(field.token), 1e-4)
                << "token " << field.token << " (" << field.property << ")";
        }
    int compared = 0;
    for (std::size_t i = 0; i < scripted.instances().size(); ++i) {
        // Both panels are built from the same configuration, so the same index means the same
        // gauge and element on each.
        const auto& a = *scripted.instances()[i];
        const auto& b = *fed.instances()[i];
        for (std::size_t e = 0; e < a.states().size(); ++e) {
            SCOPED_TRACE(a.id() + " element " + std::to_string(e));
            EXPECT_NEAR(a.state(e).angle, b.state(e).angle, 1e-3);
            EXPECT_EQ(a.state(e).image_drawn, b.state(e).image_drawn);
            EXPECT_EQ(a.state(e).text, b.state(e).text);
            ++compared;
        }
    }
    // Without this, panels with nothing on them would pass, since the loops would compare nothing.
    EXPECT_GT(compared, 100);
}

}  // namespace
