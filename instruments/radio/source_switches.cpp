// The two source levers beside the radios. The ILS/TACAN lever is module
// state: the homing indicator's distance readout follows NAV receiver 1 while
// it stands left and NAV receiver 2 while it stands right. The NAV/GPS lever
// is the simulator's: the host shows it from a token and sends its event.
#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {
namespace {

using namespace host;

// ---------------------------------------------------------------------------
// ILS_TACAN_Switch

const FailureRecord lever_failures[] = {{20, 2}, {0, 0}};

SoundSlot ils_tacan_sound{};

// Image 290 shows the lever left (NAV 1), 291 right (NAV 2).
double ils_tacan_lever(ElementHeader*) {
    return ils_tacan_switch == 1 ? 0 : 1;
}

IconElement ils_tacan_lever_icon{
    .header = {.kind = ElementKind::icon, .image_id = 290, .position = {0, 0}, .image_flags = 0x3,
               .failures = lever_failures},
    .callback = ils_tacan_lever,
    .image_count = 2,
};

ElementHeader* ils_tacan_children[] = {&ils_tacan_lever_icon.header, nullptr};

StaticElement ils_tacan_background{
    .header = {.kind = ElementKind::static_image, .image_id = 280, .image_flags = 0x3,
               .children = ils_tacan_children},
};

std::int32_t toggle_ils_tacan(MousePoint*, std::uint32_t) {
    ils_tacan_switch = ils_tacan_switch != 0 ? 0 : 1;
    sound_slot_click(ils_tacan_sound);
    return 0;
}

MouseRect ils_tacan_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = {2, 2, 42, 28}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = toggle_ils_tacan},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Every install puts the lever back to the left, whatever it showed before.
void ils_tacan_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra) {
    if (message == message::pre_install) ils_tacan_switch = 1;
    click_sound_service<ils_tacan_sound>(gauge, message, extra);
}

// ---------------------------------------------------------------------------
// NAV_GPS_Switch: no code; image 270 lever left, 271 right.

constexpr TokenId gps_drives_nav = 848;
constexpr EventId toggle_gps_drives_nav = 0x10347;

IconElement nav_gps_lever_icon{
    .header = {.kind = ElementKind::icon, .image_id = 270, .position = {0, 0}, .image_flags = 0x3},
    .source = {.id = gps_drives_nav},
    .image_count = 2,
};

ElementHeader* nav_gps_children[] = {&nav_gps_lever_icon.header, nullptr};

StaticElement nav_gps_background{
    .header = {.kind = ElementKind::static_image, .image_id = 260, .image_flags = 0x3,
               .children = nav_gps_children},
};

MouseRect nav_gps_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB4D},
    {.kind = MouseRectKind::child, .box = {2, 2, 42, 28}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .event = toggle_gps_drives_nav},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader ils_tacan_switch_gauge{
    .version = header_version_800,
    .name = "ILS_TACAN_Switch",
    .root = &ils_tacan_background.header,
    .size_mm = 30,
    .mouse_rects = ils_tacan_mouse,
    .callback = ils_tacan_service,
};

GaugeHeader nav_gps_switch_gauge{
    .version = header_version_800,
    .name = "NAV_GPS_Switch",
    .root = &nav_gps_background.header,
    .size_mm = 30,
    .mouse_rects = nav_gps_mouse,
};

}  // namespace pelmar
