// Attitude director, standby horizon and inclinometer.
#include <cmath>
#include <string>

#include "instruments/art/recipe_groups.h"

namespace art {
namespace {

// A horizon ball texture: sky above, ground below, a pitch ladder of
// `pixels_per_degree` (the sprite's own y scale) every 5 degrees.
Draw horizon_ball(double pixels_per_degree, int numeral_every, int max_degrees, double ladder_width) {
    // The parameters are captured by value because the returned Draw runs after this function has
    // ended; captured by reference they would dangle.
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height(), cy = h / 2;
        // Both gradients are palest at the horizon: the sky lightens on its way down to cy, and
        // the ground darkens from cy to the lower edge.
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, cy);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.08, 0.30, 0.60);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.25, 0.58, 0.88);
        cairo_rectangle(cr, 0, 0, w, cy);
        cairo_set_source(cr, sky);
        cairo_fill(cr);
        // cairo_set_source holds its own reference, so the one from creation is dropped here;
        // without this each drawing would leak a pattern.
        cairo_pattern_destroy(sky);
        cairo_pattern_t* ground = cairo_pattern_create_linear(0, cy, 0, h);
        cairo_pattern_add_color_stop_rgb(ground, 0, 0.50, 0.33, 0.15);
        cairo_pattern_add_color_stop_rgb(ground, 1, 0.28, 0.17, 0.07);
        cairo_rectangle(cr, 0, cy, w, h - cy);
        cairo_set_source(cr, ground);
        cairo_fill(cr);
        cairo_pattern_destroy(ground);
        set_colour(cr, colours::white);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 0, cy);
        cairo_line_to(cr, w, cy);
        cairo_stroke(cr);
        // Zero is left out because the horizon line above already marks it. The ladder has to fit
        // half the sprite: 50 degrees x 3.75 = 187.5 of 200 pixels for 3180, and 90 x 1.88 = 169.2
        // of 180 for 2180.
        for (int degrees = 5; degrees <= max_degrees; degrees += 5) {
            const bool major = degrees % 10 == 0;
            const double half = (major ? ladder_width : ladder_width * 0.5) / 2;
            for (int sign : {-1, 1}) {
                // y grows downwards, so sign 1 gives the rung above the horizon. For 3180, 10
                // degrees up lies at 200 - 37.5 = 162.5.
                const double y = cy - sign * degrees * pixels_per_degree;
                cairo_set_line_width(cr, major ? 1.8 : 1.2);
                cairo_move_to(cr, w / 2 - half, y);
                cairo_line_to(cr, w / 2 + half, y);
                cairo_stroke(cr);
                // numeral_every must not be zero, as it divides here. With 20, the standby ball
                // has numerals at 20, 40, 60 and 80, and its other rungs stay bare.
                if (degrees % numeral_every == 0) {
                    const std::string label = std::to_string(degrees);
                    text(cr, label, w / 2 - half - 10, y, 9, colours::white);
                    text(cr, label, w / 2 + half + 10, y, 9, colours::white);
                }
            }
        }
    };
}

// The ring around the attitude ball: black, a round window on the ball and
// the bank marks the bank pointer reads against.
void attitude_mask(Canvas& c) {
    cairo_t* cr = c.cr();
    // The mask is 268 pixels square on a 300-pixel gauge, so its origin lies (300 - 268) / 2 = 16
    // pixels in: 150 - 16 = 134 and 131 - 16 = 115.
    const double cx = 134, cy = 115;  // the ball's centre, (150, 131) on the gauge
    cairo_rectangle(cr, 0, 0, c.width(), c.height());
    // The new sub-path stops cairo from joining the rectangle to the start of the arc with a stray
    // line.
    cairo_new_sub_path(cr);
    // The arc runs against the direction of the rectangle, so under cairo's default winding rule
    // the two cancel inside the circle and the fill leaves a hole. A plain cairo_arc would paint
    // the window shut.
    cairo_arc_negative(cr, cx, cy, 80, 2 * M_PI, 0);
    set_colour(cr, colours::face);
    cairo_fill(cr);
    with_scale("Attitude", 3160, [&](const DialScale& s) {
        // The pointer rests pointing down from its pivot; its tip is at the far end.
        for (double bank : {-60.0, -45.0, -30.0, -20.0, -10.0, 0.0, 10.0, 20.0, 30.0, 45.0, 60.0}) {
            const double degrees = s.angle_of(bank) + 180;
            const bool major = bank == 0 || std::fabs(bank) == 30 || std::fabs(bank) == 60;
            // Marks start at 85, five pixels outside the window of radius 80, so the hole does not
            // cut into them.
            radial_mark(cr, cx, cy, degrees, 85, major ? 100 : 93, major ? 3 : 2);
        }
    });
}

