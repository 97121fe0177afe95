// The artwork recipes: one table per gauge group, each row a bitmap id, its
// size in pixels, the kind of picture and how to draw it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/needle_scale.h"

namespace art {

using Draw = std::function<void(Canvas&)>;

struct Recipe {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
    std::string kind;  // what the picture is: "dial", "needle", "glass", "lamp", ...
    Draw draw;
};

struct RecipeGroup {
    std::string name;
    std::vector<Recipe> recipes;
};

// Every group of the module the generator is linked with (each module's
// art/ folder defines it).
std::vector<RecipeGroup> all_recipe_groups();

// ---------------------------------------------------------------------------
// Recipe kinds shared by the groups.

// Runs `draw` with the needle's scale, or says on stderr that the gauge is
// not built yet and leaves the scale off (the face is still drawn).
void with_scale(std::string_view gauge, std::uint32_t needle_image,
                const std::function<void(const DialScale&)>& draw, int occurrence = 0);

// Marks every `step` from `from` to `to` (inclusive), at the needle's angles.
void scale_ticks(cairo_t* cr, const DialScale& scale, double from, double to, double step,
                 double r_outer, double length, double width, Colour colour = colours::white);
// A numeral for each value, centred at radius r on the value's angle (upright).
struct Numeral {
    double value;
    std::string text;
};
void scale_numerals(cairo_t* cr, const DialScale& scale, const std::vector<Numeral>& numerals,
                    double r, double size, Colour colour = colours::white);
// A coloured arc band between two values.
void scale_arc(cairo_t* cr, const DialScale& scale, double from, double to, double r, double width,
               Colour colour);

// A needle image whose rest direction is +x (tabled needles) with its pivot.
Draw needle_image(double pivot_x, double pivot_y, NeedleLook look);
// The same needle drawn pointing up from its pivot (needles that take their
// value as degrees, 0 up).
Draw needle_image_up(double pivot_x, double pivot_y, NeedleLook look);
// Glass over a round face at (cx, cy), radius r.
Draw glass_image(double cx, double cy, double r);
// A knob face with the index towards +x (tabled knobs) or up.
Draw knob_image(double cx, double cy, double r, double index_degrees = 90);
// A lamp filling the bitmap.
Draw lamp_image(Colour colour, bool lit, std::vector<std::string> label, double text_size,
                bool round = false);
// A warning flag filling the bitmap.
Draw flag_image(std::string label, Colour colour, bool vertical_text = false, bool hatched = false);
// A drum strip of digits in cells of `cell` pixels, and its one-cell mask.
Draw drum_image(double cell, std::vector<std::string> digits, double text_size);
Draw drum_mask_image();
// A compass card of radius r at the bitmap centre: marks every 5 degrees,
// numerals every 30 (N, E, S, W letters), white on black.
Draw compass_card_image(double r, double numeral_size, bool transparent_centre = false);

std::vector<std::string> digits(int first, int last, bool trailing_zero = false);

}  // namespace art
