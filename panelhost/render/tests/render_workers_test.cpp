// The render workers do every item of a run exactly once, each in one lane
// at a time, hand a failure back to the caller, and run a run asked for
// from inside another on the asking thread.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "panelhost/render/render_workers.h"

namespace panelhost {
namespace {

TEST(RenderWorkersTest, EveryItemOnceInOneLaneAtATime) {
    RenderWorkers& workers = RenderWorkers::shared();
    ASSERT_GE(workers.lanes(), 1);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{500}}) {
        std::vector<std::atomic<int>> done(count);
        std::vector<std::atomic<int>> busy(static_cast<std::size_t>(workers.lanes()));
        std::atomic<bool> overlapped{false}, wrong_lane{false};
        workers.run(count, workers.lanes(), [&](std::size_t item, int lane) {
            if (lane != RenderWorkers::lane() || lane < 0 || lane >= workers.lanes()) wrong_lane = true;
            if (busy[static_cast<std::size_t>(lane)]++ != 0) overlapped = true;
            done[item]++;
            volatile double spin = 0;
            for (int i = 0; i < 2000; ++i) spin = spin + i;
            busy[static_cast<std::size_t>(lane)]--;
        });
        for (std::size_t item = 0; item < count; ++item) EXPECT_EQ(done[item].load(), 1) << item << " of " << count;
        EXPECT_FALSE(overlapped) << "two threads shared a lane";
        EXPECT_FALSE(wrong_lane);
    }
    EXPECT_EQ(RenderWorkers::lane(), 0);
}

// Runs one after another with different numbers of lanes (workers that sit
// one out must not count in the next): each returns only once all its items
// are done, and none is done twice.
TEST(RenderWorkersTest, RunsBackToBackWithChangingLanesEachFinishWhole) {
    RenderWorkers& workers = RenderWorkers::shared();
    for (int run = 0; run < 3000; ++run) {
        const std::size_t count = static_cast<std::size_t>(run % 13);
        const int lanes = 1 + run % workers.lanes();
        std::vector<std::atomic<int>> done(count);
        workers.run(count, lanes, [&](std::size_t item, int lane) {
            if (lane % 2 == 1) {
                volatile int spin = 0;
                for (int i = 0; i < 200; ++i) spin = spin + i;
            }
            done[item]++;
        });
        for (std::size_t item = 0; item < count; ++item)
            ASSERT_EQ(done[item].load(), 1) << "run " << run << ", item " << item << " of " << count;
    }
}

TEST(RenderWorkersTest, OneLaneRunsOnTheCallingThread) {
    std::vector<int> order;
    RenderWorkers::shared().run(5, 1, [&](std::size_t item, int lane) {
        EXPECT_EQ(lane, 0);
        order.push_back(static_cast<int>(item));
    });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RenderWorkersTest, FailureReachesTheCallerAndTheWorkersCarryOn) {
    RenderWorkers& workers = RenderWorkers::shared();
    EXPECT_THROW(workers.run(64, workers.lanes(),
                             [](std::size_t item, int) {
                                 if (item == 7) throw std::runtime_error("item 7");
                             }),
                 std::runtime_error);
    std::atomic<int> done{0};
    workers.run(64, workers.lanes(), [&](std::size_t, int) { ++done; });
    EXPECT_EQ(done.load(), 64);
}

TEST(RenderWorkersTest, RunInsideARunIsDoneByTheAskingLane) {
    RenderWorkers& workers = RenderWorkers::shared();
    std::atomic<int> inner{0};
    std::atomic<bool> moved{false};
    workers.run(8, workers.lanes(), [&](std::size_t, int outer_lane) {
        workers.run(4, workers.lanes(), [&](std::size_t, int lane) {
            if (lane != outer_lane) moved = true;
            ++inner;
        });
    });
    EXPECT_EQ(inner.load(), 32);
    EXPECT_FALSE(moved);
}

}  // namespace
}  // namespace panelhost
