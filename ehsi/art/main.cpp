// ehsi_art: draws every bitmap of the EHSI module into a folder and writes the
// manifest (<id> BITMAP <file>) that the module build embeds.
//
//   ehsi_art <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ehsi/art/ehsi_bitmaps.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ehsi_art <output folder>\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "ehsi_art: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::string manifest = "# Bitmaps of EHSI, written by ehsi_art: <id> BITMAP <file>\n";
    bool any_changed = false;
    for (const ehsi_art::Bitmap& bitmap : ehsi_art::ehsi_bitmaps()) {
        art::Canvas canvas(bitmap.width, bitmap.height);
        bitmap.draw(canvas);
        const std::string file = std::to_string(bitmap.id) + ".png";
        if (!canvas.write_png((folder / file).string(), &any_changed)) {
            std::fprintf(stderr, "ehsi_art: cannot write %s\n", (folder / file).c_str());
            return 1;
        }
        manifest += std::to_string(bitmap.id) + " BITMAP " + file + "\n";
    }
    // Rewritten only when something changed, so the module is not rebuilt for nothing.
    const std::filesystem::path manifest_path = folder / "bitmaps.txt";
    std::string previous;
    if (std::ifstream in{manifest_path}) previous.assign(std::istreambuf_iterator<char>(in), {});
    if (previous != manifest || any_changed) {
        std::ofstream out{manifest_path, std::ios::trunc};
        out << manifest;
        if (!out) {
            std::fprintf(stderr, "ehsi_art: cannot write %s\n", manifest_path.c_str());
            return 1;
        }
    }
    return 0;
}
