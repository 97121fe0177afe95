// The light switches: each shows the simulator's state of its lights and a
// click sends the event that toggles them, so the switch always shows what
// the simulator did.
#include "host/gauge.h"
#include "instruments/frame/gauges.h"
#include "instruments/systems/click_switch.h"

namespace pelmar {
namespace {

using namespace host;

// Builds six switch gauges from one table, in which a row holds all that differs between them.
// EventSwitchGauge receives the table and a row number at compile time and supplies the gauge
// header. No switch position is kept here; the state token and the toggle event of a row must
// therefore belong to the same lights.
constexpr TokenId landing_lights_state = 14;
constexpr TokenId nav_lights_state = 619;
constexpr TokenId strobe_lights_state = 11;
constexpr TokenId beacon_lights_state = 368;
constexpr TokenId wing_lights_state = 621;
constexpr TokenId panel_lights_state = 10;

constexpr EventId toggle_landing_lights = 0x100D7;
constexpr EventId toggle_nav_lights = 0x1034B;
constexpr EventId toggle_strobe_lights = 0x10018;
constexpr EventId toggle_beacon_lights = 0x102BF;
constexpr EventId toggle_wing_lights = 0x1034A;
constexpr EventId toggle_panel_lights = 0x100D6;

// Rows in the order of the header definitions below.
constexpr EventSwitch light_switches[] = {
    {.name = "Landing_Lights_Switch", .size_mm = 60, .background_id = 2480, .icon_id = 2490,
     .state_token = landing_lights_state, .help_id = 0xAB3E, .click_box = {2, 2, 58, 46},
     .event = toggle_landing_lights},
    {.name = "Nav_Lights_Switch", .size_mm = 60, .background_id = 5400, .icon_id = 5410,
     .state_token = nav_lights_state, .help_id = 0xAB3F, .click_box = {3, 3, 41, 64},
     .event = toggle_nav_lights},
    {.name = "Strobe_Lights_Switch", .size_mm = 40, .background_id = 5400, .icon_id = 5410,
     .state_token = strobe_lights_state, .help_id = 0xAB42, .click_box = {3, 3, 41, 64},
     .event = toggle_strobe_lights},
    {.name = "Beacon_Lights_Switch", .size_mm = 60, .background_id = 5400, .icon_id = 5410,
     .state_token = beacon_lights_state, .help_id = 0xAB3D, .click_box = {3, 3, 41, 64},
     .event = toggle_beacon_lights},
    {.name = "Wing_Lights_Switch", .size_mm = 60, .background_id = 5400, .icon_id = 5410,
     .state_token = wing_lights_state, .help_id = 0xAB82, .click_box = {3, 3, 41, 64},
     .event = toggle_wing_lights},
    {.name = "Panel_Lights_Button", .size_mm = 60, .background_id = 5420, .icon_id = 5430,
     .state_token = panel_lights_state, .help_id = 0xAB40, .click_box = {2, 2, 33, 33},
     .event = toggle_panel_lights},
};

// The row number is a template argument, so each switch becomes a separate type.
template <std::size_t row>
using LightSwitch = EventSwitchGauge<light_switches, row>;

}  // namespace

// The pairing is by number alone, and a row's name is not compared with the variable's.
// LightSwitch<2> takes the strobe row, with token 11 and event 0x10018. A row inserted before it
// would move the strobe lights to number 3, so add new rows at the end or renumber these lines.
GaugeHeader landing_lights_switch_gauge = LightSwitch<0>::header();
GaugeHeader nav_lights_switch_gauge = LightSwitch<1>::header();
GaugeHeader strobe_lights_switch_gauge = LightSwitch<2>::header();
GaugeHeader beacon_lights_switch_gauge = LightSwitch<3>::header();
GaugeHeader wing_lights_switch_gauge = LightSwitch<4>::header();
GaugeHeader panel_lights_button_gauge = LightSwitch<5>::header();

}  // namespace pelmar
