/*
 * Draws the pieces of a cockpit instrument, such as faces, needles, lamps and lettering, with
 * Cairo, and saves the finished picture as a PNG. Canvas owns the surface and its context; the
 * free functions borrow a cairo_t and build on one another, larger pieces being composed from
 * smaller ones. They share the context's state, so colour, line width and path carry over between
 * calls unless saved and restored. Cairo adds new shapes to whatever path is still pending, so the
 * drawing functions end with it used up or cleared, except rounded_rectangle, which leaves its
 * outline for the caller.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace art {

// cr_ is created from surface_, so surface_ must stay declared ahead of cr_ in the class: members
// are initialised in declaration order. A new image surface starts fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Cairo hands over the PNG in pieces; closure is the string in write_png that collects them.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Encodes into memory first, then compares with the file on disk. *changed is set to true but
// never cleared, so one flag can gather the result of many calls. It is set before the write, so
// it is also true when that write fails.
bool Canvas::write_png(const std::string& path, bool* changed) const {
    cairo_surface_flush(surface_);
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface_, append_bytes, &bytes) != CAIRO_STATUS_SUCCESS)
        return false;
    // An unchanged picture keeps its file (and time stamp), so the module is
    // not rebuilt for nothing.
    std::string previous;
    // A missing file leaves previous empty, which never equals an encoded PNG, so the picture gets
    // written.
    if (std::ifstream in{path, std::ios::binary}) previous.assign(std::istreambuf_iterator<char>(in), {});
    if (previous == bytes) return true;
    if (changed != nullptr) *changed = true;
    std::ofstream out{path, std::ios::binary | std::ios::trunc};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void set_colour(cairo_t* cr, Colour colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// Replaces the alpha rather than multiplying it.
Colour with_alpha(Colour colour, double alpha) {
    colour.a = alpha;
    return colour;
}

Colour scaled(Colour colour, double factor) {
    // Clamping lets factors above 1 brighten without leaving Cairo's range: amber by 1.25 becomes
    // 1.0, 0.85, 0.125. Alpha is not scaled.
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {clamp(colour.r * factor), clamp(colour.g * factor), clamp(colour.b * factor), colour.a};
}

namespace {

constexpr double pi = std::numbers::pi;

double radians(double degrees) { return degrees * pi / 180.0; }

void select_font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Draws the text centred on the current origin.
void centred_text_at_origin(cairo_t* cr, const std::string& words) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, words.c_str(), &extents);
    // The bearings run from the text origin to the corner of the ink, so taking them off centres
    // the ink itself. With width 20 and x_bearing 2 the text starts at -12 and its ink spans -10
    // to 10. Height depends on the letters used, so words with and without descenders get
    // different baselines.
    cairo_move_to(cr, -extents.width / 2 - extents.x_bearing, -extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, words.c_str());
    // Leave no current point behind: a following arc would draw a line from it.
    cairo_new_path(cr);
}

}  // namespace

void text(cairo_t* cr, const std::string& words, double x, double y, double size, Colour colour,
          bool bold) {
    text_turned(cr, words, x, y, size, colour, 0, bold);
}

void text_turned(cairo_t* cr, const std::string& words, double x, double y, double size,
                 Colour colour, double degrees, bool bold) {
    if (words.empty()) return;
    cairo_save(cr);
    select_font(cr, size, bold);
    set_colour(cr, colour);
    // Translate before rotating, so the words turn about (x, y); the other order would swing them
    // around the old origin.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, radians(degrees));
    centred_text_at_origin(cr, words);
    cairo_restore(cr);
}

void text_lines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y, double size,
                Colour colour, bool bold) {
    const double step = size * 1.1;
    // top is the centre of the first line, not its upper edge. Three lines of size 10 around y =
    // 50 are 11 apart and land at 39, 50 and 61. The subtraction is done in double, so an empty
    // list does not wrap around.
    double top = y - step * (static_cast<double>(lines.size()) - 1) / 2;
    for (const std::string& line : lines) {
        text(cr, line, x, top, size, colour, bold);
        top += step;
    }
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Beyond half the shorter side the corner arcs would overlap: a box 10 high asked for radius 8
    // gets 5.
    radius = std::min({radius, w / 2, h / 2});
    // Starts afresh so that no line runs in from an earlier point. Cairo joins the four arcs with
    // the straight edges by itself.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, radians(-90), 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, radians(90));
    cairo_arc(cr, x + radius, y + h - radius, radius, radians(90), radians(180));
    cairo_arc(cr, x + radius, y + radius, radius, radians(180), radians(270));
    cairo_close_path(cr);
}

void panel_plate(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_pattern_t* shade = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.25, 0.26, 0.27);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.17, 0.18, 0.19);
    rounded_rectangle(cr, x, y, w, h, radius);
    cairo_set_source(cr, shade);
    // Keeps the outline so that the stroke below can follow the same path.
    cairo_fill_preserve(cr);
    // The context holds its own reference since cairo_set_source, so this one can be released
    // before the next draw.
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, 1);
    set_colour(cr, {0.08, 0.08, 0.09, 1});
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double x, double y, double radius) {
    // The highlight sits a third of the radius up and to the left, as if lit from there.
    cairo_pattern_t* shade = cairo_pattern_create_radial(x - radius / 3, y - radius / 3, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.62, 0.63, 0.65);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.25, 0.25, 0.27);
    cairo_arc(cr, x, y, radius, 0, 2 * pi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, std::max(1.0, radius / 4));
    set_colour(cr, {0.1, 0.1, 0.1, 1});
    cairo_move_to(cr, x - radius * 0.7, y + radius * 0.3);
    cairo_line_to(cr, x + radius * 0.7, y - radius * 0.3);
    cairo_stroke(cr);
}

void round_face(cairo_t* cr, double cx, double cy, double r, double bezel_width) {
    cairo_pattern_t* ring = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(ring, 0, 0.30, 0.30, 0.32);
    cairo_pattern_add_color_stop_rgb(ring, 1, 0.06, 0.06, 0.07);
    // The ring is a full disc whose middle the face then covers, so the bezel lies outside r and
    // needs bezel_width of extra room.
    cairo_arc(cr, cx, cy, r + bezel_width, 0, 2 * pi);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);

    cairo_pattern_t* shade = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.10, 0.10, 0.105);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.05, 0.05, 0.055);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

void instrument_case(cairo_t* cr, double w, double h, double cx, double cy, double r) {
    panel_plate(cr, 0, 0, w, h, std::min(w, h) * 0.06);
    // Screws scale with the shorter side but stay at least 3 pixels in radius. On a 200 pixel case
    // s is 6 and m is 13.2, leaving 7.2 pixels between screw and edge.
    const double s = std::max(3.0, std::min(w, h) * 0.03);
    const double m = s * 2.2;
    screw(cr, m, m, s);
    screw(cr, w - m, m, s);
    screw(cr, m, h - m, s);
    screw(cr, w - m, h - m, s);
    round_face(cr, cx, cy, r, std::max(3.0, r * 0.06));
}

void case_with_window(cairo_t* cr, double w, double h, double cx, double cy, double r) {
    // The case is drawn in a group of its own so that the clearing below cuts a hole in the case
    // alone. Done straight on the canvas, it would also erase whatever was already drawn under the
    // window.
    cairo_push_group(cr);
    instrument_case(cr, w, h, cx, cy, r);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_fill(cr);
    // Popping the group also restores the state from before the push, so the paint uses the
    // caller's operator and not CLEAR.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void glass(cairo_t* cr, double cx, double cy, double r) {
    // The clip keeps tint and sheen inside the circle; the restore further down lifts it again
    // before the edge is stroked.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_clip(cr);
    set_colour(cr, {0.75, 0.85, 1.0, 0.035});
    cairo_paint(cr);
    // A crescent of reflected light at the upper left.
    cairo_pattern_t* sheen =
        cairo_pattern_create_linear(cx - r, cy - r, cx - r * 0.1, cy - r * 0.1);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.20);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_new_path(cr);
    // Angles here are Cairo's, from +x and clockwise on screen, so 150 to 300 passes the left side
    // and the top. The second arc returns the other way around a centre shifted down and right,
    // which leaves a crescent between the two.
    cairo_arc(cr, cx, cy, r * 0.96, radians(150), radians(300));
    cairo_arc_negative(cr, cx + r * 0.18, cy + r * 0.18, r * 0.98, radians(290), radians(160));
    cairo_close_path(cr);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    cairo_restore(cr);
    // The glass edge.
    cairo_set_line_width(cr, 1.5);
    set_colour(cr, {1, 1, 1, 0.10});
    // One pixel in, so the 1.5 wide line ends 0.25 inside r.
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * pi);
    cairo_stroke(cr);
}

// Sine and cosine trade places because 0 points up, and y is subtracted because it grows
// downwards. Radius 10 around (50, 50) gives (50, 40) at 0 degrees and (60, 50) at 90.
Spot polar(double cx, double cy, double radius, double degrees) {
    return {cx + radius * std::sin(radians(degrees)), cy - radius * std::cos(radians(degrees))};
}

void radial_mark(cairo_t* cr, double cx, double cy, double degrees, double r_inner, double r_outer,
                 double width, Colour colour) {
    const Spot a = polar(cx, cy, r_inner, degrees);
    const Spot b = polar(cx, cy, r_outer, degrees);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    // Butt caps end the mark exactly at r_inner and r_outer; round or square ones would overshoot
    // both.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

void needle_along_x(cairo_t* cr, double px, double py, const NeedleLook& look) {
    cairo_save(cr);
    cairo_translate(cr, px, py);
    const double half = look.width / 2;
    // Shadow-free flat blade: tapered from the hub to the tip.
    cairo_new_path(cr);
    if (look.arrow_tip) {
        // The head takes a quarter of the reach, at most four blade widths. Reach 100 and width 4
        // give a head 16 long and 8 across at its base.
        const double head = std::min(look.reach * 0.25, look.width * 4);
        cairo_move_to(cr, -look.tail, -half * 0.8);
        cairo_line_to(cr, look.reach - head, -half * 0.6);
        cairo_line_to(cr, look.reach - head, -half * 2.0);
        cairo_line_to(cr, look.reach, 0);
        cairo_line_to(cr, look.reach - head, half * 2.0);
        cairo_line_to(cr, look.reach - head, half * 0.6);
        cairo_line_to(cr, -look.tail, half * 0.8);
    } else {
        // The sides narrow slightly as far as three quarters of the reach, then close to a point
        // exactly at reach.
        cairo_move_to(cr, -look.tail, -half * 0.7);
        cairo_line_to(cr, look.reach * 0.75, -half * 0.55);
        cairo_line_to(cr, look.reach, 0);
        cairo_line_to(cr, look.reach * 0.75, half * 0.55);
        cairo_line_to(cr, -look.tail, half * 0.7);
    }
    cairo_close_path(cr);
    set_colour(cr, look.colour);
    if (look.width > 3) {
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.6);
        set_colour(cr, {0, 0, 0, 0.6});
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);  // a hairline needle keeps its full brightness
    }
    if (look.counterweight > 0) {
        // Set in by its own radius, so the disc ends level with the tail: tail 30 and
        // counterweight 8 put the centre at -22, spanning -30 to -14.
        cairo_arc(cr, -look.tail + look.counterweight, 0, look.counterweight, 0, 2 * pi);
        set_colour(cr, {0.15, 0.15, 0.16, 1});
        cairo_fill(cr);
    }
    // Drawn last to cover the blade where it crosses the pivot.
    if (look.hub > 0) {
        cairo_pattern_t* shade = cairo_pattern_create_radial(-look.hub / 3, -look.hub / 3, 0, 0, 0, look.hub);
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.35, 0.35, 0.37);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.08, 0.08, 0.09);
        cairo_arc(cr, 0, 0, look.hub, 0, 2 * pi);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    }
    cairo_restore(cr);
}

void knob(cairo_t* cr, double cx, double cy, double r, double index_degrees, bool index) {
    // Knurled rim: alternating light and dark teeth.
    const int teeth = std::max(12, static_cast<int>(r * 1.2));
    for (int i = 0; i < teeth; ++i) {
        const double a0 = 2 * pi * i / teeth;
        // Half a pitch on: the light wedge fills a0 to a1 and the dark one runs from there to the
        // next tooth. The dark wedges stop at 0.97 r, which notches the rim, and the cap hides
        // where the wedges meet.
        const double a1 = 2 * pi * (i + 0.5) / teeth;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
        set_colour(cr, {0.30, 0.30, 0.32, 1});
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r * 0.97, a1, a0 + 2 * pi / teeth);
        cairo_close_path(cr);
        set_colour(cr, {0.12, 0.12, 0.13, 1});
        cairo_fill(cr);
    }
    cairo_pattern_t* cap = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.05, cx, cy, r * 0.85);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.32, 0.32, 0.34);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.10, 0.10, 0.11);
    cairo_arc(cr, cx, cy, r * 0.85, 0, 2 * pi);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    // Runs from the cap out over the teeth, since the cap ends at 0.85 r and the line at 0.92 r.
    if (index) radial_mark(cr, cx, cy, index_degrees, r * 0.35, r * 0.92, std::max(1.5, r * 0.09));
}

void lamp(cairo_t* cr, double x, double y, double w, double h, Colour colour, bool lit,
          const std::vector<std::string>& label, double text_size, bool round) {
    // Lays down the path of the lens outline, shrunk by inset on each side; the caller fills it.
    // Filling it first at 0 and then at inset leaves a dark rim.
    auto shape = [&](double inset) {
        if (round)
            cairo_arc(cr, x + w / 2, y + h / 2, std::min(w, h) / 2 - inset, 0, 2 * pi);
        else
            rounded_rectangle(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * 0.12);
    };
    shape(0);
    set_colour(cr, {0.05, 0.05, 0.05, 1});
    cairo_fill(cr);
    const double inset = std::max(1.0, std::min(w, h) * 0.08);
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2, y + h / 2,
                                                            std::max(w, h) * 0.7);
        // The centre is brightened and then lifted by 0.3 per channel towards white, capped at 1:
        // green's 0.25, 0.95, 0.35 becomes about 0.61, 1.0, 0.74. The rim of the glow stays a
        // little below the plain colour.
        const Colour bright = scaled(colour, 1.25);
        cairo_pattern_add_color_stop_rgb(glow, 0, std::min(1.0, bright.r + 0.3), std::min(1.0, bright.g + 0.3),
                                         std::min(1.0, bright.b + 0.3));
        cairo_pattern_add_color_stop_rgb(glow, 1, colour.r * 0.85, colour.g * 0.85, colour.b * 0.85);
        shape(inset);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        text_lines(cr, label, x + w / 2, y + h / 2, text_size, {0.08, 0.05, 0.02, 1});
    } else {
        shape(inset);
        set_colour(cr, scaled(colour, 0.22));
        cairo_fill(cr);
        // Unlit, the label is a brighter shade of the lens colour, so it stays readable on the
        // dark lens; lit, it is near black on the glow.
        text_lines(cr, label, x + w / 2, y + h / 2, text_size, scaled(colour, 0.45));
    }
}

void flag(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
          Colour colour, bool vertical_text, bool hatched) {
    rounded_rectangle(cr, x, y, w, h, std::min(w, h) * 0.12);
    set_colour(cr, colour);
    cairo_fill(cr);
    if (hatched) {
        cairo_save(cr);
        rounded_rectangle(cr, x, y, w, h, std::min(w, h) * 0.12);
        cairo_clip(cr);
        set_colour(cr, colours::white);
        const double step = std::max(6.0, std::min(w, h) * 0.5);
        cairo_set_line_width(cr, step * 0.35);
        // Each stripe moves right by h on its way down, so the first starts at -h to reach the
        // lower left corner. A 60 x 20 flag has a step of 10 and stripes from -20 to 70; the clip
        // trims what sticks out.
        for (double d = -h; d < w + h; d += step) {
            cairo_move_to(cr, x + d, y);
            cairo_line_to(cr, x + d + h, y + h);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    const Colour ink = hatched ? Colour{0, 0, 0, 1} : colours::white;
    if (vertical_text) {
        // Letters stacked top to bottom.
        const double size = std::min(w * 0.7, h / (static_cast<double>(label.size()) + 0.5));
        // Centres the stack, then goes half a letter step down to the first letter's middle: that
        // "OFF" lands at 34.6, 50 and 65.4 below y.
        double top = y + (h - size * 1.1 * static_cast<double>(label.size())) / 2 + size * 0.55;
        for (char letter : label) {
            if (hatched) {
                // A patch in the flag's own colour covers the stripes behind the letter, so it
                // must be drawn before the text.
                cairo_rectangle(cr, x + w * 0.15, top - size * 0.55, w * 0.7, size * 1.1);
                set_colour(cr, colour);
                cairo_fill(cr);
            }
            text(cr, std::string(1, letter), x + w / 2, top, size, ink);
            top += size * 1.1;
        }
    } else {
        // Estimates a letter as 0.62 of the size wide instead of measuring it. "OFF" in a 60 x 20
        // flag is limited by height to 14.4, and the hatched patch below is then about 32.5 wide.
        const double size = std::min(h * 0.72, w / (static_cast<double>(label.size()) * 0.62 + 0.3));
        if (hatched) {
            const double tw = size * 0.62 * static_cast<double>(label.size()) + size * 0.4;
            cairo_rectangle(cr, x + w / 2 - tw / 2, y + h * 0.1, tw, h * 0.8);
            set_colour(cr, colour);
            cairo_fill(cr);
        }
        text(cr, label, x + w / 2, y + h / 2, size, ink);
    }
}

void toggle_lever(cairo_t* cr, double cx, double cy, double length, bool up) {
    // Hex nut at the pivot, then the bat handle.
    const double nut = length * 0.38;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        // Starting at 30 degrees puts corners of the nut at top and bottom and flat sides left and
        // right.
        const double a = pi / 6 + i * pi / 3;
        cairo_line_to(cr, nut * std::cos(a), nut * std::sin(a));
    }
    cairo_close_path(cr);
    set_colour(cr, {0.50, 0.51, 0.53, 1});
    cairo_fill_preserve(cr);
    set_colour(cr, {0.15, 0.15, 0.16, 1});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // y grows downwards, so up is negative.
    const double dir = up ? -1 : 1;
    const double tip = dir * length;
    const double stem = length * 0.13;
    cairo_pattern_t* chrome = cairo_pattern_create_linear(-stem * 2, 0, stem * 2, 0);
    cairo_pattern_add_color_stop_rgb(chrome, 0, 0.45, 0.45, 0.47);
    cairo_pattern_add_color_stop_rgb(chrome, 0.4, 0.95, 0.95, 0.96);
    cairo_pattern_add_color_stop_rgb(chrome, 1, 0.35, 0.35, 0.37);
    cairo_move_to(cr, -stem, 0);
    // The handle widens towards the tip: at length 100 its half-width goes from 13 at the pivot to
    // 22.1.
    cairo_line_to(cr, -stem * 1.7, tip * 0.92);
    cairo_line_to(cr, stem * 1.7, tip * 0.92);
    cairo_line_to(cr, stem, 0);
    cairo_close_path(cr);
    cairo_set_source(cr, chrome);
    cairo_fill(cr);
    // The scale flattens the circle into the rounded end of the handle. Cairo stores path points
    // already transformed and restore leaves the path alone, so the ellipse survives it and is
    // filled with the unscaled gradient.
    cairo_save(cr);
    cairo_translate(cr, 0, tip * 0.92);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, stem * 2.0, 0, 2 * pi);
    cairo_restore(cr);
    cairo_set_source(cr, chrome);
    cairo_fill(cr);
    cairo_pattern_destroy(chrome);
    cairo_restore(cr);
}

void drum_strip(cairo_t* cr, double w, double cell, const std::vector<std::string>& digits,
                double text_size) {
    // The strip starts at the origin and grows by one cell per entry, so the canvas needs a height
    // of cell times the number of digits.
    const double h = cell * static_cast<double>(digits.size());
    cairo_pattern_t* roll = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(roll, 0, 0.03, 0.03, 0.03);
    cairo_pattern_add_color_stop_rgb(roll, 0.5, 0.12, 0.12, 0.12);
    cairo_pattern_add_color_stop_rgb(roll, 1, 0.03, 0.03, 0.03);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, roll);
    cairo_fill(cr);
    cairo_pattern_destroy(roll);
    // The half cell centres each entry: with cells of 20 the third sits at y = 50.
    for (std::size_t i = 0; i < digits.size(); ++i)
        text(cr, digits[i], w / 2, cell * (static_cast<double>(i) + 0.5), text_size, colours::white);
}

}  // namespace art
