// Engine instruments: N2 and propeller speed (each a fine and a coarse
// needle), the twin torque indicator, oil pressure / oil temperature / EGT,
// the fire warning light and the low oil pressure light. They are data: the
// host turns their needles through the tables below. All but the torque
// indicator serve one engine each; the placement's parameter text names the
// engine and the gauge callback shifts the instance's ids to it.
#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/systems/engine_remap.h"

namespace pelmar {
namespace {

using namespace host;

// Engine 1 tokens; the remapping gives the other engines.
constexpr TokenId n2_percent = 625;
constexpr TokenId propeller_fraction = 701;
constexpr TokenId engine_1_torque_fraction = 629;
constexpr TokenId engine_2_torque_fraction = 648;
constexpr TokenId oil_temperature_rankine = 561;
constexpr TokenId oil_pressure_psf = 562;
constexpr TokenId exhaust_gas_temperature_rankine = 567;
constexpr TokenId fire_warning = 887;

// 25 psi in pounds per square foot: the low oil pressure lamp goes out above it.
constexpr double low_oil_pressure_psf = 3600.0;

constexpr double lamp_dark = 0;
constexpr double lamp_lit = 1;

const FailureRecord engine_needle_failures[] = {{2, 0}, {20, 2}, {0, 0}};
const FailureRecord torque_needle_failures[] = {{20, 1}, {2, 0}, {0, 0}};
const FailureRecord fire_light_failures[] = {{20, 2}, {0, 0}};

// ---------------------------------------------------------------------------
// Engine_N2: the fine needle turns half a round per 5 %, the coarse one from
// 0 at the top clockwise round to 100 % at the left.

NeedleRow n2_fine_table[] = {{{55, 38}, 0}, {{55, 74}, 5}};
NeedleRow n2_coarse_table[] = {{{92, 20}, 0}, {{16, 93}, 100}, {{16, 83}, 105}};

NeedleElement n2_fine{
    .header = {.kind = ElementKind::needle, .image_id = 1110, .position = {55, 55},
               .image_flags = 0x4083, .failures = engine_needle_failures},
    .pivot = {7, 2},
    .source = {.id = n2_percent},
    .table = n2_fine_table,
    .row_count = std::size(n2_fine_table),
};

NeedleElement n2_coarse{
    .header = {.kind = ElementKind::needle, .image_id = 1120, .position = {92, 92},
               .image_flags = 0x4083, .failures = engine_needle_failures},
    .pivot = {30, 7},
    .source = {.id = n2_percent},
    .table = n2_coarse_table,
    .row_count = std::size(n2_coarse_table),
};

StaticElement n2_cover{.header = {.kind = ElementKind::static_image, .image_id = 1130, .image_flags = 0x3}};

ElementHeader* n2_children[] = {&n2_fine.header, &n2_coarse.header, &n2_cover.header, nullptr};

StaticElement n2_dial{.header = {.kind = ElementKind::static_image, .image_id = 1100, .image_flags = 0x4003,
                                 .children = n2_children}};

MouseRect n2_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB22},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Propeller_RPM: the N2 layout for the propeller speed as a fraction of its
// maximum.

NeedleRow propeller_fine_table[] = {{{55, 38}, 0}, {{55, 74}, 0.05}};
NeedleRow propeller_coarse_table[] = {{{92, 20}, 0}, {{16, 93}, 1}, {{16, 83}, 1.05}};

NeedleElement propeller_fine{
    .header = {.kind = ElementKind::needle, .image_id = 2340, .position = {55, 55},
               .image_flags = 0x4083, .failures = engine_needle_failures},
    .pivot = {7, 2},
    .source = {.id = propeller_fraction},
    .table = propeller_fine_table,
    .row_count = std::size(propeller_fine_table),
};

NeedleElement propeller_coarse{
    .header = {.kind = ElementKind::needle, .image_id = 2350, .position = {92, 92},
               .image_flags = 0x4083, .failures = engine_needle_failures},
    .pivot = {30, 7},
    .source = {.id = propeller_fraction},
    .table = propeller_coarse_table,
    .row_count = std::size(propeller_coarse_table),
};

StaticElement propeller_cover{.header = {.kind = ElementKind::static_image, .image_id = 2360, .image_flags = 0x3}};

ElementHeader* propeller_children[] = {&propeller_fine.header, &propeller_coarse.header, &propeller_cover.header,
                                       nullptr};

StaticElement propeller_dial{.header = {.kind = ElementKind::static_image, .image_id = 2330,
                                        .image_flags = 0x4003, .children = propeller_children}};

// The host's own propeller-speed tool-tip over the whole gauge.
MouseRect propeller_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::tool_tip, .help_id = 0x30B0},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Torque: both engines on one dial. The needle pivoted at the left edge reads
// engine 2 on the right-hand scale, the one pivoted at the right edge reads
// engine 1 on the left-hand scale.