// Fixed scales of the attitude director: glideslope at the right, speed at
// the left, rate of turn at the bottom.
void attitude_scales(Canvas& c) {
    cairo_t* cr = c.cr();
    // 16 is the same offset from gauge to image as in attitude_mask, and 6 equals half the
    // 12-pixel size of the index_triangle recipes. The results are 257, 16 and 115, the last being
    // level with the mask's ball centre.
    const double glideslope_x = 267 + 6 - 16, speed_x = 26 + 6 - 16, centre_y = 125 + 6 - 16;
    // Zero is missing from the list because the loop below draws a bar there. The two scales
    // differ in pitch: the second dot is 40 pixels from the centre at the right and 32 at the
    // left.
    for (int dot : {-2, -1, 1, 2}) {
        set_colour(cr, colours::white);
        cairo_arc(cr, glideslope_x, centre_y + dot * 20, 2.6, 0, 2 * M_PI);
        // Stroking after each circle also clears the path; otherwise the next arc would be joined
        // to this one by a line.
        cairo_stroke(cr);
        cairo_arc(cr, speed_x, centre_y + dot * 16, 2.6, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 2);
    for (double x : {glideslope_x, speed_x}) {
        cairo_move_to(cr, x - 6, centre_y);
        cairo_line_to(cr, x + 6, centre_y);
        cairo_stroke(cr);
    }
    text(cr, "GS", glideslope_x, centre_y + 56, 8, colours::white);
    text(cr, "F", speed_x, centre_y - 44, 8, colours::white);
    text(cr, "S", speed_x, centre_y + 44, 8, colours::white);
    // 3100 is the id of the needle in attitude_art that these marks serve. Its reach of 60 ends
    // between the mark radii 52 and 64. The scale's centre is in gauge coordinates, hence the -16
    // on both axes.
    with_scale("Attitude", 3100, [&](const DialScale& s) {
        for (double rate : {-4.5, 0.0, 4.5})
            radial_mark(cr, s.cx() - 16, s.cy() - 16, s.angle_of(rate), 52, 64, rate == 0 ? 3 : 2.5);
    });
}

void attitude_background(Canvas& c) { instrument_case(c.cr(), c.width(), c.height(), 150, 150, 146); }

// The aircraft symbol: wing bars and a delta whose apex marks the centre.
Draw aircraft_symbol(double wing_y, double apex_x, double gap) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width();
        set_colour(cr, colours::amber);
        cairo_rectangle(cr, 0, wing_y - 2.5, apex_x - gap, 5);
        // The bars run to both edges of the image and leave the gap on each side of the apex. For
        // 3150 that is 102 - 16 = 86 pixels at the left and 205 - 102 - 16 = 87 at the right.
        cairo_rectangle(cr, apex_x + gap, wing_y - 2.5, w - apex_x - gap, 5);
        cairo_fill(cr);
        cairo_move_to(cr, apex_x, wing_y);
        cairo_line_to(cr, apex_x - gap * 0.8, wing_y + gap * 0.55);
        cairo_line_to(cr, apex_x + gap * 0.8, wing_y + gap * 0.55);
        cairo_close_path(cr);
        // The path is kept so that the stroke below can outline the delta. The bars were filled
        // with a plain cairo_fill, which dropped their path, so they get no outline.
        cairo_fill_preserve(cr);
        set_colour(cr, {0, 0, 0, 0.6});
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    };
}

