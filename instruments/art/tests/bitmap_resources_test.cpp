// The bitmaps that Pelmar_Instr carries: every bitmap its gauges name is in
// the module at its size, and every printed dial scale lies where the host
// turns the needle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "art/needle_scale.h"
#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"

namespace {

using host::ElementKind;

// Bitmaps of the instrument panel with the size the gauges are built for;
// 0 x 0 where the size is the artwork's own choice (the image must exist).
struct ListedBitmap {
    // Width 0 marks the size as free; the height is then not looked at either.
    std::uint32_t id;
    int width;
    int height;
};

// Kept by hand, apart from the recipes. A recipe whose size is fixed here, such as 430 at 46 x
// 126, can't change size without its entry changing too, or the size test fails. An entry such as
// {420, 0, 0} asks only that the image exists and is a readable PNG.
const ListedBitmap listed_bitmaps[] = {
    // Registration plate and panel-window toggles.
    {60, 150, 25}, {70, 19, 19}, {80, 12, 12}, {90, 19, 19}, {100, 19, 19}, {110, 19, 19},
    {120, 19, 19}, {130, 19, 19}, {150, 19, 19}, {160, 19, 19}, {170, 19, 19}, {180, 19, 19},
    {190, 19, 19}, {200, 19, 19},
    // Airspeed, altimeter, vertical speed.
    {1000, 278, 278}, {1010, 157, 54}, {1020, 278, 278}, {330, 262, 254}, {340, 220, 220},
    {370, 75, 12}, {360, 98, 28}, {350, 149, 26}, {380, 262, 254}, {390, 40, 40},
    {400, 290, 290}, {410, 176, 20}, {420, 0, 0},
    // Attitude director, standby horizon, turn ball.
    {3190, 300, 300}, {3180, 256, 400}, {3170, 268, 268}, {3140, 38, 38}, {3160, 87, 22},
    {3150, 205, 36}, {3130, 183, 28}, {3120, 28, 183}, {3110, 268, 268}, {3100, 62, 10},
    {3090, 12, 12}, {3080, 12, 12}, {3060, 35, 66}, {3070, 125, 15}, {3050, 24, 73},
    {3040, 300, 300}, {3030, 40, 41}, {3010, 10, 12}, {3000, 84, 31},
    {2170, 298, 298}, {2180, 160, 360}, {2190, 256, 256}, {2210, 240, 35}, {2200, 75, 133},
    {2220, 298, 298}, {2230, 76, 76}, {300, 177, 72}, {310, 20, 30}, {320, 0, 0},
    // Horizontal situation indicator.
    {3210, 304, 270}, {3220, 200, 200}, {3240, 22, 103}, {3340, 210, 24}, {3330, 168, 26},
    {3250, 200, 200}, {3230, 40, 35}, {3260, 200, 200}, {3310, 17, 12}, {3370, 13, 363},
    {3371, 0, 0}, {3380, 3, 33}, {3350, 39, 10}, {3290, 16, 94}, {3320, 16, 94},
    {3300, 94, 16}, {3360, 304, 270}, {3280, 44, 44}, {3270, 44, 44},
    // Radio altimeter and its switch.
    {2100, 310, 310}, {2140, 60, 45}, {2110, 130, 28}, {2120, 134, 18}, {2160, 310, 310},
    {2130, 40, 40}, {2131, 40, 40}, {2150, 66, 66}, {1320, 32, 46}, {1330, 0, 0}, {1331, 0, 0},
    // RMI and homing indicator.
    {1030, 300, 290}, {1040, 222, 222}, {1060, 220, 37}, {1050, 220, 14}, {1070, 0, 0},
    {1090, 65, 70}, {1091, 65, 70}, {1080, 70, 65}, {1081, 70, 65},
    {2000, 300, 300}, {2010, 260, 260}, {2080, 18, 209}, {2081, 0, 0}, {2070, 78, 9},
    {2060, 34, 18}, {2050, 210, 34}, {2040, 210, 20}, {2030, 127, 30}, {2090, 300, 300},
    {2020, 46, 46},
    // Marker lamps, OAT, clock, annunciator.
    {430, 46, 126}, {470, 22, 101}, {440, 22, 22}, {450, 22, 22}, {460, 22, 22},
    {2240, 200, 200}, {2250, 90, 6}, {2260, 0, 0},
    {3390, 264, 356}, {3460, 234, 234}, {3430, 80, 12}, {3420, 100, 14}, {3410, 29, 12},
    {3400, 100, 16}, {3450, 0, 0},
    {6100, 420, 135}, {6110, 0, 0}, {6120, 0, 0}, {6140, 0, 0}, {6200, 0, 0}, {6220, 0, 0},
    // NAV/COM heads and source switches.
    {4000, 400, 180}, {4010, 400, 180}, {4020, 0, 0}, {4030, 0, 0}, {4031, 0, 0}, {4040, 0, 0},
    {4050, 0, 0}, {4051, 0, 0}, {4060, 0, 0}, {4061, 0, 0}, {4070, 0, 0}, {4080, 0, 0},
    {4090, 0, 0}, {4091, 0, 0}, {4100, 0, 0}, {4101, 0, 0},
    {280, 46, 32}, {290, 0, 0}, {291, 0, 0}, {260, 46, 32}, {270, 0, 0}, {271, 0, 0},
    // ADF and transponder.
    {1220, 362, 192}, {1260, 14, 275}, {1261, 0, 0}, {1280, 0, 0}, {1270, 0, 0}, {1271, 0, 0},
    {1250, 60, 60}, {1240, 46, 46}, {1230, 32, 32}, {1310, 0, 0}, {1311, 0, 0}, {1300, 12, 12},
    {1290, 54, 54}, {1291, 0, 0},
    {4110, 261, 99}, {4120, 9, 187}, {4121, 0, 0}, {4150, 0, 0}, {4151, 0, 0}, {4140, 12, 12},
    {4130, 28, 68}, {4131, 0, 0},
    // Electrical panel.
    {5400, 47, 70}, {5410, 0, 0}, {5411, 0, 0}, {5440, 31, 31}, {5450, 0, 0}, {5460, 0, 0},
    {5470, 110, 57}, {5480, 55, 2}, {5490, 0, 0}, {6000, 68, 68}, {6010, 0, 0}, {6011, 0, 0},
    {6012, 0, 0}, {6013, 0, 0}, {6014, 0, 0},
    // Light switches.
    {2480, 62, 50}, {2490, 0, 0}, {2491, 0, 0}, {5420, 37, 37}, {5430, 0, 0}, {5431, 0, 0},
    // Flight controls and hydraulics.
    {2270, 300, 300}, {2280, 134, 8}, {2290, 300, 300}, {2440, 61, 165}, {2450, 61, 165}, {2451, 61, 165},
    {2460, 61, 165}, {2470, 61, 165}, {2471, 61, 165}, {4390, 105, 105}, {4400, 39, 12}, {4410, 13, 38},
    {4420, 12, 12}, {4230, 200, 200}, {4240, 91, 4}, {4250, 100, 100}, {4260, 200, 200}, {3470, 200, 200},
    {3480, 60, 4}, {3490, 200, 200}, {4270, 56, 349}, {4280, 56, 349}, {4281, 56, 349}, {4282, 56, 349},
    {4290, 56, 349}, {4300, 56, 349}, {4301, 56, 349}, {4302, 56, 349},
    // Fuel flow, quantity, low-fuel lamps, temperature, fuel used.
    {1170, 300, 300}, {1180, 130, 20}, {1190, 300, 300}, {1200, 135, 18}, {1210, 42, 42},
    {220, 300, 300}, {230, 125, 8}, {240, 100, 119}, {250, 300, 300}, {480, 11, 11}, {481, 11, 11},
    {2370, 300, 300}, {2380, 86, 8}, {2390, 300, 300}, {2300, 300, 200}, {2310, 27, 440},
    {2311, 0, 0}, {2320, 178, 40},
    // Engine instruments.
    {1100, 184, 184}, {1110, 27, 4}, {1120, 115, 14}, {1130, 184, 184}, {2330, 184, 184}, {2340, 27, 4},
    {2350, 115, 14}, {2360, 184, 184}, {1140, 300, 300}, {1150, 185, 12}, {1160, 300, 300},
    {2400, 300, 300}, {2410, 180, 8}, {2420, 65, 8}, {2430, 300, 300}, {210, 80, 80}, {211, 80, 80},
    {1480, 31, 31}, {1481, 31, 31},
    // Autopilot and flight-director selector.
    {5000, 202, 135}, {5010, 22, 22}, {5020, 22, 22}, {5030, 22, 22}, {5040, 22, 22}, {5050, 22, 22},
    {5060, 22, 22}, {5070, 22, 22}, {5080, 22, 22}, {5090, 22, 22}, {5100, 30, 22}, {5110, 32, 32},
    {5120, 32, 32}, {5130, 0, 0}, {5140, 30, 22}, {5150, 30, 22},
    // Autopilot light panel (GS EXT and SBY lit faces included) and manual autopilot.
    {5160, 390, 108}, {5170, 0, 0}, {5180, 0, 0}, {5190, 0, 0}, {5200, 0, 0}, {5210, 0, 0}, {5220, 0, 0},
    {5230, 0, 0}, {5240, 0, 0}, {5250, 0, 0}, {5260, 0, 0}, {5270, 0, 0}, {5280, 0, 0}, {5290, 0, 0},
    {5300, 0, 0}, {5310, 208, 110}, {5320, 24, 53}, {5321, 24, 53}, {5322, 24, 53}, {5323, 24, 53},
    {5324, 24, 53}, {5325, 24, 53}, {5330, 0, 0}, {5340, 0, 0}, {5341, 0, 0},
    // Engine start panel, lever quadrant, shut-down.
    {4310, 400, 223}, {4320, 39, 51}, {4321, 39, 51}, {4322, 39, 51}, {4330, 22, 22}, {4340, 22, 22},
    {4350, 34, 68}, {4351, 34, 68}, {4360, 32, 32}, {4361, 32, 32}, {4370, 34, 68}, {4371, 34, 68},
    {4380, 35, 35}, {4381, 35, 35}, {4160, 400, 235}, {4170, 42, 43}, {4180, 42, 43}, {4190, 42, 43},
    {4200, 42, 43}, {4210, 26, 54}, {4220, 32, 88}, {4221, 32, 88}, {4222, 32, 88}, {4223, 32, 88},
    {490, 5, 5},
};

// Holds one panel host and one loaded module for the whole suite. The tests share them, so a test
// that places gauges or sets variables works on the same host as the others and should remove what
// it placed.
class ModuleBitmaps : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, not before each test, so the
    // module is loaded a single time.
    static void SetUpTestSuite() {
        panelhost::HostOptions options;
        options.module_dir = GAU_MODULE_DIR;
        options.aircraft_model = false;
        host_ = new panelhost::PanelHost(options);
        // Keeps the address of the module that the host returned. Nothing here deletes it, and it
        // is meant for use only while the host exists.
        module_ = &host_->load_module("Pelmar_Instr");
    }
    static void TearDownTestSuite() {
        delete host_;
        host_ = nullptr;
    }