NeedleRow torque_engine_2_table[] = {
    {{173, 27}, 1.1}, {{180, 42}, 1}, {{166, 266}, 0.14}, {{160, 270}, 0},
};
NeedleRow torque_engine_1_table[] = {
    {{140, 270}, 0}, {{135, 266}, 0.14}, {{120, 43}, 1}, {{132, 34}, 1.1},
};

NeedleElement torque_engine_2{
    .header = {.kind = ElementKind::needle, .image_id = 1150, .position = {52, 150},
               .image_flags = 0x4083, .failures = torque_needle_failures},
    .pivot = {0, 6},
    .source = {.id = engine_2_torque_fraction},
    .table = torque_engine_2_table,
    .row_count = std::size(torque_engine_2_table),
};

NeedleElement torque_engine_1{
    .header = {.kind = ElementKind::needle, .image_id = 1150, .position = {248, 150},
               .image_flags = 0x4083, .failures = torque_needle_failures},
    .pivot = {0, 6},
    .source = {.id = engine_1_torque_fraction},
    .table = torque_engine_1_table,
    .row_count = std::size(torque_engine_1_table),
};

StaticElement torque_cover{.header = {.kind = ElementKind::static_image, .image_id = 1160, .image_flags = 0x3}};

ElementHeader* torque_children[] = {&torque_engine_2.header, &torque_engine_1.header, &torque_cover.header,
                                    nullptr};

StaticElement torque_dial{.header = {.kind = ElementKind::static_image, .image_id = 1140, .image_flags = 0x4003,
                                     .children = torque_children}};

MouseRect torque_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB70},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// EGT_Oil_Indicator: oil pressure 0 to 80 psi on the right, oil temperature
// 0 to 120 degrees Celsius on the left, exhaust gas temperature 0 to 700
// degrees Celsius across the top. Repeated end points are the stops.

NeedleRow oil_pressure_table[] = {
    {{236, 231}, 0}, {{214, 223}, 2880}, {{179, 162}, 8640}, {{183, 138}, 11520}, {{183, 138}, 14400},
};
NeedleRow oil_temperature_table[] = {
    {{111, 132}, 761.67}, {{111, 132}, 707.67}, {{118, 162}, 635.67},
    {{84, 223}, 527.67},  {{66, 229}, 491.67},  {{66, 229}, 489.87},
};
NeedleRow exhaust_gas_table[] = {
    {{32, 102}, 489.87}, {{32, 102}, 491.67}, {{150, 56}, 1121.67}, {{268, 102}, 1751.67}, {{268, 102}, 2291.67},
};

NeedleElement oil_pressure_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2420, .position = {250, 162}, .image_flags = 0x4083},
    .pivot = {1, 4},
    .source = {.id = oil_pressure_psf},
    .table = oil_pressure_table,
    .row_count = std::size(oil_pressure_table),
};

NeedleElement oil_temperature_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2420, .position = {50, 162}, .image_flags = 0x4083},
    .pivot = {1, 4},
    .source = {.id = oil_temperature_rankine},
    .table = oil_temperature_table,
    .row_count = std::size(oil_temperature_table),
};

