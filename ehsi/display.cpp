// The EHSI display: a compass card turned by the heading, a course pointer
// with a deviation bar (white, or magenta when the glideslope is received), a
// TO/FROM arrow, bearing pointers, a glideslope scale, a wind arrow and the
// text fields around the screen.
//
// This gauge's header is a version-610 one: the host works on the module's
// own tree, so the callbacks that show or hide a neighbour reach it directly.
//
// The heading and course are stored by the text callbacks, which come late in
// the tree: the card, the pointers and the bars turn with the values stored
// during the previous update.
#include "ehsi/display.h"

#include "ehsi/nav_link.h"
#include "host/module.h"

namespace ehsi {
namespace {

using namespace host;

// Tokens.
constexpr TokenId heading_bug = 855;
constexpr TokenId adf_relative_bearing = 39;
constexpr TokenId second_bearing = 59;
constexpr TokenId lateral_deviation = 849;
constexpr TokenId to_from_flag = 853;
constexpr TokenId glideslope_deviation = 850;
constexpr TokenId heading = 81;
constexpr TokenId selected_course = 854;
constexpr TokenId ground_speed_knots = 859;
constexpr TokenId distance_to_station = 860;
constexpr TokenId nav_frequency = 24;
constexpr TokenId nav_identifier = 861;
constexpr TokenId second_nav_identifier = 56;
constexpr TokenId second_nav_frequency = 27;
constexpr TokenId second_dme_distance = 35;
constexpr TokenId adf_signal = 20;
constexpr TokenId adf_frequency = 16;
constexpr TokenId adf_identifier = 19;
constexpr TokenId wind_speed = 343;
constexpr TokenId wind_direction_token = 344;
constexpr TokenId ground_speed_metres = 832;

// Used in ground_speed_text only, on the metre-based token read while the nav link is active: 50
// becomes 97.2, shown as 97. The ordinary ground speed token is shown without conversion.
constexpr double knots_per_metre_per_second = 1.9443185;
constexpr double deviation_bar_scale = -64.7;
constexpr double glideslope_pointer_scale = 68.4;

// Failure lists.
const FailureRecord failures_a[] = {{20, 3}, {0, 0}};
// Each list ends with the {0, 0} pair, so new records go before it. The a list serves the heading,
// wind and fixed elements, b the course field, c the primary navigation elements, d the second
// station and e the ADF.
const FailureRecord failures_b[] = {{21, 3}, {0, 0}};
const FailureRecord failures_c[] = {{21, 3}, {14, 2}, {0, 0}};
const FailureRecord failures_d[] = {{21, 3}, {15, 2}, {0, 0}};
const FailureRecord failures_e[] = {{21, 3}, {5, 2}, {0, 0}};

constexpr Point screen_centre{155, 153};
// Passed as the extra point of each needle that turns about the screen centre; the wind arrow,
// which turns elsewhere, has its own.
constexpr Point needle_pair{155, 31};
constexpr Point wind_arrow_pair{10, 88};

// Values the callbacks keep from one element to the next and from one update
// to the next.
double ehsi_heading = 0.0;
// Holds 360 minus the heading, so a heading of 90 gives 270 and brings east to the top of the
// card. Written by heading_text only; the card, heading bug, course pointer, deviation bars and
// TO/FROM arrow all add or return it, which keeps them turning together.
double card_rotation = 0.0;
// Written by course_text only. The value 0.0 doubles as "no course", which course_text prints as
// dashes; a course of north from the token is therefore kept as 360.
double ehsi_course = 0.0;
// Written by wind_text only while the wind speed is not zero. In calm air it keeps its last value,
// which does no harm because the arrow is hidden then.
double wind_direction = 0.0;

// These two variables belong to no element. The text callbacks fetch them with lookup_var just
// before use, so their value must not be read without that call.
ModuleVar ground_speed_var{.id = ground_speed_metres};
ModuleVar wind_direction_var{.id = wind_direction_token};

// Declared ahead of the tree because the two depend on each other: the elements name their
// callbacks in their initialisers, while wind_text reaches back to the wind_arrow element.
double compass_card(ElementHeader*);
double bearing_marker(ElementHeader*);
double course_pointer(ElementHeader*);
double deviation(ElementHeader*);
double to_from_arrow(ElementHeader*);
double relative_wind(ElementHeader*);
double heading_text(ElementHeader*);
double course_text(ElementHeader*);
double ground_speed_text(ElementHeader*);
double distance_text(ElementHeader*);
double first_frequency_text(ElementHeader*);
double identifier_text(ElementHeader*);
double second_identifier_text(ElementHeader*);
double second_frequency_text(ElementHeader*);
double second_distance_text(ElementHeader*);
double adf_bearing_text(ElementHeader*);
double adf_frequency_text(ElementHeader*);
double adf_identifier_text(ElementHeader*);
double wind_text(ElementHeader*);

// ---- the element tree, in drawing order -------------------------------------------------

// The screen (root, 4096) closes the tree below: it lists the elements above
// it as its children.

NeedleElement card{
    .header = {.kind = ElementKind::needle, .image_id = 4102, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_a},
    .pivot = {109, 109},
    .callback = compass_card,
    .extra = needle_pair,
};

// The pivot lies far below the 23 by 13 bitmap. With 120 pixels from its top to the pivot, the
// block sweeps a ring from radius 107 to 120, just clear of the card's radius of 105. A change to
// the bitmap's height or to the card radius needs a new pivot.
NeedleElement bearing_bug{
    .header = {.kind = ElementKind::needle, .image_id = 12288, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_a},
    .pivot = {12, 120},
    .source = {.id = heading_bug},
    .callback = bearing_marker,
    .extra = needle_pair,
};

// There is no callback here, as the bearing is already relative to the nose. Adding card_rotation,
// as the heading bug does for its magnetic-style card angle, would count the heading twice. The
// second pointer below works the same way.
NeedleElement adf_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 12294, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_e},
    .pivot = {12, 115},
    .source = {.id = adf_relative_bearing},
    .extra = needle_pair,
};

