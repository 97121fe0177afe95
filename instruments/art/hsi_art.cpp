// Horizontal situation indicator.
#include <cmath>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// The background and the cover are both 304 by 270 images and both measure from this centre, so
// the case, the fixed marks and the glass line up when stacked. It is not the middle of the image,
// which would be (152, 135). The 200 by 200 sprites ignore it and use their own centre, (100,
// 100).
constexpr double cx = 155, cy = 145;  // the card's and the pointers' centre
// Shared by the case and the glass so that their edges coincide. From the centre it reaches x 37
// to 273 and y 27 to 263, which stays inside the image.
constexpr double face_radius = 118;

// The case goes down first because the drum windows cut into the face: the left window's lower
// inner corner, (68, 76), is about 111 from the centre, inside the radius of 118. Drawn later, the
// case would paint over that part.
void hsi_background(Canvas& c) {
    cairo_t* cr = c.cr();
    instrument_case(cr, c.width(), c.height(), cx, cy, face_radius);
    // Drum windows: course at the upper right, distance at the upper left.
    for (double x : {22.0, 246.0}) {
        // hsi_cover strokes this same rectangle as the window's frame, so a change here must be
        // repeated there. The height of 35 is the 33-pixel drum cell plus one pixel above and
        // below.
        rounded_rectangle(cr, x - 1, 41, 47, 35, 3);
        set_colour(cr, {0, 0, 0, 1});
        cairo_fill(cr);
    }
    text(cr, "NM", 45, 84, 8, colours::white);
    text(cr, "CRS", 268, 84, 8, colours::white);
    text(cr, "HDG", 53, 218, 8, colours::white);
    text(cr, "CRS", 252, 218, 8, colours::white);
    // Glideslope scale on the left: the pointer moves 38 pixels per unit.
    const double x = 20 + 8.5, y = 139 + 6;
    // The centre is a corner plus half of the 17 by 12 glideslope pointer, which gives (28.5,
    // 145), level with the card's centre. Dots 19 apart mark half units, so the outer ones at y
    // 107 and 183 are one full unit away. Zero is left out because the line below marks it.
    for (int dot : {-2, -1, 1, 2}) {
        cairo_arc(cr, x, y + dot * 19, 2.5, 0, 2 * M_PI);
        set_colour(cr, colours::white);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // The centre line keeps the white set for the dots; stroking clears the path but not the
    // colour.
    cairo_move_to(cr, x - 6, y);
    cairo_line_to(cr, x + 6, y);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The course arrow with its deviation dots (the bar is a separate sprite).
void course_pointer(Canvas& c) {
    cairo_t* cr = c.cr();
    // Everything is measured from the centre of the square image, so the arrow, the dots and the
    // separate bar stay aligned when the images share a centre.
    const double mid = 100;
    set_colour(cr, colours::yellow);
    cairo_move_to(cr, mid, 6);
    cairo_line_to(cr, mid - 9, 26);
    cairo_line_to(cr, mid - 3, 26);
    cairo_line_to(cr, mid - 3, 48);
    cairo_line_to(cr, mid + 3, 48);
    cairo_line_to(cr, mid + 3, 26);
    cairo_line_to(cr, mid + 9, 26);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The tail mirrors the arrow about row 100: the tip at 6 matches the end at 194, and the
    // shaft's end at 48 matches the start at 152. The gap between them is left for deviation_bar,
    // which fills rows 50 to 150.
    cairo_rectangle(cr, mid - 3, 152, 6, 42);
    cairo_fill(cr);
    // Deviation dots: the bar moves 45 pixels per unit of deviation.
    set_colour(cr, colours::white);
    cairo_set_line_width(cr, 1.5);
    // Half and full deviation on either side, at x 55, 77.5, 122.5 and 145. The middle has no dot,
    // since the centred bar lies there.
    for (double dot : {-45.0, -22.5, 22.5, 45.0}) {
        cairo_arc(cr, mid + dot, mid, 3, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
}

// Same image size as course_pointer and same 6-pixel width as its shaft, so at zero deviation the
// bar completes the arrow with a 2-pixel gap at each end. Moved 45 pixels for one unit, its middle
// lies on the outer dot.
void deviation_bar(Canvas& c) {
    rounded_rectangle(c.cr(), 100 - 3, 50, 6, 100, 2);
    set_colour(c.cr(), colours::yellow);
    cairo_fill(c.cr());
}

// The triangle fills just rows 1 to 18 of the 35, and the rest stays clear. A half turn about the
// image's middle therefore puts the arrow at the opposite end, pointing the other way.
void to_from_arrow(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 20, 1);
    cairo_line_to(cr, 8, 18);
    cairo_line_to(cr, 32, 18);
    cairo_close_path(cr);
    set_colour(cr, colours::white);
    cairo_fill(cr);
}

void heading_bug(Canvas& c) {
    cairo_t* cr = c.cr();
    // A notched bug at the card's edge, the rest of the needle clear.
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 8, 1);
    // The notch's point is at x 11, half the image's width of 22, so it marks the sprite's long
    // axis.
    cairo_line_to(cr, 11, 6);
    cairo_line_to(cr, 14, 1);
    cairo_line_to(cr, 21, 1);
    cairo_line_to(cr, 21, 11);
    cairo_line_to(cr, 1, 11);
    cairo_close_path(cr);
    set_colour(cr, colours::amber);
    cairo_fill(cr);
}

// Fixed marks over the card: lubber line, 45-degree marks, aircraft symbol, glass.
void hsi_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    // Zero is skipped because the lubber triangle takes that place. Radii 104 to 114 keep the
    // marks outside the compass card, whose radius is 99, and inside the face edge at 118.
    for (int degrees = 45; degrees < 360; degrees += 45) radial_mark(cr, cx, cy, degrees, 104, 114, 3);
    // The lubber line's point faces inward and stops 102 from the centre, 3 pixels clear of the
    // card.
    cairo_move_to(cr, cx, cy - 102);
    cairo_line_to(cr, cx - 6, cy - 115);
    cairo_line_to(cr, cx + 6, cy - 115);
    cairo_close_path(cr);
    set_colour(cr, colours::white);
    cairo_fill(cr);
    // Aircraft symbol.
    set_colour(cr, colours::white);
    // The three rectangles overlap but are filled as one path. They run in the same direction, so
    // the winding rule fills the crossings; under the even-odd rule those would become holes.
    cairo_rectangle(cr, cx - 2, cy - 16, 4, 30);
    cairo_rectangle(cr, cx - 16, cy - 5, 32, 4);
    cairo_rectangle(cr, cx - 7, cy + 10, 14, 3);
    cairo_fill(cr);
    glass(cr, cx, cy, face_radius);
    // Drum window frames.
    set_colour(cr, colours::metal);
    cairo_set_line_width(cr, 1.5);
    // The frames come after the glass so that it does not tint them. The numbers repeat the black
    // windows in hsi_background.
    for (double x : {22.0, 246.0}) {
        rounded_rectangle(cr, x - 1, 41, 47, 35, 3);
        cairo_stroke(cr);
    }
}

// The dot is exactly as wide as the 3-pixel image and has no ground painted behind it, so whatever
// lies below shows through.
void decimal_point(Canvas& c) {
    cairo_arc(c.cr(), 1.5, 26, 1.5, 0, 2 * M_PI);
    set_colour(c.cr(), colours::white);
    cairo_fill(c.cr());
}

}  // namespace

