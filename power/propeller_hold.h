// The display side of the engine-2 propeller hold, run by the "proprpm2" needle.
#pragma once

namespace power {

// Takes the raw propeller-2 speed (rpm) into `np2_rpm` and moves `np2_shown`
// one step: down to 0 while the hold engages, back up to the live speed while
// it releases, with the live speed while released. Returns `np2_shown`.
double hold_display_step(double raw_speed);

}  // namespace power
