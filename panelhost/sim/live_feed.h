// The live feed: a running flight simulator streams its state over UDP as
// text lines (one line a packet, fields separated by one character, in the
// order its protocol file lists them); each field becomes a token through a
// mapping file, and the key events the gauges send go back out as lines of
// the same kind.
//
// Mapping file, one entry a line ('#' starts a comment):
//   separator ,                                        the field separator (default ',')
//   in  <property> <type> <token> <conversion> [<low> <high>]
//       the next field of an incoming line: the simulator's property and type
//       (int, float, bool, string), the token it sets, how its value becomes
//       the token's, and the range (in the simulator's unit) it must lie in
//   out <event> <property> <type> <token> <conversion> [event]
//       a key event that sends a line: the property the simulator sets from
//       it; its value is the token's (after the aircraft model applied the
//       event) turned back into the simulator's unit, or with "event" the
//       event's own value. Every out property is one field of an outgoing line,
//       in the order of first appearance; the others carry their tokens.
// Conversions: number, feet_to_metres, metres_to_feet, knots, degrees,
// radians_to_degrees, degrees_to_radians, fpm_to_vertical_speed,
// celsius_to_rankine, fahrenheit_to_rankine, psi_to_psf, fraction_to_percent,
// percent_to_fraction, tank_fraction (x 8388608), flaps_fraction (x 16380),
// gear_fraction (x 16384), nav_mhz_bcd (110.50 -> 0x1050), adf_khz_bcd (379 ->
// 0x0379), code_bcd (1200 -> 0x1200), bool, text, flag<N> (the token is N
// while the field is true, 0 while every flag field of the token is false).
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/variables.h"

namespace panelhost {

struct Scenario;

enum class ConversionKind { affine, nav_mhz_bcd, adf_khz_bcd, code_bcd, boolean, text, flag };

// How a simulator value becomes a token value (token = value x scale + offset
// for affine kinds) and back.
struct Conversion {
    std::string name;
    ConversionKind kind = ConversionKind::affine;
    double scale = 1.0;
    double offset = 0.0;
    int flag = 0;
    // Token value from the simulator's; none for a value it cannot represent.
    std::optional<double> to_token(double value) const;
    // The simulator's value from a token value.
    double from_token(double token) const;
};
// The conversion by name; none for an unknown one.
std::optional<Conversion> find_conversion(const std::string& name);

struct FeedField {
    std::string property;
    std::string type;  // int, float, bool, string
    host::TokenId token = 0;
    Conversion conversion;
    std::optional<double> low, high;
    std::string comment;
};

struct FeedEvent {
    host::EventId event = 0;
    std::size_t field = 0;  // index into FeedMapping::out_fields
    bool event_value = false;
    std::string comment;
};

struct FeedMapping {
    char separator = ',';
    std::vector<FeedField> in_fields;
    std::vector<FeedField> out_fields;  // distinct properties, in order of first appearance
    std::vector<FeedEvent> events;
    const FeedEvent* find_event(host::EventId event) const;
};

// Reads a mapping; throws HostError "<source>:<line>: <what>" at the first bad line.
FeedMapping parse_feed_mapping(std::istream& in, const std::string& source);
FeedMapping load_feed_mapping(const std::filesystem::path& path);

// The simulator's generic protocol file: "out" describes the lines it sends
// (our in fields), "in" the lines it reads (our out fields).
std::string protocol_xml(const FeedMapping& mapping, bool simulator_output);

// What applying one line did.
enum class LineResult { applied, malformed, wrong_field_count, not_a_number, out_of_range };
// Parses one line and, when every field is good, sets the tokens; a bad line
// sets nothing.
LineResult apply_feed_line(const FeedMapping& mapping, const std::string& line, Variables& variables);

// One outgoing line for a key event, or none for an event the mapping does not name.
std::optional<std::string> feed_event_line(const FeedMapping& mapping, const KeyEvent& event,
                                           const Variables& variables);

// A UDP address: "udp:PORT" (loopback), "udp:HOST:PORT".
struct FeedAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
};
// Throws HostError naming the text when it is not such an address.
FeedAddress parse_feed_address(const std::string& text);

struct FeedStatus {
    std::uint64_t packets = 0;        // received
    std::uint64_t applied = 0;        // lines whose tokens were set
    std::uint64_t malformed = 0;      // empty, binary, overlong or truncated lines
    std::uint64_t wrong_field_count = 0;
    std::uint64_t not_a_number = 0;
    std::uint64_t out_of_range = 0;
    std::uint64_t dropped = 0;        // good lines superseded by a later one in the same poll
    std::uint64_t reconnects = 0;
    std::uint64_t sent = 0;           // outgoing lines
    bool receiving = false;           // a packet came within the last second
    bool stale = true;                // no packet for a second (or none yet): tokens hold
    std::string text() const;         // a one-line summary for a status line
};

// The live feed: a non-blocking UDP input and, optionally, an output.
class LiveFeed {
public:
    using Clock = double;  // seconds, from any steady origin
    LiveFeed(FeedMapping mapping, FeedAddress input, std::optional<FeedAddress> output = std::nullopt);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Reads what has arrived (at most max_packets_per_poll packets, never
    // waiting) and applies the newest good line to the tokens. `now` in seconds.
    void poll(Variables& variables, double now);
    void poll(Variables& variables);  // with the steady clock
    // Sends the line for a key event; false when the mapping does not name it.
    bool send(const KeyEvent& event, const Variables& variables);
    const FeedStatus& status() const { return status_; }
    // Once a second at most: the problems counted since the last report, and
    // a change between receiving and stale; empty when there is nothing to say.
    std::string report(double now);
    std::uint16_t input_port() const;  // the bound port (useful with port 0)
    const FeedMapping& mapping() const { return mapping_; }

    static constexpr int max_packets_per_poll = 256;
    static constexpr double stale_after = 1.0;

private:
    void open_input();
    FeedMapping mapping_;
    FeedAddress input_;
    std::optional<FeedAddress> output_;
    int input_socket_ = -1;
    int output_socket_ = -1;
    FeedStatus status_;
    FeedStatus reported_;
    std::optional<double> last_packet_;
    std::optional<double> last_report_;
    bool reported_stale_ = true;
};

// A stream as a simulator would send it, made from a scenario: one line for
// each tick from `from` to `to` seconds (18 a second), every field the token's
// value in the scenario at that time, turned into the simulator's unit.
// Tokens the scenario leaves alone carry `resting` (or 0).
std::vector<std::string> record_feed_stream(const FeedMapping& mapping, const Scenario& scenario,
                                            double from, double to, const Variables& resting);

// Polls the feed before every frame and sends the key events the gauges send
// (attach it after the aircraft model, so a line carries the event's effect);
// with `reports`, writes the feed's report there when it has one.
void attach_live_feed(PanelHost& host, LiveFeed& feed, std::ostream* reports = nullptr);

}  // namespace panelhost
