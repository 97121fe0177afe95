// Orlen.TavishB in the panel host: its bitmaps at their sizes, and the host
// walking the version-700 trees itself without calling the element-list
// routines the headers name.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/core/module.h"
#include "panelhost/testing/gauge_test.h"

namespace {

class PowerModuleInHost : public panelhost::testing::GaugeTest {};

TEST_F(PowerModuleInHost, BitmapsAreCarriedAtTheirSizes) {
    struct Listed {
        std::uint32_t id;
        int width;
        int height;
    };
    const Listed listed[] = {{4096, 158, 283}, {8192, 114, 97}, {8193, 114, 97}, {8194, 114, 97},
                             {8195, 114, 97},  {8448, 50, 50},  {8449, 50, 50}};
    panelhost::Module& module = host().load_module("Orlen.TavishB");
    for (const Listed& bitmap : listed) {
        const platform::Resource* resource = module.find_resource(bitmap.id, "BITMAP");
        ASSERT_NE(resource, nullptr) << bitmap.id;
        const host::Size size = panelhost::png_size(resource->data, resource->size);
        EXPECT_EQ(size.width, bitmap.width) << bitmap.id;
        EXPECT_EQ(size.height, bitmap.height) << bitmap.id;
    }
    // Every image an icon can show is there.
    panelhost::GaugeInstance& gauge = place("Orlen.TavishB!power.management");
    EXPECT_TRUE(gauge.missing_images.empty());
    for (host::ElementHeader* element : gauge.elements()) {
        if (element->kind != host::ElementKind::icon) continue;
        const auto* icon = reinterpret_cast<host::IconElement*>(element);
        for (std::uint32_t n = 0; n < icon->image_count; ++n)
            EXPECT_NE(module.find_resource(element->image_id + n, "BITMAP"), nullptr) << element->image_id + n;
    }
}

// Routines put into the placed instance's header in place of the forwarders.
int routine_calls = 0;
void count() { ++routine_calls; }
void count_with(std::uintptr_t) { ++routine_calls; }

TEST_F(PowerModuleInHost, HostNeverCallsTheElementListRoutines) {
    std::vector<std::string> names;
    for (const host::GaugeHeader* gauge : host().load_module("Orlen.TavishB").gauges()) names.push_back(gauge->name);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        reset_host(options());  // a fresh host for each gauge
        panelhost::GaugeInstance& instance = place("Orlen.TavishB!" + name);
        host::GaugeHeader& header = instance.header();
        ASSERT_EQ(header.version, host::header_version_700);
        // The instance keeps the module's routines; swap in counters.
        EXPECT_NE(header.update, nullptr);
        routine_calls = 0;
        header.query = count;
        header.install = count_with;
        header.initialize = count;
        header.update = count;
        header.generate = count_with;
        header.draw = count;
        header.kill = count;
        set(629, 0.5);
        frames(10);
        click(instance, 39, 232);
        click(instance, 100, 76);
        frames(10);
        EXPECT_EQ(instance.states().size(), instance.elements().size());
        if (name == "power.management") {
            // The host updates the tree itself: rating 1 after the click, target 90.
            EXPECT_EQ(instance.state(1).text, "090");
        }
        host().remove(instance);
        EXPECT_EQ(routine_calls, 0) << name;
    }
}

}  // namespace
