// power_art: draws the bitmaps of Orlen.TavishB into a folder and writes the
// manifest (<id> BITMAP <file>) that the module build embeds. It links the
// module's own code, so that each dial prints its scale from the needle table
// of the gauge that turns the needle over it.
//
//   power_art <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/needle_scale.h"
#include "host/module.h"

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

// ---- round indicators ---------------------------------------------------------------------

// The dials and their overlays lie at (9, 0) in the gauge: drawing in gauge
// coordinates shifted by that puts every mark where the needle points.
constexpr double dial_x = 9;
constexpr double dial_cx = 210 - dial_x, dial_cy = 200;
constexpr double face_radius = 182;

// The table of the needle with this image in the named gauge of the module.
std::optional<DialScale> scale_of(const char* gauge_name, std::uint32_t needle_image) {
    for (host::GaugeHeader* const* gauge = Linkage.gauges; *gauge != nullptr; ++gauge) {
        if (std::string((*gauge)->name) != gauge_name) continue;
        const host::NeedleElement* found = nullptr;
        walk_elements((*gauge)->root, [&](const host::ElementHeader& element) {
            if (found == nullptr && element.kind == host::ElementKind::needle && element.image_id == needle_image)
                found = reinterpret_cast<const host::NeedleElement*>(&element);
        });
        if (found != nullptr) return DialScale(*found);
    }
    return std::nullopt;
}

void scale_ticks(cairo_t* cr, const DialScale& scale, double from, double to, double step, double r_outer,
                 double length, double width, Colour colour = colours::white) {
    const int count = static_cast<int>(std::floor((to - from) / step + 1e-9));
    for (int i = 0; i <= count; ++i)
        radial_mark(cr, scale.cx(), scale.cy(), scale.angle_of(from + step * i), r_outer - length, r_outer, width,
                    colour);
}

