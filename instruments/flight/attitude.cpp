// Attitude director: horizon ball, bank pointer, flight-director bars,
// localizer and glideslope pointers, rising runway, speed deviation and
// rate-of-turn pointers, inclinometer ball, warning flags and the
// decision-height lamp. Also the separate inclinometer ball (Turn_Ball).
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/flight/attitude.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"

namespace pelmar {
namespace {

using namespace host;

// Several of these tokens reach the code by two routes: pitch and bank drive the horizon as
// element sources and are also read directly for the flight-director bars.
constexpr TokenId pitch_degrees = 78;
constexpr TokenId bank_degrees = 80;
constexpr TokenId turn_rate = 70;
constexpr TokenId ball_displacement = 69;
constexpr TokenId reference_bars = 612;
constexpr TokenId localizer_deviation = 849;
constexpr TokenId glideslope_deviation = 850;
constexpr TokenId localizer_flag_source = 851;
constexpr TokenId glideslope_valid = 852;
constexpr TokenId radio_height_m = 614;
constexpr TokenId decision_height_m = 615;
constexpr TokenId on_ground = 60;
constexpr TokenId nav1_station_flags = 46;
constexpr TokenId flight_director_active = 792;
constexpr TokenId commanded_pitch = 793;
constexpr TokenId commanded_bank = 794;
constexpr TokenId airspeed_knots = 61;
constexpr TokenId selected_speed = 116;
constexpr TokenId speed_hold_active = 123;
constexpr TokenId attitude_failure = 276;
constexpr TokenId radio_altimeter_failure = 279;
constexpr TokenId nav_receiver_failure = 285;
constexpr TokenId standby_attitude_failure = 288;
constexpr TokenId nav_gps_switch = 848;
constexpr TokenId bus_voltage = 755;

// After the horizon's scale of 3.75 this stop gives an offset of 150 either way.
constexpr double ball_pitch_limit = 40;
constexpr std::int32_t runway_station_bit = 0x80;
constexpr double runway_visible_below = 152.5;  // metres of radio height
// Given in pixels, so director_bar divides it by the bar's scale before comparing it with an
// angle.
constexpr double director_bar_travel = 30;      // pixels either way
// At the speed pointer's scale of 1.6 this is 32 pixels, so the pointer runs from 93 to 157 around
// its rest at 125.
constexpr double speed_deviation_limit = 20;    // knots either way
constexpr double turn_rate_unit = 0.00390625;   // the token counts 1/256 of the table unit
// Both ILS flags compare with a strict less-than, so a bus at exactly 10 V still counts as
// powered.
constexpr double lowest_flag_voltage = 10;

// The lists are handed over as bare pointers with no count, so the {0, 0} row has to stay last.
const FailureRecord attitude_failures[] = {{8, 0}, {0, 0}};
const FailureRecord nav_failures[] = {{21, 3}, {0, 0}};
const FailureRecord turn_failures[] = {{18, 1}, {0, 0}};
const FailureRecord lamp_failures[] = {{20, 3}, {0, 0}};

// Declared early because the element tables below store these addresses, while the bodies come
// after the tables. localizer_flag is absent from the list because it has external linkage and is
// defined outside the unnamed namespace.
double attitude_pitch_limit(ElementHeader* element);
double runway_lateral_position(ElementHeader* element);
double rising_runway_height(ElementHeader* element);
double fd_pitch_bar(ElementHeader* element);
double fd_roll_bar(ElementHeader* element);
double turn_rate_scale(ElementHeader* element);
double glideslope_pointer(ElementHeader* element);
double speed_deviation(ElementHeader* element);
double gyro_flag(ElementHeader* element);
double glideslope_flag(ElementHeader* element);
double decision_height_lamp(ElementHeader* element);
double ball_square(ElementHeader* element);

// --- Attitude -------------------------------------------------------------
// Each element is the child of the one before; they are listed here from the
// last drawn (the ball tube) back to the background.

StaticElement ball_tube{.header = {.kind = ElementKind::static_image, .image_id = 3000,
                                   .position = {109, 263}, .image_flags = 0x3}};

// The child lists carry no length, so they end in nullptr. An element must be defined before the
// list that names it, which is why the chain is written from the top layer down to the background.
ElementHeader* ball_children[] = {&ball_tube.header, nullptr};

// Both axes use the same token: x follows it directly and y follows its square. A displacement of
// 128 gives 128 x 0.234375 = 30 pixels across and 16384 x 0.00030517578125 = 5 pixels up.
SliderElement ball{
    .header = {.kind = ElementKind::slider, .image_id = 3010, .position = {146, 276},
               .image_flags = 0x4083, .children = ball_children},
    .x = {.source = {.id = ball_displacement}, .scale = 0.234375},
    .y = {.source = {.id = ball_displacement}, .scale = -0.00030517578125, .callback = ball_square},
};

ElementHeader* dh_lamp_children[] = {&ball.header, nullptr};

// There is one image, so the callback's result acts as a switch: 0 selects the image and -1 shows
// nothing. The three flag icons work the same way.
IconElement dh_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 3030, .position = {6, 15}, .image_flags = 0x7,
               .failures = lamp_failures, .children = dh_lamp_children},
    .callback = decision_height_lamp,
    .image_count = 1,
};

