// Fuel flow indicators with their settable index pointer, smoothed fuel
// quantity indicators, low-fuel lamps and the dual fuel temperature
// indicator. Each left gauge has a right twin that reads the other engine's
// or tank's token and keeps its own module value.
#include <cmath>
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// The two flow ids are 19 apart, the stride engine_remap.cpp uses for tokens 624 to 642.
constexpr TokenId left_fuel_flow = 638;
constexpr TokenId right_fuel_flow = 657;
// The tank ids lie in none of the token stride ranges, so engine remapping would not turn one into
// the other; each side has to name its own.
constexpr TokenId left_tank_level = 291;
constexpr TokenId right_tank_level = 297;
constexpr TokenId fuel_temperature_base = 800;
constexpr TokenId left_oil_temperature = 561;
constexpr TokenId right_oil_temperature = 571;

// Index pointer settings: steps of 10 over the 0 to 700 scale.
constexpr double index_step = 10.0;
constexpr double index_lowest = 0.0;
constexpr double index_highest = 700.0;

// A tank level of 8388608 is full; at or below 772787 (about 9.2 percent)
// the lamp lights.
constexpr double low_fuel_level = 772787.0;
// These are image indexes for the lamp icon, not brightness values.
constexpr double lamp_dark = 0;
constexpr double lamp_lit = 1;

// Fuel temperature: 15 degrees plus a tenth of token 800's departure from
// 15 degrees plus a twentieth of the oil temperature in degrees Celsius.
constexpr double fuel_temperature_rest = 15.0;
constexpr double base_share = 0.1;
// The oil temperature token is read in degrees Rankine: subtracting this gives Fahrenheit, and the
// next two constants take it on to Celsius.
constexpr double rankine_to_fahrenheit = 459.67;
constexpr double fahrenheit_zero_celsius = 32.0;
constexpr double fahrenheit_to_celsius = 0.5555555555555556;
constexpr double oil_share = 0.05;

// Module-wide: every instance of a gauge shows and changes the same value.
double fuel_flow_bug_left = 580.0;
double fuel_flow_bug_right = 580.0;
// State of the quantity lag between updates. Starting from 0 is what makes the needles climb after
// loading.
double fuel_qty_shown_left = 0.0;
double fuel_qty_shown_right = 0.0;

// Failure lists carry no count and close with a {0, 0} entry, which has to stay last.
const FailureRecord needle_failures[] = {{20, 1}, {2, 0}, {0, 0}};
const FailureRecord quantity_failures[] = {{2, 0}, {20, 2}, {0, 0}};
const FailureRecord left_lamp_failures[] = {{20, 1}, {2, 0}, {0, 0}};

// ---------------------------------------------------------------------------
// Fuel flow: the flow needle stops at 700 per hour; the index pointer shares
// its scale. The small knob turns half a turn per 100 of index setting.

template <double& bug>
double index_pointer(ElementHeader*) {
    // The element is ignored: the variable is bound as a template argument, so each side gets its
    // own callback without a lookup.
    return bug;
}

template <double& bug>
std::int32_t index_down(MousePoint*, std::uint32_t) {
    // The limit is tested before the step. This lands exactly on 0 because the setting starts at
    // 580 and moves by 10; a start of 5 would pass the test and end at -5. Keep the start value
    // and the limits multiples of the step.
    if (bug > index_lowest) bug -= index_step;
    return 0;
}

template <double& bug>
std::int32_t index_up(MousePoint*, std::uint32_t) {
    // The mirror of index_down: 690 goes to 700, and at 700 the setting stays put.
    if (bug < index_highest) bug += index_step;
    return 0;
}

// The handlers do not look at the flags they are given, so each call from the host moves the index
// one step, whichever of these events caused it.
constexpr std::uint32_t index_click_flags = mouse_flags::left_click | mouse_flags::left_release;

