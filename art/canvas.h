// Drawing vocabulary of the cockpit artwork: one matte style for every
// bitmap (black faces, white marks and numerals, grey metal, amber and green
// lamps), built on Cairo. Every recipe draws into a Canvas of exactly its
// bitmap's size; whatever it leaves untouched stays fully transparent.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

namespace art {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

namespace colours {
inline constexpr Colour white{0.94, 0.94, 0.92};
inline constexpr Colour face{0.07, 0.07, 0.075};
inline constexpr Colour panel{0.20, 0.21, 0.22};
inline constexpr Colour bezel{0.13, 0.13, 0.14};
inline constexpr Colour metal{0.55, 0.56, 0.58};
inline constexpr Colour amber{1.0, 0.68, 0.10};
inline constexpr Colour green{0.25, 0.95, 0.35};
inline constexpr Colour red{0.86, 0.12, 0.10};
inline constexpr Colour blue{0.25, 0.55, 1.0};
inline constexpr Colour sky{0.18, 0.50, 0.82};
inline constexpr Colour ground{0.45, 0.29, 0.13};
inline constexpr Colour yellow{1.0, 0.86, 0.15};
inline constexpr Colour cyan{0.35, 0.85, 0.95};
inline constexpr Colour magenta{0.95, 0.35, 0.85};
}  // namespace colours

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the canvas as a PNG, leaving an identical file untouched (sets
    // *changed when it wrote); false on failure.
    bool write_png(const std::string& path, bool* changed = nullptr) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void set_colour(cairo_t* cr, Colour colour);
Colour with_alpha(Colour colour, double alpha);
Colour scaled(Colour colour, double factor);  // darker below 1, lighter above

// Text in the panel's sans-serif face, centred on (x, y) (both axes).
void text(cairo_t* cr, const std::string& words, double x, double y, double size, Colour colour,
          bool bold = true);
// Same, with the text turned by `degrees` (clockwise) about its centre.
void text_turned(cairo_t* cr, const std::string& words, double x, double y, double size,
                 Colour colour, double degrees, bool bold = true);
// Several lines stacked around (x, y).
void text_lines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y, double size,
                Colour colour, bool bold = true);

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double radius);

// The instrument panel around a dial: matte grey with a soft gradient.
void panel_plate(cairo_t* cr, double x, double y, double w, double h, double radius = 6);
// A mounting screw head.
void screw(cairo_t* cr, double x, double y, double radius);
// A round instrument: black bezel ring and matte black face of radius r.
void round_face(cairo_t* cr, double cx, double cy, double r, double bezel_width = 8);
// A square instrument case with four screws and a round face.
void instrument_case(cairo_t* cr, double w, double h, double cx, double cy, double r);
// The case around a round window: opaque outside the circle, clear inside
// (covers whatever moving parts reach past the face).
void case_with_window(cairo_t* cr, double w, double h, double cx, double cy, double r);
// Glass over a dial: transparent, a faint sheen and a soft reflection at the top left.
void glass(cairo_t* cr, double cx, double cy, double r);

// A point at `radius` from (cx, cy) in direction `degrees` (0 up, clockwise).
struct Spot {
    double x, y;
};
Spot polar(double cx, double cy, double radius, double degrees);
// A radial mark from r_inner to r_outer.
void radial_mark(cairo_t* cr, double cx, double cy, double degrees, double r_inner, double r_outer,
                 double width, Colour colour = colours::white);

// A needle lying along +x from the pivot (tip towards x = length end), tail
// behind it, with a hub at the pivot. The tip sits `reach` pixels from the pivot.
struct NeedleLook {
    double reach = 0;       // pivot to tip
    double tail = 0;        // pivot to tail end
    double width = 4;       // blade width at the hub
    Colour colour = colours::white;
    double hub = 0;         // hub radius, 0 for none
    bool arrow_tip = false; // a wider arrow head at the tip
    double counterweight = 0;  // radius of a tail disc, 0 for none
};
void needle_along_x(cairo_t* cr, double px, double py, const NeedleLook& look);

// A knurled grey knob centred in a w x h box with a white index line in direction `degrees`.
void knob(cairo_t* cr, double cx, double cy, double r, double index_degrees, bool index = true);
// A lamp lens in the box: dark when unlit, glowing colour when lit, with a label.
void lamp(cairo_t* cr, double x, double y, double w, double h, Colour colour, bool lit,
          const std::vector<std::string>& label, double text_size, bool round = false);
// A warning flag: coloured plate with black or white lettering, optionally hatched.
void flag(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
          Colour colour, bool vertical_text = false, bool hatched = false);
// A bat toggle lever seen from the front, pointing up (on) or down (off).
void toggle_lever(cairo_t* cr, double cx, double cy, double length, bool up);
// A drum strip: digits stacked one per cell of `cell` pixels.
void drum_strip(cairo_t* cr, double w, double cell, const std::vector<std::string>& digits,
                double text_size);

}  // namespace art