ElementHeader* bezel_children[] = {&dh_lamp.header, nullptr};

StaticElement bezel{.header = {.kind = ElementKind::static_image, .image_id = 3040,
                               .image_flags = 0x3, .children = bezel_children}};

ElementHeader* glideslope_flag_children[] = {&bezel.header, nullptr};

IconElement glideslope_flag_icon{
    .header = {.kind = ElementKind::icon, .image_id = 3050, .position = {265, 103},
               .image_flags = 0x4083, .children = glideslope_flag_children},
    .source = {.id = glideslope_valid},
    .callback = glideslope_flag,
    .image_count = 1,
};

ElementHeader* localizer_flag_children[] = {&glideslope_flag_icon.header, nullptr};

// The source is essential here: localizer_flag starts from this element's source value, unlike the
// other two flag callbacks, which read their tokens themselves.
IconElement localizer_flag_icon{
    .header = {.kind = ElementKind::icon, .image_id = 3070, .position = {119, 152},
               .image_flags = 0x4083, .children = localizer_flag_children},
    .source = {.id = localizer_flag_source},
    .callback = localizer_flag,
    .image_count = 1,
};

ElementHeader* gyro_flag_children[] = {&localizer_flag_icon.header, nullptr};

IconElement gyro_flag_icon{
    .header = {.kind = ElementKind::icon, .image_id = 3060, .position = {219, 179},
               .image_flags = 0x4083, .children = gyro_flag_children},
    .callback = gyro_flag,
    .image_count = 1,
};

ElementHeader* speed_pointer_children[] = {&gyro_flag_icon.header, nullptr};

SliderElement speed_pointer{
    .header = {.kind = ElementKind::slider, .image_id = 3080, .position = {26, 125},
               .image_flags = 0x4083, .failures = attitude_failures,
               .children = speed_pointer_children},
    .y = {.scale = 1.6, .callback = speed_deviation},
};

ElementHeader* glideslope_pointer_children[] = {&speed_pointer.header, nullptr};

// The zero scale on x means the validity token causes no sideways movement. On y a deviation of
// 0.5 moves the pointer 20 pixels from its rest.
SliderElement glideslope_pointer_slider{
    .header = {.kind = ElementKind::slider, .image_id = 3090, .position = {267, 125},
               .image_flags = 0x4083, .failures = nav_failures,
               .children = glideslope_pointer_children},
    .x = {.source = {.id = glideslope_valid}, .scale = 0},
    .y = {.source = {.id = glideslope_deviation}, .scale = 40, .callback = glideslope_pointer},
};

ElementHeader* turn_pointer_children[] = {&glideslope_pointer_slider.header, nullptr};

// The pointer stops at 4.5 units either way.
NeedleRow turn_table[] = {
    {{117, 267}, -5}, {{117, 267}, -4.5}, {{183, 267}, 4.5}, {{183, 267}, 5},
};

// Table points are positions on the dial, seen from the pivot at (150, 300). The end point (183,
// 267) is 33 right and 33 up, so full deflection is 45 degrees; moving the pivot means moving the
// table points too.
NeedleElement turn_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3100, .position = {150, 300},
               .image_flags = 0x4083, .failures = turn_failures, .children = turn_pointer_children},
    .pivot = {0, 5},
    .source = {.id = turn_rate},
    .callback = turn_rate_scale,
    .table = turn_table,
    .row_count = std::size(turn_table),
};

ElementHeader* mask_children[] = {&turn_pointer.header, nullptr};

// Its place in the chain puts it over the horizon, runway, bank pointer and bars, but under the
// turn, glideslope and speed pointers. Relinking it changes what it covers.
StaticElement mask{.header = {.kind = ElementKind::static_image, .image_id = 3110, .position = {16, 16},
                              .image_flags = 0x4003, .children = mask_children}};