// Each size here is tied to the coordinates in its recipe, so change the two together. The drum is
// 363 high because it holds 11 cells of 33, one more than the ten digits.
RecipeGroup hsi_art() {
    return {"horizontal situation indicator", {
        // id    width height kind       recipe
        {3210, 304, 270, "dial", hsi_background},
        {3220, 200, 200, "card", compass_card_image(99, 15)},
        {3240, 22, 103, "needle", heading_bug},
        {3340, 210, 24, "needle", needle_image(105, 12, {.reach = 102, .tail = 100, .width = 6,
                                                         .colour = colours::green, .arrow_tip = true})},
        {3330, 168, 26, "needle", needle_image(84, 13, {.reach = 82, .tail = 80, .width = 5,
                                                        .colour = colours::cyan, .arrow_tip = true})},
        {3250, 200, 200, "needle", course_pointer},
        {3230, 40, 35, "needle", to_from_arrow},
        {3260, 200, 200, "bar", deviation_bar},
        {3310, 17, 12, "pointer", [](Canvas& c) {
             // The tip is at row 6, half the height of 12, which is the same offset hsi_background
             // uses to place the scale's zero line.
             cairo_move_to(c.cr(), 16, 6);
             cairo_line_to(c.cr(), 1, 1);
             cairo_line_to(c.cr(), 1, 11);
             cairo_close_path(c.cr());
             set_colour(c.cr(), colours::green);
             cairo_fill(c.cr());
         }},
        {3370, 13, 363, "drum", drum_image(33, digits(0, 9, true), 19)},
        {3371, 13, 33, "mask", drum_mask_image()},
        {3380, 3, 33, "digit", decimal_point},
        {3350, 39, 10, "flag", flag_image("", colours::red, false, true)},
        {3290, 16, 94, "flag", flag_image("NAV", colours::red, true)},
        {3320, 16, 94, "flag", flag_image("GS", colours::red, true)},
        {3300, 94, 16, "flag", flag_image("HDG", colours::red)},
        {3360, 304, 270, "glass", hsi_cover},
        {3280, 44, 44, "knob", knob_image(22, 22, 21, 90)},
        {3270, 44, 44, "knob", knob_image(22, 22, 21, 90)},
    }};
}

}  // namespace art
