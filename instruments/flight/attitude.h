// What other gauges share with the attitude director.
#pragma once

#include "host/gauge.h"

namespace pelmar {

// The localizer flag of an icon whose source is token 851.
double localizer_flag(host::ElementHeader* element);

}  // namespace pelmar
