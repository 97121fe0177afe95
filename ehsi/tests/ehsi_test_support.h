// Shared helpers of the EHSI tests: a placed `Solvane EHSI` with access to its
// elements by their number in the display's tree (1 = the screen, 26 = the
// aircraft symbol), the "FSNAV_ON" switch and the navigation add-on.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "panelhost/sim/navigation_addon.h"
#include "panelhost/core/platform_services.h"
#include "panelhost/testing/gauge_test.h"

namespace ehsi_test {

inline constexpr const char* ehsi_gauge_name = "EHSI!Solvane EHSI";

// Element numbers in the tree.
namespace el {
inline constexpr int screen = 1, card = 2, bearing_marker = 3, adf_pointer = 4, second_pointer = 5, course = 6,
                     white_bar = 7, magenta_bar = 8, to_from = 9, glideslope_scale = 10, glideslope_pointer = 11,
                     wind_arrow = 12, heading = 13, course_text = 14, ground_speed = 15, distance = 16,
                     first_frequency = 17, identifier = 18, second_identifier = 19, second_frequency = 20,
                     second_distance = 21, adf_bearing = 22, adf_frequency = 23, adf_identifier = 24, wind = 25,
                     aircraft = 26;
}  // namespace el

class EhsiTest : public panelhost::testing::GaugeTest {
protected:
    panelhost::GaugeInstance& place_ehsi() {
        ehsi_ = &place(ehsi_gauge_name);
        return *ehsi_;
    }
    const panelhost::ElementState& state(int number) const { return ehsi_->state(static_cast<std::size_t>(number - 1)); }
    const std::string& text(int number) const { return state(number).text; }
    bool hidden(int number) const { return state(number).hidden; }
    double value(int number, std::size_t channel = 0) const { return state(number).values.at(channel); }

    // Writes the 32-bit value behind "FSNAV_ON", as another gauge would.
    void set_fsnav_on(std::int32_t on) {
        const auto named = host().variables().find_named("FSNAV_ON");
        ASSERT_TRUE(named.has_value()) << "FSNAV_ON is not registered";
        std::memcpy(named->address, &on, sizeof on);
    }
    std::int32_t fsnav_on() {
        const auto named = host().variables().find_named("FSNAV_ON");
        std::int32_t on = -1;
        if (named) std::memcpy(&on, named->address, sizeof on);
        return on;
    }
    panelhost::NavigationAddon& addon() {
        if (!addon_) addon_ = std::make_unique<panelhost::NavigationAddon>(host().variables());
        return *addon_;
    }
    void set_host_version(std::uint16_t major, std::uint16_t minor) {
        panelhost::HostPlatform::ProgramVersion version;
        version.major = major;
        version.minor = minor;
        host().platform().set_program_version(version);
    }

    void TearDown() override {
        addon_.reset();
        GaugeTest::TearDown();
    }

    panelhost::GaugeInstance* ehsi_ = nullptr;

private:
    std::unique_ptr<panelhost::NavigationAddon> addon_;
};

}  // namespace ehsi_test
