/*
 * Answers the calls that modules make through a constant table of C functions. The table names no
 * host, so a service looks up the serving host at each call and then asks its HostPlatform, or the
 * SoundSystem inside that. With no host serving, the answer is 0 or null. HostPlatform owns the
 * window list and the sound system, and lends the latter a callback into the former to check
 * window handles.
 */
#include "panelhost/core/platform_services.h"

#include <algorithm>
#include <cstring>

#include "panelhost/core/panel_host.h"

namespace panelhost {

namespace {

// Not owned. ServiceHostScope sets it and puts the earlier value back, so the host must outlive
// the scope.
PanelHost* test_host = nullptr;

// The host a module's platform call belongs to: the one calling into the module.
PanelHost* serving_host() {
    // The calling host goes first, so a scope left open by a test cannot divert a call made from
    // inside another host's module.
    if (PanelHost* host = active_host()) return host;
    return test_host;
}

SoundSystem* serving_sound() {
    PanelHost* host = serving_host();
    return host != nullptr ? &host->platform().sound() : nullptr;
}

// Returns the full length even when the name is cut, so a result of capacity or more tells the
// caller that it was. With capacity 5, "panel.exe" is stored as "pane" plus the zero, and the
// result is 9.
std::uint32_t service_program_file_name(char* buffer, std::uint32_t capacity) {
    PanelHost* host = serving_host();
    if (host == nullptr || buffer == nullptr || capacity == 0) return 0;
    const std::string& name = host->platform().program_name();
    // One byte is kept for the closing zero. Capacity 0 must be turned away before this, or the
    // subtraction would wrap to a huge count.
    const std::size_t copied = std::min<std::size_t>(name.size(), capacity - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(name.size());
}

// Only the program's own file carries the version the host reports.
std::int32_t service_program_file_version(const char* file_name, std::uint32_t* most_significant,
                                          std::uint32_t* least_significant) {
    PanelHost* host = serving_host();
    if (host == nullptr || file_name == nullptr || most_significant == nullptr || least_significant == nullptr)
        return 0;
    const auto& version = host->platform().program_version();
    if (!version || host->platform().program_name() != file_name) return 0;
    *most_significant = std::uint32_t{version->major} << 16 | version->minor;
    *least_significant = std::uint32_t{version->build} << 16 | version->revision;
    return 1;
}

void* service_find_window(const char* class_name) {
    PanelHost* host = serving_host();
    if (host == nullptr || class_name == nullptr) return nullptr;
    return host->platform().find_window(class_name);
}

std::int32_t service_create_device(void** device) {
    // The output is cleared before anything can fail, so after a refusal the caller holds null and
    // not a stale handle.
    if (device == nullptr) return 0;
    *device = nullptr;
    SoundSystem* sound = serving_sound();
    if (sound == nullptr) return 0;
    *device = sound->create_device();
    return *device != nullptr;
}

std::int32_t service_cooperative_level(void* device, void* window, std::uint32_t level) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->set_cooperative_level(device, window, level);
}

std::int32_t service_create_buffer(void* device, const GauWaveFormat* format, std::uint32_t bytes,
                                   std::uint32_t capabilities, std::uint32_t label, void** buffer) {
    if (buffer == nullptr) return 0;
    *buffer = nullptr;
    SoundSystem* sound = serving_sound();
    // The format has to be tested here because SoundSystem takes it by reference. The device
    // handle needs no test: an unknown one is refused by create_buffer.
    if (sound == nullptr || format == nullptr) return 0;
    *buffer = sound->create_buffer(device, *format, bytes, capabilities, label);
    return *buffer != nullptr;
}

// The four outputs are checked by SoundSystem::lock, which leaves them unwritten when it refuses.
// On success they point straight into the buffer's bytes.
std::int32_t service_lock(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                          std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->lock(buffer, offset, bytes, part1, bytes1, part2, bytes2);
}

std::int32_t service_unlock(void* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->unlock(buffer, part1, bytes1, part2, bytes2);
}

std::int32_t service_set_position(void* buffer, std::uint32_t position) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->set_position(buffer, position);
}

// A play that starts a sound is reported to the host: gauge instance, WAVE id, frame.
std::int32_t service_play(void* buffer, std::uint32_t flags) {
    PanelHost* host = serving_host();
    if (host == nullptr) return 0;
    SoundSystem& sound = host->platform().sound();
    bool started = false;
    if (!sound.play(buffer, flags, &started)) return 0;
    // A play on a buffer that is already sounding succeeds with started false, so repeated plays
    // are not recorded as new sounds.
    if (started) host->record_sound(sound.label_of(buffer));
    return 1;
}

std::int32_t service_status(void* buffer, std::uint32_t* status) {
    SoundSystem* sound = serving_sound();
    if (sound == nullptr) {
        // Matches SoundSystem::status, which also zeroes the output on failure: a caller that
        // ignores the result sees a stopped buffer.
        if (status != nullptr) *status = 0;
        return 0;
    }
    return sound->status(buffer, status);
}

std::int32_t service_set_volume(void* buffer, std::int32_t hundredths_of_db) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->set_volume(buffer, hundredths_of_db);
}