    // The size of a BITMAP resource, or none when the module lacks it or it is no PNG.
    static std::optional<host::Size> bitmap_size(std::uint32_t id) {
        // The lookup needs the resource type as well as the id; a resource stored under another
        // type counts as missing.
        const platform::Resource* resource = module_->find_resource(id, "BITMAP");
        if (resource == nullptr) return std::nullopt;
        const host::Size size = panelhost::png_size(resource->data, resource->size);
        // A size that is not positive counts as no image. Callers can therefore rely on a width
        // and height of at least 1, which the cell test needs when it divides by a mask's height.
        if (size.width <= 0 || size.height <= 0) return std::nullopt;
        return size;
    }

    // Names the place of a fault in the order module, gauge, id, so that an image used by several
    // gauges can be traced to each of them.
    static std::string where(const host::GaugeHeader& gauge, std::uint32_t id) {
        return "Pelmar_Instr, " + std::string(gauge.name) + ", " + std::to_string(id);
    }

    static panelhost::PanelHost* host_;
    static panelhost::Module* module_;
};

// Static members declared in the class need this definition outside it; both stay null until
// SetUpTestSuite() has run.
panelhost::PanelHost* ModuleBitmaps::host_ = nullptr;
panelhost::Module* ModuleBitmaps::module_ = nullptr;

