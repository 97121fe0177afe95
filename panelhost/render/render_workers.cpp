/*
 * Hands numbered items of work to a fixed set of threads and to the calling thread itself.
 * run_items fills in the work fields under the mutex and stores run_ last; serve() waits for a new
 * count in run_, and the lanes asked to help claim items from next_ in take_items. The caller
 * claims items too and then waits until working_ is zero, so the work object may live on its
 * stack. The first exception an item throws is kept and thrown again on the caller once the
 * helpers have stopped.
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

constexpr int most_lanes = 8;

int lanes_wanted() {
    if (const char* asked = std::getenv("PANELHOST_RENDER_THREADS"); asked != nullptr && *asked != '\0') {
        try {
            return static_cast<int>(parse_integer(asked, "PANELHOST_RENDER_THREADS", 1, most_lanes));
        } catch (const HostError&) {
            // An unusable setting: as the machine allows.
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may give 0 when the count is unknown; the clamp makes that one lane,
    // the caller's.
    return std::clamp(static_cast<int>(cores), 1, most_lanes);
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
        if (lane > static_cast<int>(run & 0xFF)) continue;  // not asked to help with this one
        take_items(lane);
        // fetch_sub gives the value before, so 1 marks the last helper. Taking the mutex keeps the
        // signal from falling between the caller's check of working_ and its sleep, where it would
        // be lost.
        if (working_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(mutex_);
            finished_.notify_one();
        }
    }
}

void RenderWorkers::take_items(int lane) {
    for (;;) {
        if (failed_.load(std::memory_order_relaxed)) return;
        const std::size_t item = next_.fetch_add(1, std::memory_order_relaxed);
        if (item >= count_) return;
        try {
            call_(work_, item, lane);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
        }
    }
}

void RenderWorkers::run_items(std::size_t count, int max_lanes, Call call, void* work) {
    if (count == 0) return;
    const int lanes_used = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(max_lanes, 1, lanes())), count));
    std::unique_lock busy(busy_, std::defer_lock);
    // in_run is tested before try_lock because a thread inside a run may already hold busy_, and
    // locking a std::mutex twice from one thread is undefined.
    if (lanes_used <= 1 || in_run || !busy.try_lock()) {
        for (std::size_t item = 0; item < count; ++item) call(work, item, current_lane);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        call_ = call;
        work_ = work;
        count_ = count;
        next_ = 0;
        failure_ = nullptr;
        failed_ = false;
        working_ = lanes_used - 1;
        const std::uint64_t runs = (run_.load() >> 8) + 1;
        // The third run with 3 helpers stores 3 << 8 | 3 = 771. The release pairs with the acquire
        // in serve(), which makes the fields above visible to a helper that sees the new count.
        run_.store(runs << 8 | static_cast<std::uint64_t>(lanes_used - 1), std::memory_order_release);
    }
    wake_.notify_all();
    in_run = true;
    take_items(0);
    in_run = false;
    await(finished_, [&] { return working_.load(std::memory_order_acquire) == 0; });
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace panelhost