Draw command_bar(bool horizontal) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        // Either way the bar is 5 pixels thick, centred across the image and 2 pixels short of its
        // ends, which leaves room for the rounded ends and the outline.
        if (horizontal)
            rounded_rectangle(cr, 2, h / 2 - 2.5, w - 4, 5, 2);
        else
            rounded_rectangle(cr, w / 2 - 2.5, 2, 5, h - 4, 2);
        set_colour(cr, colours::magenta);
        cairo_fill_preserve(cr);
        set_colour(cr, {0, 0, 0, 0.5});
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    };
}

void bank_pointer(Canvas& c) {
    // The tip points away from the pivot (towards x = 0).
    cairo_t* cr = c.cr();
    // The triangle takes up the first 15 pixels of the width only; the rest of the 87-pixel image
    // is left unpainted, which keeps the tip far out from the pivot.
    cairo_move_to(cr, 1, c.height() / 2.0);
    cairo_line_to(cr, 15, c.height() / 2.0 - 8);
    cairo_line_to(cr, 15, c.height() / 2.0 + 8);
    cairo_close_path(cr);
    set_colour(cr, colours::white);
    cairo_fill(cr);
}

void rising_runway(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The narrow far end is at the top. At 38 pixels wide, the upper edge runs from 13.3 to 24.7
    // and the lower one from 2 to 36.
    cairo_move_to(cr, w * 0.35, 2);
    cairo_line_to(cr, w * 0.65, 2);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_line_to(cr, 2, h - 2);
    cairo_close_path(cr);
    set_colour(cr, {0.30, 0.75, 0.30, 1});
    cairo_fill(cr);
    set_colour(cr, colours::white);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, w / 2, 6);
    cairo_line_to(cr, w / 2, h - 4);
    cairo_stroke(cr);
}

// A small triangle pointing to the left (towards a scale on its left) or right.
Draw index_triangle(bool points_left, Colour colour) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), h = c.height();
        // One pixel is kept free at each side: in a 12-pixel image a left-pointing tip is at 1
        // with its base at 11, and the other way round for right.
        const double tip = points_left ? 1 : w - 1, base = points_left ? w - 1 : 1;
        cairo_move_to(cr, tip, h / 2);
        cairo_line_to(cr, base, 1);
        cairo_line_to(cr, base, h - 1);
        cairo_close_path(cr);
        set_colour(cr, colour);
        cairo_fill(cr);
    };
}

// The case over everything: its window is the face circle cut to the square
// the ball's mask covers, so the ball never shows past the mask and the
// glideslope and speed scales at the sides stay in view.
void attitude_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    // The case is drawn on a layer of its own, so that the clear below cuts a hole in the case
    // alone and not in what the canvas already holds.
    cairo_push_group(cr);
    instrument_case(cr, c.width(), c.height(), 150, 150, 146);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 16, 16, 268, 268);
    // With this clip set, the circle erases just the part it shares with the square from 16 to
    // 284, the area of the 268-pixel mask. Clipping also uses up the rectangle's path, so the arc
    // starts afresh.
    cairo_clip(cr);
    cairo_arc(cr, 150, 150, 146, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    // Popping the group also restores the state saved by the push, so the paint that follows uses
    // the normal operator again and not CLEAR.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    glass(cr, 150, 150, 146);
}

void inclinometer_ball(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // A unit circle is stretched to the image less half a pixel all round, so the 10 x 12 and 20 x
    // 30 recipes both give a fitting ellipse. The image must be larger than one pixel each way, or
    // the scale becomes zero, which cairo rejects.
    cairo_scale(cr, w / 2 - 0.5, h / 2 - 0.5);
    // Made after the scaling, the pattern is in unit coordinates and stretches with the ball; its
    // off-centre start puts the highlight at the upper left.
    cairo_pattern_t* shade = cairo_pattern_create_radial(-0.3, -0.35, 0.05, 0, 0, 1);
    cairo_pattern_add_color_stop_rgb(shade, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.55, 0.55, 0.55);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
}

