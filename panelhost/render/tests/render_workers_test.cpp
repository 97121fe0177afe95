// The render workers do every item of a run (or of a run in parts) exactly
// once, each in one lane at a time, hand a failure back to the caller, and
// run a run asked for from inside another on the asking thread.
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

// A run in parts, one per lane or fewer, some empty, some large: every
// item once, in one lane at a time; a failure reaches the caller; more parts
// than lanes are done on the calling thread.
TEST(RenderWorkersTest, RunInPartsDoesEveryItemOnce) {
    RenderWorkers& workers = RenderWorkers::shared();
    const auto lanes = static_cast<std::size_t>(workers.lanes());
    std::vector<std::vector<std::size_t>> layouts = {{0, 3}, {0, 0, 5}, {2, 2, 40, 41}};
    std::vector<std::size_t> per_lane(lanes + 1), too_many(lanes + 2);
    for (std::size_t part = 0; part <= lanes; ++part) per_lane[part] = part * part * 7;  // growing parts
    for (std::size_t part = 0; part <= lanes + 1; ++part) too_many[part] = part;
    layouts.push_back(per_lane);
    layouts.push_back(too_many);
    for (const std::vector<std::size_t>& bounds : layouts) {
        if (bounds.size() - 1 > lanes + 1) continue;
        std::vector<std::atomic<int>> done(bounds.back());
        std::vector<std::atomic<int>> busy(lanes);
        std::atomic<bool> overlapped{false}, outside{false};
        workers.run_parts(bounds, [&](std::size_t item, int lane) {
            if (item < bounds.front() || item >= bounds.back()) outside = true;
            if (busy[static_cast<std::size_t>(lane)]++ != 0) overlapped = true;
            done[item]++;
            volatile double spin = 0;
            for (int i = 0; i < 2000; ++i) spin = spin + i;
            busy[static_cast<std::size_t>(lane)]--;
        });
        for (std::size_t item = 0; item < bounds.back(); ++item)
            EXPECT_EQ(done[item].load(), item >= bounds.front() ? 1 : 0) << item << " of " << bounds.back();
        EXPECT_FALSE(overlapped) << "two threads shared a lane";
        EXPECT_FALSE(outside);
    }
    EXPECT_THROW(workers.run_parts(per_lane,
                                   [](std::size_t item, int) {
                                       if (item == 3) throw std::runtime_error("item 3");
                                   }),
                 std::runtime_error);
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