NeedleElement second_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 16384, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_d},
    .pivot = {14, 115},
    .source = {.id = second_bearing},
    .extra = needle_pair,
};

// The pivot is the point (56, 95) about which the bitmap's deviation dots and its gap are drawn,
// so the dots stay centred on the aircraft symbol at every angle.
NeedleElement course{
    .header = {.kind = ElementKind::needle, .image_id = 20480, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_c},
    .pivot = {56, 95},
    .callback = course_pointer,
    .extra = needle_pair,
};

// The bar shares course_pointer with the course needle, so it stays parallel to the course and
// sits in the needle's gap. The sideways shift comes from deviation, and its scale is negative, so
// positive and negative deviations move the bar to opposite sides.
SpriteElement white_bar{
    .header = {.kind = ElementKind::sprite, .image_id = 24576, .position = {79, 77}, .image_flags = 0x87,
               .failures = failures_c},
    .texture_centre = screen_centre,
    .x = {.source = {.id = lateral_deviation}, .scale = deviation_bar_scale, .callback = deviation},
    .rotation = {.scale = -1.0, .callback = course_pointer},
};

// Matches white_bar except for its image and one flag bit. Both get the same shift and rotation,
// so swapping one for the other changes the colour without a jump; keep their other values equal.
SpriteElement magenta_bar{
    .header = {.kind = ElementKind::sprite, .image_id = 28672, .position = {79, 77}, .image_flags = 0x40000087,
               .failures = failures_c},
    .texture_centre = screen_centre,
    .x = {.source = {.id = lateral_deviation}, .scale = deviation_bar_scale, .callback = deviation},
    .rotation = {.scale = -1.0, .callback = course_pointer},
};