// A glass tube curving up at both ends, with the two centre wires; `sag` is
// how far the ends rise (pixels) over the half length.
Draw ball_tube(double tube_y, double tube_height, double sag, double wire_gap) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double w = c.width(), half = w / 2 - 3;
        // A parabola that is flat in the middle and rises by the full sag at both ends. For recipe
        // 3000, x = 42 gives 18 and x = 3 gives 18 - 4 = 14.
        auto centre_y = [&](double x) { return tube_y - sag * std::pow((x - w / 2) / half, 2); };
        cairo_new_path(cr);
        // The path is empty here, so the first cairo_line_to acts as a move. The upper edge is
        // traced to the right and the lower one back to the left, which makes one outline that
        // does not cross itself.
        for (double x = w / 2 - half; x <= w / 2 + half; x += 1) cairo_line_to(cr, x, centre_y(x) - tube_height / 2);
        for (double x = w / 2 + half; x >= w / 2 - half; x -= 1) cairo_line_to(cr, x, centre_y(x) + tube_height / 2);
        cairo_close_path(cr);
        set_colour(cr, {0.85, 0.9, 1.0, 0.10});
        cairo_fill_preserve(cr);
        set_colour(cr, {0.85, 0.85, 0.85, 0.8});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.5);
        set_colour(cr, colours::white);
        // The wires stand wider apart than the ball: 14 pixels for the 10-pixel ball 3010, and 24
        // for the 20-pixel ball 310.
        for (double x : {w / 2 - wire_gap, w / 2 + wire_gap}) {
            cairo_move_to(cr, x, centre_y(x) - tube_height / 2 - 1);
            cairo_line_to(cr, x, centre_y(x) + tube_height / 2 + 1);
        }
        cairo_stroke(cr);
    };
}

void standby_background(Canvas& c) { instrument_case(c.cr(), c.width(), c.height(), 141, 142, 126); }

// The standby bank ring: sky and ground halves with bank marks, a window on the ball.
void standby_bank_ring(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    // In cairo angles grow clockwise on screen, so pi to 2 pi passes over the top. The inner arc
    // returns the other way, closing a half ring between radii 78 and 126.
    cairo_arc(cr, cx, cy, 126, M_PI, 2 * M_PI);
    cairo_arc_negative(cr, cx, cy, 78, 2 * M_PI, M_PI);
    cairo_close_path(cr);
    set_colour(cr, colours::sky);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 126, 0, M_PI);
    cairo_arc_negative(cr, cx, cy, 78, M_PI, 0);
    cairo_close_path(cr);
    set_colour(cr, colours::ground);
    cairo_fill(cr);
    for (double bank : {-90.0, -60.0, -45.0, -30.0, -20.0, -10.0, 0.0, 10.0, 20.0, 30.0, 45.0, 60.0, 90.0}) {
        const bool major = bank == 0 || std::fabs(bank) == 30 || std::fabs(bank) == 60 || std::fabs(bank) == 90;
        // Bank is used directly as the angle, one degree for one degree, with no needle scale as
        // in attitude_mask.
        radial_mark(cr, cx, cy, bank, 80, major ? 104 : 94, major ? 3 : 2);
    }
    text(cr, "30", polar(cx, cy, 114, -30).x, polar(cx, cy, 114, -30).y, 9, colours::white);
    text(cr, "30", polar(cx, cy, 114, 30).x, polar(cx, cy, 114, 30).y, 9, colours::white);
    text(cr, "60", polar(cx, cy, 114, -60).x, polar(cx, cy, 114, -60).y, 9, colours::white);
    text(cr, "60", polar(cx, cy, 114, 60).x, polar(cx, cy, 114, 60).y, 9, colours::white);
}

