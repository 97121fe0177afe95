// The switches of the electrical panel. The battery master only mirrors the
// simulator; the alternator and converter switches keep their own positions
// in the module and keep the simulator in step by key events.
#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/systems/click_switch.h"

namespace pelmar {
namespace {

using namespace host;

// The battery icon takes this token directly as its image index, so the module stores no position
// for the battery switch.
constexpr TokenId battery_master_state = 364;
constexpr TokenId left_alternator_volts = 761;
constexpr TokenId right_alternator_volts = 763;
constexpr TokenId converter_bus_volts = 755;

// These events toggle and carry no wanted state, so a sender has to know the present state or keep
// its own record of it.
constexpr EventId toggle_battery_master = 0x102C1;
constexpr EventId toggle_left_alternator = 0x1033B;
constexpr EventId toggle_right_alternator = 0x1033C;
constexpr EventId toggle_converter_bus = 0x102F5;

// Above this the converter-fed bus counts as live.
constexpr double live_bus_volts = 20.0;

// The five switches share these images and sizes. The icon has two images, 5410 for off and 5411
// for on, picked by the index 0 or 1 that each icon is given.
constexpr std::uint32_t switch_background = 5400;
constexpr std::uint32_t switch_icon = 5410;
constexpr std::uint32_t switch_size_mm = 30;
// The box is 41 pixels wide and 64 high, starting 3 pixels in from the left and top edges.
constexpr Box switch_click_box = {3, 3, 41, 64};

// ---------------------------------------------------------------------------
// Battery master: an event switch like the light switches.

constexpr EventSwitch battery_master[] = {
    {.name = "Master_Battery_Switch", .size_mm = switch_size_mm, .background_id = switch_background,
     .icon_id = switch_icon, .state_token = battery_master_state, .help_id = 0xAB13,
     .click_box = switch_click_box, .event = toggle_battery_master},
};

// ---------------------------------------------------------------------------
// Alternators: the image is the module's switch position, not the simulator's
// alternator voltage; a click always flips the position and sends the toggle.

SoundSlot left_alternator_sound{};
// Each switch needs its own slot because its gauge releases the slot when it is killed; with a
// shared slot, removing one switch would silence the other.
SoundSlot right_alternator_sound{};

// The position is bound as a template argument because the host calls a plain function pointer.
// That calls for a variable with static storage, which the module's state variables have.
template <std::int32_t& position>
double alternator_position(ElementHeader*) {
    return position;
}

template <std::int32_t& position, EventId toggle, SoundSlot& sound>
std::int32_t alternator_click(MousePoint*, std::uint32_t) {
    // Any nonzero position becomes 0 and 0 becomes 1, so the result is always a valid index for
    // the two images.
    position = position != 0 ? 0 : 1;
    // Sent on every click without looking at the voltage, so a dead alternator does not stop the
    // switch from moving.
    trigger_key_event(toggle, 0);
    sound_slot_click(sound);
    return 0;
}

// The voltage is named as the source, but alternator_position does not read it: a switch left on
// keeps showing on when its alternator gives no volts.
IconElement left_alternator_icon{
    .header = {.kind = ElementKind::icon, .image_id = switch_icon, .image_flags = 0x3},
    .source = {.id = left_alternator_volts},
    .callback = alternator_position<alternator_left_on>,
    .image_count = 2,
};
ElementHeader* left_alternator_children[] = {&left_alternator_icon.header, nullptr};
StaticElement left_alternator_background{
    .header = {.kind = ElementKind::static_image, .image_id = switch_background, .image_flags = 0x3,
               .children = left_alternator_children}};
// The mouse function names the same position that the icon shows, so both must change together if
// the switch is bound to another variable.
MouseRect left_alternator_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB05},
    {.kind = MouseRectKind::child, .box = switch_click_box, .cursor = cursor::hand,
     .flags = mouse_flags::left_click,
     .function = alternator_click<alternator_left_on, toggle_left_alternator, left_alternator_sound>},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// The right side repeats the left with its own position, event and sound slot; the two alternators
// do not affect each other.
IconElement right_alternator_icon{
    .header = {.kind = ElementKind::icon, .image_id = switch_icon, .image_flags = 0x3},
    .source = {.id = right_alternator_volts},
    .callback = alternator_position<alternator_right_on>,
    .image_count = 2,
};
ElementHeader* right_alternator_children[] = {&right_alternator_icon.header, nullptr};
StaticElement right_alternator_background{
    .header = {.kind = ElementKind::static_image, .image_id = switch_background, .image_flags = 0x3,
               .children = right_alternator_children}};
MouseRect right_alternator_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB05},
    {.kind = MouseRectKind::child, .box = switch_click_box, .cursor = cursor::hand,
     .flags = mouse_flags::left_click,
     .function = alternator_click<alternator_right_on, toggle_right_alternator, right_alternator_sound>},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// ---------------------------------------------------------------------------
// Converters: a click only moves the switch; the icon callback, run on every
// update, brings the converter-fed bus in step with the two switches: off
// when both are off and it is live, on when this one is on and it is dead.