// The arrow's bitmap is 14 pixels high and its pivot is 35 below the top, so the arrow floats 21
// to 35 pixels from the centre. Turning it by 180 degrees therefore also moves it to the tail side
// of the course pointer.
NeedleElement to_from{
    .header = {.kind = ElementKind::needle, .image_id = 20486, .position = screen_centre, .image_flags = 0x87,
               .failures = failures_c},
    .pivot = {12, 35},
    .source = {.id = to_from_flag},
    .callback = to_from_arrow,
    .extra = needle_pair,
};

StaticElement glideslope_scale{.header = {.kind = ElementKind::static_image, .image_id = 8192, .position = {282, 92},
                                          .image_flags = 0x40000006, .failures = failures_c}};

// At rest the 15-pixel diamond has its middle at 146 + 7.5 = 153.5, the same height as the scale's
// centre mark at 92 + 61.5. The window repeats the image and position of glideslope_scale, so the
// scale, the window and the pointer have to be moved together.
SliderElement glideslope_pointer{
    .header = {.kind = ElementKind::slider, .image_id = 8198, .position = {285, 146}, .image_flags = 0x40000087,
               .failures = failures_c},
    .y = {.source = {.id = glideslope_deviation}, .scale = glideslope_pointer_scale},
    .window_image_id = 8192,
    .window_position = {282, 92},
};

// The pivot is the middle of the 13 by 33 bitmap, so the arrow turns in place instead of circling
// a point.
NeedleElement wind_arrow{
    .header = {.kind = ElementKind::needle, .image_id = 4108, .position = {231, 280}, .image_flags = 0x40000087,
               .failures = failures_a},
    .pivot = {6, 16},
    .callback = relative_wind,
    .extra = wind_arrow_pair,
};

// Every text field shares the display's font and colours.
constexpr std::uint32_t white_text = 0xF8F8F8;
constexpr std::uint32_t green_text = 0x37E737;
constexpr std::uint32_t yellow_text = 0xE0E000;

// Builds one text field. A source of 0 fills the unused slot; only the ADF bearing field has a
// second token. The max_length counts the text without the closing blank that every format string
// here adds: the wind field allows 6 for "270/15", and the callback writes 7 characters.
constexpr StringElement text_field(Point position, Size size, std::uint32_t colour, std::uint32_t max_length,
                                   const FailureRecord* failures, TokenId source, TokenId second_source,
                                   ElementCallback callback) {
    return StringElement{
        .header = {.kind = ElementKind::string, .position = position, .image_flags = 0x6, .failures = failures},
        .sources = {{.id = source}, {.id = second_source}, {}},
        .callback = callback,
        .size = size,
        .text_colour = colour,
        .background_colour = 0x091611,
        .highlight_colour = 0x3C3CFC,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = 0x25,
        .max_length = max_length,
    };
}

StringElement heading_field = text_field({140, 6}, {36, 24}, white_text, 3, failures_a, heading, 0, heading_text);
StringElement course_field = text_field({241, 6}, {62, 18}, white_text, 7, failures_b, selected_course, 0, course_text);
StringElement ground_speed_field =
    text_field({241, 28}, {62, 18}, white_text, 7, failures_c, ground_speed_knots, 0, ground_speed_text);
StringElement distance_field =
    text_field({8, 6}, {79, 18}, white_text, 9, failures_c, distance_to_station, 0, distance_text);
StringElement first_frequency_field =
    text_field({8, 28}, {53, 18}, white_text, 6, failures_c, nav_frequency, 0, first_frequency_text);
StringElement identifier_field =
    text_field({8, 50}, {45, 18}, white_text, 5, failures_c, nav_identifier, 0, identifier_text);
StringElement second_identifier_field =
    text_field({8, 239}, {45, 18}, green_text, 5, failures_d, second_nav_identifier, 0, second_identifier_text);
