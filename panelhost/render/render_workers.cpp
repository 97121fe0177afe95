#include "panelhost/render/render_workers.h"

#include <algorithm>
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

void RenderWorkers::serve(int lane) {
    current_lane = lane;
    in_run = true;  // a worker never starts a run of its own
    unsigned long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && lane <= joining_); });
        if (stopping_) return;
        seen = generation_;
        lock.unlock();
        take_items(lane);
        lock.lock();
        if (--working_ == 0) finished_.notify_one();
    }
}

void RenderWorkers::take_items(int lane) {
    for (;;) {
        std::size_t item;
        {
            std::lock_guard lock(mutex_);
            if (next_ >= count_ || failure_) return;
            item = next_++;
        }
        try {
            call_(work_, item, lane);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
    }
}

void RenderWorkers::run_items(std::size_t count, int max_lanes, Call call, void* work) {
    if (count == 0) return;
    const int lanes_used = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(max_lanes, 1, lanes())), count));
    std::unique_lock busy(busy_, std::defer_lock);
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
        joining_ = lanes_used - 1;
        working_ = joining_;
        ++generation_;
    }
    wake_.notify_all();
    in_run = true;
    take_items(0);
    in_run = false;
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return working_ == 0; });
        joining_ = 0;
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace panelhost