std::int32_t service_release_buffer(void* buffer) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->release_buffer(buffer);
}

std::int32_t service_release_device(void* device) {
    SoundSystem* sound = serving_sound();
    return sound != nullptr && sound->release_device(device);
}

}  // namespace

// The main window is the first one registered and so gets the lowest handle, the starting value of
// next_window_.
HostPlatform::HostPlatform(std::string program_name, SoundBackend sound_backend, std::filesystem::path sound_tape,
                           SoundOutputOpener open_sound_output, std::function<std::uint64_t()> frame_clock)
    : program_name_(std::move(program_name)) {
    main_window_ = register_window(main_window_class);
    SoundSystem::Environment environment;
    // The clock is read once more when the SoundSystem is destroyed, so whatever it uses must live
    // as long as this object.
    environment.clock = std::move(frame_clock);
    // Holds this, which is sound because the class cannot be copied. sound_ is the last member and
    // is destroyed first, while windows_ still exists.
    environment.is_window = [this](void* handle) { return is_window(handle); };
    environment.tape_path = std::move(sound_tape);
    environment.open_output = std::move(open_sound_output);
    sound_ = std::make_unique<SoundSystem>(sound_backend, std::move(environment));
}

HostPlatform::~HostPlatform() = default;

// Class names may repeat; the handle is what is unique. It is a counted number and not an address,
// so it must not be followed.
void* HostPlatform::register_window(const std::string& class_name) {
    const std::uintptr_t handle = next_window_++;
    windows_.emplace(handle, class_name);
    return reinterpret_cast<void*>(handle);
}

// The map is ordered by handle and handles only count up, so the first match is the oldest window
// of that class.
void* HostPlatform::find_window(const std::string& class_name) const {
    for (const auto& [handle, name] : windows_)
        if (name == class_name) return reinterpret_cast<void*>(handle);
    return nullptr;
}

bool HostPlatform::is_window(void* handle) const {
    return windows_.count(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

// Scopes can nest, each remembering the host before it. They must end in reverse order, or a
// finished scope's host would be put back.
ServiceHostScope::ServiceHostScope(PanelHost& host) : previous_(test_host) { test_host = &host; }
ServiceHostScope::~ServiceHostScope() { test_host = previous_; }

}  // namespace panelhost

// What the modules' platform layer finds by name in this program.
extern "C" __attribute__((visibility("default"))) const GauPlatformServices gau_platform_services{
    .version = gau_platform_services_version,
    .size = sizeof(GauPlatformServices),
    .program_file_name = &panelhost::service_program_file_name,
    .find_window = &panelhost::service_find_window,
    .sound_create_device = &panelhost::service_create_device,
    .sound_set_cooperative_level = &panelhost::service_cooperative_level,
    .sound_create_buffer = &panelhost::service_create_buffer,
    .sound_lock = &panelhost::service_lock,
    .sound_unlock = &panelhost::service_unlock,
    .sound_set_position = &panelhost::service_set_position,
    .sound_play = &panelhost::service_play,
    .sound_get_status = &panelhost::service_status,
    .sound_set_volume = &panelhost::service_set_volume,
    .sound_release_buffer = &panelhost::service_release_buffer,
    .sound_release_device = &panelhost::service_release_device,
    .program_file_version = &panelhost::service_program_file_version,
};

namespace panelhost {
// The same object that the modules find by its exported name.
const GauPlatformServices* platform_services() { return &gau_platform_services; }
}  // namespace panelhost

namespace panelhost {
SoundSystem& PanelHost::sound_system() { return platform_->sound(); }
}  // namespace panelhost