ElementHeader* roll_bar_children[] = {&mask.header, nullptr};

// Two pixels per degree, so the 30-pixel stop is reached at a 15 degree difference. fd_roll_bar
// reads this scale back to work out that stop.
SliderElement roll_bar{
    .header = {.kind = ElementKind::slider, .image_id = 3120, .position = {126, 16},
               .image_flags = 0x4083, .children = roll_bar_children},
    .x = {.scale = 2, .callback = fd_roll_bar},
};

ElementHeader* pitch_bar_children[] = {&roll_bar.header, nullptr};

// Three pixels per degree, so the bar reaches its stop at a 10 degree difference.
SliderElement pitch_bar{
    .header = {.kind = ElementKind::slider, .image_id = 3130, .position = {84, 128},
               .image_flags = 0x4083, .children = pitch_bar_children},
    .y = {.scale = 3, .callback = fd_pitch_bar},
};

ElementHeader* reference_bars_children[] = {&pitch_bar.header, nullptr};

// The negative scale moves the bars up for a positive setting: a value of 50 gives 14 pixels.
SliderElement reference_bars_slider{
    .header = {.kind = ElementKind::slider, .image_id = 3150, .position = {47, 126},
               .image_flags = 0x4003, .children = reference_bars_children},
    .y = {.source = {.id = reference_bars}, .scale = -0.28},
};

ElementHeader* bank_pointer_children[] = {&reference_bars_slider.header, nullptr};

// Seen from the pivot at (150, 131), a bank of -90 points right and a bank of 90 points left.
NeedleRow bank_table[] = {{{160, 131}, -90}, {{140, 131}, 90}};

NeedleElement bank_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 3160, .position = {150, 131},
               .image_flags = 0x4083, .failures = attitude_failures, .children = bank_pointer_children},
    .pivot = {83, 11},
    .source = {.id = bank_degrees},
    .table = bank_table,
    .row_count = std::size(bank_table),
};

ElementHeader* rising_runway_children[] = {&bank_pointer.header, nullptr};

// 8 pixels per 61 metres: 20 pixels below its rest at 152.5 m.
SliderElement rising_runway{
    .header = {.kind = ElementKind::slider, .image_id = 3140, .position = {131, 204},
               .image_flags = 0x4083, .failures = nav_failures, .children = rising_runway_children},
    .x = {.source = {.id = localizer_deviation}, .scale = 33, .callback = runway_lateral_position},
    .y = {.scale = 0.131147541, .callback = rising_runway_height},
};

ElementHeader* ball_frame_children[] = {&rising_runway.header, nullptr};

StaticElement ball_frame{.header = {.kind = ElementKind::static_image, .image_id = 3170,
                                    .position = {16, 16}, .image_flags = 0x4003,
                                    .children = ball_frame_children}};

ElementHeader* horizon_children[] = {&ball_frame.header, nullptr};

// Pitch shifts the picture and bank turns it; the zero x scale leaves no sideways shift. The
// rotation scale of -1 turns it against the bank, so a bank of 30 gives a rotation of -30.
SpriteElement horizon{
    .header = {.kind = ElementKind::sprite, .image_id = 3180, .position = {16, 16},
               .image_flags = 0x4083, .failures = attitude_failures, .children = horizon_children},
    .texture_centre = {150, 131},
    .texture_scale_x = 1,
    .texture_scale_y = 0.7f,
    .x = {.scale = 0},
    .y = {.source = {.id = pitch_degrees}, .scale = 3.75, .callback = attitude_pitch_limit},
    .rotation = {.source = {.id = bank_degrees}, .scale = -1},
};

ElementHeader* background_children[] = {&horizon.header, nullptr};

StaticElement background{.header = {.kind = ElementKind::static_image, .image_id = 3190,
                                    .image_flags = 0x4003, .children = background_children}};

// The inner area lies over the inclinometer tube, at the same (109, 263) as the tube's image, and
// has the help id that Turn_Ball uses. The areas are nested, so both need their own end_of_parent
// before the closing end row.
MouseRect attitude_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB0D},
    {.kind = MouseRectKind::parent, .box = {109, 263, 84, 31}, .help_id = 0xAB61},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// --- Turn_Ball ------------------------------------------------------------

StaticElement turn_ball_glass{.header = {.kind = ElementKind::static_image, .image_id = 320,
                                         .image_flags = 0x3}};

