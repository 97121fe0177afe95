/*
 * Declares the one gauge header record that the linkage table lists.
 */
#pragma once

#include "host/gauge.h"

namespace ehsi {

extern host::GaugeHeader ehsi_gauge;

}  // namespace ehsi
