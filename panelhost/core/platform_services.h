// The host side of the modules' platform layer: the system a module sees
// (the program's file name, the top-level windows, the sound system) and the
// services table through which the modules reach it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "panelhost/core/sound_system.h"
#include "platform/services.h"

namespace panelhost {

class PanelHost;

inline constexpr const char* main_window_class = "FS98MAIN";

class HostPlatform {
public:
    // Registers the host's main window under main_window_class.
    HostPlatform(std::string program_name, SoundBackend sound_backend, std::filesystem::path sound_tape,
                 SoundOutputOpener open_sound_output, std::function<std::uint64_t()> frame_clock);
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    const std::string& program_name() const { return program_name_; }
    // The file version the program file carries (9.1 unless set); none: the
    // file has no version information.
    struct ProgramVersion {
        std::uint16_t major = 9;
        std::uint16_t minor = 1;
        std::uint16_t build = 0;
        std::uint16_t revision = 0;
    };
    const std::optional<ProgramVersion>& program_version() const { return program_version_; }
    void set_program_version(std::optional<ProgramVersion> version) { program_version_ = version; }
    SoundSystem& sound() { return *sound_; }

    // A top-level window under this class; its handle.
    void* register_window(const std::string& class_name);
    // The first window registered under this class, or null.
    void* find_window(const std::string& class_name) const;
    bool is_window(void* handle) const;
    void* main_window() const { return main_window_; }

private:
    std::string program_name_;
    std::optional<ProgramVersion> program_version_ = ProgramVersion{};
    std::map<std::uintptr_t, std::string> windows_;
    std::uintptr_t next_window_ = 0x10000;
    void* main_window_ = nullptr;
    std::unique_ptr<SoundSystem> sound_;
};

// The table this program exports as gau_platform_services.
const GauPlatformServices* platform_services();

// Makes a host the one the services serve while no call into a module is in
// progress, for tests that call module code linked into the test directly.
class ServiceHostScope {
public:
    explicit ServiceHostScope(PanelHost& host);
    ~ServiceHostScope();
    ServiceHostScope(const ServiceHostScope&) = delete;
    ServiceHostScope& operator=(const ServiceHostScope&) = delete;

private:
    PanelHost* previous_;
};

}  // namespace panelhost