// The same law as the attitude director's ball with other scales: a displacement of 128 gives 45
// pixels across and 4 up.
SliderElement turn_ball_ball{
    .header = {.kind = ElementKind::slider, .image_id = 310, .position = {79, 27},
               .image_flags = 0x4083},
    .x = {.source = {.id = ball_displacement}, .scale = 0.3515625},
    .y = {.source = {.id = ball_displacement}, .scale = -0.000244140625, .callback = ball_square},
};

// Ball and glass are siblings here, not a chain, and the glass is listed second so that it lies
// over the ball.
ElementHeader* turn_ball_children[] = {&turn_ball_ball.header, &turn_ball_glass.header, nullptr};

StaticElement turn_ball_tube{.header = {.kind = ElementKind::static_image, .image_id = 300,
                                        .image_flags = 0x4003, .children = turn_ball_children}};

MouseRect turn_ball_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB61},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// --- Callbacks --------------------------------------------------------------

void set_hidden(ElementHeader* element, bool hidden) {
    // Only the hidden bit changes, and the element's other flags stay as they were. The bit
    // persists in the element, so callers pass both outcomes on each call and not just the one
    // that hides.
    if (hidden)
        element->image_flags |= image_flags::hidden;
    else
        element->image_flags &= ~image_flags::hidden;
}

double limit(double value, double low, double high) {
    // Values equal to a bound pass unchanged, and low must not exceed high. A NaN fails both
    // comparisons and is returned as it is.
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

double attitude_pitch_limit(ElementHeader* element) {
    // Clamps before the host applies the scale, so the limit is in degrees: a pitch of 55 is drawn
    // as 40. The bank rotation is not limited.
    const double pitch = element_as<SpriteElement>(element)->y.source.value;
    return limit(pitch, -ball_pitch_limit, ball_pitch_limit);
}

double runway_lateral_position(ElementHeader* element) {
    // Passes the deviation on without a limit; the element's scale makes a deviation of 1 into 33
    // pixels.
    return element_as<SliderElement>(element)->x.source.value;
}

// The runway rises into view from 152.5 m when the NAV 1 station allows it
// and the radio altimeter is on.
double rising_runway_height(ElementHeader* element) {
    // This y callback also decides whether the whole runway element shows. The height goes back in
    // metres and the scale turns it into pixels below the rest position: 61 m gives 8, and 0 puts
    // the runway at rest.
    const double height = read_token(radio_height_m);
    // Tokens arrive as doubles, so the value is converted to an integer before the bit can be
    // tested.
    const bool station_allows = (to_int32(read_token(nav1_station_flags)) & runway_station_bit) != 0;
    // All three conditions must hold, and a height of exactly 152.5 m already hides the runway.
    // The height returned needs no limit, because larger values belong to a hidden element.
    set_hidden(element, !(station_allows && radio_altimeter_on != 0 && height < runway_visible_below));
    return height;
}

// The command less the attitude, stopped at the bar's travel in pixels.
double director_bar(double command, double attitude, double scale) {
    // An inactive director centres the bar at its rest position; it does not hide it.
    if (read_token(flight_director_active) != 1) return 0;
    // Turns the pixel stop into degrees, because the host multiplies the result by the same scale
    // later. The scale must be positive: zero would divide by zero, and a negative one would swap
    // the two bounds.
    const double stop = director_bar_travel / scale;
    // With a scale of 3, a command of 12 against a pitch of 5 gives 7 degrees, or 21 pixels. A
    // difference of 18 is cut to 10, which is the full 30 pixels.
    return limit(command - attitude, -stop, stop);
}

double fd_pitch_bar(ElementHeader* element) {
    const double pitch = read_token(pitch_degrees);
    const double command = read_token(commanded_pitch);
    // Handing over the element's own scale keeps the stop at 30 pixels if the bar's sensitivity is
    // changed in its table.
    return director_bar(command, pitch, element_as<SliderElement>(element)->y.scale);
}

double fd_roll_bar(ElementHeader* element) {
    const double bank = read_token(bank_degrees);
    const double command = read_token(commanded_bank);
    // The roll bar moves along x, so its scale comes from that axis. A command of 25 at a bank of
    // 5 is cut from 20 to 15 degrees, again 30 pixels.
    return director_bar(command, bank, element_as<SliderElement>(element)->x.scale);
}

double turn_rate_scale(ElementHeader* element) {
    // Brings the raw count into the units of turn_table: 1152 becomes 4.5, the end of the
    // pointer's travel.
    return element_as<NeedleElement>(element)->source.value * turn_rate_unit;
}

double glideslope_pointer(ElementHeader* element) {
    const double valid = read_token(glideslope_valid);
    // Visibility is settled on each call from the receiver's power and the validity token,
    // whatever the deviation is.
    set_hidden(element, nav1_power == 0 || valid == 0);
    return element_as<SliderElement>(element)->y.source.value;
}

double speed_deviation(ElementHeader*) {
    // The sign is airspeed less selected speed: 150 against 140 gives 10 knots, or 16 pixels,
    // while 90 against 140 is cut from -50 to -20.
    const double deviation =
        limit(read_token(airspeed_knots) - read_token(selected_speed), -speed_deviation_limit,
              speed_deviation_limit);
    // Without speed hold there is no target to compare with, so the pointer goes to its rest
    // position.
    return read_token(speed_hold_active) == 0 ? 0 : deviation;
}

double gyro_flag(ElementHeader*) {
    // One failure out of the three is enough, and values above 0 count as failed. Supply voltage
    // plays no part in this flag.
    const bool failed = read_token(radio_altimeter_failure) > 0 || read_token(attitude_failure) > 0 ||
                        read_token(standby_attitude_failure) > 0;
    return failed ? 0 : -1;
}

// Shown while NAV 1 is off, on a receiver or radio failure, with the GPS
// feeding the NAV 1 displays or with the bus below 10 V; otherwise hidden
// only for a valid glideslope.
double glideslope_flag(ElementHeader*) {
    const double valid = read_token(glideslope_valid);
    const double receiver_failure = read_token(nav_receiver_failure);
    const double altimeter_failure = read_token(radio_altimeter_failure);
    const double voltage = read_token(bus_voltage);
    const double gps = read_token(nav_gps_switch);
    // These conditions come before validity, so a valid glideslope cannot hide the flag on a 9.9 V
    // bus.
    if (nav1_power == 0 || receiver_failure == 1 || altimeter_failure == 1 || gps == 1 ||
        voltage < lowest_flag_voltage)
        return 0;
    return valid == 1 ? -1 : 0;
}

double decision_height_lamp(ElementHeader*) {
    const double decision_height = read_token(decision_height_m);
    const double height = read_token(radio_height_m);
    const double ground = read_token(on_ground);
    // The lamp lights at the decision height itself as well as below it: with 60 set, a height of
    // 60 gives 0 and 60.5 gives -1. On the ground it stays out, although the height is then
    // usually below the setting.
    return height - decision_height <= 0 && ground != 1 ? 0 : -1;
}

// The ball rides up at both ends of its tube.
double ball_square(ElementHeader* element) {
    // Squaring drops the sign, so both ends of the tube lift alike, and the negative y scale turns
    // the result into upward movement. A displacement of -64 gives 4096, or 1.25 pixels here and 1
    // pixel on Turn_Ball. The token must be bound to the y axis as well as x.
    const double displacement = element_as<SliderElement>(element)->y.source.value;
    return displacement * displacement;
}

}  // namespace

