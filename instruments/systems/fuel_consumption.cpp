// Fuel-used counters, one per engine: the gauge callback integrates the
// engine's fuel flow over the simulator's running time while the DC bus is
// live, and four rolling drums show the total. A click on the reset button
// sets the side's total to 0.
#include <cmath>
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/flight/compass_shared.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId running_seconds = 604;
constexpr TokenId left_fuel_flow = 638;
constexpr TokenId right_fuel_flow = 657;
constexpr TokenId dc_bus_volts = 753;

constexpr double counting_volts = 20.0;
constexpr double seconds_per_hour = 3600.0;

constexpr std::uint32_t drum_strip = 2310;

// One side's counter state, module-wide: every instance of a side's gauge
// counts into the same total.
struct FuelUsed {
    TokenId flow_token;
    double total = 0.0;      // in the flow token's unit times hours
    double last_time = 0.0;  // running time when the counter last integrated
};

FuelUsed fuel_used_left{.flow_token = left_fuel_flow};
FuelUsed fuel_used_right{.flow_token = right_fuel_flow};

const FailureRecord frame_failures[] = {{20, 1}, {2, 0}, {0, 0}};

// The clock always moves on, powered or not, so no jump is added when the
// bus comes back. A reading that would make the total infinite or not a
// number (a bad clock or flow token) is left out rather than kept for good.
void integrate(FuelUsed& side) {
    const double time = read_token(running_seconds);
    const double flow = read_token(side.flow_token);
    if (read_token(dc_bus_volts) > counting_volts) {
        const double total = side.total + (time - side.last_time) * flow / seconds_per_hour;
        if (std::isfinite(total)) side.total = total;
    }
    side.last_time = time;
}

template <FuelUsed& side>
void fuel_used_integrator(GaugeHeader*, std::uint32_t message, std::uintptr_t) {
    if (message == message::pre_install) {
        side.last_time = read_token(running_seconds);
    } else if (message == message::pre_update) {
        integrate(side);
    }
}

// Each drum keeps its digit weight in x.min, its roll window in x.max and
// its modulus in y.max; the drum rolls to its next digit while the drum to
// its right passes through the last tenth of a unit.
template <FuelUsed& side>
double fuel_used_drum(ElementHeader* element) {
    return drum_counter(*element_as<MovingImageElement>(element), side.total);
}

std::int32_t reset_fuel_used_left(MousePoint*, std::uint32_t) {
    fuel_used_left.total = 0.0;
    return 0;
}

std::int32_t reset_fuel_used_right(MousePoint*, std::uint32_t) {
    fuel_used_right.total = 0.0;
    return 0;
}

constexpr MovingImageElement drum(Point position, double digit_weight, double roll_window, double modulus,
                                  ElementCallback callback) {
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = drum_strip, .position = position,
                   .image_flags = 0x4083},
        .mask_id = drum_strip + 1,
        .x = {digit_weight, roll_window},
        .y = {0, modulus},
        .callback_y = callback,
    };
}

template <FuelUsed& side, MouseFunction reset>
struct FuelConsumptionGauge {
    static inline MovingImageElement units = drum({202, 42}, 1, 0.1, 10, fuel_used_drum<side>);
    static inline MovingImageElement tens = drum({158, 42}, 10, 0.1, 100, fuel_used_drum<side>);
    static inline MovingImageElement hundreds = drum({114, 42}, 100, 0.1, 1000, fuel_used_drum<side>);
    static inline MovingImageElement thousands = drum({70, 42}, 1000, 0.1, 10000, fuel_used_drum<side>);

    static inline IconElement drum_frame{
        .header = {.kind = ElementKind::icon, .image_id = 2320, .position = {61, 42}, .image_flags = 0x4003,
                   .failures = frame_failures},
        .image_count = 1,
    };

    static inline ElementHeader* panel_children[] = {
        &units.header, &tens.header, &hundreds.header, &thousands.header, &drum_frame.header, nullptr,
    };

    static inline StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 2300,
                                                 .image_flags = 0x3, .children = panel_children}};

    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAA3F},
        {.kind = MouseRectKind::child, .box = {135, 146, 34, 34}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = reset},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &panel.header,
            .size_mm = 70,
            .mouse_rects = mouse,
            .callback = fuel_used_integrator<side>,
        };
    }
};

}  // namespace

GaugeHeader fuel_consumption_left_gauge =
    FuelConsumptionGauge<fuel_used_left, reset_fuel_used_left>::header("Fuel_Consumption_Left");
GaugeHeader fuel_consumption_right_gauge =
    FuelConsumptionGauge<fuel_used_right, reset_fuel_used_right>::header("Fuel_Consumption_Right");

}  // namespace pelmar
