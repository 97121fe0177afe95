// The lever heads of "throttle.levers" at the exact limits, which the drawn
// levers only ever approach: the module's code is linked into the test and its
// state set directly, and the gauge callback runs on the module's own tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/element_chain.h"
#include "power/gauges.h"
#include "power/module_state.h"

namespace {

using host::image_flags::hidden;

// One row for each lever with three heads. The same cases run for all of them, with only the
// variable, the depths and the limits differing.
struct Lever {
    const char* name;
    // Points into the module's own state, so writing through it sets what the callback reads.
    double* value;
    std::uint32_t forward, middle, back;  // head depths
    double low, high;
};

// Works on module globals that outlive the fixture. TearDown resets the lever values but not the
// hidden flags in the tree, so each test must choose its starting head with show_only.
class HeadSelection : public ::testing::Test {
protected:
    void TearDown() override {
        power::power_shown_1 = power::power_shown_2 = 0;
        power::condition_shown_1 = power::condition_shown_2 = 0;
        power::flap_shown = 0;
    }
    host::ElementHeader* root() { return power::throttle_levers_gauge.root; }
    // Hides every listed head before showing one, so the chosen depth may itself be in the list.
    // Heads of other levers are left as they are.
    void show_only(std::uint32_t depth, const std::vector<std::uint32_t>& depths) {
        for (std::uint32_t d : depths) family::hide_chain_element(root(), d);
        family::show_chain_element(root(), depth);
    }
    // The lookup result is used unchecked, so the depth must exist in the gauge's chain.
    bool shown(std::uint32_t depth) { return (family::find_chain_element(root(), depth)->image_flags & hidden) == 0; }
    void pre_update(std::uint32_t message = host::message::pre_update) {
        power::throttle_levers_gauge.callback(&power::throttle_levers_gauge, message, 0);
    }
};

TEST_F(HeadSelection, ExactLimitsLeaveTheHeadShownBefore) {
    const Lever levers[] = {
        {"power lever 1", &power::power_shown_1, 14, 15, 16, 40, 80},
        {"power lever 2", &power::power_shown_2, 10, 11, 12, 40, 80},
        {"condition lever 1", &power::condition_shown_1, 6, 7, 8, 20, 60},
        {"condition lever 2", &power::condition_shown_2, 2, 3, 4, 20, 60},
    };
    for (const Lever& lever : levers) {
        const std::vector<std::uint32_t> heads = {lever.forward, lever.middle, lever.back};
        struct Case {
            double value;
            std::uint32_t before;  // the head shown before
            std::uint32_t after;
        };
        // Small against the limits but far above the spacing of doubles near 80, so adding it
        // really gives a different value.
        const double eps = 1e-9;
        // Both limits are exclusive. For a power lever, below 40 selects back, between 40 and 80
        // middle, and above 80 forward, while exactly 40 or 80 selects nothing. That is why the
        // rows at a limit expect whichever head was shown before, even back at the upper limit.
        const Case cases[] = {
            {lever.low - eps, lever.middle, lever.back},    {lever.low, lever.middle, lever.middle},
            {lever.low, lever.forward, lever.forward},      {lever.low + eps, lever.back, lever.middle},
            {lever.high - eps, lever.forward, lever.middle}, {lever.high, lever.back, lever.back},
            {lever.high, lever.middle, lever.middle},       {lever.high + eps, lever.middle, lever.forward},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lever.name) + " at " + std::to_string(c.value) + ", depth " +
                         std::to_string(c.before) + " shown before");
            show_only(c.before, heads);
            *lever.value = c.value;
            pre_update();
            for (std::uint32_t head : heads) EXPECT_EQ(shown(head), head == c.after) << "depth " << head;
            *lever.value = 0;
        }
    }
}

TEST_F(HeadSelection, FlapAtItsLimitAndOtherMessages) {
    struct Case {
        double value;
        std::uint32_t before;
        std::uint32_t after;
    };
    // Below 10000 selects head 19 and above it head 18. Off the limit, each row starts from the
    // opposite head, so the callback has to switch; at 10000 both heads are tried and must stay.
    const Case cases[] = {{9999.999, 18, 19}, {10000, 18, 18}, {10000, 19, 19}, {10000.001, 19, 18}};
    for (const Case& c : cases) {
        show_only(c.before, {18, 19});
        power::flap_shown = c.value;
        pre_update();
        EXPECT_EQ(shown(18), c.after == 18) << c.value;
        EXPECT_EQ(shown(19), c.after == 19) << c.value;
    }
    // Only the pre-update message selects.
    show_only(18, {18, 19});
    // At 0 a pre-update would switch to head 19, so head 18 still being shown proves that the
    // messages were ignored.
    power::flap_shown = 0;
    for (std::uint32_t message : {2u, 3u, 12u, 14u, 15u}) pre_update(message);
    EXPECT_TRUE(shown(18));
    EXPECT_FALSE(shown(19));
}

}  // namespace
