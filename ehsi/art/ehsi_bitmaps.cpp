#include "ehsi/art/ehsi_bitmaps.h"

#include <cmath>
#include <numbers>
#include <string>

namespace ehsi_art {
namespace {

using art::Colour;

// The display's own colours (the text fields use the same ones).
constexpr Colour screen_black{0.035, 0.045, 0.04};
constexpr Colour screen_edge{0.10, 0.11, 0.12};
constexpr Colour symbol_white{0.97, 0.97, 0.97};
constexpr Colour magenta{0.95, 0.25, 0.90};
constexpr Colour bearing_green{0.22, 0.90, 0.22};
constexpr Colour adf_cyan{0.0, 0.88, 0.88};
constexpr Colour dim_grey{0.45, 0.47, 0.50};

// The screen centre inside the 311 x 307 root, where every needle turns.
constexpr double centre_x = 155;
constexpr double centre_y = 153;
constexpr double card_radius = 105;

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Colour colour) {
    art::set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void dot(cairo_t* cr, double x, double y, double radius, Colour colour, bool filled = false) {
    art::set_colour(cr, colour);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    if (filled) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// 4096: the screen behind everything, with the lubber line and the fixed
// 45-degree marks around the card.
void screen(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::set_colour(cr, screen_edge);
    cairo_paint(cr);
    art::rounded_rectangle(cr, 2, 2, canvas.width() - 4, canvas.height() - 4, 10);
    art::set_colour(cr, screen_black);
    cairo_fill(cr);
    for (int degrees = 45; degrees < 360; degrees += 45) {
        const art::Spot inner = art::polar(centre_x, centre_y, card_radius + 4, degrees);
        const art::Spot outer = art::polar(centre_x, centre_y, card_radius + 11, degrees);
        line(cr, inner.x, inner.y, outer.x, outer.y, 2, symbol_white);
    }
    // Lubber line: a white triangle over the top of the card.
    art::set_colour(cr, symbol_white);
    cairo_move_to(cr, centre_x - 6, centre_y - card_radius - 14);
    cairo_line_to(cr, centre_x + 6, centre_y - card_radius - 14);
    cairo_line_to(cr, centre_x, centre_y - card_radius - 3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 4102: the compass card, north up, marks every 5 degrees and numbers every 30.
void compass_card(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double cx = 109, cy = 109;
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double length = degrees % 10 == 0 ? 10 : 5;
        art::radial_mark(cr, cx, cy, degrees, card_radius - length, card_radius, 1.6, symbol_white);
    }
    for (int degrees = 0; degrees < 360; degrees += 30) {
        std::string label = std::to_string(degrees / 10);
        if (degrees == 0) label = "N";
        if (degrees == 90) label = "E";
        if (degrees == 180) label = "S";
        if (degrees == 270) label = "W";
        const art::Spot spot = art::polar(cx, cy, card_radius - 21, degrees);
        art::text_turned(cr, label, spot.x, spot.y, 13, symbol_white, degrees);
    }
}

// 4108: the wind arrow, pointing down the wind (from the top when the wind
// blows on the nose).
void wind_arrow(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    line(cr, 6.5, 2, 6.5, 24, 2, symbol_white);
    art::set_colour(cr, symbol_white);
    cairo_move_to(cr, 0.5, 22);
    cairo_line_to(cr, 12.5, 22);
    cairo_line_to(cr, 6.5, 32);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 8192: the glideslope scale: four dots and the centre mark on the screen black.
void glideslope_scale(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::set_colour(cr, screen_black);
    cairo_paint(cr);
    const double mid = canvas.height() / 2.0;
    for (int step : {-2, -1, 1, 2}) dot(cr, 9.5, mid + step * 27.0, 3.5, symbol_white);
    line(cr, 2, mid, 17, mid, 2, symbol_white);
}

// 8198: the glideslope pointer, a magenta diamond.
void glideslope_pointer(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::set_colour(cr, magenta);
    cairo_move_to(cr, 7.5, 0.5);
    cairo_line_to(cr, 14.5, 7.5);
    cairo_line_to(cr, 7.5, 14.5);
    cairo_line_to(cr, 0.5, 7.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 12288: the heading bug, a magenta notched block just outside the card.
void bearing_marker(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::set_colour(cr, magenta);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 22, 1);
    cairo_line_to(cr, 22, 12);
    cairo_line_to(cr, 14, 12);
    cairo_line_to(cr, 11.5, 7);
    cairo_line_to(cr, 9, 12);
    cairo_line_to(cr, 1, 12);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A bearing pointer: head at the top, tail at the bottom, open in the middle
// so the aircraft symbol shows.
void bearing_pointer(art::Canvas& canvas, double pivot_x, Colour colour, bool double_line) {
    cairo_t* cr = canvas.cr();
    const double h = canvas.height();
    const auto shaft = [&](double y0, double y1) {
        if (double_line) {
            line(cr, pivot_x - 4, y0, pivot_x - 4, y1, 2, colour);
            line(cr, pivot_x + 4, y0, pivot_x + 4, y1, 2, colour);
        } else {
            line(cr, pivot_x, y0, pivot_x, y1, 2.5, colour);
        }
    };
    shaft(14, 80);
    shaft(150, h - 2);
    art::set_colour(cr, colour);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, pivot_x - 10, 18);
    cairo_line_to(cr, pivot_x, 2);
    cairo_line_to(cr, pivot_x + 10, 18);
    cairo_stroke(cr);
    cairo_move_to(cr, pivot_x - 9, h - 2);
    cairo_line_to(cr, pivot_x, h - 14);
    cairo_line_to(cr, pivot_x + 9, h - 2);
    cairo_stroke(cr);
}

// 16390: the aircraft symbol, white, nose up.
void aircraft_symbol(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    line(cr, 18, 2, 18, 30, 3, symbol_white);   // fuselage
    line(cr, 3, 13, 33, 13, 3, symbol_white);   // wings
    line(cr, 11, 29, 25, 29, 2.5, symbol_white); // tail
}

// 20480: the course pointer, magenta, with the deviation dots in white and a
// gap in its middle where the deviation bar moves.
constexpr double deviation_dot_step = 26;
constexpr double bar_half_length = 44;

void course_pointer(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double px = 56, py = 95;
    for (int step : {-2, -1, 1, 2}) dot(cr, px + step * deviation_dot_step, py, 4, symbol_white);
    line(cr, px, 20, px, py - bar_half_length - 4, 4, magenta);
    line(cr, px, py + bar_half_length + 4, px, canvas.height() - 2, 4, magenta);
    art::set_colour(cr, magenta);
    cairo_move_to(cr, px - 10, 22);
    cairo_line_to(cr, px, 2);
    cairo_line_to(cr, px + 10, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 20486: the TO arrow, a white triangle pointing up the course.
void to_from_arrow(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::set_colour(cr, symbol_white);
    cairo_move_to(cr, 1, 13);
    cairo_line_to(cr, 11.5, 1);
    cairo_line_to(cr, 22, 13);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// 24576, 28672 (and the unused 24579, 28675): the deviation bar, a segment
// through the middle of the sprite's texture.
void deviation_bar(art::Canvas& canvas, Colour colour, bool dashed) {
    cairo_t* cr = canvas.cr();
    const double mid_x = canvas.width() / 2.0, mid_y = canvas.height() / 2.0;
    if (dashed) {
        const double dashes[] = {6, 4};
        cairo_set_dash(cr, dashes, 2, 0);
    }
    line(cr, mid_x, mid_y - bar_half_length, mid_x, mid_y + bar_half_length, 4, colour);
}

}  // namespace

const std::vector<Bitmap>& ehsi_bitmaps() {
    static const std::vector<Bitmap> bitmaps = {
        {4096, 311, 307, screen},
        {4102, 216, 216, compass_card},
        {4108, 13, 33, wind_arrow},
        {8192, 19, 123, glideslope_scale},
        {8198, 15, 15, glideslope_pointer},
        {12288, 23, 13, bearing_marker},
        {12294, 23, 228, [](art::Canvas& c) { bearing_pointer(c, 12, adf_cyan, false); }},
        {16384, 27, 228, [](art::Canvas& c) { bearing_pointer(c, 14, bearing_green, true); }},
        {16390, 35, 33, aircraft_symbol},
        {20480, 111, 189, course_pointer},
        {20486, 23, 14, to_from_arrow},
        {24576, 139, 139, [](art::Canvas& c) { deviation_bar(c, symbol_white, false); }},
        {24579, 139, 139, [](art::Canvas& c) { deviation_bar(c, dim_grey, true); }},
        {28672, 139, 139, [](art::Canvas& c) { deviation_bar(c, magenta, false); }},
        {28675, 139, 139, [](art::Canvas& c) { deviation_bar(c, art::scaled(magenta, 0.6), true); }},
    };
    return bitmaps;
}

}  // namespace ehsi_art
