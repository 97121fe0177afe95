// Radar: the traffic display. A circular screen drawn by the module itself
// (RadarScreen) under a cover that hides it without power or while switched
// off, a range read-out, range buttons, a power switch that clicks, and a
// tool-tip naming the aircraft under the cursor.
#include <new>

#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/sound/sound_player.h"
#include "instruments/traffic/radar_screen.h"

namespace pelmar {

// Shared by every Radar instance.
std::int32_t radar_on = 0;

namespace {

using namespace host;

// Numbers of the simulator values that this gauge reads through read_token.
constexpr TokenId tick_count = 1;
constexpr TokenId screen_covered = 279;
constexpr TokenId converter_bus_volts = 755;

// The cover leaves at 20 V, while RadarScreen already draws above 10 V, so a finished picture is
// there when the screen comes into view.
constexpr double showing_volts = 20.0;
// The picture is redrawn when the tick count is a multiple of this, for instance at 36 and next at
// 54.
constexpr std::int32_t refresh_ticks = 18;
// Must agree with the 192 by 192 mouse rectangle, because cursor positions reach RadarScreen as
// fractions of that box.
constexpr int screen_size = 192;

// One slot for all Radar instances; each installs it in pre_install and releases it in pre_kill.
SoundSlot click_sound{};

// The first user word of the gauge owns its RadarScreen. It is zero before connect_to_window,
// after disconnect and when the allocation failed, so callers have to test the result.
RadarScreen* radar_screen(GaugeHeader* gauge) {
    return gauge != nullptr ? reinterpret_cast<RadarScreen*>(gauge->user_area[0]) : nullptr;
}

// Declared early because the element tables below store these functions, which are defined after
// them.
double range_text_callback(ElementHeader* element);
double screen_cover(ElementHeader* element);
double power_image(ElementHeader* element);

// ---------------------------------------------------------------------------
// Elements, in drawing order

StaticElement screen{
    .header = {.kind = ElementKind::static_image, .image_id = 5360, .position = {52, 10},
               .image_flags = 0x26},
};

// Six characters are enough for the forms of range_text, such as "144 nm" or "4.5 nm".
StringElement range_readout{
    .header = {.kind = ElementKind::string, .position = {57, 15}, .image_flags = 0x7},
    .callback = range_text_callback,
    .size = {40, 12},
    .text_colour = 0x00FF00,
    .background_colour = 0x000000,
    .highlight_colour = 0xFFFFFF,
    .font = "Quartz",
    .weight = 400,
    .charset = 1,
    .draw_flags = 0x25,
    .max_length = 6,
};

// Lies at the same position as the screen and is drawn after it and the read-out, so it hides
// both. It has a single image, shown for 0 and hidden for -1.
IconElement cover{
    .header = {.kind = ElementKind::icon, .image_id = 5370, .position = {52, 10}, .image_flags = 0x3},
    .callback = screen_cover,
    .image_count = 1,
};

// The two images belong to radar_on 0 and 1.
IconElement power_switch{
    .header = {.kind = ElementKind::icon, .image_id = 5380, .position = {262, 22}, .image_flags = 0x3},
    .callback = power_image,
    .image_count = 2,
};

// The screen must stay first: post_install takes children[0] as the surface that RadarScreen draws
// on. The null entry ends the list.
ElementHeader* background_children[] = {&screen.header, &range_readout.header, &cover.header,
                                        &power_switch.header, nullptr};

StaticElement background{
    .header = {.kind = ElementKind::static_image, .image_id = 5350, .image_flags = 0x3,
               .children = background_children},
};

// ---------------------------------------------------------------------------
// Mouse rectangles

const char* tooltip_text_argument(GaugeHeader* gauge) {
    // Hands out the text that the last refresh left in the RadarScreen, so the tool-tip is as old
    // as the picture.
    RadarScreen* radar = radar_screen(gauge);
    return radar != nullptr ? radar->tooltip_text() : nullptr;
}

double range_argument(GaugeHeader* gauge) {
    RadarScreen* radar = radar_screen(gauge);
    return radar != nullptr ? radar->range() : 0.0;
}

// The position in this array is the number used in the tool-tip texts: %1 is the aircraft text and
// %2 the range. Both tool-tips get the whole array, so a new entry belongs at the end.
const TooltipArgument tooltip_arguments[] = {
    {.text = tooltip_text_argument, .scale = 1.0},
    {.number = range_argument, .scale = 1.0},
};

// Passes the cursor as a fraction of the rectangle, so RadarScreen needs no pixel sizes: x = 96 in
// the 192 wide box gives 0.5, the middle. It asks for no redraw, so the tool-tip changes with the
// next refresh.
std::int32_t record_cursor(MousePoint* point, std::uint32_t) {
    if (point == nullptr || point->rect == nullptr) return 0;
    RadarScreen* radar = radar_screen(point->gauge);
    if (radar == nullptr) return 0;
    radar->record_cursor(static_cast<double>(point->x) / point->rect->box.width,
                         static_cast<double>(point->y) / point->rect->box.height);
    return 0;
}

std::int32_t range_up(MousePoint* point, std::uint32_t) {
    if (RadarScreen* radar = radar_screen(point != nullptr ? point->gauge : nullptr)) radar->range_up();
    return 0;
}

std::int32_t range_down(MousePoint* point, std::uint32_t) {
    if (RadarScreen* radar = radar_screen(point != nullptr ? point->gauge : nullptr)) radar->range_down();
    return 0;
}

// Needs neither the point nor a screen, since it changes just the shared switch. Every Radar
// instance shows the new state through power_image and screen_cover.
std::int32_t power_click(MousePoint*, std::uint32_t) {
    sound_slot_click(click_sound);
    radar_on = radar_on != 0 ? 0 : 1;
    return 0;
}

// Entries between a parent and its end_of_parent belong to that parent, and child boxes count from
// its corner: the lower range button at y = 24 is at 84 on the gauge. The first parent spans the
// whole list and is closed just before the end, so the power switch uses gauge coordinates that
// match its icon.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::parent, .box = {52, 10, 192, 192}},
    {.kind = MouseRectKind::tool_tip, .tooltip_text = "%1!s!", .tooltip_args = tooltip_arguments,
     .tooltip_arg_count = 2},
    {.kind = MouseRectKind::child, .box = {0, 0, 192, 192}, .cursor = cursor::normal,
     .flags = mouse_flags::move, .function = record_cursor},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::parent, .box = {258, 60, 23, 41}},
    {.kind = MouseRectKind::tool_tip, .tooltip_text = "RANGE: %2!.0f!", .tooltip_args = tooltip_arguments,
     .tooltip_arg_count = 2},
    {.kind = MouseRectKind::child, .box = {0, 0, 23, 17}, .cursor = cursor::up_arrow,
     .flags = mouse_flags::left_click, .function = range_up},
    {.kind = MouseRectKind::child, .box = {0, 24, 23, 17}, .cursor = cursor::down_arrow,
     .flags = mouse_flags::left_click, .function = range_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::child, .box = {262, 22, 16, 16}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = power_click},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Callbacks

double range_text_callback(ElementHeader* element) {
    RadarScreen* radar = radar_screen(element != nullptr ? element->gauge : nullptr);
    if (radar == nullptr) return 0.0;
    auto* string = element_as<StringElement>(element);
    // max_length leaves out the terminator, so the capacity passed is one more. The text is
    // written here as a side effect, and the returned range is the element's value.
    if (string->text != nullptr) range_text(string->text, string->max_length + 1, radar->range());
    return radar->range();
}

double screen_cover(ElementHeader*) {
    // One reason is enough to cover the screen. At 15 V, for example, the picture is drawn but
    // stays hidden.
    const bool covered = read_token(screen_covered) == 1.0 || read_token(converter_bus_volts) < showing_volts ||
                         radar_on == 0;
    return covered ? 0.0 : -1.0;
}

double power_image(ElementHeader*) { return radar_on; }

// Follows the life of one gauge: connecting creates the RadarScreen, post_install gives it a
// surface, pre_update redraws it, pre_kill takes the graphics away and disconnect deletes it. The
// screen object therefore outlives its graphics, and a later post_install can set it up again.
void radar_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra) {
    if (gauge == nullptr) return;
    RadarScreen* radar = radar_screen(gauge);
    switch (message) {
        case message::connect_to_window:
            // A second connection without a release in between replaces the screen.
            delete radar;
            // If memory runs out this stores zero, and the other messages and callbacks then find
            // no screen and do nothing.
            gauge->user_area[0] = reinterpret_cast<std::uintptr_t>(new (std::nothrow) RadarScreen());
            break;
        case message::pre_install:
            sound_slot_install(click_sound, click_wave, extra);
            break;
        case message::post_install:
            // The surface is reached through the element tree at run time, so each link is tested
            // before children[0], the screen image, is used.
            if (radar != nullptr && gauge->root != nullptr && gauge->root->children != nullptr &&
                gauge->root->children[0] != nullptr)
                radar->setup(gauge->root->children[0], screen_size, screen_size);
            break;
        case message::pre_update:
            // Spares the work of collecting and drawing on most updates. A new range doesn't wait
            // for this, as set_range redraws at once.
            if (radar != nullptr && to_int32(read_token(tick_count)) % refresh_ticks == 0) radar->refresh();
            break;
        case message::pre_kill:
            sound_slot_release(click_sound);
            // The graphics object draws on the element's surface, so it is dropped here and not
            // kept until disconnect.
            if (radar != nullptr) radar->release_graphics();
            break;
        case message::disconnect:
            delete radar;
            // Cleared so that a late message or mouse call finds no screen instead of a deleted
            // one.
            gauge->user_area[0] = 0;
            break;
        default:
            break;
    }
}

}  // namespace

// Ties the element tree, the mouse list and the message handler together for the host.
GaugeHeader radar_gauge{
    .version = header_version_800,
    .name = "Radar",
    .root = &background.header,
    .size_mm = 150,
    .mouse_rects = mouse,
    .callback = radar_service,
};

}  // namespace pelmar
