/*
 * Spreads numbered work items over a fixed set of threads, the calling thread taking part as lane
 * 0. A run sets up its item cursors, publishes itself by storing a new value in run_, works
 * through items alongside the woken workers, then waits until working_ drops to zero. The holder
 * of busy_ owns the shared run state from setup until that wait ends. Calls that cannot get it, or
 * that come from inside a run, do their items on their own thread instead.
 */
#include "panelhost/render/render_workers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>

#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace panelhost {

namespace {

thread_local int current_lane = 0;
thread_local bool in_run = false;

int lanes_wanted() {
    if (const char* asked = std::getenv("PANELHOST_RENDER_THREADS"); asked != nullptr && *asked != '\0') {
        try {
            return static_cast<int>(parse_integer(asked, "PANELHOST_RENDER_THREADS", 1, RenderWorkers::most_lanes));
        } catch (const HostError&) {
            // An unusable setting: as the machine allows.
        }
    }
    // The count may be 0 when unknown; the clamp turns that into one lane, which means no extra
    // threads.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, RenderWorkers::most_lanes);
}

}  // namespace

RenderWorkers& RenderWorkers::shared() {
    static RenderWorkers workers(lanes_wanted());
    return workers;
}

int RenderWorkers::lane() { return current_lane; }

RenderWorkers::RenderWorkers(int lanes) {
    for (int lane = 1; lane < lanes; ++lane) threads_.emplace_back([this, lane] { serve(lane); });
}

RenderWorkers::~RenderWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// Spins first, then sleeps on the signal. The condition is tested again under mutex_, so a change
// followed by a notify cannot slip by between test and sleep.
template <class Ready>
void RenderWorkers::await(std::condition_variable& signal, Ready ready) {
    // About a third of a millisecond of watching: longer than the gap
    // between the runs of a frame, short against the gap between frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    for (int round = 1;; ++round) {
        if (ready()) return;
        if (round % 64 == 0 && std::chrono::steady_clock::now() > until) break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
    std::unique_lock lock(mutex_);
    signal.wait(lock, ready);
}

void RenderWorkers::serve(int lane) {
    current_lane = lane;
    in_run = true;  // a worker never starts a run of its own
    std::uint64_t seen = 0;
    for (;;) {
        await(wake_, [&] { return stopping_.load() || (run_.load(std::memory_order_acquire) >> 8) != seen; });
        if (stopping_) return;
        const std::uint64_t run = run_.load(std::memory_order_acquire);
        seen = run >> 8;
        // The low byte holds the number of helpers, the rest the run's number. With run_ at 5 << 8
        // | 2, lanes 1 and 2 help and lane 3 waits for run 6.
        if (lane > static_cast<int>(run & 0xFF)) continue;  // not asked to help with this one
        take_items(lane);
        if (working_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking the mutex, even briefly, keeps the notify from falling between the waiter's
            // test of working_ and its sleep.
            std::lock_guard lock(mutex_);
            finished_.notify_one();
        }
    }
}

void RenderWorkers::take_items(int lane) {
    auto take = [&](std::atomic<std::size_t>& next, std::size_t end) {
        for (;;) {
            if (failed_.load(std::memory_order_relaxed)) return;
            const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
            // Each fetch_add hands out a different item, so no two lanes get the same one; the
            // cursor may end past the end.
            if (item >= end) return;
            try {
                call_(work_, item, lane);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                failed_ = true;
            }
        }
    };
    if (parts_ == 0) {
        take(next_, count_);
        return;
    }
    for (int step = 0; step < parts_; ++step) {
        // Each lane starts on its own part, then helps with the others. With three parts, lane 1
        // visits 1, 2, 0.
        const int part = (lane + step) % parts_;
        take(cursors_[part].next, part_ends_[part]);
    }
}

void RenderWorkers::run_items(std::size_t count, int max_lanes, Call call, void* work) {
    if (count == 0) return;
    const int lanes_used = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(max_lanes, 1, lanes())), count));
    std::unique_lock busy(busy_, std::defer_lock);
    // in_run is tested before try_lock because a nested call may come from the thread that already
    // holds busy_.
    if (lanes_used <= 1 || in_run || !busy.try_lock()) {
        for (std::size_t item = 0; item < count; ++item) call(work, item, current_lane);
        return;
    }
    count_ = count;
    next_ = 0;
    parts_ = 0;
    start(lanes_used, call, work);
    finish();
}

void RenderWorkers::run_part_items(std::span<const std::size_t> bounds, Call call, void* work) {
    if (bounds.size() < 2 || bounds.back() == bounds.front()) return;
    const int parts = static_cast<int>(bounds.size()) - 1;
    std::unique_lock busy(busy_, std::defer_lock);
    if (parts <= 1 || parts > lanes() || in_run || !busy.try_lock()) {
        for (std::size_t item = bounds.front(); item < bounds.back(); ++item) call(work, item, current_lane);
        return;
    }
    parts_ = parts;
    for (int part = 0; part < parts; ++part) {
        cursors_[part].next = bounds[static_cast<std::size_t>(part)];
        part_ends_[part] = bounds[static_cast<std::size_t>(part) + 1];
    }
    start(parts, call, work);
    finish();
}

// With busy_ held and the items set: wakes the workers and takes part.
void RenderWorkers::start(int lanes_used, Call call, void* work) {
    {
        std::lock_guard lock(mutex_);
        call_ = call;
        work_ = work;
        failure_ = nullptr;
        failed_ = false;
        working_ = lanes_used - 1;
        const std::uint64_t runs = (run_.load() >> 8) + 1;
        // The release store comes last, so a worker that sees the new run number also sees the
        // call, the cursors and working_.
        run_.store(runs << 8 | static_cast<std::uint64_t>(lanes_used - 1), std::memory_order_release);
    }
    wake_.notify_all();
    in_run = true;
    take_items(0);
    in_run = false;
}

// Waits for the workers; throws what an item threw first.
void RenderWorkers::finish() {
    await(finished_, [&] { return working_.load(std::memory_order_acquire) == 0; });
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        // Emptied here so that the exception is not kept alive until the next run.
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace panelhost
