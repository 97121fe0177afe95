// Pieces the compass-card instruments share: the drum counter reading and the
// heading-marker needle.
#pragma once

#include "host/gauge.h"

namespace pelmar {

// The value a drum of a counter shows for the reading `value`. The drum keeps
// its place value in x.min, the band in which it rolls to its next digit in
// x.max and its cycle in the larger end of y: the drum moves only during the
// last band of each step of its place value, and wraps at its cycle.
double drum_counter(const host::MovingImageElement& drum, double value);

// The heading marker: the selected heading relative to the aircraft heading.
double heading_marker_angle(host::ElementHeader* element);

}  // namespace pelmar
