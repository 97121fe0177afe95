// The autopilot's mode-and-settings display and the mode strip over the
// attitude indicator: chains of text fields, each cut to its field's length.
#include "autopilot/gauges.h"
#include "autopilot/module_state.h"
#include "family/failures.h"
#include "host/module.h"

namespace autopilot {
namespace {

using namespace host;

// Builds two text gauges from tables. A row gives a field's place, colours, length, token and
// callback; text_field turns it into a host element, and nested child lists hang the elements
// under one background image. The host supplies the token values and calls the field's callback,
// which writes the text and returns a number. Some callbacks test or show the module's own
// ias_mode, vs_mode, alt_hold or alt_select instead of their token, and this code only reads those
// four. Rows, links and chain entries are matched by index, so they have to change together.
constexpr TokenId tick_count = 1;
constexpr TokenId unused_reading_135 = 135;
constexpr TokenId autopilot_on = 103;
constexpr TokenId nav_on = 105;
constexpr TokenId heading_on = 106;
constexpr TokenId autopilot_heading = 107;
constexpr TokenId altitude_hold_on = 108;
constexpr TokenId autopilot_altitude = 109;
constexpr TokenId approach_on = 112;
constexpr TokenId yaw_damper_on = 114;
constexpr TokenId autopilot_airspeed = 116;
constexpr TokenId autopilot_vertical_speed = 120;
constexpr TokenId selected_course = 45;

// Applied to both signs. With it the longest readout is "-6000", which exactly fills the five
// characters of its field.
constexpr double vertical_speed_limit = 6000;

// In each of these colours the first and last byte are equal, so they come out the same whether
// the host reads red or blue first. A new colour without that symmetry depends on the host's byte
// order.
constexpr std::uint32_t annunciator_grey = 0x969696;
constexpr std::uint32_t value_green = 0x32C832;
constexpr std::uint32_t label_green = 0x0A960A;
constexpr std::uint32_t display_background = 0x000000;
constexpr std::uint32_t overlay_green = 0x32FA32;
constexpr std::uint32_t overlay_background = 0x010101;
constexpr std::uint32_t text_highlight = 0x5C5C5C;
constexpr std::uint32_t text_draw_flags = 0x25;

struct TextField {
    Point position;
    Size size;
    std::uint32_t colour;
    std::uint32_t background;
    // Has to suit the callback's format: "%05d" and "%5d" need 5 characters, "%03d" needs at least
    // 3.
    std::uint32_t max_length;
    // Becomes sources[0] of the element, the only source the callbacks here read.
    TokenId source;
    ElementCallback callback;
};

// The field's own token must stay first among the sources, because the callbacks index sources[0].
// The next argument is a null-terminated child list holding the following field, or nullptr for
// the last field of a chain.
constexpr StringElement text_field(const TextField& field, ElementHeader** next) {
    return StringElement{
        .header = {.kind = ElementKind::string, .position = field.position, .image_flags = 0x7,
                   .failures = family::failures_21_3, .children = next},
        .sources = {{.id = field.source}, {.id = tick_count}, {.id = unused_reading_135}},
        .callback = field.callback,
        .size = field.size,
        .text_colour = field.colour,
        .background_colour = field.background,
        .highlight_colour = text_highlight,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = text_draw_flags,
        .max_length = field.max_length,
    };
}

// ---- what the fields show ----------------------------------------------------------------

double first_source(const StringElement& field) { return field.sources[0].value; }
// This and the two functions below let a module variable stand in for the token value. They take
// the field only to match the Tested signature and ignore it.
double ias_mode_value(const StringElement&) { return ias_mode; }
double vs_mode_value(const StringElement&) { return vs_mode; }
double alt_hold_value(const StringElement&) { return alt_hold; }

using Tested = double (*)(const StringElement& field);

// The label while the tested value is above 0, else nothing.
template <const char* label, Tested tested>
double annunciator(ElementHeader* element) {
    // A callback receives nothing but its element, so the label and the test are template
    // arguments and each pair becomes a function of its own.
    auto* field = element_as<StringElement>(element);
    // The empty string is written too, so a label disappears once its mode goes off. A tested
    // value of exactly 0 counts as off.
    format_element_text(field, "%s", tested(*field) > 0 ? label : "");
    // Returns the token's value, not the tested one. For the IAS label, the text follows ias_mode
    // while the result is the simulator's altitude hold value.
    return field->sources[0].value;
}

// The text does not depend on the source, but the callback still returns the source's value, as
// the annunciators do.
template <const char* label>
double fixed_label(ElementHeader* element) {
    auto* field = element_as<StringElement>(element);
    format_element_text(field, "%s", label);
    return field->sources[0].value;
}

double not_below_zero(double value) { return value < 0 ? 0 : value; }

// Heading and course: three digits, nothing below 0.
double degrees_readout(ElementHeader* element) {
    auto* field = element_as<StringElement>(element);
    const double degrees = not_below_zero(field->sources[0].value);
    // Zero padding keeps the width constant: 7 shows as "007", 90 as "090", and a negative value
    // as "000". The clamped number is also what the callback returns.
    format_element_text(field, "%03d", to_int32(degrees));
    return degrees;
}

double selected_altitude_readout(ElementHeader* element) {
    auto* field = element_as<StringElement>(element);
    // Shows the module's selection and not the field's token, so it also follows the knob while
    // altitude hold keeps the knob from sending events. Only the shown value is clamped: with
    // alt_select at -100 the field reads "00000" and alt_select stays at -100.
    const double feet = not_below_zero(alt_select);
    format_element_text(field, "%05d", to_int32(feet));
    return feet;
}

double airspeed_readout(ElementHeader* element) {
    auto* field = element_as<StringElement>(element);
    // Shows the token's value without a lower limit, unlike the heading and altitude readouts; 95
    // becomes "095".
    format_element_text(field, "%03d", to_int32(field->sources[0].value));
    return field->sources[0].value;
}

double vertical_speed_readout(ElementHeader* element) {
    auto* field = element_as<StringElement>(element);
    double feet_per_minute = field->sources[0].value;
    // Out-of-range values are pulled to the nearer limit before formatting, so 7200 reads " 6000"
    // and -500 passes through as " -500". The padding is with spaces, not zeros, and the clamped
    // value is returned.
    if (feet_per_minute < -vertical_speed_limit) feet_per_minute = -vertical_speed_limit;
    if (feet_per_minute > vertical_speed_limit) feet_per_minute = vertical_speed_limit;
    format_element_text(field, "%5d", to_int32(feet_per_minute));
    return feet_per_minute;
}

// These texts are named arrays because a string literal cannot be a template argument, while the
// address of an array with static storage can.
constexpr char yd_text[] = "YD";
constexpr char ias_text[] = "IAS";
constexpr char alt_text[] = "ALT";
constexpr char app_text[] = "APP";
constexpr char nav_text[] = "NAV";
constexpr char hdg_text[] = "HDG";
constexpr char ap_text[] = "AP";
constexpr char vs_text[] = "VS";
constexpr char loc_text[] = "LOC";
constexpr char vor_text[] = "VOR";
// The labels keep their inner spaces: the readouts show through them.
constexpr char hdg_label[] = "HDG      ";
// The six spaces between ALTSEL and FT leave the gap for the five-digit altitude. The label starts
// at x 134 and its readout at x 223, so the spaces, the font and both positions have to be
// adjusted together.
constexpr char altsel_label[] = "ALTSEL      FT";
constexpr char crs_label[] = "CRS      ";
constexpr char ias_label[] = "IAS      KTS";  // one letter longer than its field
constexpr char vs_label[] = "VS       FT/MIN";

// ---- "Autopilot display" -----------------------------------------------------------------

constexpr TextField display_fields[] = {
    {{288, 83}, {70, 20}, annunciator_grey, display_background, 5, yaw_damper_on, annunciator<yd_text, first_source>},
    {{243, 83}, {70, 20}, annunciator_grey, display_background, 5, altitude_hold_on, annunciator<ias_text, ias_mode_value>},
    {{198, 83}, {70, 20}, annunciator_grey, display_background, 5, altitude_hold_on, annunciator<alt_text, first_source>},
    {{153, 83}, {70, 20}, annunciator_grey, display_background, 5, approach_on, annunciator<app_text, first_source>},
    {{153, 83}, {70, 20}, annunciator_grey, display_background, 5, nav_on, annunciator<nav_text, first_source>},
    {{103, 83}, {70, 20}, annunciator_grey, display_background, 5, heading_on, annunciator<hdg_text, first_source>},
    {{63, 83}, {70, 20}, annunciator_grey, display_background, 5, autopilot_on, annunciator<ap_text, first_source>},
    {{101, 28}, {70, 20}, value_green, display_background, 5, autopilot_heading, degrees_readout},
    {{46, 28}, {200, 20}, label_green, display_background, 18, autopilot_heading, fixed_label<hdg_label>},
    {{223, 28}, {70, 20}, value_green, display_background, 5, autopilot_altitude, selected_altitude_readout},
    {{134, 28}, {200, 20}, label_green, display_background, 18, autopilot_altitude, fixed_label<altsel_label>},
    {{101, 56}, {70, 20}, value_green, display_background, 5, selected_course, degrees_readout},
    {{46, 56}, {200, 20}, label_green, display_background, 18, selected_course, fixed_label<crs_label>},
    {{214, 108}, {43, 20}, value_green, display_background, 3, autopilot_airspeed, airspeed_readout},
    {{137, 108}, {150, 20}, label_green, display_background, 11, autopilot_airspeed, fixed_label<ias_label>},
    {{174, 56}, {70, 20}, value_green, display_background, 5, autopilot_vertical_speed, vertical_speed_readout},
    {{134, 56}, {200, 20}, label_green, display_background, 18, autopilot_vertical_speed, fixed_label<vs_label>},
};
// Taken from the table, so a new row enlarges the link and chain arrays too, but does not fill
// them. Without a link from the former last field and a text_field entry of its own, the new field
// compiles and is never reached from the root.
constexpr std::size_t display_count = std::size(display_fields);

// Each field is the first child of the one before it.
extern StringElement display_chain[display_count];
// Row n is the null-terminated child list of field n and points to field n + 1: row 0 holds field
// 1, row 15 holds field 16. Inserting a field in the middle needs no new pattern here, only one
// more row before the empty one.
ElementHeader* display_links[display_count][2] = {
    {&display_chain[1].header, nullptr},  {&display_chain[2].header, nullptr},
    {&display_chain[3].header, nullptr},  {&display_chain[4].header, nullptr},
    {&display_chain[5].header, nullptr},  {&display_chain[6].header, nullptr},
    {&display_chain[7].header, nullptr},  {&display_chain[8].header, nullptr},
    {&display_chain[9].header, nullptr},  {&display_chain[10].header, nullptr},
    {&display_chain[11].header, nullptr}, {&display_chain[12].header, nullptr},
    {&display_chain[13].header, nullptr}, {&display_chain[14].header, nullptr},
    {&display_chain[15].header, nullptr}, {&display_chain[16].header, nullptr},
    {nullptr, nullptr},
};
// The index of the field row and of the link row must agree in every entry. A wrong link index
// would skip fields or make the chain loop back on itself. Field 16 gets nullptr and so ends the
// chain.
StringElement display_chain[display_count] = {
    text_field(display_fields[0], display_links[0]),   text_field(display_fields[1], display_links[1]),
    text_field(display_fields[2], display_links[2]),   text_field(display_fields[3], display_links[3]),
    text_field(display_fields[4], display_links[4]),   text_field(display_fields[5], display_links[5]),
    text_field(display_fields[6], display_links[6]),   text_field(display_fields[7], display_links[7]),
    text_field(display_fields[8], display_links[8]),   text_field(display_fields[9], display_links[9]),
    text_field(display_fields[10], display_links[10]), text_field(display_fields[11], display_links[11]),
    text_field(display_fields[12], display_links[12]), text_field(display_fields[13], display_links[13]),
    text_field(display_fields[14], display_links[14]), text_field(display_fields[15], display_links[15]),
    text_field(display_fields[16], nullptr),
};

// Only field 0 hangs directly from the background image; the other sixteen are reached through it,
// one inside the other.
ElementHeader* display_root_children[] = {&display_chain[0].header, nullptr};
StaticElement display_panel{.header = {.kind = ElementKind::static_image, .image_id = 10496, .image_flags = 0x1,
                                       .children = display_root_children}};

// ---- "Autopilot ADIdisplay" --------------------------------------------------------------

constexpr TextField overlay_field(Point position, TokenId source, ElementCallback callback) {
    // The strip's fields differ only in place, token and callback. The token need not decide the
    // label: the VS row passes yaw_damper_on but tests vs_mode, and the IAS and ALT rows pass
    // altitude_hold_on but test ias_mode and alt_hold. There the token only supplies the
    // callback's return value. Length 5 leaves room for the longest label, which has three
    // letters.
    return {position, {70, 30}, overlay_green, overlay_background, 5, source, callback};
}

// Right: the module's vertical mode (at most one is set); left: the
// simulator's lateral modes, drawn over one another.
constexpr TextField overlay_fields[] = {
    overlay_field({288, 50}, yaw_damper_on, annunciator<vs_text, vs_mode_value>),
    overlay_field({288, 50}, altitude_hold_on, annunciator<ias_text, ias_mode_value>),
    overlay_field({288, 50}, altitude_hold_on, annunciator<alt_text, alt_hold_value>),
    overlay_field({50, 50}, approach_on, annunciator<loc_text, first_source>),
    overlay_field({50, 50}, nav_on, annunciator<vor_text, first_source>),
    overlay_field({50, 50}, heading_on, annunciator<hdg_text, first_source>),
};
constexpr std::size_t overlay_count = std::size(overlay_fields);

// Declared ahead of its definition because the links take addresses inside the chain while the
// chain takes rows of the links.
extern StringElement overlay_chain[overlay_count];
ElementHeader* overlay_links[overlay_count][2] = {
    {&overlay_chain[1].header, nullptr}, {&overlay_chain[2].header, nullptr}, {&overlay_chain[3].header, nullptr},
    {&overlay_chain[4].header, nullptr}, {&overlay_chain[5].header, nullptr}, {nullptr, nullptr},
};
// The ALT field here follows the module's alt_hold, whereas the ALT field of the larger display
// follows the simulator's altitude hold, so the two gauges can differ.
StringElement overlay_chain[overlay_count] = {
    text_field(overlay_fields[0], overlay_links[0]), text_field(overlay_fields[1], overlay_links[1]),
    text_field(overlay_fields[2], overlay_links[2]), text_field(overlay_fields[3], overlay_links[3]),
    text_field(overlay_fields[4], overlay_links[4]), text_field(overlay_fields[5], nullptr),
};

ElementHeader* overlay_root_children[] = {&overlay_chain[0].header, nullptr};
StaticElement overlay_panel{.header = {.kind = ElementKind::static_image, .image_id = 10512, .image_flags = 0x1,
                                       .children = overlay_root_children}};

// ---- mouse: one rectangle that takes a click and does nothing ----------------------------

std::int32_t ignore_click(MousePoint*, std::uint32_t) { return 0; }

// The parent entry opens a group that end_of_parent closes, and the end entry terminates the
// table. The host has no separate count, so both closing entries must stay last.
MouseRect display_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 48}, .cursor = cursor::normal,
     .flags = mouse_flags::left_click, .function = ignore_click},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

MouseRect overlay_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0},
    {.kind = MouseRectKind::child, .box = {0, 0, 50, 48}, .cursor = cursor::normal,
     .flags = mouse_flags::left_click, .function = ignore_click},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Defined outside the unnamed namespace, since the header declares both gauges extern and other
// source files refer to them by that name.
GaugeHeader display_gauge =
    autopilot_gauge_header("Autopilot display", &display_panel.header, display_mouse, panel_size_mm);
GaugeHeader adi_display_gauge =
    autopilot_gauge_header("Autopilot ADIdisplay", &overlay_panel.header, overlay_mouse, panel_size_mm);

}  // namespace autopilot
