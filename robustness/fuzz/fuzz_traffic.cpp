// The traffic provider's replies as the traffic display reads them: any
// number of aircraft (up to 255 ids) at any position, altitude, speed and
// heading (NaN, infinities and huge values among them), with any callsign
// and label texts, engines on or off, added, moved and removed between
// refreshes, in either reading mode; the user's aircraft anywhere. The
// display is powered, refreshed (a frame on a refreshing tick, seconds after
// the last; up to five times), its range stepped and the cursor moved over
// its screen (the tool-tip names the aircraft under it).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "panelhost/sim/traffic.h"
#include "robustness/fuzz/fuzz_host.h"

namespace {

double number(FuzzedDataProvider& in) {
    constexpr double special[] = {0.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  1e300,
                                  -1e300,
                                  90.0,
                                  -90.0,
                                  180.0,
                                  -180.0,
                                  1e-300};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return in.PickValueInArray(special);
        case 1: return in.ConsumeFloatingPoint<double>();
        case 2: return in.ConsumeFloatingPointInRange<double>(-1.0, 1.0);  // near the user
        default: return in.ConsumeFloatingPointInRange<double>(-200000.0, 200000.0);
    }
}

std::optional<double> maybe(FuzzedDataProvider& in) {
    if (!in.ConsumeBool()) return std::nullopt;
    return number(in);
}

panelhost::TrafficAircraft aircraft(FuzzedDataProvider& in, const panelhost::UserAircraft& user) {
    panelhost::TrafficAircraft made;
    made.id = in.ConsumeIntegral<std::uint8_t>();
    const bool near = in.ConsumeBool();
    made.latitude = (near ? user.latitude : 0.0) + number(in);
    made.longitude = (near ? user.longitude : 0.0) + number(in);
    made.altitude = (near ? user.altitude : 0.0) + number(in) * (near ? 1000.0 : 1.0);
    made.indicated_altitude = maybe(in);
    made.velocity_north = number(in);
    made.velocity_east = number(in);
    made.heading = number(in);
    made.callsign = in.ConsumeRandomLengthString(300);
    if (in.ConsumeBool()) made.label = in.ConsumeRandomLengthString(300);
    made.engine_running = in.ConsumeBool();
    return made;
}

// Seconds later, a frame in which the display refreshes (every 18th tick).
void refresh(panelhost::PanelHost& host, int seconds) {
    panelhost::Variables& variables = host.variables();
    const double tick = std::floor(variables.get(panelhost::tick_count_token) / 18.0 + 1.0) * 18.0;
    variables.set(panelhost::tick_count_token, std::fmod(tick, 65520.0));
    variables.set(panelhost::elapsed_seconds_token, variables.get(panelhost::elapsed_seconds_token) + seconds);
    host.run_frames(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    panelhost::PanelHost& host = robustness::fuzz_host();
    static robustness::HostBaseline baseline(host);
    panelhost::Traffic& traffic = panelhost::traffic(host);
    FuzzedDataProvider in(data, size);
    traffic.set_reading_mode(in.ConsumeIntegralInRange<std::int32_t>(0, 1));
    panelhost::UserAircraft user;
    user.latitude = in.ConsumeBool() ? 47.45 : number(in);
    user.longitude = in.ConsumeBool() ? 8.56 : number(in);
    user.altitude = in.ConsumeBool() ? 9000.0 : number(in);
    traffic.set_user(user);
    host.variables().set(755, in.ConsumeBool() ? 28.0 : number(in));  // the converter-fed bus
    host.variables().set(279, 0.0);                                   // the screen not covered
    try {
        panelhost::GaugeInstance& radar = host.place("Pelmar_Instr!Radar");
        // A refresh (and a range step) draws the whole screen: a few per
        // input keep the run fast, and are enough to add, move and remove
        // aircraft between them.
        int draws = 0;
        for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
            switch (in.ConsumeIntegralInRange<int>(0, 6)) {
                case 0:
                case 1: traffic.put(aircraft(in, user)); break;
                case 2: traffic.remove(in.ConsumeIntegral<std::uint8_t>()); break;
                case 3: {
                    const int seconds = in.ConsumeIntegralInRange<int>(1, 30);
                    if (draws++ < 4) refresh(host, seconds);
                    break;
                }
                case 4:
                    host.hover(radar, 52 + in.ConsumeIntegralInRange<int>(-4, 196),
                               10 + in.ConsumeIntegralInRange<int>(-4, 196));
                    break;
                case 5: {  // a range button
                    const int y = in.ConsumeBool() ? 65 : 90;
                    if (draws++ < 4) host.mouse(radar, 265, y, host::mouse_flags::left_click);
                    break;
                }
                default: traffic.set_reading_mode(in.ConsumeIntegralInRange<std::int32_t>(0, 1)); break;
            }
        }
        refresh(host, 1);
        host.hover(radar, 148, 106);
    } catch (const panelhost::HostError&) {
        // no Pelmar_Instr module in this build
    }
    baseline.restore();
    return 0;
}
