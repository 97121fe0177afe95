// The module files a build produced, found at run time: every gauge of every
// module, whatever modules and gauges exist when the tests run.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace robustness {

inline std::vector<std::string> module_names(const std::filesystem::path& folder = GAU_MODULE_DIR) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".gau") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace robustness
