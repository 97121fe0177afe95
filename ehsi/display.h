// The element tree of the EHSI display, as the gauge's routines need it.
#pragma once

#include "host/gauge.h"

namespace ehsi {

// The root element (the screen), through which the host reaches the whole
// tree; the gauge header keeps its address.
extern host::ElementHeader* display_root;

// The elements whose visibility the update routine decides.
struct GlideslopeElements {
    host::ElementHeader* white_bar;
    host::ElementHeader* magenta_bar;
    host::ElementHeader* scale;
    host::ElementHeader* pointer;
};
GlideslopeElements glideslope_elements();

inline void show(host::ElementHeader* element) { element->image_flags &= ~host::image_flags::hidden; }
inline void hide(host::ElementHeader* element) { element->image_flags |= host::image_flags::hidden; }

}  // namespace ehsi
