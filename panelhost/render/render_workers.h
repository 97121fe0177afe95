// Threads that share the drawing of a frame: the renderer hands them the
// gauges to bring up to date and the bands of the picture to compose, and
// the calling thread works along until every item is done.
//
// One set per process, made on first use: as many lanes as the machine has
// cores (at most 8), or PANELHOST_RENDER_THREADS (1 draws everything on the
// calling thread). A lane is a thread's number while it works on a run: 0 for
// the caller, 1 and up for the workers, so that each can keep its own scratch
// state. One run at a time: a run asked for while another is going, or from
// inside a run, is done on the calling thread alone.
//
// A frame asks for runs a few hundred microseconds apart: between runs the
// workers watch for the next one for a while (a fraction of a millisecond)
// before they sleep, and items are handed out without a lock, so that a run
// does not wait for threads to be woken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <type_traits>
#include <vector>

namespace panelhost {

class RenderWorkers {
public:
    static RenderWorkers& shared();
    // The most lanes a set has.
    static constexpr int most_lanes = 8;
    // The lanes a run may use, the caller's included.
    int lanes() const { return static_cast<int>(threads_.size()) + 1; }
    // The lane the current thread works in (0 outside a run).
    static int lane();

    // Calls work(item, lane) once for every item in [0, count), spread over
    // at most `max_lanes` lanes; returns when all are done. Items are taken
    // in order, each by the first lane free.
    template <class Work>
    void run(std::size_t count, int max_lanes, Work&& work) {
        run_items(count, max_lanes, &call<std::remove_reference_t<Work>>, &work);
    }

    // The same with the items cut into parts, [bounds[p], bounds[p + 1]):
    // lane p takes the items of part p first (so that a part handed to the
    // same lane run after run finds its data in that lane's cache), then
    // helps with the other parts.
    template <class Work>
    void run_parts(std::span<const std::size_t> bounds, Work&& work) {
        run_part_items(bounds, &call<std::remove_reference_t<Work>>, &work);
    }

    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;
    ~RenderWorkers();

private:
    explicit RenderWorkers(int lanes);
    using Call = void (*)(void* work, std::size_t item, int lane);
    template <class Work>
    static void call(void* work, std::size_t item, int lane) {
        (*static_cast<Work*>(work))(item, lane);
    }
    void run_items(std::size_t count, int max_lanes, Call call, void* work);
    void run_part_items(std::span<const std::size_t> bounds, Call call, void* work);
    void start(int lanes_used, Call call, void* work);
    void finish();
    void serve(int lane);
    void take_items(int lane);

    // Waits, watching then sleeping, until `ready` holds (under mutex_ when
    // it sleeps, on `signal`).
    template <class Ready>
    void await(std::condition_variable& signal, Ready ready);

    std::vector<std::thread> threads_;
    std::mutex busy_;  // held by the caller for a whole run
    // Sleeping and waking: changes a sleeper waits for are made, or
    // signalled, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    // The run being done: set before `generation_` counts it.
    Call call_ = nullptr;
    void* work_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};  // the next item to take
    // In a run by parts: how many, where each ends, and each one's next item.
    int parts_ = 0;
    std::size_t part_ends_[most_lanes] = {};
    struct alignas(64) Cursor {
        std::atomic<std::size_t> next{0};
    };
    Cursor cursors_[most_lanes];
    std::atomic<int> working_{0};       // workers still on it
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_;  // the first thrown by an item (under mutex_); the rest are not started
    // The runs counted, and the workers asked to help with the last (its
    // low byte): read at once, so that a worker sees a run and its helpers
    // together.
    std::atomic<std::uint64_t> run_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace panelhost
