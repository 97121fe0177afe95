// The electrical warning lamps. They need the lamp supply (token 759) to
// light. An alternator lamp lights when its alternator gives less than 20 V;
// a converter lamp lights while its converter is switched off.
#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId lamp_supply_volts = 759;
constexpr TokenId left_alternator_volts = 761;
constexpr TokenId right_alternator_volts = 763;
constexpr TokenId no_token = 0;

constexpr double working_volts = 20.0;

constexpr double lit = 0;
constexpr double dark = -1;

const FailureRecord lamp_failures[] = {{20, 2}, {0, 0}};

// The alternator lamps light with exactly 20 V of supply; the converter lamps
// need more than that.
double alternator_lamp(ElementHeader* element) {
    if (read_token(lamp_supply_volts) < working_volts) return dark;
    return element_as<IconElement>(element)->source.value < working_volts ? lit : dark;
}

template <std::int32_t& converter_position>
double converter_lamp(ElementHeader*) {
    return read_token(lamp_supply_volts) > working_volts && converter_position == 0 ? lit : dark;
}

// The elements and mouse list of one lamp gauge; each (token, rule) pair is
// its own gauge.
template <TokenId source_token, ElementCallback rule>
struct LampGauge {
    static inline IconElement icon{
        .header = {.kind = ElementKind::icon, .image_id = 5450, .position = {0, 0},
                   .image_flags = 0x7, .failures = lamp_failures},
        .source = {.id = source_token},
        .callback = rule,
        .image_count = 1,
    };

    static inline ElementHeader* background_children[] = {&icon.header, nullptr};

    static inline StaticElement background{
        .header = {.kind = ElementKind::static_image, .image_id = 5440, .image_flags = 0x3,
                   .children = background_children},
    };

    static inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xA52F},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    static constexpr GaugeHeader header(const char* name) {
        return GaugeHeader{
            .version = header_version_800,
            .name = name,
            .root = &background.header,
            .size_mm = 40,
            .mouse_rects = mouse,
        };
    }
};

}  // namespace

GaugeHeader elec_light_alt_1_gauge =
    LampGauge<left_alternator_volts, alternator_lamp>::header("Elec_Light_Alt_1");
GaugeHeader elec_light_alt_2_gauge =
    LampGauge<right_alternator_volts, alternator_lamp>::header("Elec_Light_Alt_2");
GaugeHeader elec_light_conv_1_gauge =
    LampGauge<no_token, converter_lamp<converter_left_on>>::header("Elec_Light_Conv_1");
GaugeHeader elec_light_conv_2_gauge =
    LampGauge<no_token, converter_lamp<converter_right_on>>::header("Elec_Light_Conv_2");

}  // namespace pelmar
