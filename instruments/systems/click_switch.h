// The gauge shared by the clicking switches of the electrical and light
// panels, built from one row of a table of event switches (an icon that mirrors a simulator
// token, and a click that sends the key event which toggles it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/module.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {

// One switch that keeps no state of its own: its image is the simulator's
// state token (0 off, 1 on) and a click sends its toggle event.
struct EventSwitch {
    const char* name = nullptr;
    std::uint32_t size_mm = 0;
    std::uint32_t background_id = 0;
    std::uint32_t icon_id = 0;  // two images: icon_id (off) and icon_id + 1 (on)
    host::TokenId state_token = 0;
    std::uint32_t help_id = 0;
    host::Box click_box{};
    host::EventId event = 0;
};

// The gauge of row `row` of `table`: each row gets its own elements, mouse
// list and click sound.
template <const EventSwitch* table, std::size_t row>
struct EventSwitchGauge {
    static constexpr const EventSwitch& item = table[row];

    static inline SoundSlot click_sound{};

    static inline host::IconElement icon{
        .header = {.kind = host::ElementKind::icon, .image_id = item.icon_id, .position = {0, 0},
                   .image_flags = 0x3},
        .source = {.id = item.state_token},
        .image_count = 2,
    };

    static inline host::ElementHeader* background_children[] = {&icon.header, nullptr};

    static inline host::StaticElement background{
        .header = {.kind = host::ElementKind::static_image, .image_id = item.background_id,
                   .image_flags = 0x3, .children = background_children},
    };

    // The event goes first, then the click: the sound never decides whether
    // the switch acts.
    static std::int32_t click(host::MousePoint*, std::uint32_t) {
        host::trigger_key_event(item.event, 0);
        sound_slot_click(click_sound);
        return 0;
    }

    static inline host::MouseRect mouse[] = {
        {.kind = host::MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = item.help_id},
        {.kind = host::MouseRectKind::child, .box = item.click_box, .cursor = host::cursor::hand,
         .flags = host::mouse_flags::left_click, .function = click},
        {.kind = host::MouseRectKind::end_of_parent},
        {.kind = host::MouseRectKind::end},
    };

    static constexpr host::GaugeHeader header() {
        return host::GaugeHeader{
            .version = host::header_version_800,
            .name = item.name,
            .root = &background.header,
            .size_mm = item.size_mm,
            .mouse_rects = mouse,
            .callback = click_sound_service<click_sound>,
        };
    }
};

}  // namespace pelmar
