// An invisible gauge that brings the aircraft to a cold and dark state when
// its panel window is created: throttles to idle, fuel valves and pumps off,
// battery, converter-fed bus and alternators off, and the electrical panel's
// switches back to off. It leaves the start panel's own switches alone.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

// Only when this reads above 0 does the shut-down run.
constexpr TokenId shut_down_gate = 60;
constexpr TokenId left_fuel_valve = 895;
constexpr TokenId right_fuel_valve = 896;
constexpr TokenId left_fuel_pump = 560;
constexpr TokenId right_fuel_pump = 570;
constexpr TokenId battery_master_state = 364;
constexpr TokenId converter_bus_state = 740;
constexpr TokenId left_alternator_state = 565;
constexpr TokenId right_alternator_state = 575;

constexpr EventId throttle_1_set = 0x1011C;
constexpr EventId throttle_2_set = 0x1011D;
constexpr EventId toggle_left_fuel_valve = 0x103BE;
constexpr EventId toggle_right_fuel_valve = 0x103BF;
constexpr EventId left_fuel_pump_set = 0x1017F;
constexpr EventId right_fuel_pump_set = 0x10180;
constexpr EventId toggle_battery_master = 0x102C1;
constexpr EventId toggle_converter_bus = 0x102F5;
constexpr EventId toggle_left_alternator = 0x1033B;
constexpr EventId toggle_right_alternator = 0x1033C;

void send_if(bool condition, EventId event) {
    if (condition) trigger_key_event(event, 0);
}

void shut_down(GaugeHeader*, std::uint32_t message, std::uintptr_t) {
    if (message != message::connect_to_window) return;
    if (!(read_token(shut_down_gate) > 0)) return;

    trigger_key_event(throttle_1_set, 0);
    trigger_key_event(throttle_2_set, 0);
    send_if(read_token(left_fuel_valve) > 0, toggle_left_fuel_valve);
    send_if(read_token(right_fuel_valve) > 0, toggle_right_fuel_valve);
    send_if(read_token(left_fuel_pump) > 0, left_fuel_pump_set);
    send_if(read_token(right_fuel_pump) > 0, right_fuel_pump_set);
    alternator_left_on = 0;
    alternator_right_on = 0;
    send_if(read_token(battery_master_state) > 0, toggle_battery_master);
    // The bus state is an integer token.
    send_if(to_int32(read_token(converter_bus_state)) != 0, toggle_converter_bus);
    send_if(read_token(left_alternator_state) != 0.0, toggle_left_alternator);
    send_if(read_token(right_alternator_state) != 0.0, toggle_right_alternator);
    converter_left_on = 0;
    converter_right_on = 0;
}

StaticElement marker{.header = {.kind = ElementKind::static_image, .image_id = 490, .image_flags = 0x3}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader shut_down_engines_gauge{
    .version = header_version_800,
    .name = "Shut_Down_Engines",
    .root = &marker.header,
    .size_mm = 30,
    .mouse_rects = mouse,
    .callback = shut_down,
};

}  // namespace pelmar