// The standby's fixed bank index at the top, and its glass.
void standby_cover(Canvas& c) {
    cairo_t* cr = c.cr();
    // Centre and radius repeat those of standby_background; the radius is also the outer one of
    // the bank ring, so all three go together.
    const double cx = 141, cy = 142;
    case_with_window(cr, c.width(), c.height(), cx, cy, 126);
    // The tip points down at radius 104, exactly where the long marks of standby_bank_ring end, so
    // the mark for the current bank meets it.
    cairo_move_to(cr, cx, cy - 104);
    cairo_line_to(cr, cx - 7, cy - 118);
    cairo_line_to(cr, cx + 7, cy - 118);
    cairo_close_path(cr);
    set_colour(cr, colours::amber);
    cairo_fill(cr);
    glass(cr, cx, cy, 126);
    // Written after the glass so that its shading does not fall on the lettering.
    text(cr, "STBY", cx, cy + 110, 9, scaled(colours::white, 0.8));
}

void turn_ball_background(Canvas& c) {
    cairo_t* cr = c.cr();
    panel_plate(cr, 0, 0, c.width(), c.height(), 8);
    screw(cr, 8, 8, 3);
    screw(cr, c.width() - 8, 8, 3);
    screw(cr, 8, c.height() - 8, 3);
    screw(cr, c.width() - 8, c.height() - 8, 3);
    rounded_rectangle(cr, 16, 14, c.width() - 32, c.height() - 24, 10);
    set_colour(cr, colours::face);
    cairo_fill(cr);
    text(cr, "SLIP", c.width() / 2.0, c.height() - 6.5, 7, scaled(colours::white, 0.8));
}

}  // namespace

// Ids 3160 and 3100 are also used by the with_scale calls above. horizon_ball, aircraft_symbol,
// inclinometer_ball and ball_tube each serve two recipes, so a change to one of them shows on
// both.
RecipeGroup attitude_art() {
    return {"attitude", {
        // id    width height kind        recipe
        {3190, 300, 300, "dial", attitude_background},
        {3180, 256, 400, "ball", horizon_ball(3.75, 10, 50, 60)},
        {3170, 268, 268, "mask", attitude_mask},
        {3140, 38, 38, "symbol", rising_runway},
        {3160, 87, 22, "needle", bank_pointer},
        {3150, 205, 36, "symbol", aircraft_symbol(5, 102, 16)},
        {3130, 183, 28, "bar", command_bar(true)},
        {3120, 28, 183, "bar", command_bar(false)},
        {3110, 268, 268, "overlay", attitude_scales},
        {3100, 62, 10, "needle", needle_image(0, 5, {.reach = 60, .tail = 0, .width = 5})},
        {3090, 12, 12, "pointer", index_triangle(true, colours::white)},
        {3080, 12, 12, "pointer", index_triangle(false, colours::white)},
        {3060, 35, 66, "flag", flag_image("GYRO", colours::red, true)},
        {3070, 125, 15, "flag", flag_image("LOC", colours::red)},
        {3050, 24, 73, "flag", flag_image("GS", colours::red, true)},
        {3040, 300, 300, "glass", attitude_cover},
        {3030, 40, 41, "lamp", lamp_image(colours::amber, true, {"DH"}, 13, true)},
        {3010, 10, 12, "ball", inclinometer_ball},
        {3000, 84, 31, "tube", ball_tube(18, 14, 4, 7)},
        {2170, 298, 298, "dial", standby_background},
        {2180, 160, 360, "ball", horizon_ball(1.88, 20, 90, 40)},
        {2190, 256, 256, "ring", standby_bank_ring},
        {2210, 240, 35, "symbol", aircraft_symbol(7, 120, 14)},
        {2200, 75, 133, "flag", flag_image("OFF", colours::red, true, true)},
        {2220, 298, 298, "glass", standby_cover},
        {2230, 76, 76, "knob", knob_image(38, 38, 30, 90)},
        {300, 177, 72, "dial", turn_ball_background},
        {310, 20, 30, "ball", inclinometer_ball},
        {320, 177, 72, "tube", ball_tube(42, 32, 9.7, 12)},
    }};
}

}  // namespace art