// Puts each entry on its own indented line after a line break, so the result can follow a heading
// directly; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

TEST_F(ModuleBitmaps, EveryListedBitmapIsCarriedAtItsSize) {
    // Faults are collected and reported together at the end, so one run shows every wrong bitmap
    // and not just the first.
    std::vector<std::string> faults;
    for (const ListedBitmap& listed : listed_bitmaps) {
        const std::optional<host::Size> size = bitmap_size(listed.id);
        if (!size) {
            faults.push_back("missing or not a PNG: " + std::to_string(listed.id));
            // Needed because there is no size to compare below: reading through the empty optional
            // would be undefined.
            continue;
        }
        // A free size passes here once the image has been found. Otherwise both dimensions must
        // match exactly: a 46 x 125 image listed as 46 x 126 is a fault.
        if (listed.width != 0 && (size->width != listed.width || size->height != listed.height))
            faults.push_back(std::to_string(listed.id) + " is " + std::to_string(size->width) + "x" +
                             std::to_string(size->height) + ", wanted " + std::to_string(listed.width) + "x" +
                             std::to_string(listed.height));
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Every image an element of a registered gauge can show: its own image, all
// images of an icon, a moving image's mask, a slider's window.
TEST_F(ModuleBitmaps, EveryImageAGaugeReferencesIsCarried) {
    std::vector<std::string> missing;
    // Counts the ids looked up, repeats included, so that the test can't pass by finding no gauges
    // or no images.
    std::size_t checked = 0;
    for (const host::GaugeHeader* gauge : module_->gauges()) {
        // Visits the elements of the tree under the gauge's root, so images of nested elements are
        // covered as well as the root's own.
        art::walk_elements(gauge->root, [&](const host::ElementHeader& element) {
            std::vector<std::uint32_t> ids;
            // An id of 0 means that the element has no image of its own, and a string element's id
            // is not taken as a bitmap.
            if (element.kind != ElementKind::string && element.image_id != 0) ids.push_back(element.image_id);
            if (element.kind == ElementKind::icon) {
                // The cast relies on the header being the first member of the concrete element,
                // and on the kind having been tested first. The same holds for the other casts in
                // these tests.
                const auto& icon = reinterpret_cast<const host::IconElement&>(element);
                // An icon's images have consecutive ids starting at its own. With id 500 and a
                // count of 3 the loop adds 501 and 502; it starts at 1 because 500 is already in
                // the list.
                for (std::uint32_t i = 1; i < icon.image_count; ++i) ids.push_back(element.image_id + i);
            }
            // The mask is added without a test for 0, so a moving image with no mask id is
            // reported as missing. A slider's window, below, may be left out.
            if (element.kind == ElementKind::moving_image)
                ids.push_back(reinterpret_cast<const host::MovingImageElement&>(element).mask_id);
            if (element.kind == ElementKind::slider) {
                const auto& slider = reinterpret_cast<const host::SliderElement&>(element);
                if (slider.window_image_id != 0) ids.push_back(slider.window_image_id);
            }
            for (std::uint32_t id : ids) {
                ++checked;
                // An id used in several places is reported once for each use, with the gauge that
                // needs it.
                if (!bitmap_size(id)) missing.push_back(where(*gauge, id));
            }
        });
    }
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(missing.empty()) << "bitmaps missing (module, gauge, id):" << joined(missing);
}

// The images of one icon replace each other in place, and a drum strip holds
// whole cells of its mask's height.
TEST_F(ModuleBitmaps, IconImagesMatchAndDrumsHoldWholeCells) {
    std::vector<std::string> faults;
    for (const host::GaugeHeader* gauge : module_->gauges()) {
        art::walk_elements(gauge->root, [&](const host::ElementHeader& element) {
            const std::optional<host::Size> first = bitmap_size(element.image_id);
            // Leaves only this element's callback; the walk goes on. An absent image is the
            // concern of the test before, so it is not reported twice.
            if (!first) return;
            if (element.kind == ElementKind::icon) {
                const auto& icon = reinterpret_cast<const host::IconElement&>(element);
                for (std::uint32_t i = 1; i < icon.image_count; ++i) {
                    const std::optional<host::Size> other = bitmap_size(element.image_id + i);
                    // An absent image is passed over here too, and only a present one of a
                    // different size is a fault. The first image sets the size for the rest.
                    if (other && (other->width != first->width || other->height != first->height))
                        faults.push_back(where(*gauge, element.image_id + i) + ": not the size of " +
                                         std::to_string(element.image_id));
                }
            }
            if (element.kind == ElementKind::moving_image) {
                const auto& moving = reinterpret_cast<const host::MovingImageElement&>(element);
                const std::optional<host::Size> mask = bitmap_size(moving.mask_id);
                // Three conditions make a strip fit: the mask's width, a height that is a multiple
                // of the mask's, and more than one cell. With a mask 40 high, a strip of 440 holds
                // 11 cells and passes, 450 leaves 10 over and fails, and 40 fails as a single
                // cell.
                if (mask && (mask->width != first->width || first->height % mask->height != 0 ||
                             first->height <= mask->height))
                    faults.push_back(where(*gauge, element.image_id) + ": strip " + std::to_string(first->width) +
                                     "x" + std::to_string(first->height) + " does not hold whole cells of mask " +
                                     std::to_string(mask->width) + "x" + std::to_string(mask->height));
            }
        });
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The shorter way round between two angles in degrees, from 0 to 180, in either order of the
// arguments. For 359.5 and 0.5 the remainder is 359 and the result 1; swapped, -359 is first
// raised to 1. A plain difference would report needles near the top of the circle as far off.
double circular_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < 0) d += 360.0;
    return std::min(d, 360.0 - d);
}

// The generator prints each dial mark at DialScale's angle for its value;
// the host must turn the needle to that same angle for that value. Each
// tabled needle of every gauge is driven through its source token to values
// across its table, and the host's angle is compared with the scale's.
TEST_F(ModuleBitmaps, PrintedScalesMatchTheHostNeedleAngles) {
    std::vector<std::string> faults;
    std::size_t compared = 0;
    for (const host::GaugeHeader* gauge : module_->gauges()) {
        // Places a live instance of the gauge, since the angle to compare is the one the host
        // works out and not one read from the table.
        panelhost::GaugeInstance& instance = host_->place(std::string("Pelmar_Instr!") + gauge->name);
        // The index is kept because instance.state() is asked with the same number as the element
        // list.
        for (std::size_t index = 0; index < instance.elements().size(); ++index) {
            const host::ElementHeader* element = instance.elements()[index];
            if (element->kind != ElementKind::needle) continue;
            const auto& needle = *reinterpret_cast<const host::NeedleElement*>(element);
            // A scale needs at least two rows to run between. Needles with a limit on degrees per
            // tick are left out, because the comparison below allows one frame for the needle to
            // reach its final angle.
            if (needle.row_count < 2 || needle.max_degrees_per_tick != 0) continue;
            const art::DialScale scale(needle);
            // The samples run from the first row's value to the last, which relies on the table
            // being ordered by value.
            const double first = needle.table[0].value, last = needle.table[needle.row_count - 1].value;
            // Both ends are included, so the rows where a needle rests at its stops are tested
            // too. For the airspeed table, from -1 to 400, the fraction 0.5 sets 199.5 and 0.13
            // sets 51.13, values that lie between rows and so test the interpolation.
            for (double fraction : {0.0, 0.13, 0.31, 0.5, 0.77, 1.0}) {
                host_->variables().set(needle.source.id, first + fraction * (last - first));
                // The frame has to run after the variable is set and before the state is read, or
                // the angle would belong to the previous sample.
                host_->run_frames(1);
                const panelhost::ElementState& state = instance.state(index);
                // Without a value there is nothing to compare, and the sample does not count
                // towards the total below.
                if (state.values.empty()) continue;
                ++compared;
                // Uses the value the host recorded for the element, not the one set above, so both
                // angles are for the same input even if the host changed it on the way.
                const double printed = scale.angle_of(state.values[0]);
                // Compared round the circle, so 360 and 0 count as equal; the margin only takes up
                // rounding.
                if (circular_difference(printed, state.angle) > 1e-6)
                    faults.push_back(where(*gauge, element->image_id) + ": value " + std::to_string(state.values[0]) +
                                     " printed at " + std::to_string(printed) + " deg, needle at " +
                                     std::to_string(state.angle) + " deg");
            }
        }
        // Takes the gauge off the shared host before the next one is placed; the instance
        // reference must not be used after this.
        host_->remove(instance);
    }
    // Guards against a pass with hardly any needles compared. Each needle gives at most six
    // samples, so more than 50 needs at least nine needles.
    EXPECT_GT(compared, 50u);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

}  // namespace
