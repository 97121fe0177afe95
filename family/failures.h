// The failure lists the family's elements carry; the host acts on them.
#pragma once

#include "host/gauge.h"

namespace family {

inline constexpr host::FailureRecord failures_20_3[] = {{20, 3}, {0, 0}};
inline constexpr host::FailureRecord failures_20_2[] = {{20, 2}, {0, 0}};
inline constexpr host::FailureRecord failures_20_0[] = {{20, 0}, {0, 0}};
inline constexpr host::FailureRecord failures_21_3[] = {{21, 3}, {0, 0}};
inline constexpr host::FailureRecord no_failures[] = {{0, 0}};

}  // namespace family