// Each instantiation has its own tables, elements and mouse list, so the left and right gauges
// share no element state. The index variable is passed in by reference and lives outside.
template <TokenId flow, double& bug>
struct FuelFlowGauge {
    // The last two rows share one point, which forms the stop: a flow of 750 is drawn where 700
    // is. Both needles use this table, so a change to the scale moves them together.
    static inline NeedleRow scale_table[] = {
        {{50, 215}, 0}, {{150, 34}, 350}, {{253, 216}, 700}, {{253, 216}, 800},
    };
    // The points lie straight above and straight below the knob's centre at {269, 271}, so
    // settings 0 and 100 are half a turn apart.
    static inline NeedleRow knob_table[] = {
        {{269, 251}, 0}, {{269, 289}, 100},
    };

    // Has no source token, since its callback supplies the whole value, and no failure list, so
    // the pilot's setting is not tied to the failures of the flow needle.
    static inline NeedleElement index_needle{
        .header = {.kind = ElementKind::needle, .image_id = 1200, .position = {150, 150}, .image_flags = 0x4083},
        .pivot = {0, 6},
        .callback = index_pointer<bug>,
        .table = scale_table,
        .row_count = std::size(scale_table),
    };

    // Has no callback, so the token's value goes to the scale unsmoothed, unlike the quantity
    // needles below.
    static inline NeedleElement flow_needle{
        .header = {.kind = ElementKind::needle, .image_id = 1180, .position = {150, 150}, .image_flags = 0x4083,
                   .failures = needle_failures},
        .pivot = {10, 10},
        .source = {.id = flow},
        .table = scale_table,
        .row_count = std::size(scale_table),
    };

    static inline StaticElement cover{
        .header = {.kind = ElementKind::static_image, .image_id = 1190, .image_flags = 0x3}};

    // Uses the same callback as the index needle, so one click moves both.
    static inline NeedleElement knob{
        .header = {.kind = ElementKind::needle, .image_id = 1210, .position = {269, 271}, .image_flags = 0x83},
        .pivot = {21, 21},
        .source = {.id = flow},
        .callback = index_pointer<bug>,
        .table = knob_table,
        .row_count = std::size(knob_table),
    };

    // The closing nullptr is what ends a walk over the children; new elements go before it.
    static inline ElementHeader* dial_children[] = {
        &index_needle.header, &flow_needle.header, &cover.header, &knob.header, nullptr,
    };

    static inline StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 1170,
                                                .image_flags = 0x4003, .children = dial_children}};

    // The two click boxes meet at x = 269, the knob's centre: 248 + 21 = 269. The left half lowers
    // the index and the right half raises it. If the knob moves, both boxes must move with it.
    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB28},
        {.kind = MouseRectKind::child, .box = {248, 250, 21, 42}, .cursor = cursor::down_arrow,
         .flags = index_click_flags, .function = index_down<bug>},
        {.kind = MouseRectKind::child, .box = {269, 250, 21, 42}, .cursor = cursor::up_arrow,
         .flags = index_click_flags, .function = index_up<bug>},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    // The header only points at the static members above, which live as long as the module. It
    // sets no callback, because the tokens are already fixed by the template arguments.
    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &dial.header,
            .size_mm = 100,
            .mouse_rects = mouse,
        };
    }
};

// ---------------------------------------------------------------------------
// Fuel quantity: the needle follows the tank level through a first-order
// lag, so it rises from empty after the module loads. The two sides keep
// their own constants. A value that is not a number (or would make the shown
// level infinite) is skipped, so one bad reading never sticks to the needle.

double smoothed(double& shown, double keep, double take, double level) {
    // The weights of each side add up to 1, so a steady level is reached without offset. With 0.75
    // and 0.25, a shown value of 0 and a level of 4194304 give 1048576 on the first update and
    // 1835008 on the second. The lag counts calls, not seconds, so its speed follows the update
    // rate.
    const double next = keep * shown + take * level;
    // On a rejected reading the last good value stays and is returned again.
    if (std::isfinite(next)) shown = next;
    return shown;
}

double left_quantity(ElementHeader* element) {
    // After three updates about 37 percent of a gap is left here (0.7165 cubed), against about 42
    // percent on the right (0.75 cubed), so this needle is slightly quicker.
    return smoothed(fuel_qty_shown_left, 0.7165313105737893, 0.28346868942621073,
                    element_as<NeedleElement>(element)->source.value);
}