void scale_arc(cairo_t* cr, const DialScale& scale, double from, double to, double r, double width, Colour colour) {
    double a = scale.angle_of(from);
    double b = scale.angle_of(to);
    if (b < a) std::swap(a, b);
    cairo_new_path(cr);
    cairo_arc(cr, scale.cx(), scale.cy(), r, (a - 90) * M_PI / 180, (b - 90) * M_PI / 180);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

struct Numeral {
    double value;
    const char* words;
};

void scale_numerals(cairo_t* cr, const DialScale& scale, const std::vector<Numeral>& numerals, double r,
                    double size) {
    for (const Numeral& numeral : numerals) {
        const Spot at = polar(scale.cx(), scale.cy(), r, scale.angle_of(numeral.value));
        text(cr, numeral.words, at.x, at.y, size, colours::white);
    }
}

// What is printed on a dial: titles on the face, the scale on the overlay.
struct DialPrint {
    const char* gauge;
    std::uint32_t needle;  // the needle whose table the scale follows
    const char* title;
    const char* unit;
    const char* engine;
    bool index_arrows;     // the torque dials carry the index pointer's arrows
};

std::function<void(Canvas&)> dial_face(DialPrint print) {
    return [print](Canvas& c) {
        cairo_t* cr = c.cr();
        instrument_case(cr, c.width(), c.height(), dial_cx, dial_cy, face_radius);
        text(cr, print.title, dial_cx, 236, 17, colours::white);
        text(cr, print.unit, dial_cx, 256, 12, colours::white, false);
        text(cr, print.engine, dial_cx, 350, 12, colours::white);
        // The readout window under the pivot.
        rounded_rectangle(cr, 140 - dial_x - 4, 274, 151, 61, 5);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
        cairo_rectangle(cr, 140 - dial_x, 278, 143, 53);
        set_colour(cr, {0.04, 0.04, 0.04, 1});
        cairo_fill(cr);
        if (print.index_arrows) {
            for (double x : {300.0, 360.0}) {
                cairo_arc(cr, x - dial_x, 360, 17, 0, 2 * M_PI);
                set_colour(cr, colours::metal);
                cairo_fill(cr);
            }
            text(cr, "\u25C0", 300 - dial_x, 360, 15, colours::face);
            text(cr, "\u25B6", 360 - dial_x, 360, 15, colours::face);
            text(cr, "INDEX", 330 - dial_x, 388, 9, colours::white);
        }
        // The hub the needles turn on.
        cairo_arc(cr, dial_cx, dial_cy, 13, 0, 2 * M_PI);
        set_colour(cr, {0.10, 0.10, 0.11, 1});
        cairo_fill_preserve(cr);
        set_colour(cr, colours::metal);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
}

// Scales stay within the overlay's 357 x 362 pixels around the pivot at (201, 200).
void torque_scale(cairo_t* cr, const DialScale& s) {
    scale_arc(cr, s, 0, 1.0, 146, 6, colours::green);
    scale_arc(cr, s, 1.0, 1.2, 146, 6, colours::red);
    scale_ticks(cr, s, 0, 1.2, 0.05, 152, 11, 2);
    scale_ticks(cr, s, 0, 1.2, 0.1, 152, 20, 4);
    scale_numerals(cr, s, {{0, "0"}, {0.2, "20"}, {0.4, "40"}, {0.6, "60"}, {0.8, "80"}, {1.0, "100"},
                           {1.2, "120"}}, 114, 18);
}

void propeller_scale(cairo_t* cr, const DialScale& s) {
    scale_arc(cr, s, 1000, 1200, 146, 6, colours::green);
    scale_ticks(cr, s, 1200, 1200, 1, 154, 24, 5, colours::red);
    scale_ticks(cr, s, 0, 1300, 50, 152, 11, 2);
    scale_ticks(cr, s, 0, 1300, 100, 152, 20, 4);
    scale_numerals(cr, s, {{0, "0"}, {200, "2"}, {400, "4"}, {600, "6"}, {800, "8"}, {1000, "10"}, {1200, "12"}},
                   114, 18);
}

// The scale marks alone, on a clear overlay the host shows bright or plain.
std::function<void(Canvas&)> dial_overlay(DialPrint print, void (*marks)(cairo_t*, const DialScale&)) {
    return [print, marks](Canvas& c) {
        cairo_t* cr = c.cr();
        const std::optional<DialScale> scale = scale_of(print.gauge, print.needle);
        if (!scale) {
            std::fprintf(stderr, "power_art: %s has no needle %u\n", print.gauge, print.needle);
            return;
        }
        cairo_translate(cr, -dial_x, 0);
        marks(cr, *scale);
    };
}

// Needles point along +x from their rotation point (0, 22).
std::function<void(Canvas&)> pointer_needle(Colour colour) {
    return [colour](Canvas& c) {
        NeedleLook look;
        look.reach = c.width() - 2;
        look.width = 7;
        look.colour = colour;
        look.arrow_tip = true;
        needle_along_x(c.cr(), 0, 22, look);
    };
}

// A bug at the rim, pointing in at the scale: the target (a solid triangle)
// and the index (an open chevron).
std::function<void(Canvas&)> rim_bug(Colour colour, bool solid) {
    return [colour, solid](Canvas& c) {
        cairo_t* cr = c.cr();
        const double tip = c.width() - 22;
        cairo_move_to(cr, tip, 22);
        cairo_line_to(cr, c.width() - 1, 22 - 11);
        cairo_line_to(cr, c.width() - 1, 22 + 11);
        cairo_close_path(cr);
        set_colour(cr, colour);
        if (solid) {
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 4);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    };
}

void add_dial(std::vector<Bitmap>& bitmaps, std::uint32_t face, std::uint32_t overlay, DialPrint print,
              void (*marks)(cairo_t*, const DialScale&)) {
    bitmaps.push_back({face, 400, 400, dial_face(print)});
    bitmaps.push_back({overlay, 357, 362, dial_overlay(print, marks)});
}

// ---- start panel ----------------------------------------------------------------------------

constexpr double start_positions[] = {-75, -45, -15, 15, 45, 75};

void start_panel(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 6);
    for (double x : {7.0, c.width() - 7.0})
        for (double y : {7.0, c.height() - 7.0}) screw(cr, x, y, 3);
    text(cr, "ENGINE START", c.width() / 2.0, 16, 11, colours::white);
    text(cr, "ENG 1", 36, 62, 9, colours::white);
    text(cr, "ENG 2", 266, 62, 9, colours::white);
    text(cr, "PROP HOLD", 162, 139, 7.5, colours::white);
    // The lamps' lenses, dark until a lamp lights over them.
    lamp(cr, 30, 154, 71, 33, colours::green, false, {"PROP", "HELD"}, 8);
    lamp(cr, 225, 154, 71, 16, colours::white, false, {"COND LEVER"}, 7);
    lamp(cr, 225, 172, 71, 16, colours::amber, false, {"PROP MOVING"}, 7);
}

std::function<void(Canvas&)> start_selector(int position) {
    return [position](Canvas& c) {
        cairo_t* cr = c.cr();
        const double cx = c.width() / 2.0, cy = 56;
        for (int i = 0; i < 6; ++i) {
            const bool chosen = i == position;
            radial_mark(cr, cx, cy, start_positions[i], 26, 32, 2, chosen ? colours::amber : colours::white);
            const Spot at = polar(cx, cy, 41, start_positions[i]);
            text(cr, std::to_string(i), at.x, at.y, 9, chosen ? colours::amber : colours::white);
        }
        knob(cr, cx, cy, 23, start_positions[position]);
    };
}

// A lit push button in the top `height` pixels of its bitmap (0: all of it).
std::function<void(Canvas&)> push_button(Colour colour, bool lit, std::vector<std::string> label, double size,
                                         double height = 0) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double h = height > 0 ? height : c.height();
        rounded_rectangle(cr, 0, 0, c.width(), h, 5);
        set_colour(cr, colours::metal);
        cairo_fill(cr);
        lamp(cr, 3, 3, c.width() - 6, h - 6, colour, lit, label, size);
    };
}