StringElement second_frequency_field =
    text_field({8, 261}, {53, 18}, green_text, 6, failures_d, second_nav_frequency, 0, second_frequency_text);
StringElement second_distance_field =
    text_field({8, 283}, {79, 18}, green_text, 9, failures_d, second_dme_distance, 0, second_distance_text);
// The second source carries the ADF signal, which adf_bearing_text tests before it prints the
// bearing.
StringElement adf_bearing_field =
    text_field({275, 283}, {28, 18}, yellow_text, 3, failures_e, adf_relative_bearing, adf_signal, adf_bearing_text);
StringElement adf_frequency_field =
    text_field({275, 261}, {28, 18}, yellow_text, 3, failures_e, adf_frequency, 0, adf_frequency_text);
StringElement adf_identifier_field =
    text_field({275, 239}, {37, 18}, yellow_text, 4, failures_e, adf_identifier, 0, adf_identifier_text);
StringElement wind_field = text_field({159, 283}, {53, 18}, white_text, 6, failures_a, wind_speed, 0, wind_text);

NeedleElement aircraft_symbol{
    .header = {.kind = ElementKind::needle, .image_id = 16390, .position = screen_centre, .image_flags = 0x7,
               .failures = failures_a},
    .pivot = {18, 17},
    .extra = needle_pair,
};

// The order is part of the behaviour. The needles and bars precede the heading and course fields,
// so they all draw from one stored set of values; a field moved between them would let some turn
// with new values and the rest with old ones. The aircraft symbol comes last to lie on top, and
// the null pointer ends the list.
ElementHeader* screen_children[] = {
    &card.header,
    &bearing_bug.header,
    &adf_pointer.header,
    &second_pointer.header,
    &course.header,
    &white_bar.header,
    &magenta_bar.header,
    &to_from.header,
    &glideslope_scale.header,
    &glideslope_pointer.header,
    &wind_arrow.header,
    &heading_field.header,
    &course_field.header,
    &ground_speed_field.header,
    &distance_field.header,
    &first_frequency_field.header,
    &identifier_field.header,
    &second_identifier_field.header,
    &second_frequency_field.header,
    &second_distance_field.header,
    &adf_bearing_field.header,
    &adf_frequency_field.header,
    &adf_identifier_field.header,
    &wind_field.header,
    &aircraft_symbol.header,
    nullptr,
};

StaticElement screen{.header = {.kind = ElementKind::static_image, .image_id = 4096, .image_flags = 0x5,
                                .failures = failures_a, .children = screen_children}};

// ---- helpers ----------------------------------------------------------------------------

StringElement* text_of(ElementHeader* element) { return element_as<StringElement>(element); }
// Valid for string elements only, because it reads the element as a StringElement; needle and
// sprite callbacks read their source through their own type.
double first_source(ElementHeader* element) { return text_of(element)->sources[0].value; }
// Turns a missing text into an empty one, since a null pointer must not reach a %s format. The
// field is then padded with blanks.
const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// Three letters as the fields print them.
struct Label {
    char a, b, c;
};
constexpr Label course_label{'C', 'R', 'S'};
constexpr Label track_label{'D', 'T', 'K'};
constexpr Label dme_label{'D', 'M', 'E'};
constexpr Label gps_label{'G', 'P', 'S'};

// Decides the labels only: DTK and GPS instead of CRS and DME. With the GPS source selected but no
// active link, the label changes while the number still comes from the field's own token.
bool guided_by_gps_or_link() { return nav_link_active != 0 || nav_source_gps != 0; }

// Four binary-coded digits in the low 16 bits, most significant first.
struct Digits {
    unsigned d[4];
};
// Splits the word into four groups of 4 bits. For example 0x1030 gives 1, 0, 3, 0, which the
// navigation fields print behind a fixed leading 1 as 110.30.
Digits bcd_digits(double value) {
    const std::uint32_t word = low_word(value) & 0xFFFF;
    return {{(word >> 12) & 0xF, (word >> 8) & 0xF, (word >> 4) & 0xF, word & 0xF}};
}

