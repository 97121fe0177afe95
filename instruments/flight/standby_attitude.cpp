// Standby horizon: ball, bank ring, reference bars with their knob, and the
// OFF flag.
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId pitch_degrees = 78;
constexpr TokenId bank_degrees = 80;
constexpr TokenId reference_bars = 612;
constexpr TokenId standby_attitude_failure = 288;
constexpr TokenId attitude_failure = 276;
constexpr TokenId radio_altimeter_failure = 279;

constexpr EventId reference_bars_up = 0x1030E;
constexpr EventId reference_bars_down = 0x1030F;

constexpr double ball_pitch_limit = 45;

// The headers receive this array without a count, so the {0, 0} row has to stay last as its end
// mark.
const FailureRecord attitude_failures[] = {{8, 0}, {0, 0}};

double standby_pitch_limit(ElementHeader* element);
double standby_flag(ElementHeader* element);

// Pitch shifts the ball in y and bank turns it, the scale of -1 rolling it against the bank value.
// With pitch held to 45, a scale of 1.88 gives at most 84.6 of travel either way.
SpriteElement ball{
    .header = {.kind = ElementKind::sprite, .image_id = 2180, .position = {13, 13},
               .image_flags = 0x4083, .failures = attitude_failures},
    .texture_centre = {141, 142},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .y = {.source = {.id = pitch_degrees}, .scale = 1.88, .callback = standby_pitch_limit},
    .rotation = {.source = {.id = bank_degrees}, .scale = -1},
};

// Its y channel has no source, so the limit gives 0 and the ring only turns.
SpriteElement bank_ring{
    .header = {.kind = ElementKind::sprite, .image_id = 2190, .position = {13, 13},
               .image_flags = 0x4083, .failures = attitude_failures},
    .texture_centre = {141, 142},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .y = {.scale = 1, .callback = standby_pitch_limit},
    .rotation = {.source = {.id = bank_degrees}, .scale = -1},
};

// A setting of 100 shifts the bars by -30 and -100 shifts them by 30, measured from y 135. The
// knob reads the same token, so the two move together.
SliderElement reference_bars_slider{
    .header = {.kind = ElementKind::slider, .image_id = 2210, .position = {22, 135}, .image_flags = 0x3},
    .y = {.source = {.id = reference_bars}, .scale = -0.3},
};

IconElement off_flag{
    .header = {.kind = ElementKind::icon, .image_id = 2200, .position = {25, 67}, .image_flags = 0x4083},
    .source = {.id = standby_attitude_failure},
    .callback = standby_flag,
    .image_count = 1,
};

StaticElement bezel{.header = {.kind = ElementKind::static_image, .image_id = 2220, .image_flags = 0x3}};

// Seen from the knob's centre at (260, 261), these points lie 45 degrees left of the top, at the
// top, and 45 degrees right of it. A setting of 50 therefore turns the knob 22.5 degrees right.
NeedleRow bars_knob_table[] = {{{222, 223}, -100}, {{260, 223}, 0}, {{298, 223}, 100}};

NeedleElement bars_knob{
    .header = {.kind = ElementKind::needle, .image_id = 2230, .position = {260, 261},
               .image_flags = 0x83, .failures = attitude_failures},
    .pivot = {38, 38},
    .source = {.id = reference_bars},
    .table = bars_knob_table,
    .row_count = std::size(bars_knob_table),
};

// Drawing order: the bezel follows the moving parts so that it covers their edges, and the knob
// follows the bezel to stay on top. The nullptr ends the list.
ElementHeader* face_children[] = {
    &ball.header, &bank_ring.header, &reference_bars_slider.header,
    &off_flag.header, &bezel.header, &bars_knob.header, nullptr,
};

StaticElement face{.header = {.kind = ElementKind::static_image, .image_id = 2170,
                              .image_flags = 0x4003, .children = face_children}};

constexpr std::uint32_t knob_flags = mouse_flags::left_click | mouse_flags::left_release;

// The two boxes meet at x 260, the knob's centre: its left half sends the down event, its right
// half the up event.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB0D},
    {.kind = MouseRectKind::child, .box = {222, 223, 38, 76}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .event = reference_bars_down},
    {.kind = MouseRectKind::child, .box = {260, 223, 38, 76}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .event = reference_bars_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Reads the y channel of whichever sprite calls it, so it must be attached to a SpriteElement. A
// pitch of 60 becomes 45 and -50 becomes -45.
double standby_pitch_limit(ElementHeader* element) {
    const double pitch = element_as<SpriteElement>(element)->y.source.value;
    if (pitch < -ball_pitch_limit) return -ball_pitch_limit;
    if (pitch > ball_pitch_limit) return ball_pitch_limit;
    return pitch;
}

// The result is an image index: 0 is the flag's single image, -1 stands for no image.
double standby_flag(ElementHeader*) {
    const bool failed = is_set(read_token(radio_altimeter_failure)) || is_set(read_token(attitude_failure));
    return failed ? 0 : -1;
}

}  // namespace

GaugeHeader standby_attitude_gauge{
    .version = header_version_800,
    .name = "Standby_Attitude",
    .root = &face.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
