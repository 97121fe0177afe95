// Autopilot control panel: mode buttons and lamps over the simulator's
// autopilot, with the module's own vertical modes. ALT holds the present
// altitude; VS and IAS climb or descend to the selected altitude and are
// captured into ALT within 100 ft of it; IAS also steps the autopilot's
// vertical speed to keep the autopilot's airspeed.
#include "autopilot/gauges.h"
#include "autopilot/module_state.h"
#include "family/failures.h"
#include "host/module.h"

namespace autopilot {
namespace {

using namespace host;

constexpr TokenId indicated_airspeed = 61;  // knots
constexpr TokenId tick_count = 1;
constexpr TokenId unused_reading_135 = 135;
constexpr TokenId unused_reading_115 = 115;
constexpr TokenId unused_reading_123 = 123;
constexpr TokenId vertical_speed = 65;
constexpr TokenId autopilot_airspeed = 116;
constexpr TokenId autopilot_altitude = 109;
constexpr TokenId autopilot_vertical_speed = 120;
constexpr TokenId aircraft_altitude_token = 74;
constexpr TokenId autopilot_vertical_mode = 119;
constexpr TokenId altitude_hold_on = 108;
constexpr TokenId autopilot_on = 103;
constexpr TokenId approach_on = 112;
constexpr TokenId back_course_on = 113;
constexpr TokenId cpl_reading = 792;
constexpr TokenId heading_on = 106;
constexpr TokenId nav_on = 105;
constexpr TokenId yaw_damper_on = 114;

constexpr EventId airspeed_hold_tick = 0x10162;
constexpr EventId vertical_speed_up = 0x10166;
constexpr EventId vertical_speed_down = 0x10167;
constexpr EventId altitude_hold_toggle = 0x10107;
constexpr EventId set_autopilot_altitude = 0x1024C;
constexpr EventId set_autopilot_airspeed = 0x101F5;
constexpr EventId yaw_damper_engage = 0x10215;
constexpr EventId autopilot_master = 0x1002C;
constexpr EventId autopilot_disengage = 0x100FF;
constexpr EventId yaw_damper_toggle = 0x10101;
constexpr EventId heading_mode = 0x10106;
constexpr EventId nav_mode = 0x100C1;
constexpr EventId approach_mode = 0x100BC;
constexpr EventId back_course_mode = 0x10112;
// press_cpl sends all three on every press, in this order.
constexpr EventId cpl_events[] = {0x1011A, 0x1011B, 0x10116};
constexpr EventId standby_events[] = {0x10115, 0x10116, 0x10117, 0x10118, 0x1011A, 0x1011B};

// Counted in units of the tick_count token. The comparison is strict, so a step at tick 100 allows
// the next from 107 if ticks are whole.
constexpr double ias_step_interval = 6;
constexpr double last_tick_before_wrap = 65532;
constexpr std::int32_t last_cpl_position = 3;

constexpr std::uint32_t sampler_text_colour = 0xFAFAFA;
constexpr std::uint32_t sampler_background = 0x0A0A0A;
constexpr std::uint32_t sampler_highlight = 0x5C5C5C;
constexpr std::uint32_t sampler_draw_flags = 0x25;
constexpr std::uint32_t sampler_characters = 3;

// Declared ahead because the element definitions below take these callbacks' addresses.
double ias_hold_step(ElementHeader* element);
double state_sampler(ElementHeader* element);
double ias_capture(ElementHeader* element);
double alt_tracking(ElementHeader* element);
double ap_lamp(ElementHeader* element);
double lit_when_set(ElementHeader* element);
double cpl_lamp(ElementHeader* element);
double vs_capture(ElementHeader* element);
double yd_lamp(ElementHeader* element);
double always_first_image(ElementHeader* element);

// Never visible: both only sample and compute.
constexpr StringElement sampler(Point position, TokenId first, TokenId second, TokenId third,
                                ElementCallback callback) {
    // The order of the tokens matters: the callbacks read them back by index as sources[0] to
    // sources[2].
    return StringElement{
        .header = {.kind = ElementKind::string, .position = position, .image_flags = 0x6,
                   .failures = family::failures_21_3},
        .sources = {{.id = first}, {.id = second}, {.id = third}},
        .callback = callback,
        .size = {0, 0},
        .text_colour = sampler_text_colour,
        .background_colour = sampler_background,
        .highlight_colour = sampler_highlight,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = sampler_draw_flags,
        .max_length = sampler_characters,
    };
}

// A lamp button: image `image` dark, `image` + 1 lit.
constexpr IconElement lamp(std::uint32_t image, Point position, TokenId source, ElementCallback callback,
                           std::uint32_t image_count = 2) {
    // The callback's result selects the image, counted from `image`. Ids must agree with the
    // artwork, where controls_recipes makes each lamp's dark picture at its id and the lit one at
    // id + 1.
    return IconElement{
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position, .image_flags = 0x7,
                   .failures = family::failures_21_3},
        .source = {.id = source},
        .callback = callback,
        .switch_type = 3,
        .image_count = image_count,
        .scale = 0,
    };
}

StringElement ias_hold_sampler = sampler({55, 9}, indicated_airspeed, tick_count, unused_reading_135, ias_hold_step);
StringElement autopilot_sampler =
    sampler({130, 9}, autopilot_airspeed, autopilot_altitude, aircraft_altitude_token, state_sampler);
IconElement ias_lamp = lamp(4112, {161, 14}, autopilot_vertical_mode, ias_capture);
IconElement alt_lamp = lamp(4880, {161, 94}, altitude_hold_on, alt_tracking);
IconElement ap_lamp_icon = lamp(4368, {266, 14}, autopilot_on, ap_lamp);
IconElement app_lamp = lamp(5392, {39, 94}, approach_on, lit_when_set);
IconElement bc_lamp = lamp(5648, {39, 134}, back_course_on, lit_when_set);
// Four images, 6416 to 6419, one for each value of cpl_position from 0 to 3.
IconElement cpl_lamp_icon = lamp(6416, {266, 134}, cpl_reading, cpl_lamp, 4);
IconElement hdg_lamp = lamp(4624, {39, 15}, heading_on, lit_when_set);
IconElement nav_lamp = lamp(5136, {39, 55}, nav_on, lit_when_set);
IconElement vs_lamp = lamp(5904, {161, 55}, autopilot_vertical_mode, vs_capture);
IconElement yd_lamp_icon = lamp(6160, {266, 55}, yaw_damper_on, yd_lamp);
IconElement stby_button = lamp(6208, {99, 52}, yaw_damper_on, always_first_image);
IconElement bank_button = lamp(6256, {99, 14}, yaw_damper_on, always_first_image);

// Order matters, as elements update in tree order. ias_hold_sampler before autopilot_sampler gives
// the one-update delay in the reference. ias_lamp before alt_lamp lets an IAS capture light ALT in
// the same pass, whereas vs_lamp comes after alt_lamp, so a VS capture shows on ALT one update
// later. The null pointer ends the list.
ElementHeader* panel_children[] = {
    &ias_hold_sampler.header, &autopilot_sampler.header, &ias_lamp.header,     &alt_lamp.header,
    &ap_lamp_icon.header,     &app_lamp.header,          &bc_lamp.header,      &cpl_lamp_icon.header,
    &hdg_lamp.header,         &nav_lamp.header,          &vs_lamp.header,      &yd_lamp_icon.header,
    &stby_button.header,      &bank_button.header,       nullptr,
};

StaticElement panel{.header = {.kind = ElementKind::static_image, .image_id = 10240, .image_flags = 0x1,
                               .children = panel_children}};

std::int32_t press_alt(MousePoint* point, std::uint32_t flags);
std::int32_t press_ias(MousePoint* point, std::uint32_t flags);
std::int32_t press_ap(MousePoint* point, std::uint32_t flags);
std::int32_t press_app(MousePoint* point, std::uint32_t flags);
std::int32_t press_bc(MousePoint* point, std::uint32_t flags);
std::int32_t press_cpl(MousePoint* point, std::uint32_t flags);
std::int32_t press_hdg(MousePoint* point, std::uint32_t flags);
std::int32_t press_nav(MousePoint* point, std::uint32_t flags);
std::int32_t press_vs(MousePoint* point, std::uint32_t flags);
std::int32_t press_yd(MousePoint* point, std::uint32_t flags);
std::int32_t press_stby(MousePoint* point, std::uint32_t flags);

// A button: its own parent rectangle with the help id, and one child over the
// whole of it that takes the click.
#define AUTOPILOT_BUTTON(x, y, w, h, help, pressed)                                                   \
    {.kind = MouseRectKind::parent, .box = {x, y, w, h}, .help_id = help},                              \
    {.kind = MouseRectKind::child, .box = {0, 0, w, h}, .cursor = cursor::hand,                         \
     .flags = mouse_flags::left_click, .function = pressed},                                            \
    {.kind = MouseRectKind::end_of_parent}

// The outer parent stays open around all the buttons and is closed just before the final end
// entry; the macro closes each button's own parent. A missing or extra end_of_parent would shift
// the nesting of everything after it.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0},
    AUTOPILOT_BUTTON(161, 94, 45, 28, 0xAD8C, press_alt),
    AUTOPILOT_BUTTON(161, 15, 45, 28, 0xAD81, press_ias),
    AUTOPILOT_BUTTON(279, 15, 45, 28, 0xAD80, press_ap),
    AUTOPILOT_BUTTON(39, 94, 50, 28, 0xAD83, press_app),
    AUTOPILOT_BUTTON(39, 134, 50, 28, 0xAD82, press_bc),
    AUTOPILOT_BUTTON(279, 134, 50, 28, 0xAD80, press_cpl),
    AUTOPILOT_BUTTON(39, 15, 50, 28, 0xAD87, press_hdg),
    AUTOPILOT_BUTTON(39, 55, 50, 28, 0xAD85, press_nav),
    AUTOPILOT_BUTTON(161, 55, 50, 28, 0xAD8A, press_vs),
    AUTOPILOT_BUTTON(279, 55, 50, 28, 0xAD84, press_yd),
    AUTOPILOT_BUTTON(99, 52, 50, 28, 0xAD80, press_stby),
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

#undef AUTOPILOT_BUTTON

// ---- IAS hold ----------------------------------------------------------------------------

// A next tick taken round past the wrap is only due once the count itself has
// wrapped: otherwise every count up to 65535 would be past it and the hold
// would step on every update until the wrap.
bool ias_step_due(double tick) {
    // A step at tick 65530 puts the next at 65536, which ias_hold_step turns into 10 while noting
    // 65530 here. Ticks from 65530 up are then refused. The first lower count, say 2, clears the
    // note, and the step falls due once the count passes 10.
    if (ias_wrapped_at >= 0) {
        if (tick >= ias_wrapped_at) return false;
        ias_wrapped_at = -1;
    }
    return tick > ias_next_tick;
}

// Faster than the reference, allowing for the trend: raise the autopilot's
// vertical speed while the aircraft keeps up with it (twice when more than
// 10 kt fast); slower: lower it likewise.
void ias_step(double speed, double tick, double reference) {
    // The old ias_previous and ias_rate_previous must be read before they are overwritten below;
    // moving those assignments up would make the rate zero or the average meaningless.
    ias_mean = (speed + ias_previous) / 2;
    ias_rate = 21 * (speed - ias_previous);
    ias_rate_mean = (ias_rate + ias_rate_previous) / 2;
    ias_rate_previous = ias_rate;
    ias_previous = speed;
    ias_next_tick = tick + ias_step_interval;

    // The mean is squared, so the sign comes from the latest rate: gaining speed lowers the
    // threshold and brings the raise sooner. With reference 120 and both rates at 2 it is 120 -
    // 0.096, or 119.904.
    const double trend_speed = reference - 0.012 * ias_rate * ias_rate_mean * ias_rate_mean;
    // Grows with the square of the error and is never negative: 7 kt off gives 49 * 4000 / 2800,
    // which is 70.
    const double error_term = (ias_mean - reference) * (ias_mean - reference) * 4000 / 2800;
    if (trend_speed < ias_mean) {
        // With a steady 127 kt against 120 and vs_now at 1000, the left side is 770 + 70. The
        // setting is raised only while it is 840 or less, so it cannot run far ahead of what the
        // aircraft achieves.
        if (0.77 * vs_now + error_term + 50 * ias_rate_mean >= vs_setting) {
            trigger_key_event(vertical_speed_up, 0);
            // The second event depends on the latest speed, not on the mean used above.
            if (reference + 10 < speed) trigger_key_event(vertical_speed_up, 0);
        }
    }
    // Both comparisons are strict, so a mean exactly on the threshold sends nothing.
    if (trend_speed > ias_mean) {
        // The error term is now subtracted: a steady 113 kt against 120 gives 770 - 70, and the
        // setting is lowered only from 700 up. The rate term keeps its sign, so speed already
        // recovering holds back further lowering.
        if (0.77 * vs_now - error_term + 50 * ias_rate_mean <= vs_setting) {
            trigger_key_event(vertical_speed_down, 0);
            if (reference - 10 > speed) trigger_key_event(vertical_speed_down, 0);
        }
    }
}

// Uses the airspeed reference sampled in the previous update (the sampler
// comes after it in the tree).
double ias_hold_step(ElementHeader* element) {
    auto* text = element_as<StringElement>(element);
    const double speed = text->sources[0].value;
    const double tick = text->sources[1].value;
    const double reference = ias_reference;

    read_token(unused_reading_115);
    read_token(unused_reading_123);
    // These readings are refreshed even with the hold off; press_ias needs a current ias_now when
    // it engages.
    vs_now = read_token(vertical_speed);
    vs_setting = read_token(autopilot_vertical_speed);
    ias_now = read_token(indicated_airspeed);

    // Sent on every update, whatever the state of ias_mode.
    trigger_key_event(airspeed_hold_tick, 0);
    if (ias_mode != 0) {
        if (ias_step_due(tick)) ias_step(speed, tick, reference);
        // The tick count wraps at 16 bits.
        if (ias_next_tick > last_tick_before_wrap) {
            ias_next_tick = ias_next_tick + ias_step_interval - last_tick_before_wrap;
            ias_wrapped_at = tick;
        }
    }
    format_element_text(text, "%3d", to_int32(reference));
    return reference;
}

// ---- sampler and lamps -------------------------------------------------------------------

double state_sampler(ElementHeader* element) {
    auto* text = element_as<StringElement>(element);
    format_element_text(text, "%3d", to_int32(ias_reference));
    ias_reference = text->sources[0].value;
    ap_altitude = text->sources[1].value;
    aircraft_altitude = text->sources[2].value;
    // Seeds the selected altitude from the autopilot once. Without the flag every update would
    // overwrite a later selection.
    if (alt_select_loaded == 0) {
        alt_select = text->sources[1].value;
        alt_select_loaded = 1;
    }
    return ias_reference;
}

double source_of(ElementHeader* element) { return element_as<IconElement>(element)->source.value; }

double ias_capture(ElementHeader*) {
    // Capture only swaps the module's flags and sends no event. The returned mode doubles as the
    // image index, so the IAS lamp goes dark at once.
    if (ias_mode == 1 && within_capture_window()) {
        ias_mode = 0;
        alt_hold = 1;
    }
    return ias_mode;
}

// The module's vertical modes end whenever the simulator's altitude hold is
// off; an altitude hold engaged by other means shows as VS until the window
// is reached.
double alt_tracking(ElementHeader* element) {
    // Kept in shared state as well as used here, since the two tests below depend on the same
    // reading.
    sim_alt_hold = to_int32(source_of(element));
    // While IAS is active the simulator's altitude hold serves that climb or descent, so it must
    // not be taken for ALT or VS. Outside the window an alt_hold already set is left alone;
    // otherwise VS is assumed.
    if (sim_alt_hold == 1 && ias_mode == 0) {
        if (within_capture_window())
            alt_hold = 1;
        else if (alt_hold == 0)
            vs_mode = 1;
    }
    // Clears all three modes together, so none can outlast the hold they are built on.
    if (sim_alt_hold == 0) {
        vs_mode = 0;
        alt_hold = 0;
        ias_mode = 0;
    }
    return alt_hold;
}

double ap_lamp(ElementHeader* element) {
    // Remembered for press_ap and press_yd, which decide from the state seen at the last update.
    sim_ap_master = to_int32(source_of(element));
    // Folds any nonzero reading into 1, keeping the index within the lamp's two images.
    return source_of(element) == 0 ? 0 : 1;
}

// Serves the lamps whose buttons keep no flag in the module: they light from the simulator's
// reading, not from the press.
double lit_when_set(ElementHeader* element) { return source_of(element) == 0 ? 0 : 1; }

// Shows the module's own position and ignores the element's source value.
double cpl_lamp(ElementHeader*) { return cpl_position; }

double vs_capture(ElementHeader*) {
    // alt_tracking may have set alt_hold inside the window while vs_mode was still 1; this clears
    // it later in the same pass, leaving one mode on.
    if (vs_mode == 1 && within_capture_window()) {
        vs_mode = 0;
        alt_hold = 1;
    }
    return vs_mode;
}

double yd_lamp(ElementHeader* element) {
    sim_yaw_damper = to_int32(source_of(element));
    return source_of(element) == 0 ? 0 : 1;
}

// Keeps the STBY and BANK buttons on their dark image, though each is declared with two.
double always_first_image(ElementHeader*) { return 0; }

// ---- buttons -----------------------------------------------------------------------------

std::int32_t press_alt(MousePoint*, std::uint32_t) {
    // With IAS or VS active the altitude hold is already on, and a toggle would drop it. With
    // neither, the toggle engages the hold for ALT or releases it when ALT was on. The flags must
    // be tested before the branch below changes them.
    if (ias_mode == 0 && vs_mode == 0) trigger_key_event(altitude_hold_toggle, 0);
    if (alt_hold == 0) {
        alt_hold = 1;
        ias_mode = 0;
        vs_mode = 0;
        // Holds the altitude sampled by state_sampler at the last update, not alt_select.
        trigger_key_event_value(set_autopilot_altitude, aircraft_altitude);
    } else {
        alt_hold = 0;
    }
    return 0;
}

std::int32_t press_ias(MousePoint*, std::uint32_t) {
    // Takes the present airspeed as the reference; it is sent on every press, including the one
    // that turns IAS off.
    trigger_key_event_value(set_autopilot_airspeed, ias_now);
    // The toggle goes out when everything is off or when only IAS is on. Coming from VS or ALT the
    // hold stays engaged and just changes its purpose.
    if (vs_mode == 0 && alt_hold == 0) trigger_key_event(altitude_hold_toggle, 0);
    if (ias_mode == 0) {
        ias_mode = 1;
        vs_mode = 0;
        alt_hold = 0;
        // Replaces the altitude that ALT was holding with the selected one, so the aircraft has
        // somewhere to climb or descend to.
        trigger_key_event_value(set_autopilot_altitude, alt_select);
    } else {
        ias_mode = 0;
    }
    return 0;
}

std::int32_t press_vs(MousePoint*, std::uint32_t) {
    // Same rule as in press_ias: toggle only if no other vertical mode is relying on the hold.
    if (ias_mode == 0 && alt_hold == 0) trigger_key_event(altitude_hold_toggle, 0);
    if (vs_mode == 0) {
        // Setting one mode clears the other two, which keeps the three exclusive after a press.
        vs_mode = 1;
        ias_mode = 0;
        alt_hold = 0;
        trigger_key_event_value(set_autopilot_altitude, alt_select);
    } else {
        vs_mode = 0;
    }
    return 0;
}

std::int32_t press_ap(MousePoint*, std::uint32_t) {
    // With both off, the yaw damper event goes first so that the two come on together. If either
    // is already on, only the master event is sent.
    if (sim_ap_master == 0 && sim_yaw_damper == 0) trigger_key_event(yaw_damper_engage, 0);
    trigger_key_event(autopilot_master, 0);
    return 0;
}

std::int32_t press_yd(MousePoint*, std::uint32_t) {
    // With both on, the autopilot is disengaged before the damper is toggled, so it is not left
    // running without it.
    if (sim_ap_master == 1 && sim_yaw_damper == 1) trigger_key_event(autopilot_disengage, 0);
    trigger_key_event(yaw_damper_toggle, 0);
    return 0;
}

std::int32_t press_hdg(MousePoint*, std::uint32_t) {
    trigger_key_event(heading_mode, 0);
    return 0;
}

std::int32_t press_nav(MousePoint*, std::uint32_t) {
    trigger_key_event(nav_mode, 0);
    return 0;
}

std::int32_t press_app(MousePoint*, std::uint32_t) {
    trigger_key_event(approach_mode, 0);
    return 0;
}

std::int32_t press_bc(MousePoint*, std::uint32_t) {
    trigger_key_event(back_course_mode, 0);
    return 0;
}

std::int32_t press_cpl(MousePoint*, std::uint32_t) {
    cpl_position += 1;
    // Presses go 1, 2, 3 and back to 1. Position 0, the dark image, is just the state before the
    // first press.
    if (cpl_position > last_cpl_position) cpl_position = 1;
    for (EventId event : cpl_events) trigger_key_event(event, 0);
    return 0;
}

std::int32_t press_stby(MousePoint*, std::uint32_t) {
    // Includes the three cpl_events, but cpl_position is left alone, so the CPL lamp keeps its
    // image.
    for (EventId event : standby_events) trigger_key_event(event, 0);
    return 0;
}

}  // namespace

// Defined outside the unnamed namespace so that other files can refer to it; it joins the element
// tree and the mouse table into one gauge.
GaugeHeader controls_gauge = autopilot_gauge_header("Autopilot controls", &panel.header, mouse, panel_size_mm);

}  // namespace autopilot