double right_quantity(ElementHeader* element) {
    return smoothed(fuel_qty_shown_right, 0.75, 0.25, element_as<NeedleElement>(element)->source.value);
}

// The smoothing callback holds its side's shown value itself, so the tank and the callback must be
// chosen for the same side.
template <TokenId tank, ElementCallback smoothing, std::uint32_t help_id, std::uint32_t tooltip_id>
struct FuelQuantityGauge {
    // 4194304 is half of a full tank. The row at -1 gives the needle a point just beyond the empty
    // mark at 0.
    static inline NeedleRow table[] = {
        {{59, 229}, -1}, {{44, 212}, 0}, {{125, 33}, 4194304}, {{274, 166}, 8388608},
    };

    // The host puts the tank level in source.value; the callback reads it there, and its smoothed
    // result is what the table turns into an angle.
    static inline NeedleElement needle{
        .header = {.kind = ElementKind::needle, .image_id = 230, .position = {150, 150}, .image_flags = 0x4083,
                   .failures = quantity_failures},
        .pivot = {0, 4},
        .source = {.id = tank},
        .callback = smoothing,
        .table = table,
        .row_count = std::size(table),
    };

    static inline IconElement hub{
        .header = {.kind = ElementKind::icon, .image_id = 240, .position = {100, 100}, .image_flags = 0x4003},
        .image_count = 1,
    };

    static inline StaticElement cover{
        .header = {.kind = ElementKind::static_image, .image_id = 250, .image_flags = 0x3}};

    static inline ElementHeader* dial_children[] = {&needle.header, &hub.header, &cover.header, nullptr};

    static inline StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 220,
                                                .image_flags = 0x4003, .children = dial_children}};

    // There is no child rectangle, so the gauge offers help and a tooltip but takes no clicks.
    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = help_id},
        {.kind = MouseRectKind::tool_tip, .help_id = tooltip_id},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &dial.header,
            .size_mm = 100,
            .mouse_rects = mouse,
        };
    }
};

// ---------------------------------------------------------------------------
// Low-fuel lamps: image 1 is the lit lamp.

double low_fuel_lamp(ElementHeader* element) {
    // The limit itself counts as low: 772787 lights the lamp and 772788 does not. A reading that
    // is not a number fails the comparison and also lights it. The raw level is used, so the lamp
    // does not wait for the lagging quantity needle.
    return element_as<IconElement>(element)->source.value > low_fuel_level ? lamp_dark : lamp_lit;
}

// The failure list is a template argument because it may differ per side; nullptr means the lamp
// has none.
template <TokenId tank, const FailureRecord* failures>
struct LowFuelLampGauge {
    // The callback's result picks the image, so image_count must cover both 0 and 1.
    static inline IconElement lamp{
        .header = {.kind = ElementKind::icon, .image_id = 480, .position = {0, 0}, .image_flags = 0x7,
                   .failures = failures},
        .source = {.id = tank},
        .callback = low_fuel_lamp,
        .image_count = 2,
    };

    static inline ElementHeader* holder_children[] = {&lamp.header, nullptr};

    // Uses the lamp's own image id as its background, and the lamp sits at {0, 0} on top, so the
    // two coincide.
    static inline StaticElement holder{.header = {.kind = ElementKind::static_image, .image_id = 480,
                                                  .image_flags = 0x3, .children = holder_children}};

    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB2B},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &holder.header,
            .size_mm = 20,
            .mouse_rects = mouse,
        };
    }
};

// ---------------------------------------------------------------------------
// Fuel temperature: one dial, the left engine's needle turning about the left
// pivot and the right engine's about the right one. Both stop at -30 and 60.

template <TokenId oil>
double fuel_temperature(ElementHeader* element) {
    // An element has one source, used here for token 800; the oil temperature is therefore read
    // directly, by a token fixed in the template argument.
    const double base = element_as<NeedleElement>(element)->source.value;
    // A reading of 671.67 becomes 212 and then 180 after the two subtractions, and 100 degrees
    // Celsius after the scaling.
    const double oil_celsius = (read_token(oil) - rankine_to_fahrenheit - fahrenheit_zero_celsius) * fahrenheit_to_celsius;
    // With a base of 25 and oil at 100 degrees, this gives 15 + 1 + 5 = 21.
    return fuel_temperature_rest + (base - fuel_temperature_rest) * base_share + oil_celsius * oil_share;
}

