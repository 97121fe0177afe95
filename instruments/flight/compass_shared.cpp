/*
 * Works out where a rolling digit drum stands for a value, and the angle of a heading marker
 * relative to the present heading.
 */
#include "instruments/flight/compass_shared.h"

#include <algorithm>
#include <cmath>

#include "host/module.h"

namespace pelmar {

namespace {
constexpr host::TokenId heading_degrees = 84;
}  // namespace

double drum_counter(const host::MovingImageElement& drum, double value) {
    // The drum's x and y limits carry its settings here: the place value, the width of the rolling
    // band and the count at which it wraps. Place, band and cycle must not be zero, since each is
    // a divisor.
    const double place = drum.x.min;
    const double band = drum.x.max;
    const double cycle = std::max(drum.y.min, drum.y.max);

    const double whole_steps = std::floor(value / place) * place;
    const double into_step = value - whole_steps;
    // The drum rests until the last band of a step, then rolls a whole place. With place 10, band
    // 2 and cycle 100, a value of 199 is 9 into its step, rolls (9 - 10 + 2) * 10 / 2 = 5, and
    // shows 195, wrapped to 95.
    double roll = (into_step - place + band) * place / band;
    if (!(roll > 0)) roll = 0;

    const double shown = whole_steps + roll;
    return shown - std::floor(shown / cycle) * cycle;
}

double heading_marker_angle(host::ElementHeader* element) {
    const auto* needle = host::element_as<host::NeedleElement>(element);
    // The difference is not wrapped: a source of 10 at heading 350 gives -340.
    return needle->source.value - host::read_token(heading_degrees);
}

}  // namespace pelmar
