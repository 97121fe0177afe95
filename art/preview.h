// The contact sheet: every bitmap on a checkerboard, and a preview of each
// registered gauge assembled from its element tree with the needles turned
// to a sample value, to check by eye that needles meet their marks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "art/canvas.h"

namespace art {

struct StoredImage {
    std::string group;
    std::string kind;
    std::shared_ptr<Canvas> canvas;
};

class ImageStore {
public:
    void add(std::uint32_t id, std::string group, std::string kind, std::shared_ptr<Canvas> canvas) {
        images_[id] = {std::move(group), std::move(kind), std::move(canvas)};
    }
    const StoredImage* find(std::uint32_t id) const {
        auto it = images_.find(id);
        return it == images_.end() ? nullptr : &it->second;
    }
    const std::map<std::uint32_t, StoredImage>& all() const { return images_; }

private:
    std::map<std::uint32_t, StoredImage> images_;
};

bool write_contact_sheet(const ImageStore& images, const std::string& path);

}  // namespace art
