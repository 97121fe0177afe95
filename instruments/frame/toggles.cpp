// The thirteen panel-window toggle buttons: one image and one 13 x 13 click
// area each. Three of them have the host send a fixed event; the other ten
// run the panel commands of their parameter text, take their image ("b") and
// tool-tip ("h") from it and close a panel ("a") when first installed.
#include <array>
#include <cstddef>
#include <string_view>

#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/params.h"

namespace pelmar {
namespace {

using namespace host;

constexpr EventId atc_window = 0x1001C;
constexpr EventId kneeboard_window = 0x10154;
constexpr EventId map_window = 0x10380;

std::int32_t toggle_click(MousePoint* point, std::uint32_t flags);
void toggle_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra);

struct Toggle {
    const char* name;
    std::uint32_t image;    // 19 x 19 pixels; the map's is 12 x 12
    std::uint32_t help_id;  // of the parent rectangle, 0 for none
    EventId event;          // sent by the host on a click; 0: the toggle function acts
};

constexpr Toggle toggles[] = {
    {"ATC_Toggle", 90, 0xAB94, atc_window},
    {"Kneeboard_Toggle", 70, 0xAB93, kneeboard_window},
    {"Map_Toggle", 80, 0xAB8F, map_window},
    {"Invisible_Toggle", 100, 0, 0},
    {"Overhead_Toggle", 110, 0xAB95, 0},
    {"Close_Subpanel", 120, 0, 0},
    {"Radios_Toggle", 130, 0xAB86, 0},
    {"Landing_View_Toggle", 150, 0, 0},
    {"GPS_Toggle", 160, 0xAB87, 0},
    {"Throttle_Toggle", 170, 0xAB88, 0},
    {"Electricity_Toggle", 180, 0, 0},
    {"Compass_Toggle", 190, 0xAB89, 0},
    {"Nav_Instruments_Toggle", 200, 0, 0},
};

constexpr std::size_t toggle_count = std::size(toggles);
constexpr std::size_t rects_per_toggle = 4;

constexpr std::array<StaticElement, toggle_count> make_images() {
    std::array<StaticElement, toggle_count> images{};
    for (std::size_t i = 0; i < toggle_count; ++i) {
        images[i].header = {.kind = ElementKind::static_image, .image_id = toggles[i].image,
                            .position = {0, 0}, .image_flags = 0x3};
    }
    return images;
}

constexpr std::array<std::array<MouseRect, rects_per_toggle>, toggle_count> make_mouse_lists() {
    std::array<std::array<MouseRect, rects_per_toggle>, toggle_count> lists{};
    for (std::size_t i = 0; i < toggle_count; ++i) {
        const bool host_sends = toggles[i].event != 0;
        lists[i] = {{
            {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = toggles[i].help_id},
            {.kind = MouseRectKind::child, .box = {3, 3, 13, 13}, .cursor = cursor::hand,
             .flags = mouse_flags::left_click, .event = toggles[i].event,
             .function = host_sends ? nullptr : toggle_click},
            {.kind = MouseRectKind::end_of_parent},
            {.kind = MouseRectKind::end},
        }};
    }
    return lists;
}

constinit std::array<StaticElement, toggle_count> images = make_images();
constinit std::array<std::array<MouseRect, rects_per_toggle>, toggle_count> mouse_lists =
    make_mouse_lists();

consteval std::size_t toggle_index(std::string_view name) {
    for (std::size_t i = 0; i < toggle_count; ++i) {
        if (name == toggles[i].name) return i;
    }
    throw "not a toggle of the table";  // stops the build
}

consteval GaugeHeader toggle_header(std::string_view name) {
    const std::size_t i = toggle_index(name);
    return {
        .version = header_version_800,
        .name = toggles[i].name,
        .root = &images[i].header,
        .size_mm = 19,
        .mouse_rects = mouse_lists[i].data(),
        .callback = toggles[i].event != 0 ? nullptr : toggle_service,
    };
}

// Without a parameter text the button toggles the main panel.
std::int32_t toggle_click(MousePoint* point, std::uint32_t) {
    if (point == nullptr) return 0;
    if (run_panel_commands(point->gauge) == 0) panel_window_toggle(0);
    return 0;
}

// The user word, 0 in each fresh header, makes "a" act only on the first
// pre-install.
void toggle_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t) {
    if (message != message::pre_install || gauge == nullptr) return;
    apply_toggle_look(gauge);
    if (gauge->user_word == 0) {
        close_panel_at_start(gauge);
        gauge->user_word = 1;
    }
}

}  // namespace

constinit GaugeHeader atc_toggle_gauge = toggle_header("ATC_Toggle");
constinit GaugeHeader kneeboard_toggle_gauge = toggle_header("Kneeboard_Toggle");
constinit GaugeHeader map_toggle_gauge = toggle_header("Map_Toggle");
constinit GaugeHeader invisible_toggle_gauge = toggle_header("Invisible_Toggle");
constinit GaugeHeader overhead_toggle_gauge = toggle_header("Overhead_Toggle");
constinit GaugeHeader close_subpanel_gauge = toggle_header("Close_Subpanel");
constinit GaugeHeader radios_toggle_gauge = toggle_header("Radios_Toggle");
constinit GaugeHeader landing_view_toggle_gauge = toggle_header("Landing_View_Toggle");
constinit GaugeHeader gps_toggle_gauge = toggle_header("GPS_Toggle");
constinit GaugeHeader throttle_toggle_gauge = toggle_header("Throttle_Toggle");
constinit GaugeHeader electricity_toggle_gauge = toggle_header("Electricity_Toggle");
constinit GaugeHeader compass_toggle_gauge = toggle_header("Compass_Toggle");
constinit GaugeHeader nav_instruments_toggle_gauge = toggle_header("Nav_Instruments_Toggle");

}  // namespace pelmar
