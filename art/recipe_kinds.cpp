/*
 * Supplies the drawing pieces that the recipe tables share. Some functions draw at once on a cairo
 * context, taking their angles from a DialScale so that marks, numerals and arcs follow the
 * needle; with_scale finds that scale and hands it to a callback. The others return a Draw that
 * holds copies of its settings and paints later, when it is given a canvas. Sizes that depend on
 * the bitmap are therefore read at drawing time.
 */
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "art/recipes.h"

namespace art {

void with_scale(std::string_view gauge, std::uint32_t needle_image,
                const std::function<void(const DialScale&)>& draw, int occurrence) {
    const std::optional<DialScale> scale = needle_scale(gauge, needle_image, occurrence);
    if (!scale) {
        // Said once per gauge: its dial waits for the gauge's needle table.
        static std::set<std::string> told;
        // The set lasts for the whole run, and insert reports true only for a new name, so
        // repeated calls for one gauge print a single line.
        if (told.insert(std::string(gauge)).second)
            std::fprintf(stderr, "art: gauge %.*s is not registered yet; its dial is drawn without a scale\n",
                         static_cast<int>(gauge.size()), gauge.data());
        return;
    }
    draw(*scale);
}

void scale_ticks(cairo_t* cr, const DialScale& scale, double from, double to, double step,
                 double r_outer, double length, double width, Colour colour) {
    // The small addition saves the last mark from rounding: 0.3 / 0.1 comes out just under 3 and
    // would floor to 2. `step` must not be zero and needs the sign of `to - from`; with the
    // opposite sign no marks are drawn.
    const int count = static_cast<int>(std::floor((to - from) / step + 1e-9));
    for (int i = 0; i <= count; ++i) {
        // Computed from the index rather than by repeated adding, so rounding errors do not build
        // up along the scale.
        const double value = from + step * i;
        radial_mark(cr, scale.cx(), scale.cy(), scale.angle_of(value), r_outer - length, r_outer, width, colour);
    }
}

void scale_numerals(cairo_t* cr, const DialScale& scale, const std::vector<Numeral>& numerals,
                    double r, double size, Colour colour) {
    for (const Numeral& numeral : numerals) {
        const Spot at = polar(scale.cx(), scale.cy(), r, scale.angle_of(numeral.value));
        text(cr, numeral.text, at.x, at.y, size, colour);
    }
}

void scale_arc(cairo_t* cr, const DialScale& scale, double from, double to, double r, double width,
               Colour colour) {
    double a = scale.angle_of(from);
    double b = scale.angle_of(to);
    // cairo_arc runs towards growing angles. On a scale that falls from 200 to 120 degrees it
    // would otherwise draw the other 280 degrees of the circle.
    if (b < a) std::swap(a, b);
    const double to_cairo = M_PI / 180.0;
    // A leftover current point would be joined to the arc by a straight line.
    cairo_new_path(cr);
    // The scale has 0 at the top while cairo has it at +x, hence the 90 degrees taken off.
    cairo_arc(cr, scale.cx(), scale.cy(), r, (a - 90) * to_cairo, (b - 90) * to_cairo);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

Draw needle_image(double pivot_x, double pivot_y, NeedleLook look) {
    // Everything is captured by value because the recipe runs after the arguments are gone.
    return [=](Canvas& c) { needle_along_x(c.cr(), pivot_x, pivot_y, look); };
}

Draw needle_image_up(double pivot_x, double pivot_y, NeedleLook look) {
    return [=](Canvas& c) {
        cairo_save(c.cr());
        cairo_translate(c.cr(), pivot_x, pivot_y);
        // A quarter turn back swings +x to straight up. The pivot is already at the origin, so the
        // needle is drawn with pivot (0, 0).
        cairo_rotate(c.cr(), -M_PI / 2);
        needle_along_x(c.cr(), 0, 0, look);
        cairo_restore(c.cr());
    };
}

Draw glass_image(double cx, double cy, double r) {
    return [=](Canvas& c) { glass(c.cr(), cx, cy, r); };
}

Draw knob_image(double cx, double cy, double r, double index_degrees) {
    return [=](Canvas& c) { knob(c.cr(), cx, cy, r, index_degrees); };
}

Draw lamp_image(Colour colour, bool lit, std::vector<std::string> label, double text_size, bool round) {
    return [=](Canvas& c) { lamp(c.cr(), 0, 0, c.width(), c.height(), colour, lit, label, text_size, round); };
}

Draw flag_image(std::string label, Colour colour, bool vertical_text, bool hatched) {
    return [=](Canvas& c) { flag(c.cr(), 0, 0, c.width(), c.height(), label, colour, vertical_text, hatched); };
}

Draw drum_image(double cell, std::vector<std::string> digits, double text_size) {
    return [=](Canvas& c) { drum_strip(c.cr(), c.width(), cell, digits, text_size); };
}

Draw drum_mask_image() {
    // The window a drum shows through: opaque where the digit is seen.
    return [](Canvas& c) {
        cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
        set_colour(c.cr(), {1, 1, 1, 1});
        cairo_fill(c.cr());
    };
}

Draw compass_card_image(double r, double numeral_size, bool transparent_centre) {
    return [=](Canvas& c) {
        cairo_t* cr = c.cr();
        const double cx = c.width() / 2.0;
        const double cy = c.height() / 2.0;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        if (transparent_centre) {
            // The inner circle cuts a hole under the even-odd rule: with r 100 the face covers
            // only radii 62 to 100, which still holds the numerals at 74.
            cairo_arc_negative(cr, cx, cy, r * 0.62, 2 * M_PI, 0);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        }
        set_colour(cr, colours::face);
        cairo_fill(cr);
        // The fill rule belongs to the context and would otherwise carry over to later fills.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const bool ten = degrees % 10 == 0;
            // With r 100, marks at the tens run from 86 to 99 and those between from 91 to 99.
            radial_mark(cr, cx, cy, degrees, r * (ten ? 0.86 : 0.91), r * 0.99, ten ? r * 0.018 : r * 0.012);
        }
        // The index times 30 is the bearing, so "12" at index 4 stands at 120 degrees; every third
        // entry is a letter.
        const char* letters[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
        for (int i = 0; i < 12; ++i) {
            const double degrees = i * 30.0;
            const Spot at = polar(cx, cy, r * 0.74, degrees);
            const bool cardinal = i % 3 == 0;
            text_turned(cr, letters[i], at.x, at.y, numeral_size * (cardinal ? 1.15 : 1.0),
                        cardinal ? colours::white : scaled(colours::white, 0.95), degrees);
        }
    };
}

std::vector<std::string> digits(int first, int last, bool trailing_zero) {
    std::vector<std::string> out;
    // digits(0, 9, true) gives "0" to "9" and then "0" again, eleven cells. With `last` below
    // `first` the loop adds nothing.
    for (int d = first; d <= last; ++d) out.push_back(std::to_string(d));
    if (trailing_zero) out.push_back("0");
    return out;
}

}  // namespace art
