// The registration plate: the aircraft's registration on a plate, its text,
// font and colour taken from the parameter text. "tAB_12 r255 g200 b0 fCourier New"
// shows "AB 12" in Courier New, coloured red 255, green 200, blue 0.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/params.h"

namespace pelmar {
namespace {

using namespace host;

double registration_text(ElementHeader* element);

constexpr const char* default_registration = "N700MS";
constexpr std::uint32_t registration_length = 7;

StringElement plate_text{
    .header = {.kind = ElementKind::string, .position = {0, 0}, .image_flags = 0x3},
    .callback = registration_text,
    .size = {150, 25},
    .text_colour = 0xFFFFFF,
    .background_colour = 0x000000,
    .highlight_colour = 0x5C5C5C,
    .font = "Arial",
    .weight = 400,
    .charset = 1,
    .draw_flags = 0x25,  // one line, centred both ways
    .max_length = registration_length,
};

ElementHeader* plate_children[] = {&plate_text.header, nullptr};

StaticElement plate{.header = {.kind = ElementKind::static_image, .image_id = 60,
                               .position = {0, 0}, .image_flags = 0x3,
                               .children = plate_children}};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// The plate's string element in this instance's tree, or null.
StringElement* plate_string(GaugeHeader* gauge) {
    if (gauge->root == nullptr || gauge->root->children == nullptr) return nullptr;
    for (ElementHeader** child = gauge->root->children; *child != nullptr; ++child) {
        if ((*child)->kind == ElementKind::string) return element_as<StringElement>(*child);
    }
    return nullptr;
}

// A colour component from the number after its letter: anything outside a
// byte, a negative number included, is full intensity.
std::uint32_t colour_component(const char* hit) {
    const std::int32_t value = param_number(hit + 1);
    return value < 0 || value > 255 ? 255u : static_cast<std::uint32_t>(value);
}

// Applied on every pre-install. Only the text after the first blank holds
// style commands; a font name ("f") runs to the end of the text, so colour
// letters after it belong to the name.
void apply_registration_style(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t) {
    if (message != message::pre_install || gauge == nullptr) return;
    const char* text = gauge->parameters;
    if (text == nullptr || *text == '\0') return;
    StringElement* element = plate_string(gauge);
    if (element == nullptr) return;
    const char* blank = std::strchr(text, ' ');
    if (blank == nullptr) return;
    const char* style = blank + 1;

    std::string colour_text = style;
    if (const char* font = find_param(style, 'f')) {
        format_text(element->font, sizeof element->font, "%s", font + 1);
        colour_text.resize(static_cast<std::size_t>(font - style));
    }

    std::uint32_t red = element->text_colour & 0xFF;
    std::uint32_t green = (element->text_colour >> 8) & 0xFF;
    std::uint32_t blue = (element->text_colour >> 16) & 0xFF;
    if (const char* hit = find_param(colour_text.c_str(), 'r')) red = colour_component(hit);
    if (const char* hit = find_param(colour_text.c_str(), 'g')) green = colour_component(hit);
    if (const char* hit = find_param(colour_text.c_str(), 'b')) blue = colour_component(hit);
    element->text_colour = red + 256 * green + 65536 * blue;
}

// The registration after a leading "t" up to the first blank, "_" shown as a
// blank; "N700MS" without one.
double registration_text(ElementHeader* element) {
    auto* string = element_as<StringElement>(element);
    const char* parameters = element->gauge != nullptr ? element->gauge->parameters : nullptr;
    const char* source = parameters != nullptr && parameters[0] == 't' ? parameters + 1
                                                                       : default_registration;
    if (string->text != nullptr) {
        const std::size_t length = std::min<std::size_t>(std::strcspn(source, " "), string->max_length);
        for (std::size_t i = 0; i < length; ++i) string->text[i] = source[i] == '_' ? ' ' : source[i];
        string->text[length] = '\0';
    }
    return string->sources[0].value;
}

}  // namespace

GaugeHeader registration_gauge{
    .version = header_version_800,
    .name = "Registration",
    .root = &plate.header,
    .size_mm = 150,
    .mouse_rects = mouse,
    .callback = apply_registration_style,
};

}  // namespace pelmar
