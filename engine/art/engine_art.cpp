// engine_art: draws the bitmaps of Orlen.Tavish into a folder and writes the
// manifest (<id> BITMAP <file>) that the module build embeds. It links the
// module's own objects: every scale is printed from the needle table of the
// gauge that turns a needle over it.
//
//   engine_art <output folder>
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

namespace {

using namespace art;

// One image to produce: its number names the PNG and its manifest entry, its size fixes the
// canvas, and its function fills that canvas. engine_bitmaps builds the list and main draws it
// entry by entry.
struct Bitmap {
    std::uint32_t id;
    int width;
    int height;
    // Called from main after engine_bitmaps has returned, so a function stored here must own
    // copies of whatever it captures.
    std::function<void(Canvas&)> draw;
};

// The round dials sit at (9, 0) in the gauge; the tank dials at (0, 0).
constexpr double round_dial_x = 9;
constexpr int round_dial_size = 400;
// Smaller than the dial image, but with the same origin in the gauge, so a point has the same
// pixel position in both bitmaps.
constexpr int overlay_width = 357, overlay_height = 362;
constexpr int needle_width = 84, needle_height = 45;

const Colour scale_white = colours::white;
const Colour caution = colours::amber;

// The scale of the `occurrence`-th needle with this image in the gauge; a
// gauge without it is a build error of the module, so it stops the generator.
DialScale scale_of(const char* gauge, std::uint32_t needle_image, int occurrence = 0) {
    // The count starts at 0 and includes bright and plain twins, which share one image; a second
    // pair therefore starts at 2.
    std::optional<DialScale> scale = needle_scale(gauge, needle_image, occurrence);
    if (!scale) {
        std::fprintf(stderr, "engine_art: gauge %s has no needle with image %u\n", gauge, needle_image);
        std::exit(1);
    }
    return *scale;
}

// Marks grow inwards from r_outer: an outer radius of 150 and a length of 24 give a stroke from
// 126 to 150. Both ends of the range get a mark when the step divides it evenly.
void ticks(cairo_t* cr, const DialScale& scale, double from, double to, double step, double r_outer,
           double length, double width, Colour colour = scale_white) {
    // The small addition keeps a quotient that rounds to just under a whole number from losing the
    // last mark. From 0 to 1 in steps of 0.125 the count is 8, and the inclusive loop draws nine
    // marks. A range that runs backwards gives a negative count and draws nothing.
    const int count = static_cast<int>(std::floor((to - from) / step + 1e-9));
    for (int i = 0; i <= count; ++i)
        radial_mark(cr, scale.cx(), scale.cy(), scale.angle_of(from + step * i), r_outer - length, r_outer, width,
                    colour);
}

// The value is in the units of the needle table and only sets the angle; the text is printed as
// given, so 500 can be shown as "5".
struct Numeral {
    double value;
    std::string text;
};

void numerals(cairo_t* cr, const DialScale& scale, const std::vector<Numeral>& list, double r, double size) {
    for (const Numeral& numeral : list) {
        const Spot at = polar(scale.cx(), scale.cy(), r, scale.angle_of(numeral.value));
        text(cr, numeral.text, at.x, at.y, size, scale_white);
    }
}

// The radius is the middle of the stroke: at 153 with a width of 6 the band covers 150 to 156,
// just outside ticks that end at 150.
void arc(cairo_t* cr, const DialScale& scale, double from, double to, double r, double width, Colour colour) {
    double a = scale.angle_of(from);
    double b = scale.angle_of(to);
    // cairo_arc runs towards increasing angles and adds full turns to an end that lies before its
    // start. On a scale whose angles fall as values rise, the unswapped pair would paint the rest
    // of the circle instead of the band.
    if (b < a) std::swap(a, b);
    // With a current point left from earlier drawing, cairo_arc would first join it to the arc
    // with a straight line.
    cairo_new_path(cr);
    // Scale angles count from straight up, cairo's from the positive x axis, so 0 degrees becomes
    // -90 before the conversion to radians.
    cairo_arc(cr, scale.cx(), scale.cy(), r, (a - 90) * M_PI / 180, (b - 90) * M_PI / 180);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// ---- round dials -------------------------------------------------------------------------

// The case and black face; the scale is on the overlay.
void round_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    // The gauge's needle pivot is at x 210, which is 201 in the bitmap. This must agree with the
    // shift in overlay, or the marks would not be centred on the face.
    const double cx = 210 - round_dial_x, cy = 200;
    instrument_case(cr, c.width(), c.height(), cx, cy, 178);
}

// The readout window under the needle, framed on the overlay so it lights with it.
void readout_frame(cairo_t* cr, const std::string& caption) {
    const double x = 140 - round_dial_x, y = 278;
    rounded_rectangle(cr, x - 4, y - 4, 143 + 8, 53 + 8, 5);
    set_colour(cr, colours::bezel);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    text(cr, caption, x + 143 / 2.0, y - 18, 15, scale_white);
}

// An overlay drawn in gauge coordinates, shifted onto the bitmap.
std::function<void(Canvas&)> overlay(std::function<void(cairo_t*)> draw) {
    // The drawing function is captured by copy because the returned function outlives this call.
    return [draw](Canvas& c) {
        cairo_t* cr = c.cr();
        // Moves gauge x 210 to bitmap x 201. The shift stays on the cairo context, which is
        // harmless because main makes a new canvas for each bitmap.
        cairo_translate(cr, -round_dial_x, 0);
        draw(cr);
    };
}

void itt_overlay(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    const DialScale s = scale_of(gauge, needle);
    // The range below 500 gets only short, thin marks at every 100; the working range above it is
    // divided twice as finely.
    ticks(cr, s, 0, 500, 100, 150, 10, 2);
    ticks(cr, s, 500, 1000, 50, 150, 14, 3);
    // Drawn over the 50-degree marks: at 500, 600 and so on the longer, wider stroke covers the
    // shorter one at the same angle.
    ticks(cr, s, 500, 1000, 100, 150, 24, 5);
    arc(cr, s, 800, 1000, 153, 6, colours::red);
    numerals(cr, s, {{0, "0"}, {500, "5"}, {600, "6"}, {700, "7"}, {800, "8"}, {900, "9"}, {1000, "10"}},
             108, 24);
    text(cr, "ITT", 210, 140, 26, scale_white);
    readout_frame(cr, "\u00B0C x100");
}

void nh_overlay(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    const DialScale s = scale_of(gauge, needle);
    // 110 / 5 gives 22 steps, so 23 marks. The long marks of the next call stop at 100, which
    // leaves 105 and 110 with short ones.
    ticks(cr, s, 0, 110, 5, 150, 12, 2);
    ticks(cr, s, 0, 100, 10, 150, 24, 5);
    arc(cr, s, 100, 104, 153, 6, colours::red);
    numerals(cr, s, {{0, "0"}, {20, "2"}, {40, "4"}, {60, "6"}, {80, "8"}, {100, "10"}}, 108, 26);
    text(cr, "NH", 210, 140, 26, scale_white);
    readout_frame(cr, "% RPM x10");
}

void ff_overlay(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    const DialScale s = scale_of(gauge, needle);
    ticks(cr, s, 0, 700, 50, 150, 12, 2);
    ticks(cr, s, 0, 700, 100, 150, 24, 5);
    numerals(cr, s, {{0, "0"}, {100, "1"}, {200, "2"}, {300, "3"}, {400, "4"}, {500, "5"}, {600, "6"},
                     {700, "7"}},
             108, 26);
    text(cr, "FF", 210, 140, 26, scale_white);
    readout_frame(cr, "KG/H x100");
    text(cr, "USED L", 210, 352, 13, scale_white);
}

// The fuel-flow dial carries the reset button of the fuel-used counter, in
// the corner of the case where its rectangle lies (330, 300, 60 x 60).
void fuel_flow_dial(Canvas& c) {
    // The case has to come first, since it would otherwise paint over the button.
    round_dial(c);
    cairo_t* cr = c.cr();
    // The centre of the button's rectangle is 330 + 60 / 2 = 360 across and 300 + 60 / 2 = 330
    // down. This image is not drawn through overlay, so the 9-pixel shift is applied here.
    const double cx = 360 - round_dial_x, cy = 330;
    cairo_arc(cr, cx, cy, 17, 0, 2 * M_PI);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    // The smaller disc covers the middle of the first and leaves a rim 4 pixels wide.
    cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
    set_colour(cr, colours::metal);
    cairo_fill(cr);
    text(cr, "RST", cx, cy, 9, colours::face);
}

// Oil temperature is read in degrees Rankine and printed in Celsius; oil
// pressure in pounds per square foot, printed in psi.
double rankine_of_celsius(double celsius) { return celsius * 1.8 + 491.67; }
// A square foot has 144 square inches, so 50 psi is looked up in the table as 7200.
double psf_of_psi(double psi) { return psi * 144; }

void oil_overlay(cairo_t* cr, const char* gauge, std::uint32_t needle) {
    const DialScale temperature = scale_of(gauge, needle, 0);
    // Both pairs use one image, and the chain holds bright temperature, plain temperature, bright
    // pressure, plain pressure. Occurrence 2 is thus the first pressure needle; a change to that
    // order would put the wrong scale here.
    const DialScale pressure = scale_of(gauge, needle, 2);
    // The temperature scale ends where its table does (about 49 degrees).
    for (int celsius = 10; celsius <= 45; celsius += 5)
        radial_mark(cr, temperature.cx(), temperature.cy(), temperature.angle_of(rankine_of_celsius(celsius)),
                    celsius % 10 == 0 ? 126 : 138, 150, celsius % 10 == 0 ? 5 : 2, scale_white);
    // The band starts at 45 x 1.8 + 491.67 = 572.67 and ends at 580, about 49.1 degrees Celsius;
    // the end is given directly in table units.
    arc(cr, temperature, rankine_of_celsius(45), 580, 153, 6, colours::red);
    numerals(cr, temperature, {{rankine_of_celsius(10), "10"}, {rankine_of_celsius(20), "20"},
                               {rankine_of_celsius(30), "30"}, {rankine_of_celsius(40), "40"}},
             105, 22);
    // Every fifth mark is a major one: 50 psi runs from radius 126 with width 5, while 10 to 40
    // start at 138 with width 2.
    for (int psi = 0; psi <= 200; psi += 10)
        radial_mark(cr, pressure.cx(), pressure.cy(), pressure.angle_of(psf_of_psi(psi)),
                    psi % 50 == 0 ? 126 : 138, 150, psi % 50 == 0 ? 5 : 2, scale_white);
    // The division and the conversion cancel out, so the band ends at 5000 in table units, about
    // 34.7 psi.
    arc(cr, pressure, psf_of_psi(0), psf_of_psi(5000.0 / 144), 153, 6, colours::red);
    numerals(cr, pressure, {{psf_of_psi(0), "0"}, {psf_of_psi(50), "50"}, {psf_of_psi(100), "100"},
                            {psf_of_psi(150), "150"}, {psf_of_psi(200), "200"}},
             103, 20);
    text(cr, "OIL", 213, 130, 26, scale_white);
    text(cr, "PSI", 150, 200, 16, scale_white);
    text(cr, "\u00B0C", 280, 200, 16, scale_white);
    text(cr, "LOW", 61, 318, 11, caution);
}

Bitmap needle_bitmap(std::uint32_t id) {
    return {id, needle_width, needle_height, [](Canvas& c) {
                // The point (0, 22) is the middle row of the 45-pixel image and must match the
                // rotation point in the gauge's needle element, or the needle would turn off
                // centre. The reach of 80 fits within the width of 84.
                needle_along_x(c.cr(), 0, 22, {.reach = 80, .tail = 0, .width = 9, .colour = colours::white,
                                               .hub = 14, .arrow_tip = false});
            }};
}

// ---- tank dials --------------------------------------------------------------------------

constexpr int tank_width = 100, tank_height = 153;

void tank_dial(Canvas& c) {
    cairo_t* cr = c.cr();
    rounded_rectangle(cr, 0, 0, c.width(), c.height(), 8);
    set_colour(cr, colours::bezel);
    cairo_fill(cr);
    // The face is laid over the filled bezel, leaving 5 pixels at the sides and bottom (48 + 100 =
    // 148 of 153) and a 48-pixel band at the top.
    rounded_rectangle(cr, 5, 48, c.width() - 10, c.height() - 53, 6);
    set_colour(cr, colours::face);
    cairo_fill(cr);
    screw(cr, 8, c.height() - 8, 3);
    screw(cr, c.width() - 8, c.height() - 8, 3);
}

void tank_overlay(Canvas& c, const char* gauge, std::uint32_t needle, const char* title) {
    cairo_t* cr = c.cr();
    const DialScale s = scale_of(gauge, needle);
    // The table runs from 0, empty, to 1, full. Eighths give nine short marks, and the quarters
    // then cover every second one with a longer mark.
    ticks(cr, s, 0, 1, 0.125, 40, 5, 1.2);
    ticks(cr, s, 0, 1, 0.25, 40, 9, 2.5);
    arc(cr, s, 0, 0.1, 41, 3, colours::red);
    numerals(cr, s, {{0, "E"}, {0.5, "1/2"}, {1, "F"}}, 27, 9);
    // Tank dials sit at the gauge's origin, so gauge and bitmap positions are the same and no
    // shift is needed.
    text(cr, title, c.width() / 2.0, 140, 10, scale_white);
}

Bitmap tank_needle(std::uint32_t id) {
    return {id, 30, 7, [](Canvas& c) {
                // Row 3 is the middle of the 7-pixel image and matches the rotation point of the
                // tank needle element.
                needle_along_x(c.cr(), 0, 3, {.reach = 29, .tail = 0, .width = 3, .colour = colours::white,
                                              .hub = 3});
            }};
}

// ---- lamps -------------------------------------------------------------------------------

Bitmap lit_lamp(std::uint32_t id, int width, int height, Colour colour, std::vector<std::string> label,
                double size, bool round) {
    // Captures by value, since the label and the other parameters are gone by the time main draws
    // the lamp.
    return {id, width, height, [=](Canvas& c) {
                lamp(c.cr(), 0, 0, c.width(), c.height(), colour, true, label, size, round);
            }};
}

// ---- the set ------------------------------------------------------------------------------

struct RoundDial {
    // Together with the needle image this selects the table from which the overlay's scale is
    // printed.
    const char* gauge;
    std::uint32_t dial, overlay, needle;
    void (*draw_overlay)(cairo_t*, const char*, std::uint32_t);
    // Rows that leave this out get the plain case; the fuel-flow rows name their own.
    void (*draw_dial)(Canvas&) = round_dial;
};

std::vector<Bitmap> engine_bitmaps() {
    const RoundDial round_dials[] = {
        {"itt1", 8192, 8208, 8224, itt_overlay}, {"itt2", 8960, 8976, 8992, itt_overlay},
        {"nh1", 8448, 8464, 8480, nh_overlay},   {"nh2", 9216, 9232, 9248, nh_overlay},
        {"ff1", 8528, 8544, 8576, ff_overlay, fuel_flow_dial},
        {"ff2", 9296, 9312, 9344, ff_overlay, fuel_flow_dial},
        {"oil1", 8704, 8720, 8736, oil_overlay}, {"oil2", 9472, 9488, 9504, oil_overlay},
    };
    std::vector<Bitmap> bitmaps;
    // Each row yields a dial, an overlay and a needle, 24 bitmaps in all; lamps and tanks bring
    // the list to 34.
    for (const RoundDial& d : round_dials) {
        bitmaps.push_back({d.dial, round_dial_size, round_dial_size, d.draw_dial});
        // The lambda below keeps its own copy of the row, because the table is local and is gone
        // before the overlay is drawn.
        const RoundDial dial = d;
        bitmaps.push_back({d.overlay, overlay_width, overlay_height,
                           overlay([dial](cairo_t* cr) { dial.draw_overlay(cr, dial.gauge, dial.needle); })});
        bitmaps.push_back(needle_bitmap(d.needle));
    }
    // Only the lit state gets a picture; the dark state of a lamp has no bitmap.
    bitmaps.push_back(lit_lamp(8741, 22, 22, colours::red, {"OIL"}, 6, true));
    bitmaps.push_back(lit_lamp(9509, 22, 22, colours::red, {"OIL"}, 6, true));

    struct Tank {
        const char* gauge;
        std::uint32_t dial, overlay, needle, lamp;
        const char* title;
    };
    for (const Tank& t : {Tank{"fuel1", 9552, 9568, 9584, 9600, "FUEL 1"},
                          Tank{"fuel2", 9728, 9744, 9760, 9776, "FUEL 2"}}) {
        bitmaps.push_back({t.dial, tank_width, tank_height, tank_dial});
        // The row is copied into the function because the loop's list does not live until main
        // draws.
        bitmaps.push_back({t.overlay, tank_width, tank_height,
                           [t](Canvas& c) { tank_overlay(c, t.gauge, t.needle, t.title); }});
        bitmaps.push_back(tank_needle(t.needle));
        bitmaps.push_back(lit_lamp(t.lamp, 36, 31, colours::amber, {"LOW", "FUEL"}, 8, false));
    }
    return bitmaps;
}

// Returns the exit status, so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "engine_art: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: engine_art <output folder>");
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is not an error here, so repeated runs into the same place
    // work.
    std::filesystem::create_directories(folder, error);
    if (error) return fail("cannot create " + folder.string() + ": " + error.message());