std::function<void(Canvas&)> lit_lamp(Colour colour, std::vector<std::string> label, double size) {
    return [=](Canvas& c) { lamp(c.cr(), 0, 0, c.width(), c.height(), colour, true, label, size); };
}

// ---- throttle quadrant ----------------------------------------------------------------------

// Lever tracks: x of the shaft's centre, top and bottom of its travel.
struct Track {
    double x, top, bottom;
};
constexpr Track power_1_track{104, 90, 340}, power_2_track{168, 90, 340}, condition_1_track{248, 100, 310},
    condition_2_track{282, 100, 310}, flap_track{344, 75, 275};

void groove(cairo_t* cr, Track track) {
    rounded_rectangle(cr, track.x - 5, track.top + 8, 10, track.bottom - track.top - 8, 5);
    set_colour(cr, {0.02, 0.02, 0.02, 1});
    cairo_fill(cr);
}

// A label beside a track at the height where the lever's top stands for a value.
void detent_label(cairo_t* cr, const char* words, double x, double top, double travel, double from, double to,
                  double value) {
    const double y = top + (value - from) / (to - from) * travel;
    text(cr, words, x, y + 4, 8, colours::white);
}

void quadrant(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 8);
    rounded_rectangle(cr, 60, 20, 275, 370, 14);
    set_colour(cr, {0.11, 0.11, 0.12, 1});
    cairo_fill(cr);
    for (Track track : {power_1_track, power_2_track, condition_1_track, condition_2_track, flap_track})
        groove(cr, track);
    // Power levers: full power at the top, idle, reverse below.
    detent_label(cr, "MAX", 203, 90, 195, 100, -23, 100);
    detent_label(cr, "IDLE", 203, 90, 195, 100, -23, 0);
    detent_label(cr, "REV", 203, 90, 195, 100, -23, -23);
    // Condition levers by detent.
    for (auto [words, value] : {std::pair{"MAX", 100.0}, {"AUTO", 50.0}, {"FTR", 0.0}, {"OFF", -65.0}})
        detent_label(cr, words, 316, 100, 155, 100, -65, value);
    text(cr, "POWER", 136, 372, 10, colours::white);
    text(cr, "CONDITION", 265, 372, 10, colours::white);
    text(cr, "FLAP", 372, 290, 9, colours::white);
    text(cr, "\u25B2", 335, 90, 12, colours::white);
    text(cr, "\u25BC", 335, 230, 12, colours::white);
}