// ---- needle and sprite callbacks --------------------------------------------------------

double compass_card(ElementHeader*) { return card_rotation; }

double bearing_marker(ElementHeader* element) {
    // A bug at 100 with a heading of 90 gives 100 + 270 = 370, reduced to 10 degrees right of the
    // nose. One subtraction is enough while both parts are at most 360; a sum of exactly 360 is
    // left as it is.
    double angle = element_as<NeedleElement>(element)->source.value + card_rotation;
    if (angle > 360.0) angle -= 360.0;
    return angle;
}

// Also rotates both deviation bars. The sum is not reduced to one turn: course 350 with heading 90
// gives 620, the same direction as 260.
double course_pointer(ElementHeader*) { return ehsi_course + card_rotation; }

double deviation(ElementHeader* element) {
    if (nav_link_active == 0) return element_as<SpriteElement>(element)->x.source.value;
    // With the link active the token is ignored, and data that is not valid centres the bar
    // instead of leaving it at its last place.
    return nav_valid() ? nav_deviation() : 0.0;
}

double to_from_arrow(ElementHeader* element) {
    // Stays 0 when the link is active without valid data, so that case hides the arrow just as a
    // zero flag does.
    std::int32_t flag = 0;
    if (nav_link_active == 0)
        flag = to_int32(element_as<NeedleElement>(element)->source.value);
    else if (nav_valid())
        flag = nav_to_from();
    if (flag == 0) {
        hide(element);
        return 0.0;
    }
    // Undoes the hide of an earlier update; without it the arrow would not return once the flag
    // had been 0.
    show(element);
    const double angle = ehsi_course + card_rotation;
    // A flag of 1 leaves the arrow pointing up the course, and any other non-zero value turns it
    // round.
    return flag == 1 ? angle : angle + 180.0;
}

double relative_wind(ElementHeader*) {
    // Gives the wind direction relative to the nose without going negative: heading 90 and wind 60
    // give 360 - 30 = 330, while wind 120 gives 30. The bitmap points downwards, so 0 shows wind
    // blowing on the nose.
    if (ehsi_heading > wind_direction) return 360.0 - (ehsi_heading - wind_direction);
    return wind_direction - ehsi_heading;
}

// ---- text callbacks ---------------------------------------------------------------------

double heading_text(ElementHeader* element) {
    const double value = first_source(element);
    // This is the only place where the heading and the card rotation are stored, so this field
    // must keep running even if its text is not wanted.
    ehsi_heading = value;
    card_rotation = 360.0 - value;
    std::int32_t shown = to_int32(value);
    // North reads 360. The test has to come before the padding below, which would otherwise print
    // 000.
    if (shown == 0) shown = 360;
    if (shown >= 0 && shown <= 9)
        format_element_text(text_of(element), "00%1d ", shown);
    else if (shown >= 10 && shown <= 99)
        format_element_text(text_of(element), "0%2d ", shown);
    else
        format_element_text(text_of(element), "%3d ", shown);
    return value;
}

double course_text(ElementHeader* element) {
    const Label label = guided_by_gps_or_link() ? track_label : course_label;
    double value = first_source(element);
    // Moves 0 and small negative courses into the range up to 360: 0 becomes 360 and -10 becomes
    // 350. This keeps 0.0 free as the mark for no course.
    if (value <= 0.0) value += 360.0;
    if (nav_link_active == 0)
        ehsi_course = value;
    else
        ehsi_course = nav_valid() ? nav_desired_track() : 0.0;
    StringElement* field = text_of(element);
    const std::int32_t shown = to_int32(ehsi_course);
    if (ehsi_course == 0.0)
        format_element_text(field, "%1c%1c%1c --- ", label.a, label.b, label.c);
    else if (ehsi_course < 10.0)
        format_element_text(field, "%1c%1c%1c 00%1d ", label.a, label.b, label.c, shown);
    else if (ehsi_course < 100.0)
        format_element_text(field, "%1c%1c%1c 0%2d ", label.a, label.b, label.c, shown);
    else
        format_element_text(field, "%1c%1c%1c %3d ", label.a, label.b, label.c, shown);
    return ehsi_course;
}

