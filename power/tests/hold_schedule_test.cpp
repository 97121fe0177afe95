// The torque hold's next tick, read straight from the module state (the
// module's code linked into the test, no host involved while no hold is engaged).
#include <gtest/gtest.h>

#include "host/gauge.h"
#include "power/gauges.h"
#include "power/module_state.h"

namespace {

// Runs the target-torque readout once at `tick` on a copy of its element.
void run_readout_at(double tick) {
    auto& stored = *reinterpret_cast<host::StringElement*>(power::power_management_gauge.root->children[0]);
    host::StringElement readout = stored;
    char text[4] = {};
    readout.text = text;
    readout.sources[1].value = tick;
    ASSERT_NE(readout.callback, nullptr);
    readout.callback(&readout.header);
}

TEST(HoldSchedule, NextTickAfterAStep) {
    ASSERT_EQ(power::pm_engaged_1, 0);
    ASSERT_EQ(power::pm_engaged_2, 0);
    struct Case {
        double before;
        double tick;
        double after;
    };
    const Case cases[] = {
        {-1, 0, 6},           // the first update runs a step
        {6, 6, 6},            // not past the next tick: no step
        {6, 7, 13},
        {0, 65526, 65532},    // 65532 itself is kept
        {0, 65527, 7},        // 65533 is taken round: 65527 + 12 - 65532
        {0, 65530, 10},
        {0, 65535, 15},
    };
    const double saved = power::hold_next_tick;
    for (const Case& c : cases) {
        power::hold_next_tick = c.before;
        power::hold_wrapped_at = -1;
        run_readout_at(c.tick);
        EXPECT_EQ(power::hold_next_tick, c.after) << "tick " << c.tick;
    }
    power::hold_next_tick = saved;
    power::hold_wrapped_at = -1;
}

}  // namespace
