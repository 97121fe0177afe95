// Orlen.Tavish.ap as the host loads it: its records, its gauges in order, its
// bitmaps, and a fresh state on every load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "autopilot/tests/autopilot_fixture.h"
#include "panelhost/core/module.h"

namespace autopilot_test {
namespace {

// Checks the module from the outside in three stages. The first test reads the linkage and gauge
// records without placing anything, the second looks up the bitmap resources and then places the
// gauges to see that a frame finds its images, and the third compares the lamp state after two
// separate loads. The fixture adds nothing to AutopilotTest; it gives these tests their own suite
// name.
class AutopilotModuleTest : public AutopilotTest {};

TEST_F(AutopilotModuleTest, LinkageListsTheSevenGaugesInOrder) {
    panelhost::Module& module = host().load_module("Orlen.Tavish.ap");
    const host::ModuleLinkage& linkage = module.linkage();
    EXPECT_EQ(linkage.module_id, 0x13u);
    EXPECT_EQ(linkage.version, 0x800u);
    EXPECT_EQ(linkage.flags, 0u);
    EXPECT_EQ(linkage.status, 0u);
    struct Expected {
        const char* name;
        std::uint32_t size_mm;
    };
    const Expected expected[] = {{"Autopilot controls", 100}, {"Autopilot display", 100},
                                 {"Autopilot ADIdisplay", 100}, {"vs_wheel", 40},
                                 {"alt_knob", 40}, {"hdg_knob", 40}, {"crs_knob", 40}};
    // A different count stops the test here, because the loop below indexes both lists together.
    ASSERT_EQ(module.gauges().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const host::GaugeHeader& gauge = *module.gauges()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(gauge.name, expected[i].name);
        EXPECT_EQ(gauge.version, host::header_version_800);
        EXPECT_EQ(gauge.size_mm, expected[i].size_mm);
        // None of the four function pointers is set; what a record does carry is its element root
        // and its mouse rectangles.
        EXPECT_EQ(gauge.callback, nullptr);
        EXPECT_EQ(gauge.query, nullptr);
        EXPECT_EQ(gauge.update, nullptr);
        EXPECT_EQ(gauge.draw, nullptr);
        EXPECT_EQ(gauge.user_word, 0u);
        EXPECT_NE(gauge.root, nullptr);
        EXPECT_NE(gauge.mouse_rects, nullptr);
    }
    // The list is closed by a null entry, here at index 7, right after the seven gauges.
    EXPECT_EQ(linkage.gauges[std::size(expected)], nullptr);
}

TEST_F(AutopilotModuleTest, BitmapsAreCarriedAtTheirSizesAndEveryImageIsThere) {
    struct Listed {
        std::uint32_t first_id, count;
        int width, height;
    };
    // A row covers a run of consecutive ids: 9744 with count 6 stands for 9744 to 9749, the six
    // frames of the hdg_knob icon, all of one size.
    const Listed listed[] = {
        {10240, 1, 378, 172}, {4112, 2, 45, 27},   {4880, 2, 45, 27},   {4368, 2, 73, 27},
        {5392, 2, 45, 27},    {5648, 2, 45, 27},   {6416, 4, 73, 27},   {4624, 2, 45, 27},
        {5136, 2, 45, 27},    {5904, 2, 45, 27},   {6160, 2, 73, 27},   {6208, 2, 45, 27},
        {6256, 2, 45, 27},    {10496, 1, 380, 150}, {10512, 1, 380, 150}, {9216, 1, 44, 127},
        {9232, 2, 44, 127},   {9472, 1, 63, 62},   {9728, 1, 63, 62},   {9744, 6, 63, 62},
        {9984, 1, 63, 62},    {10000, 6, 63, 62},
    };
    panelhost::Module& module = host().load_module("Orlen.Tavish.ap");
    for (const Listed& bitmap : listed) {
        for (std::uint32_t id = bitmap.first_id; id < bitmap.first_id + bitmap.count; ++id) {
            const platform::Resource* resource = module.find_resource(id, "BITMAP");
            ASSERT_NE(resource, nullptr) << id;
            // The size comes from the PNG data itself, so the picture is measured and not just its
            // id found.
            const host::Size size = panelhost::png_size(resource->data, resource->size);
            EXPECT_EQ(size.width, bitmap.width) << id;
            EXPECT_EQ(size.height, bitmap.height) << id;
        }
    }
    std::vector<std::string> names;
    for (const host::GaugeHeader* gauge : module.gauges()) names.push_back(gauge->name);
    for (const std::string& name : names) {
        panelhost::GaugeInstance& gauge = place("Orlen.Tavish.ap!" + name);
        frames(1);
        EXPECT_TRUE(gauge.missing_images.empty()) << name;
    }
}

TEST_F(AutopilotModuleTest, EveryLoadStartsFromTheInitialState) {
    // The first pass leaves the CPL lamp at 2. State kept over into the second load would
    // therefore fail the check for 1 at the start of the next pass.
    for (int load = 0; load < 2; ++load) {
        fresh_host();
        panel();
        frames(1);
        EXPECT_EQ(lamp(cpl_lamp), 1) << load;
        press(cpl_button);
        frames(1);
        EXPECT_EQ(lamp(cpl_lamp), 2) << load;
    }
}

}  // namespace
}  // namespace autopilot_test