double ground_speed_text(ElementHeader* element) {
    double speed = first_source(element);
    if (nav_link_active == 1) {
        // The token of the field is in knots already; with the link active the speed is taken from
        // the metre-based variable instead and converted.
        lookup_var(&ground_speed_var);
        speed = ground_speed_var.value * knots_per_metre_per_second;
    }
    StringElement* field = text_of(element);
    const std::int32_t shown = to_int32(speed);
    // A negative speed stands for no speed and prints dashes. The other branches pad the number to
    // three places so that KTS does not move.
    if (speed < 0.0)
        format_element_text(field, "--- KTS ");
    else if (speed < 10.0)
        format_element_text(field, "  %1d KTS ", shown);
    else if (speed < 100.0)
        format_element_text(field, " %2d KTS ", shown);
    else
        format_element_text(field, "%3d KTS ", shown);
    return speed;
}

double distance_text(ElementHeader* element) {
    const Label label = guided_by_gps_or_link() ? gps_label : dme_label;
    double distance = first_source(element);
    // Data that is not valid gives 0.0, which the next test turns into dashes.
    if (nav_link_active == 1) distance = nav_valid() ? nav_distance() : 0.0;
    StringElement* field = text_of(element);
    // One decimal is shown below 1000 only. Up to there "GPS 999.9" just fits the field's 9
    // characters; 1000.0 would need a tenth, so larger distances are printed whole.
    if (distance <= 0.0)
        format_element_text(field, "%1c%1c%1c ----- ", label.a, label.b, label.c);
    else if (distance < 1000.0)
        format_element_text(field, "%1c%1c%1c %3.1f ", label.a, label.b, label.c, distance);
    else
        format_element_text(field, "%1c%1c%1c %5d ", label.a, label.b, label.c, to_int32(distance));
    return distance;
}

double first_frequency_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    // While the link is active the field shows the link's second text, dashes when linked without
    // valid data, and blanks when not linked at all. Without it, a GPS source blanks the field and
    // only otherwise is the frequency decoded.
    if (nav_link_active == 1) {
        if (nav_valid()) {
            char second_text[nav_second_text_size];
            nav_second_text(second_text);
            format_element_text(field, "%-6s ", second_text);
        } else if (nav_linked()) {
            format_element_text(field, "------ ");
        } else {
            format_element_text(field, "       ");
        }
    } else if (nav_source_gps != 0) {
        format_element_text(field, "       ");
    } else {
        const Digits f = bcd_digits(first_source(element));
        format_element_text(field, "1%d%d.%d%d ", f.d[0], f.d[1], f.d[2], f.d[3]);
    }
    // The result is the token's value in every case, even when the text came from the link.
    return first_source(element);
}

double identifier_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    // Follows the same three link states as the frequency field above. Without the link the
    // identifier token is shown whether or not the GPS source is selected.
    if (nav_link_active == 1) {
        if (nav_valid()) {
            char waypoint[nav_waypoint_size];
            nav_waypoint(waypoint);
            format_element_text(field, "%-5s ", waypoint);
        } else if (nav_linked()) {
            format_element_text(field, "----- ");
        } else {
            format_element_text(field, "      ");
        }
    } else {
        format_element_text(field, "%-5s ", text_or_empty(field->sources[0].text));
    }
    return first_source(element);
}

double second_identifier_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    format_element_text(field, "%-5s ", text_or_empty(field->sources[0].text));
    return first_source(element);
}

