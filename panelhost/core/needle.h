// How the host turns a needle's value into an angle.
#pragma once

#include <span>

#include "host/gauge.h"

namespace panelhost {

// Direction from `from` to `to` in degrees, 0 up, clockwise positive, in [0, 360).
double direction_degrees(host::Point from, host::Point to);

// Fills each row's angle from its point, seen from the needle's position.
void derive_row_angles(host::Point position, std::span<host::NeedleRow> rows);

// The needle's angle for a value, unwrapped: from one row to the next in the
// table's own order the needle turns clockwise by the difference of the two
// row angles taken in [0, 360); between rows it interpolates linearly; past
// the ends it continues along the end segment (a repeated end row stops it).
// Without rows the value is the angle. A NaN value gives NaN; an infinite
// one the stop at that end, or NaN when the end segment does not stop.
double needle_angle(std::span<const host::NeedleRow> rows, double value);

// Moves `previous` towards `target` by at most `max_per_tick` degrees (0: no limit).
double limit_turn(double previous, double target, double max_per_tick);

// An angle in [0, 360).
double normalize_degrees(double angle);

}  // namespace panelhost
