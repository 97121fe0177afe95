// power_art: draws the bitmaps of Orlen.TavishB into a folder and writes the
// manifest (<id> BITMAP <file>) that the module build embeds.
//
//   power_art <output folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "art/canvas.h"

namespace {

using namespace art;

struct Bitmap {
    std::uint32_t id;
    int width;
    int height;
    std::function<void(Canvas&)> draw;
};

// ---- power management panel --------------------------------------------------------------

// Selector positions, left to right: take-off, maximum continuous, climb, cruise.
const char* const rating_labels[] = {"TO", "MCT", "CLB", "CRZ"};
constexpr double rating_angles[] = {-60, -20, 20, 60};

void power_management_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {7.0, c.width() - 7.0})
        for (double y : {7.0, c.height() - 7.0}) screw(cr, x, y, 3);
    text(cr, "POWER MGT", c.width() / 2.0, 17, 10, colours::white);
    // Arrows under the selector: a click left or right of centre steps it.
    text(cr, "\u25C0", 50, 134, 9, colours::white);
    text(cr, "\u25B6", 108, 134, 9, colours::white);
    text(cr, "RATING", c.width() / 2.0 - 0.5, 134, 7, colours::white);
    // The readout window.
    text(cr, "TARGET TQ %", c.width() / 2.0, 148, 7.5, colours::white);
    rounded_rectangle(cr, 34, 154, 86, 36, 3);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    cairo_rectangle(cr, 37, 157, 80, 30);
    set_colour(cr, {0.04, 0.04, 0.04, 1});
    cairo_fill(cr);
    text(cr, "TQ HOLD", c.width() / 2.0, 200, 7.5, colours::white);
    text(cr, "ENG 1", 39, 268, 8, colours::white);
    text(cr, "ENG 2", 116, 268, 8, colours::white);
}

std::function<void(Canvas&)> rating_selector(int position) {
    return [position](Canvas& c) {
        cairo_t* cr = c.cr();
        const double cx = c.width() / 2.0;
        const double cy = 58;
        // Only the knob and its marks: the panel shows through around them.
        for (int i = 0; i < 4; ++i) {
            const bool chosen = i == position;
            radial_mark(cr, cx, cy, rating_angles[i], 27, 33, 2, chosen ? colours::amber : colours::white);
            const Spot at = polar(cx, cy, 44, rating_angles[i]);
            text(cr, rating_labels[i], at.x, at.y, 9, chosen ? colours::amber : colours::white);
        }
        knob(cr, cx, cy, 24, rating_angles[position]);
    };
}

std::function<void(Canvas&)> hold_button(bool lit) {
    return [lit](Canvas& c) {
        cairo_t* cr = c.cr();
        rounded_rectangle(cr, 0, 0, c.width(), c.height(), 6);
        set_colour(cr, colours::metal);
        cairo_fill(cr);
        lamp(cr, 4, 4, c.width() - 8, c.height() - 8, colours::green, lit, {"TQ", "HOLD"}, 9);
    };
}

std::vector<Bitmap> power_bitmaps() {
    std::vector<Bitmap> bitmaps = {{4096, 158, 283, power_management_panel}};
    for (int position = 0; position < 4; ++position)
        bitmaps.push_back({8192u + position, 114, 97, rating_selector(position)});
    bitmaps.push_back({8448, 50, 50, hold_button(false)});
    bitmaps.push_back({8449, 50, 50, hold_button(true)});
    return bitmaps;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "power_art: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: power_art <output folder>");
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail("cannot create " + folder.string() + ": " + error.message());

    std::string manifest = "# Bitmaps of Orlen.TavishB, written by power_art: <id> BITMAP <file>\n";
    bool any_changed = false;
    for (const Bitmap& bitmap : power_bitmaps()) {
        Canvas canvas(bitmap.width, bitmap.height);
        bitmap.draw(canvas);
        const std::string file = std::to_string(bitmap.id) + ".png";
        if (!canvas.write_png((folder / file).string(), &any_changed))
            return fail("cannot write " + (folder / file).string());
        manifest += std::to_string(bitmap.id) + " BITMAP " + file + "\n";
    }

    // Rewritten only when something changed, so that the module is not rebuilt for nothing.
    const std::filesystem::path manifest_path = folder / "bitmaps.txt";
    std::string previous;
    if (std::ifstream in{manifest_path}) previous.assign(std::istreambuf_iterator<char>(in), {});
    if (previous != manifest || any_changed) {
        std::ofstream out{manifest_path, std::ios::trunc};
        out << manifest;
        if (!out) return fail("cannot write " + manifest_path.string());
    }
    return 0;
}
