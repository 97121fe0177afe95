// The sound player of Pelmar_Instr: click and callout sounds played from the
// module's WAVE resources. Sound is an extra: the first failing operation
// clears sound_enabled and the whole module goes silent, while every gauge
// keeps working.
#pragma once

#include <cstdint>

#include "host/gauge.h"
#include "platform/sound.h"

namespace pelmar {

// One sounding gauge's records, zero at load.
struct SoundSlot {
    std::uintptr_t module_handle = 0;
    platform::WindowHandle window = nullptr;
    platform::SoundDevice* device = nullptr;
    platform::SoundBuffer* buffer = nullptr;
    std::uint32_t loaded_size = 0;
};

inline constexpr std::uint32_t click_wave = 10;

// 4, 2, 3 or 1 from the host program's file name (see sound_player.cpp).
int classify_host_program(const char* program_name);
platform::WindowHandle find_simulator_window();
int create_sound_device(platform::WindowHandle window, platform::SoundDevice** device);
std::uint32_t load_wave_resource(platform::SoundDevice** device, platform::SoundBuffer** buffer,
                                 std::uint32_t wave_id, std::uintptr_t module_handle);
int play_sound(platform::SoundBuffer** buffer, std::uint32_t flags);
int sound_is_playing(platform::SoundBuffer** buffer);
int set_sound_volume(platform::SoundBuffer** buffer, std::int32_t hundredths_of_db);
void release_sound_buffer(platform::SoundBuffer** buffer);
void release_sound_device(platform::SoundDevice** device);

// The click pattern: install on service message 2 (extra word = module
// handle), click on a sounding click, release on service message 12.
void sound_slot_install(SoundSlot& slot, std::uint32_t wave_id, std::uintptr_t extra);
void sound_slot_click(SoundSlot& slot);
void sound_slot_release(SoundSlot& slot);

// Loads the click into the gauge's slot when it is installed and lets it go
// when it is killed; every other message is ignored. Sound is an extra: the
// switch works whether or not the click could be prepared.
template <SoundSlot& slot>
void click_sound_service(host::GaugeHeader*, std::uint32_t message, std::uintptr_t extra) {
    if (message == host::message::pre_install) {
        sound_slot_install(slot, click_wave, extra);
    } else if (message == host::message::pre_kill) {
        sound_slot_release(slot);
    }
}

}  // namespace pelmar