NeedleElement exhaust_gas_needle{
    .header = {.kind = ElementKind::needle, .image_id = 2410, .position = {150, 233}, .image_flags = 0x4083},
    .pivot = {0, 4},
    .source = {.id = exhaust_gas_temperature_rankine},
    .table = exhaust_gas_table,
    .row_count = std::size(exhaust_gas_table),
};

StaticElement egt_oil_cover{.header = {.kind = ElementKind::static_image, .image_id = 2430, .image_flags = 0x3}};

ElementHeader* egt_oil_children[] = {&oil_pressure_needle.header, &oil_temperature_needle.header,
                                     &exhaust_gas_needle.header, &egt_oil_cover.header, nullptr};

StaticElement egt_oil_dial{.header = {.kind = ElementKind::static_image, .image_id = 2400,
                                      .image_flags = 0x4003, .children = egt_oil_children}};

MouseRect egt_oil_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB1D},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Fire_Light: the fire warning token is the lamp's image index (1 lit). Token
// 887 has no engine stride, so the lamp of every engine shows the same token.

IconElement fire_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 210, .image_flags = 0x7, .failures = fire_light_failures},
    .source = {.id = fire_warning},
    .image_count = 2,
};

ElementHeader* fire_light_children[] = {&fire_lamp.header, nullptr};

StaticElement fire_light_background{.header = {.kind = ElementKind::static_image, .image_id = 210,
                                               .image_flags = 0x3, .children = fire_light_children}};

// ---------------------------------------------------------------------------
// Low_Oil_Press_Light: lit at 25 psi and below.

double low_oil_pressure_lamp(ElementHeader* element) {
    return element_as<IconElement>(element)->source.value > low_oil_pressure_psf ? lamp_dark : lamp_lit;
}

IconElement low_oil_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 1480, .image_flags = 0x7, .failures = engine_needle_failures},
    .source = {.id = oil_pressure_psf},
    .callback = low_oil_pressure_lamp,
    .image_count = 2,
};

ElementHeader* low_oil_children[] = {&low_oil_lamp.header, nullptr};

StaticElement low_oil_background{.header = {.kind = ElementKind::static_image, .image_id = 1480,
                                            .image_flags = 0x3, .children = low_oil_children}};

MouseRect low_oil_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::tool_tip, .help_id = 0x3031},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader engine_n2_gauge{
    .version = header_version_800,
    .name = "Engine_N2",
    .root = &n2_dial.header,
    .size_mm = 100,
    .mouse_rects = n2_mouse,
    .callback = engine_remap_service,
};

GaugeHeader propeller_rpm_gauge{
    .version = header_version_800,
    .name = "Propeller_RPM",
    .root = &propeller_dial.header,
    .size_mm = 100,
    .mouse_rects = propeller_mouse,
    .callback = engine_remap_service,
};

GaugeHeader torque_gauge{
    .version = header_version_800,
    .name = "Torque",
    .root = &torque_dial.header,
    .size_mm = 100,
    .mouse_rects = torque_mouse,
};

GaugeHeader egt_oil_indicator_gauge{
    .version = header_version_800,
    .name = "EGT_Oil_Indicator",
    .root = &egt_oil_dial.header,
    .size_mm = 100,
    .mouse_rects = egt_oil_mouse,
    .callback = engine_remap_service,
};

GaugeHeader fire_light_gauge{
    .version = header_version_800,
    .name = "Fire_Light",
    .root = &fire_light_background.header,
    .size_mm = 40,
    .callback = engine_remap_service,
};

GaugeHeader low_oil_press_light_gauge{
    .version = header_version_800,
    .name = "Low_Oil_Press_Light",
    .root = &low_oil_background.header,
    .size_mm = 30,
    .mouse_rects = low_oil_mouse,
    .callback = engine_remap_service,
};

}  // namespace pelmar
