/*
 * Paints the stored bitmaps and the assembled gauges onto one or more PNG pages.
 * write_contact_sheet first gathers tiles, each with a caption, a size and a drawing callback,
 * then places them on shelves and pages, and finally renders page by page. A gauge tile walks its
 * element tree through draw_tree, while draw_element chooses the transform or clip by element
 * kind. Gathering must be complete before placing starts, because the placed entries point into
 * the tile vector.
 */
#include "art/preview.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

#include "art/needle_scale.h"

namespace art {
namespace {

constexpr double to_radians = M_PI / 180.0;

void paint(cairo_t* cr, const Canvas& image, double x, double y) {
    cairo_set_source_surface(cr, image.surface(), x, y);
    // cairo_paint covers the whole current clip, so callers set any clip or transform before
    // calling this.
    cairo_paint(cr);
}

// A value a little over a third of the way along the needle's table.
double sample_value(const host::NeedleElement& needle) {
    // Without rows the caller uses this number directly as the angle in degrees.
    if (needle.row_count == 0) return 30;
    const double first = needle.table[0].value;
    const double last = needle.table[needle.row_count - 1].value;
    // A table from 0 to 100 gives 37; one that runs downwards, from 100 to 0, gives 63.
    return first + 0.37 * (last - first);
}

void draw_element(cairo_t* cr, const ImageStore& images, const host::ElementHeader& element) {
    const StoredImage* stored = images.find(element.image_id);
    // Only this element is skipped; draw_tree still goes on to its children.
    if (stored == nullptr) return;
    const Canvas& image = *stored->canvas;
    const double x = element.position.x;
    const double y = element.position.y;
    switch (element.kind) {
        case host::ElementKind::needle: {
            // The casts in this switch rely on `kind` naming the real type and on the header lying
            // at the very start of the element.
            const auto& needle = *reinterpret_cast<const host::NeedleElement*>(&element);
            const double value = sample_value(needle);
            // Tabled needles are drawn resting along +x (angle 90); needles
            // without a table take the value as degrees and rest pointing up.
            const double turn = needle.row_count > 0 ? DialScale(needle).angle_of(value) - 90 : value;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, turn * to_radians);
            // The negative offset puts the pivot pixel on the translated origin. With pivot (5,
            // 12) the bitmap's corner goes to (-5, -12), so the pivot stays on the element's
            // position at any angle.
            paint(cr, image, -needle.pivot.x, -needle.pivot.y);
            cairo_restore(cr);
            break;
        }
        case host::ElementKind::sprite: {
            const auto& sprite = *reinterpret_cast<const host::SpriteElement*>(&element);
            cairo_save(cr);
            // Translating before scaling keeps the centre itself unscaled; the bitmap is then
            // drawn around it by half its own size.
            cairo_translate(cr, sprite.texture_centre.x, sprite.texture_centre.y);
            cairo_scale(cr, sprite.texture_scale_x, sprite.texture_scale_y);
            paint(cr, image, -image.width() / 2.0, -image.height() / 2.0);
            cairo_restore(cr);
            break;
        }
        case host::ElementKind::moving_image: {
            const auto& moving = *reinterpret_cast<const host::MovingImageElement*>(&element);
            const StoredImage* mask = images.find(moving.mask_id);
            // The mask's height limits what shows, so a tall strip appears only down to the height
            // of its window. Without a stored mask the whole image is painted.
            const double h = mask != nullptr ? mask->canvas->height() : image.height();
            cairo_save(cr);
            cairo_rectangle(cr, x, y, image.width(), h);
            cairo_clip(cr);
            paint(cr, image, x, y);
            cairo_restore(cr);
            break;
        }
        default:
            paint(cr, image, x, y);
    }
}

void draw_tree(cairo_t* cr, const ImageStore& images, const host::ElementHeader& root) {
    // Parents are painted before their children, so children lie on top. Each position counts from
    // the gauge's origin; nothing is added from the parent.
    walk_elements(&root, [&](const host::ElementHeader& element) { draw_element(cr, images, element); });
}

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // Squares are always 8 by 8 and can overrun the area: a width of 20 starts squares at 0, 8 and
    // 16, the last reaching 24. The clip trims them.
    cairo_clip(cr);
    for (double j = 0; j < h; j += 8)
        for (double i = 0; i < w; i += 8) {
            const bool dark = (static_cast<int>(i / 8) + static_cast<int>(j / 8)) % 2 == 0;
            cairo_rectangle(cr, x + i, y + j, 8, 8);
            cairo_set_source_rgb(cr, dark ? 0.55 : 0.70, dark ? 0.45 : 0.60, dark ? 0.55 : 0.70);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

struct Tile {
    std::string caption;
    double width, height;
    std::function<void(cairo_t*, double, double)> draw;
};

}  // namespace

bool write_contact_sheet(const ImageStore& images, const std::string& path) {
    std::vector<Tile> tiles;
    for (const host::GaugeHeader* gauge : registered_gauges()) {
        if (gauge->root == nullptr) continue;
        const StoredImage* root = images.find(gauge->root->image_id);
        if (root == nullptr) continue;
        // The callback keeps a reference to `images` and the gauge pointer, which is enough
        // because it runs before this function returns.
        tiles.push_back({std::string("preview ") + gauge->name, static_cast<double>(root->canvas->width()),
                         static_cast<double>(root->canvas->height()),
                         [&images, gauge](cairo_t* cr, double x, double y) {
                             cairo_save(cr);
                             cairo_translate(cr, x, y);
                             draw_tree(cr, images, *gauge->root);
                             cairo_restore(cr);
                         }});
    }
    for (const auto& [id, stored] : images.all()) {
        const Canvas* canvas = stored.canvas.get();
        tiles.push_back({std::to_string(id) + " " + std::to_string(canvas->width()) + "x" +
                             std::to_string(canvas->height()),
                         static_cast<double>(canvas->width()), static_cast<double>(canvas->height()),
                         [canvas](cairo_t* cr, double x, double y) { paint(cr, *canvas, x, y); }});
    }

    // Shelf packing into pages of a fixed width; each page is one file
    // (<name>.png, <name>_2.png, ...).
    const double sheet_width = 1800, page_height = 1300;
    const double gap = 8;
    const double caption = 14;
    struct Placed {
        // Points into `tiles`, which must not grow or be reordered once placing has begun.
        const Tile* tile;
        double x, y;
    };
    std::vector<std::vector<Placed>> pages(1);
    std::vector<double> heights(1, 0);
    double x = gap, y = gap, shelf = 0;
    for (const Tile& tile : tiles) {
        // Narrow bitmaps still take 60 pixels, leaving some room for the caption beneath.
        const double w = std::max(tile.width, 60.0);
        // Tiles 500 wide start at 8, 516 and 1024; a fourth at 1532 would end past 1800, so it
        // opens a new shelf.
        if (x + w + gap > sheet_width) {
            x = gap;
            y += shelf + caption + gap;
            shelf = 0;
        }
        // The empty check lets a tile taller than a page stay on a fresh page instead of adding
        // blank ones. That page simply grows, since its height follows its contents.
        if (y + tile.height + caption > page_height && !pages.back().empty()) {
            pages.emplace_back();
            heights.push_back(0);
            x = gap;
            y = gap;
            shelf = 0;
        }
        pages.back().push_back({&tile, x, y});
        x += w + gap;
        shelf = std::max(shelf, tile.height);
        // A tile 100 high at y 8 needs 8 + 100 + 14 + 8, so 130 pixels.
        heights.back() = std::max(heights.back(), y + shelf + caption + gap);
    }

    // A path without the extension is kept whole and gains it when the file is named below.
    const std::string stem = path.size() > 4 && path.ends_with(".png") ? path.substr(0, path.size() - 4) : path;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        Canvas sheet(static_cast<int>(sheet_width), static_cast<int>(heights[page]));
        cairo_t* cr = sheet.cr();
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_paint(cr);
        for (const Placed& p : pages[page]) {
            checkerboard(cr, p.x, p.y, p.tile->width, p.tile->height);
            p.tile->draw(cr, p.x, p.y);
            cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 10);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            // The baseline sits 11 pixels under the tile, inside the 14 reserved for the caption.
            cairo_move_to(cr, p.x, p.y + p.tile->height + 11);
            cairo_show_text(cr, p.tile->caption.c_str());
        }
        const std::string file = page == 0 ? stem + ".png" : stem + "_" + std::to_string(page + 1) + ".png";
        // Stops at the first page that fails; pages written earlier remain on disk.
        if (!sheet.write_png(file)) return false;
    }
    return true;
}

}  // namespace art
