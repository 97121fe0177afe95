// Shared by the autopilot tests: the module's tokens and events, where its
// buttons are, and a fixture that places its gauges in a host without the
// aircraft model (every token stays as the test sets it).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "panelhost/testing/gauge_test.h"

namespace autopilot_test {

constexpr host::TokenId tick_count = 1;
constexpr host::TokenId indicated_airspeed = 61;
constexpr host::TokenId vertical_speed = 65;  // m/s x 256
constexpr host::TokenId aircraft_altitude = 74;
constexpr host::TokenId autopilot_on = 103;
constexpr host::TokenId nav_on = 105;
constexpr host::TokenId heading_on = 106;
constexpr host::TokenId autopilot_heading = 107;
constexpr host::TokenId altitude_hold_on = 108;
constexpr host::TokenId autopilot_altitude = 109;
constexpr host::TokenId approach_on = 112;
constexpr host::TokenId back_course_on = 113;
constexpr host::TokenId yaw_damper_on = 114;
constexpr host::TokenId autopilot_airspeed = 116;
constexpr host::TokenId autopilot_vertical_speed = 120;
constexpr host::TokenId selected_course = 45;

constexpr host::EventId airspeed_hold_tick = 0x10162;
constexpr host::EventId vertical_speed_up = 0x10166;
constexpr host::EventId vertical_speed_down = 0x10167;
constexpr host::EventId airspeed_up = 0x10168;
constexpr host::EventId airspeed_down = 0x10169;
constexpr host::EventId altitude_hold_toggle = 0x10107;
constexpr host::EventId set_autopilot_altitude = 0x1024C;
constexpr host::EventId set_autopilot_airspeed = 0x101F5;

constexpr const char* controls = "Orlen.Tavish.ap!Autopilot controls";
constexpr const char* display = "Orlen.Tavish.ap!Autopilot display";
constexpr const char* adi_display = "Orlen.Tavish.ap!Autopilot ADIdisplay";

// The middle of each button of "Autopilot controls".
struct Spot {
    int x, y;
};
constexpr Spot alt_button{183, 108}, ias_button{183, 29}, ap_button{301, 29}, app_button{64, 108},
    bc_button{64, 148}, cpl_button{304, 148}, hdg_button{64, 29}, nav_button{64, 69}, vs_button{186, 69},
    yd_button{304, 69}, stby_button{124, 66};

// Element indices of "Autopilot controls" in tree order.
constexpr std::size_t ias_lamp = 3, alt_lamp = 4, ap_lamp = 5, cpl_lamp = 8, vs_lamp = 11, yd_lamp = 12;

using Events = std::vector<std::pair<host::EventId, std::int32_t>>;

class AutopilotTest : public panelhost::testing::GaugeTest {
protected:
    panelhost::GaugeInstance& panel() {
        if (panel_ == nullptr) panel_ = &place(controls);
        return *panel_;
    }
    void press(Spot spot) { click(panel(), spot.x, spot.y); }
    // Key events since the last call, without the one the IAS hold sends on
    // every update.
    Events events() {
        Events result;
        for (const auto& event : take_events())
            if (event.first != airspeed_hold_tick) result.push_back(event);
        return result;
    }
    double value(panelhost::GaugeInstance& gauge, std::size_t index) { return gauge.state(index).values.at(0); }
    double lamp(std::size_t index) { return value(panel(), index); }
    void fresh_host() {
        panel_ = nullptr;
        reset_host(options());
    }

private:
    panelhost::GaugeInstance* panel_ = nullptr;
};

}  // namespace autopilot_test
