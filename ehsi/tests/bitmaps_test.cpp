// The bitmaps the EHSI carries: every one its tree names (and the two spare
// deviation bars) at the size the display is built for.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "panelhost/core/module.h"
#include "panelhost/core/panel_host.h"

namespace {

struct ListedBitmap {
    std::uint32_t id;
    int width;
    int height;
};

// Pairs a resource id with its expected pixel width and height. Ids 24579 and 28675 are the spare
// bars, which no element of the tree names.
const ListedBitmap listed_bitmaps[] = {
    {4096, 311, 307}, {4102, 216, 216}, {4108, 13, 33},   {8192, 19, 123},  {8198, 15, 15},
    {12288, 23, 13},  {12294, 23, 228}, {16384, 27, 228}, {16390, 35, 33},  {20480, 111, 189},
    {20486, 23, 14},  {24576, 139, 139}, {24579, 139, 139}, {28672, 139, 139}, {28675, 139, 139},
};

// Loads the module without placing its gauge, so the resources can be examined on their own.
// module_ points to an object obtained from host_, so it must not be used once the host is gone.
class EhsiBitmaps : public ::testing::Test {
protected:
    EhsiBitmaps() {
        panelhost::HostOptions options;
        options.module_dir = GAU_MODULE_DIR;
        options.aircraft_model = false;
        host_ = std::make_unique<panelhost::PanelHost>(options);
        module_ = &host_->load_module("EHSI");
    }
    std::unique_ptr<panelhost::PanelHost> host_;
    panelhost::Module* module_ = nullptr;
};

TEST_F(EhsiBitmaps, EveryListedBitmapIsCarriedAtItsSize) {
    for (const ListedBitmap& listed : listed_bitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(listed.id));
        const platform::Resource* resource = module_->find_resource(listed.id, "BITMAP");
        // A missing bitmap ends the whole test here, because the next line reads through the
        // pointer.
        ASSERT_NE(resource, nullptr);
        const host::Size size = panelhost::png_size(resource->data, resource->size);
        EXPECT_EQ(size.width, listed.width);
        EXPECT_EQ(size.height, listed.height);
    }
}

// Checks the opposite direction: an image added to the tree must also be entered in the table
// above.
TEST_F(EhsiBitmaps, EveryImageTheGaugeNamesIsListed) {
    std::set<std::uint32_t> listed;
    for (const ListedBitmap& bitmap : listed_bitmaps) listed.insert(bitmap.id);
    panelhost::GaugeInstance& ehsi = host_->place("EHSI!Solvane EHSI");
    EXPECT_TRUE(ehsi.missing_images.empty());
    for (const host::ElementHeader* element : ehsi.elements()) {
        // Text elements carry image id 0, meaning no bitmap, and are passed over.
        if (element->image_id != 0) {
            EXPECT_EQ(listed.count(element->image_id), 1u) << element->image_id;
        }
        // A slider names a second bitmap for its window. The cast relies on the kind having been
        // checked first.
        if (element->kind == host::ElementKind::slider) {
            const auto* slider = reinterpret_cast<const host::SliderElement*>(element);
            EXPECT_EQ(listed.count(slider->window_image_id), 1u);
        }
    }
}

}  // namespace