// Shared with the HSI: the flag passes token 851 through unless failure 279
// or, while the NAV receiver feeds the display (no GPS), a receiver failure
// or a bus below 10 V forces it to 0 (flag shown).
double localizer_flag(host::ElementHeader* element) {
    // The element must be an IconElement whose source is the flag token. The checks below can only
    // replace its value with 0, so their order does not matter.
    double result = host::element_as<host::IconElement>(element)->source.value;
    if (host::is_set(host::read_token(radio_altimeter_failure))) result = 0;
    // With the switch at any other value, the NAV receiver and bus checks are skipped: at 9 V the
    // source value still passes through, whereas with the switch at 0 the flag shows.
    if (host::read_token(nav_gps_switch) == 0) {
        if (host::is_set(host::read_token(nav_receiver_failure))) result = 0;
        if (host::read_token(bus_voltage) < lowest_flag_voltage) result = 0;
    }
    return result;
}

// Only the background is handed over; the other elements are reached through the child lists, so
// one left out of the chain is not drawn.
GaugeHeader attitude_gauge{
    .version = header_version_800,
    .name = "Attitude",
    .root = &background.header,
    .size_mm = 100,
    .mouse_rects = attitude_mouse,
};

// Has its own element tree and mouse table, and shares with the attitude director only the
// displacement token and ball_square.
GaugeHeader turn_ball_gauge{
    .version = header_version_800,
    .name = "Turn_Ball",
    .root = &turn_ball_tube.header,
    .size_mm = 100,
    .mouse_rects = turn_ball_mouse,
};

}  // namespace pelmar