double second_frequency_text(ElementHeader* element) {
    // The second station does not depend on the link or the GPS source, so its fields decode their
    // tokens directly.
    const Digits f = bcd_digits(first_source(element));
    format_element_text(text_of(element), "1%d%d.%d%d ", f.d[0], f.d[1], f.d[2], f.d[3]);
    return first_source(element);
}

double second_distance_text(ElementHeader* element) {
    const double distance = first_source(element);
    if (distance <= 0.0)
        format_element_text(text_of(element), "DME ----- ");
    else
        format_element_text(text_of(element), "DME %3.1f ", distance);
    return distance;
}

double adf_bearing_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    const double value = field->sources[0].value;
    // No signal blanks the field and returns the bearing unchanged. This affects the text only;
    // the pointer has its own source.
    if (field->sources[1].value == 0.0) {
        format_element_text(field, "    ");
        return value;
    }
    double bearing = value;
    // Relative bearings left of the nose can be negative: -30 is shown and returned as 330.
    if (bearing < 0.0) bearing += 360.0;
    const std::int32_t shown = to_int32(bearing);
    if (bearing < 10.0)
        format_element_text(field, "00%1d ", shown);
    else if (bearing < 100.0)
        format_element_text(field, "0%2d ", shown);
    else
        format_element_text(field, "%3d ", shown);
    return bearing;
}

double adf_frequency_text(ElementHeader* element) {
    // The first of the four digits is dropped, as the field has room for three: 0x0350 prints 350.
    const Digits f = bcd_digits(first_source(element));
    format_element_text(text_of(element), "%d%d%d ", f.d[1], f.d[2], f.d[3]);
    return first_source(element);
}

double adf_identifier_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    format_element_text(field, "%-4s ", text_or_empty(field->sources[0].text));
    return first_source(element);
}

double wind_text(ElementHeader* element) {
    StringElement* field = text_of(element);
    const double speed_value = field->sources[0].value;
    // Calm air blanks the text and hides the arrow, because a direction has no meaning then. The
    // return comes before the direction is looked up.
    if (speed_value == 0.0) {
        format_element_text(field, "       ");
        hide(&wind_arrow.header);
        return speed_value;
    }
    lookup_var(&wind_direction_var);
    wind_direction = wind_direction_var.value;
    // The oldest host's speed is doubled, so 7 becomes 14; for other versions half is added before
    // the conversion to a whole number. The adjusted speed is also what the callback returns.
    const double speed = host_version == oldest_host_version ? speed_value * 2.0 : speed_value + 0.5;
    const std::int32_t d = to_int32(wind_direction);
    const std::int32_t s = to_int32(speed);
    // The branches pad the direction to three places and the speed to two: 5 and 8 print as
    // 005/08, and 270 and 15 as 270/15.
    if (d < 10 && s < 10)
        format_element_text(field, "00%1d/0%1d ", d, s);
    else if (d < 10)
        format_element_text(field, "00%1d/%2d ", d, s);
    else if (d < 100 && s < 10)
        format_element_text(field, "0%2d/0%1d ", d, s);
    else if (d < 100)
        format_element_text(field, "0%2d/%2d ", d, s);
    else if (s < 10)
        format_element_text(field, "%3d/0%1d ", d, s);
    else
        format_element_text(field, "%3d/%2d ", d, s);
    // Brings the arrow back after calm air. The arrow stands before this field in the tree, so it
    // turns with the direction stored during the previous update.
    show(&wind_arrow.header);
    return speed;
}

}  // namespace

ElementHeader* display_root = &screen.header;

// Hands out pointers to the elements of the tree itself, not copies, so showing or hiding through
// them acts on the display directly. The callbacks here never show or hide these four. The values
// are matched by position, so their order must follow the members of GlideslopeElements.
GlideslopeElements glideslope_elements() {
    return {&white_bar.header, &magenta_bar.header, &glideslope_scale.header, &glideslope_pointer.header};
}

}  // namespace ehsi
