// A row of eight warning lamps, each lit (image 0) or dark (-1) by its rule.
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

// Tokens 869 and 734 are read inside the rules; the others here are the sources of the lamps.
constexpr TokenId annunciator_868 = 868;
constexpr TokenId annunciator_869 = 869;
constexpr TokenId annunciator_576 = 576;
constexpr TokenId annunciator_566 = 566;
constexpr TokenId hydraulic_pressure_1 = 732;
constexpr TokenId hydraulic_pressure_2 = 734;
constexpr TokenId annunciator_900 = 900;
constexpr TokenId annunciator_899 = 899;
constexpr TokenId fire_warning_2 = 888;
constexpr TokenId fire_warning_1 = 887;

// This is 100 pounds per square inch times the 144 square inches in a square foot.
constexpr double lowest_hydraulic_pressure = 14400;  // pounds per square foot
constexpr double lit_below_418 = 418;

const FailureRecord lamp_failures[] = {{20, 3}, {0, 0}};

double source_of(ElementHeader* element) { return element_as<IconElement>(element)->source.value; }
double lit_when(bool condition) { return condition ? 0 : -1; }

// Token 868 comes through the lamp's own source, and 869 is read only when 868 is not above zero.
double either_above_zero_lamp(ElementHeader* element) {
    return lit_when(source_of(element) > 0 || read_token(annunciator_869) > 0);
}

// The match with zero is exact, so a negative value leaves the lamp dark.
double zero_lamp(ElementHeader* element) { return lit_when(source_of(element) == 0); }

// One low system is enough to light the lamp. The first pressure is the lamp's source and the
// second is read here; exactly 14400 counts as sufficient, and zero pressure lights the lamp.
double hydraulic_pressure_lamp(ElementHeader* element) {
    return lit_when(source_of(element) < lowest_hydraulic_pressure ||
                    read_token(hydraulic_pressure_2) < lowest_hydraulic_pressure);
}

// The comparison is strict, so a value of exactly 418 leaves the lamp dark.
double below_418_lamp(ElementHeader* element) { return lit_when(source_of(element) < lit_below_418); }

// A fire warning of 1 shows the lamp; 0 gives no image.
double fire_lamp(ElementHeader* element) { return source_of(element) - 1; }

// Gives the eight lamps the same flags and failure list. With image_count at 1 there is just image
// 0 to show, so a callback has to return 0 or -1.
constexpr IconElement lamp(std::uint32_t image, Point position, TokenId source,
                           ElementCallback callback) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position,
                   .image_flags = 0x7, .failures = lamp_failures},
        .source = {.id = source},
        .callback = callback,
        .image_count = 1,
    };
}

IconElement lamp_868 = lamp(6220, {281, 74}, annunciator_868, either_above_zero_lamp);
IconElement lamp_576 = lamp(6200, {347, 74}, annunciator_576, zero_lamp);
IconElement lamp_566 = lamp(6200, {15, 74}, annunciator_566, zero_lamp);
IconElement hydraulic_lamp = lamp(6140, {115, 6}, hydraulic_pressure_1, hydraulic_pressure_lamp);
IconElement lamp_900 = lamp(6120, {313, 6}, annunciator_900, below_418_lamp);
IconElement lamp_899 = lamp(6120, {49, 6}, annunciator_899, below_418_lamp);
// Both fire lamps use a rule that subtracts instead of testing, so it relies on a source of 0 or
// 1: 1 gives image 0, and 0 gives -1.
IconElement fire_lamp_2 = lamp(6110, {378, 7}, fire_warning_2, fire_lamp);
IconElement fire_lamp_1 = lamp(6110, {14, 5}, fire_warning_1, fire_lamp);

// The root reaches a lamp only through this list, so a new lamp has to be entered here, before the
// nullptr, as well as declared.
ElementHeader* panel_children[] = {
    &lamp_868.header, &lamp_576.header, &lamp_566.header,    &hydraulic_lamp.header,
    &lamp_900.header, &lamp_899.header, &fire_lamp_2.header, &fire_lamp_1.header, nullptr,
};

StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 6100,
                               .image_flags = 0x3, .children = panel_children}};

// There is no child rectangle, so the panel has no click action.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader annunciator_gauge{
    .version = header_version_800,
    .name = "Annunciator",
    .root = &panel.header,
    .size_mm = 30,
    .mouse_rects = mouse,
};

}  // namespace pelmar