// The rows run clockwise about the pivot at {240, 150}, up its left side, so the values rise. The
// doubled points at either end form the stops.
NeedleRow right_temperature_table[] = {
    {{178, 225}, -40}, {{178, 225}, -30}, {{173, 216}, -20}, {{168, 200}, -10},
    {{161, 175}, 0},   {{160, 150}, 10},  {{164, 126}, 20},  {{166, 106}, 30},
    {{175, 89}, 40},   {{180, 78}, 50},   {{186, 69}, 60},   {{186, 69}, 70},
};

// Also clockwise, but down the right side of the pivot at {60, 150}, so here the values fall from
// 70 to -40. Keep that order when adding rows.
NeedleRow left_temperature_table[] = {
    {{114, 71}, 70},   {{114, 71}, 60},   {{120, 80}, 50},   {{125, 91}, 40},
    {{132, 108}, 30},  {{139, 126}, 20},  {{141, 150}, 10},  {{137, 174}, 0},
    {{133, 200}, -10}, {{126, 213}, -20}, {{123, 225}, -30}, {{123, 225}, -40},
};

// Both needles read the same base token and differ only in the oil temperature, so any gap between
// the two readings comes from the engines.
NeedleElement right_temperature_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2380, .position = {240, 150}, .image_flags = 0x4083,
               .failures = needle_failures},
    .pivot = {0, 4},
    .source = {.id = fuel_temperature_base},
    .callback = fuel_temperature<right_oil_temperature>,
    .table = right_temperature_table,
    .row_count = std::size(right_temperature_table),
};

NeedleElement left_temperature_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2380, .position = {60, 150}, .image_flags = 0x4083,
               .failures = needle_failures},
    .pivot = {0, 4},
    .source = {.id = fuel_temperature_base},
    .callback = fuel_temperature<left_oil_temperature>,
    .table = left_temperature_table,
    .row_count = std::size(left_temperature_table),
};

StaticElement temperature_cover{
    .header = {.kind = ElementKind::static_image, .image_id = 2390, .image_flags = 0x3}};

ElementHeader* temperature_dial_children[] = {
    &right_temperature_needle.header, &left_temperature_needle.header, &temperature_cover.header, nullptr,
};

StaticElement temperature_dial{.header = {.kind = ElementKind::static_image, .image_id = 2370,
                                          .image_flags = 0x4003, .children = temperature_dial_children}};

MouseRect temperature_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// The flow token and the index variable are paired here and nowhere else; giving both gauges one
// variable would make their index pointers move together.
GaugeHeader fuel_flow_left_gauge =
    FuelFlowGauge<left_fuel_flow, fuel_flow_bug_left>::header("Fuel_Flow_Left");
GaugeHeader fuel_flow_right_gauge =
    FuelFlowGauge<right_fuel_flow, fuel_flow_bug_right>::header("Fuel_Flow_Right");

// The last two arguments are this side's help and tooltip ids.
GaugeHeader fuel_qty_left_gauge =
    FuelQuantityGauge<left_tank_level, left_quantity, 0xAB29, 0x3112>::header("Fuel_Qty_Left");
GaugeHeader fuel_qty_right_gauge =
    FuelQuantityGauge<right_tank_level, right_quantity, 0xAB2A, 0x3113>::header("Fuel_Qty_Right");

GaugeHeader low_fuel_lamp_left_gauge =
    LowFuelLampGauge<left_tank_level, left_lamp_failures>::header("Low_Fuel_Lamp_Left");
GaugeHeader low_fuel_lamp_right_gauge = LowFuelLampGauge<right_tank_level, nullptr>::header("Low_Fuel_Lamp_Right");

// Written out without a template because one dial carries both sides.
GaugeHeader fuel_temp_gauge{
    .version = header_version_800,
    .name = "Fuel_Temp",
    .root = &temperature_dial.header,
    .size_mm = 100,
    .mouse_rects = temperature_mouse,
};

}  // namespace pelmar