// A lever shaft, centred in its bitmap.
std::function<void(Canvas&)> shaft(Colour colour, double width) {
    return [colour, width](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, (c.width() - width) / 2, 0, width, c.height());
        cairo_pattern_t* shade = cairo_pattern_create_linear((c.width() - width) / 2, 0, (c.width() + width) / 2, 0);
        cairo_pattern_add_color_stop_rgb(shade, 0, colour.r * 0.6, colour.g * 0.6, colour.b * 0.6);
        cairo_pattern_add_color_stop_rgb(shade, 0.4, std::min(1.0, colour.r * 1.3), std::min(1.0, colour.g * 1.3),
                                         std::min(1.0, colour.b * 1.3));
        cairo_pattern_add_color_stop_rgb(shade, 1, colour.r * 0.5, colour.g * 0.5, colour.b * 0.5);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    };
}

// The area a lever image may move over: opaque everywhere, so the image shows whole.
void travel_area(Canvas& c) {
    cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
    set_colour(c.cr(), colours::white);
    cairo_fill(c.cr());
}

// A lever head seen in perspective: `scale` 1 for the nearest (back) variant;
// the head stands on the bottom of its bitmap, where the shaft joins it.
std::function<void(Canvas&)> lever_head(Colour colour, double scale, const char* label) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = (c.width() - 2) * scale, h = (c.height() * 0.55) * scale;
        const double x = (c.width() - w) / 2, y = c.height() - h - 1;
        // The neck down to the shaft.
        cairo_rectangle(cr, c.width() / 2.0 - 5, y + h / 2, 10, c.height() - y - h / 2);
        set_colour(cr, scaled(colour, 0.6));
        cairo_fill(cr);
        rounded_rectangle(cr, x, y, w, h, h * 0.35);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + h);
        cairo_pattern_add_color_stop_rgb(shade, 0, std::min(1.0, colour.r * 1.4 + 0.1),
                                         std::min(1.0, colour.g * 1.4 + 0.1), std::min(1.0, colour.b * 1.4 + 0.1));
        cairo_pattern_add_color_stop_rgb(shade, 1, colour.r * 0.55, colour.g * 0.55, colour.b * 0.55);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        if (label != nullptr) text(cr, label, c.width() / 2.0, y + h / 2, 8 * scale, colours::face);
    };
}

// The gate lever: down (0) or up (1).
std::function<void(Canvas&)> gate_lever(bool up) {
    return [up](Canvas& c) {
        cairo_t* cr = c.cr();
        rounded_rectangle(cr, 4, 14, c.width() - 8, c.height() - 28, 6);
        set_colour(cr, colours::bezel);
        cairo_fill(cr);
        toggle_lever(cr, c.width() / 2.0, c.height() / 2.0, c.height() * 0.42, up);
    };
}

void add_lever(std::vector<Bitmap>& bitmaps, std::uint32_t id, int w, int h, int travel_w, int travel_h,
               std::function<void(Canvas&)> draw) {
    bitmaps.push_back({id, w, h, std::move(draw)});
    bitmaps.push_back({id + 1, travel_w, travel_h, travel_area});
}

