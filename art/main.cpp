// The artwork generator of one module (pelmar_art for Pelmar_Instr, ...):
// draws every bitmap resource of the module it is linked with into a folder
// and writes the manifest (<id> BITMAP <file>) that the module build embeds.
//
//   <generator> <output folder> [--sheet <contact sheet png>]
//
// The contact sheet shows every bitmap on a checkerboard (so transparency is
// visible) and, for each registered gauge, a preview with its needles turned
// to a sample value, as a check that needles meet the printed marks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "art/preview.h"
#include "art/recipes.h"

// Each module's build names its generator and module.
#ifndef ART_GENERATOR
#define ART_GENERATOR "pelmar_art"
#endif
#ifndef ART_MODULE
#define ART_MODULE "Pelmar_Instr"
#endif

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, ART_GENERATOR ": %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("usage: " ART_GENERATOR " <output folder> [--sheet <png>]");
    const std::filesystem::path folder = argv[1];
    std::filesystem::path sheet;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else
            return fail("unknown argument '" + arg + "'");
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail("cannot create " + folder.string() + ": " + error.message());

    std::map<std::uint32_t, std::string> owner;  // id -> group, to refuse duplicates
    std::string manifest = "# Bitmaps of " ART_MODULE ", written by " ART_GENERATOR ": <id> BITMAP <file>\n";
    art::ImageStore images;
    bool any_changed = false;
    for (const art::RecipeGroup& group : art::all_recipe_groups()) {
        for (const art::Recipe& recipe : group.recipes) {
            if (recipe.width <= 0 || recipe.height <= 0)
                return fail(group.name + ": bitmap " + std::to_string(recipe.id) + " has no size");
            if (auto [it, fresh] = owner.emplace(recipe.id, group.name); !fresh)
                return fail("bitmap " + std::to_string(recipe.id) + " drawn by both " + it->second +
                            " and " + group.name);
            auto canvas = std::make_shared<art::Canvas>(recipe.width, recipe.height);
            recipe.draw(*canvas);
            const std::string file = std::to_string(recipe.id) + ".png";
            if (!canvas->write_png((folder / file).string(), &any_changed))
                return fail("cannot write " + (folder / file).string());
            manifest += std::to_string(recipe.id) + " BITMAP " + file + "\n";
            images.add(recipe.id, group.name, recipe.kind, canvas);
        }
    }

    // Pictures of ids no recipe draws any more are left-overs: remove them.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".png" || stem.empty() ||
            stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 9)
            continue;
        if (owner.count(static_cast<std::uint32_t>(std::stoul(stem))) == 0) std::filesystem::remove(entry.path(), error);
    }

    // The manifest is rewritten when it or any picture changed (the module's
    // embedded resources depend on it), and left alone otherwise so that the
    // module is not rebuilt for nothing.
    const std::filesystem::path manifest_path = folder / "bitmaps.txt";
    std::string previous;
    if (std::ifstream in{manifest_path}) previous.assign(std::istreambuf_iterator<char>(in), {});
    if (previous != manifest || any_changed) {
        std::ofstream out{manifest_path, std::ios::trunc};
        out << manifest;
        if (!out) return fail("cannot write " + manifest_path.string());
    }

    if (!sheet.empty() && !art::write_contact_sheet(images, sheet.string()))
        return fail("cannot write the contact sheet " + sheet.string());
    return 0;
}