SoundSlot left_converter_sound{};
// Separate for the same reason as the alternator slots, although both converter switches act on
// one bus.
SoundSlot right_converter_sound{};

// Run for each converter icon, with position bound to that icon's switch. The event is a toggle,
// so each branch first tests the bus voltage and sends only when the bus disagrees with the
// switches. At most one branch can apply in a call, since the first needs both switches off and
// the second needs this one on.
template <std::int32_t& position>
double converter_synchronisation(ElementHeader*) {
    const double bus_volts = read_token(converter_bus_volts);
    // The image follows the switch alone, so the handle moves even while the bus has yet to
    // follow.
    const double image = position != 0 ? 1 : 0;
    // Both switches must be off because either converter is enough to keep the bus fed. With left
    // off, right on and the bus at 26 V, nothing is sent; once right is off too, the toggle goes
    // out.
    if (converter_left_on == 0 && converter_right_on == 0 && bus_volts > live_bus_volts)
        trigger_key_event(toggle_converter_bus, 0);
    // Dead means exactly 0 V. With this switch on and the bus at 12 V neither branch applies, so a
    // low but nonzero voltage sends no event.
    if (position == 1 && bus_volts == 0.0) trigger_key_event(toggle_converter_bus, 0);
    return image;
}

// Sends no event, unlike the alternator click; the next run of the icon callback compares the new
// position with the bus. The converter warning lamps read the same positions, so they follow the
// click without waiting for the bus.
template <std::int32_t& position, SoundSlot& sound>
std::int32_t converter_click(MousePoint*, std::uint32_t) {
    position = position != 0 ? 0 : 1;
    sound_slot_click(sound);
    return 0;
}

// The callback has to run even when the picture would stay the same, since it also keeps the bus
// in step. It reads the bus token itself and does not use this source's value.
IconElement left_converter_icon{
    .header = {.kind = ElementKind::icon, .image_id = switch_icon, .image_flags = 0x3},
    .source = {.id = converter_bus_volts},
    .callback = converter_synchronisation<converter_left_on>,
    .image_count = 2,
};
ElementHeader* left_converter_children[] = {&left_converter_icon.header, nullptr};
StaticElement left_converter_background{
    .header = {.kind = ElementKind::static_image, .image_id = switch_background, .image_flags = 0x3,
               .children = left_converter_children}};
MouseRect left_converter_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = switch_click_box, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = converter_click<converter_left_on, left_converter_sound>},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Tests the same bus as the left icon, but its switch-on branch looks only at converter_right_on.
IconElement right_converter_icon{
    .header = {.kind = ElementKind::icon, .image_id = switch_icon, .image_flags = 0x3},
    .source = {.id = converter_bus_volts},
    .callback = converter_synchronisation<converter_right_on>,
    .image_count = 2,
};
ElementHeader* right_converter_children[] = {&right_converter_icon.header, nullptr};
StaticElement right_converter_background{
    .header = {.kind = ElementKind::static_image, .image_id = switch_background, .image_flags = 0x3,
               .children = right_converter_children}};
MouseRect right_converter_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = switch_click_box, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = converter_click<converter_right_on, right_converter_sound>},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Row 0 is the table's only row. The template supplies the elements, mouse list and sound slot, so
// this switch needs no definitions of its own above.
GaugeHeader master_battery_switch_gauge = EventSwitchGauge<battery_master, 0>::header();

// The slot named in the callback must be the one that alternator_click plays: the callback loads
// the click at installation and releases it when the gauge is killed.
GaugeHeader switch_alternator_left_gauge{
    .version = header_version_800,
    .name = "Switch_Alternator_Left",
    .root = &left_alternator_background.header,
    .size_mm = switch_size_mm,
    .mouse_rects = left_alternator_mouse,
    .callback = click_sound_service<left_alternator_sound>,
};

GaugeHeader switch_alternator_right_gauge{
    .version = header_version_800,
    .name = "Switch_Alternator_Right",
    .root = &right_alternator_background.header,
    .size_mm = switch_size_mm,
    .mouse_rects = right_alternator_mouse,
    .callback = click_sound_service<right_alternator_sound>,
};

// This callback handles only the sound. It leaves converter_left_on as it is, so installing or
// killing the gauge does not move the switch.
GaugeHeader left_converter_switch_gauge{
    .version = header_version_800,
    .name = "Left_Converter_Switch",
    .root = &left_converter_background.header,
    .size_mm = switch_size_mm,
    .mouse_rects = left_converter_mouse,
    .callback = click_sound_service<left_converter_sound>,
};

// Carries its own slot, so either converter switch can be placed in a panel without the other and
// still click.
GaugeHeader right_converter_switch_gauge{
    .version = header_version_800,
    .name = "Right_Converter_Switch",
    .root = &right_converter_background.header,
    .size_mm = switch_size_mm,
    .mouse_rects = right_converter_mouse,
    .callback = click_sound_service<right_converter_sound>,
};

}  // namespace pelmar