    std::string manifest = "# Bitmaps of Orlen.Tavish, written by engine_art: <id> BITMAP <file>\n";
    bool any_changed = false;
    for (const Bitmap& bitmap : engine_bitmaps()) {
        Canvas canvas(bitmap.width, bitmap.height);
        bitmap.draw(canvas);
        const std::string file = std::to_string(bitmap.id) + ".png";
        // A failed write ends the run before the manifest is touched.
        if (!canvas.write_png((folder / file).string(), &any_changed))
            return fail("cannot write " + (folder / file).string());
        // Lines follow the order of engine_bitmaps, so reordering that list alone changes the text
        // and causes a rewrite.
        manifest += std::to_string(bitmap.id) + " BITMAP " + file + "\n";
    }

    // Rewritten only when something changed, so that the module is not rebuilt for nothing.
    const std::filesystem::path manifest_path = folder / "bitmaps.txt";
    std::string previous;
    // A missing manifest leaves the string empty, which never equals the new text with its heading
    // line, so the first run writes it. The stream closes at the end of this statement, before the
    // same path is opened for writing.
    if (std::ifstream in{manifest_path}) previous.assign(std::istreambuf_iterator<char>(in), {});
    // A changed picture forces the rewrite even when the text is identical, since the manifest
    // lists file names and not their contents.
    if (previous != manifest || any_changed) {
        std::ofstream out{manifest_path, std::ios::trunc};
        out << manifest;
        if (!out) return fail("cannot write " + manifest_path.string());
    }
    return 0;
}