std::vector<Bitmap> power_bitmaps() {
    std::vector<Bitmap> bitmaps = {{4096, 158, 283, power_management_panel}};
    for (int position = 0; position < 4; ++position)
        bitmaps.push_back({8192u + position, 114, 97, rating_selector(position)});
    bitmaps.push_back({8448, 50, 50, hold_button(false)});
    bitmaps.push_back({8449, 50, 50, hold_button(true)});

    // Start panel. The lamps carry only their lit image.
    bitmaps.push_back({9472, 319, 193, start_panel});
    for (int position = 0; position < 6; ++position)
        bitmaps.push_back({9728u + position, 105, 95, start_selector(position)});
    bitmaps.push_back({9984, 49, 49, push_button(colours::green, false, {"START"}, 8)});
    bitmaps.push_back({9985, 49, 49, push_button(colours::green, true, {"START"}, 8)});
    bitmaps.push_back({9986, 49, 49, push_button(colours::amber, true, {"START"}, 8)});
    // The hold button fills the top of its tall bitmap: the panel ends below it.
    bitmaps.push_back({10256, 37, 80, push_button(colours::amber, false, {"HOLD"}, 7, 40)});
    bitmaps.push_back({10257, 37, 80, push_button(colours::amber, true, {"HOLD"}, 7, 40)});
    bitmaps.push_back({10272, 71, 33, lit_lamp(colours::green, {"PROP", "HELD"}, 8)});
    bitmaps.push_back({10288, 71, 16, lit_lamp(colours::white, {"COND LEVER"}, 7)});
    bitmaps.push_back({10304, 71, 16, lit_lamp(colours::amber, {"PROP MOVING"}, 7)});

    // Torque and propeller-speed indicators.
    const DialPrint torque_1{"torque1", 10528, "TORQUE", "%", "ENG 1", true};
    const DialPrint torque_2{"torque2", 12320, "TORQUE", "%", "ENG 2", true};
    const DialPrint propeller{"proprpm1", 12576, "PROP", "RPM x 100", "", false};
    add_dial(bitmaps, 10496, 10512, torque_1, torque_scale);
    add_dial(bitmaps, 12288, 12304, torque_2, torque_scale);
    add_dial(bitmaps, 12544, 12560, propeller, propeller_scale);
    for (std::uint32_t needle : {10528u, 12320u}) bitmaps.push_back({needle, 84, 45, pointer_needle(colours::white)});
    for (std::uint32_t target : {10544u, 12336u}) bitmaps.push_back({target, 150, 45, rim_bug(colours::cyan, true)});
    for (std::uint32_t index : {10560u, 12352u}) bitmaps.push_back({index, 150, 50, rim_bug(colours::magenta, false)});
    bitmaps.push_back({12576, 84, 45, pointer_needle(colours::white)});
    bitmaps.push_back({12832, 84, 45, pointer_needle(colours::white)});

    // Throttle quadrant: each moving image with the area it moves over.
    bitmaps.push_back({17488, 400, 400, quadrant});
    const Colour condition_colour = colours::metal, power_colour{0.12, 0.12, 0.13, 1};
    for (std::uint32_t lever : {18480u, 18304u}) add_lever(bitmaps, lever, 34, 55, 35, 210, shaft(colours::metal, 10));
    for (std::uint32_t first : {18432u, 18256u}) {
        const std::uint32_t back = first, middle = first + 16, forward = first + 32;
        add_lever(bitmaps, forward, 41, 65, 41, 300, lever_head(condition_colour, 0.8, nullptr));
        add_lever(bitmaps, middle, 41, 65, 41, 300, lever_head(condition_colour, 0.9, nullptr));
        add_lever(bitmaps, back, 41, 65, 41, 300, lever_head(condition_colour, 1.0, nullptr));
    }
    for (std::uint32_t lever : {17968u, 17712u}) add_lever(bitmaps, lever, 34, 55, 35, 250, shaft(power_colour, 12));
    for (auto [first, width] : {std::pair{17920u, 49}, {17664u, 66}}) {
        add_lever(bitmaps, first + 32, width, 55, width, 300, lever_head(power_colour, 0.8, nullptr));
        add_lever(bitmaps, first + 16, width, 55, width, 300, lever_head(power_colour, 0.9, nullptr));
        add_lever(bitmaps, first, width, 55, width, 300, lever_head(power_colour, 1.0, nullptr));
    }
    add_lever(bitmaps, 18560, 23, 51, 80, 200, shaft(colours::metal, 8));
    add_lever(bitmaps, 18544, 80, 67, 80, 200, lever_head(colours::white, 0.8, "FLAP"));
    add_lever(bitmaps, 18528, 80, 50, 80, 200, lever_head(colours::white, 1.0, "FLAP"));
    add_lever(bitmaps, 18576, 60, 91, 60, 210, lever_head(colours::red, 0.6, nullptr));
    bitmaps.push_back({18688, 60, 57, gate_lever(false)});
    bitmaps.push_back({18689, 60, 57, gate_lever(true)});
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
