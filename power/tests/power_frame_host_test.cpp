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

// Builds directly on the host's own fixture, so gauge names are given here in full, with the
// module name in front.
class PowerModuleInHost : public panelhost::testing::GaugeTest {};

TEST_F(PowerModuleInHost, BitmapsAreCarriedAtTheirSizes) {
    struct Listed {
        std::uint32_t id;
        int width;
        int height;
    };
    // The selector of power management draws 8192 plus its position, 0 to 3, and each hold button
    // draws 8448 or 8449. Images of one icon have the same size, so a change of value does not
    // change the area drawn.
    std::vector<Listed> listed = {{4096, 158, 283}, {8192, 114, 97}, {8193, 114, 97}, {8194, 114, 97},
                                  {8195, 114, 97},  {8448, 50, 50},  {8449, 50, 50}};
    // Start panel; its three lamps have no image for index 1.
    listed.push_back({9472, 319, 193});
    for (std::uint32_t id = 9728; id <= 9733; ++id) listed.push_back({id, 105, 95});
    for (std::uint32_t id = 9984; id <= 9986; ++id) listed.push_back({id, 49, 49});
    listed.insert(listed.end(), {{10256, 37, 80}, {10257, 37, 80}, {10272, 71, 33}, {10288, 71, 16}, {10304, 71, 16}});
    // Round indicators.
    for (std::uint32_t dial : {10496u, 12288u, 12544u}) listed.push_back({dial, 400, 400});
    for (std::uint32_t overlay : {10512u, 12304u, 12560u}) listed.push_back({overlay, 357, 362});
    // 12832 is the plain needle of proprpm2, the one needle image that gauge does not share with
    // proprpm1.
    for (std::uint32_t needle : {10528u, 12320u, 12576u, 12832u}) listed.push_back({needle, 84, 45});
    for (std::uint32_t target : {10544u, 12336u}) listed.push_back({target, 150, 45});
    for (std::uint32_t index : {10560u, 12352u}) listed.push_back({index, 150, 50});
    // Throttle quadrant: each moving image and its companion.
    struct Moving {
        std::uint32_t id;
        int width, height, companion_width, companion_height;
    };
    const Moving moving[] = {
        {18480, 34, 55, 35, 210}, {18464, 41, 65, 41, 300}, {18448, 41, 65, 41, 300}, {18432, 41, 65, 41, 300},
        {18304, 34, 55, 35, 210}, {18288, 41, 65, 41, 300}, {18272, 41, 65, 41, 300}, {18256, 41, 65, 41, 300},
        {17968, 34, 55, 35, 250}, {17952, 49, 55, 49, 300}, {17936, 49, 55, 49, 300}, {17920, 49, 55, 49, 300},
        {17712, 34, 55, 35, 250}, {17696, 66, 55, 66, 300}, {17680, 66, 55, 66, 300}, {17664, 66, 55, 66, 300},
        {18560, 23, 51, 80, 200}, {18544, 80, 67, 80, 200}, {18528, 80, 50, 80, 200}, {18576, 60, 91, 60, 210},
    };
    for (const Moving& m : moving) {
        listed.push_back({m.id, m.width, m.height});
        // A companion has the id after its moving image: 18480 is 34 by 55 and 18481 is 35 by 210.
        listed.push_back({m.id + 1, m.companion_width, m.companion_height});
    }
    listed.insert(listed.end(), {{17488, 400, 400}, {18688, 60, 57}, {18689, 60, 57}});
    panelhost::Module& module = host().load_module("Orlen.TavishB");
    for (const Listed& bitmap : listed) {
        const platform::Resource* resource = module.find_resource(bitmap.id, "BITMAP");
        // This has to stop the test, because the next line reads through the pointer. The
        // resources are filed as BITMAP but hold PNG data, which is where the size comes from.
        ASSERT_NE(resource, nullptr) << bitmap.id;
        const host::Size size = panelhost::png_size(resource->data, resource->size);
        EXPECT_EQ(size.width, bitmap.width) << bitmap.id;
        EXPECT_EQ(size.height, bitmap.height) << bitmap.id;
    }
    for (std::uint32_t lamp_off : {10273u, 10289u, 10305u})
        EXPECT_EQ(module.find_resource(lamp_off, "BITMAP"), nullptr) << lamp_off;
    // Every image an icon of power management can show is there.
    panelhost::GaugeInstance& gauge = place("Orlen.TavishB!power.management");
    EXPECT_TRUE(gauge.missing_images.empty());
    for (host::ElementHeader* element : gauge.elements()) {
        // The cast below is valid only for elements of the icon kind, so the others are passed
        // over first.
        if (element->kind != host::ElementKind::icon) continue;
        const auto* icon = reinterpret_cast<host::IconElement*>(element);
        // An icon shows its base image plus its value, so the ids run without gaps from the base:
        // the selector, with base 8192 and four images, needs 8192 to 8195.
        for (std::uint32_t n = 0; n < icon->image_count; ++n)
            EXPECT_NE(module.find_resource(element->image_id + n, "BITMAP"), nullptr) << element->image_id + n;
    }
}

// Routines put into the placed instance's header in place of the forwarders.
int routine_calls = 0;
// The header slots are plain function pointers that cannot carry state, so the count is kept in a
// global. Two functions are needed because install and generate take an argument and the other
// slots take none.
void count() { ++routine_calls; }
void count_with(std::uintptr_t) { ++routine_calls; }

TEST_F(PowerModuleInHost, HostNeverCallsTheElementListRoutines) {
    std::vector<std::string> names;
    // The names are copied into strings because the loop below resets the host, which unloads the
    // module these headers belong to.
    for (const host::GaugeHeader* gauge : host().load_module("Orlen.TavishB").gauges()) names.push_back(gauge->name);
    // With no gauges the loop would pass without having tested anything.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        reset_host(options());  // a fresh host for each gauge
        panelhost::GaugeInstance& instance = place("Orlen.TavishB!" + name);
        // This must be a reference, so that the counters go into the header the instance uses and
        // not into a copy.
        host::GaugeHeader& header = instance.header();
        ASSERT_EQ(header.version, host::header_version_700);
        // The instance keeps the module's routines; swap in counters.
        EXPECT_NE(header.update, nullptr);
        // Counting starts after placing, so it covers the frames, the clicks and the removal.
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
        // In power management these two points are the first hold button and the right half of the
        // selector. The other gauges get the same clicks wherever they happen to land.
        click(instance, 39, 232);
        click(instance, 100, 76);
        frames(10);
        EXPECT_EQ(instance.states().size(), instance.elements().size());
        // Temperature and altitude are left at 0, so the common term is 2 x 114 = 228, and rating
        // 1 limits it to 90.
        if (name == "power.management") {
            // The host updates the tree itself: rating 1 after the click, target 90.
            EXPECT_EQ(instance.state(1).text, "090");
        }
        // Removal comes before the check so that a call to the kill routine would be counted too.
        host().remove(instance);
        EXPECT_EQ(routine_calls, 0) << name;
    }
}

}  // namespace
