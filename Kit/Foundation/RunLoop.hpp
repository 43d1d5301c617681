#pragma once

#include "Kit/Foundation/Clock.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace kit {

// The main thread's loop: tasks and timers ordered by their due time on Clock::current(), ties in
// posting order. The main thread is whichever thread runs the loop (the thread that first asked for
// it until one runs it). Posting and cancelling are thread-safe; running belongs to the main thread.
// Tests install a ManualClock and step it with advance(); the app runs runFor() on the real clock.
class RunLoop {
public:
    using Task = std::function<void()>;

    // Identifies a scheduled task so that it can be cancelled (timers use it).
    struct Ticket {
        Clock::TimePoint due;
        uint64_t sequence { 0 };
        friend auto operator<=>(const Ticket&, const Ticket&) = default;
    };

    static RunLoop& main();
    // True on the thread that runs the main run loop.
    static bool isMainThread() { return main().isRunLoopThread(); }

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs the task as soon as the loop runs, after everything already due.
    Ticket post(Task task);
    Ticket postAfter(Clock::Duration delay, Task task);
    Ticket postAt(Clock::TimePoint due, Task task);
    // Drops a task that has not run yet; false if it ran or was dropped already.
    bool cancel(const Ticket& ticket);

    // Runs every task due now, including those that they post for now; returns how many ran.
    size_t runUntilIdle();
    // Runs for the given time: on the real clock it waits and runs what falls due; on a manual
    // clock it is advance().
    void runFor(Clock::Duration duration);
    // Manual clock: steps the clock to each due time in order up to now + duration, running what
    // falls due at each step, then to the end. On the real clock it is runFor().
    void advance(Clock::Duration duration);

    // Due time of the earliest pending task, if any.
    std::optional<Clock::TimePoint> nextDueTime() const;
    size_t pendingCount() const;
    // For tests: drops everything pending (timers included, which lets them go).
    void reset();

    bool isRunLoopThread() const { return std::this_thread::get_id() == m_thread.load(std::memory_order_acquire); }

private:
    RunLoop();
    bool runOneDueTask(Clock::TimePoint now);
    void adoptCurrentThread() { m_thread.store(std::this_thread::get_id(), std::memory_order_release); }

    // Written by whichever thread runs the loop, read by isRunLoopThread() on any thread.
    std::atomic<std::thread::id> m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;        // a task was posted: runFor() on the real clock looks again
    std::map<Ticket, Task> m_tasks;        // guarded by m_mutex; posted from any thread, run on the main thread
    uint64_t m_nextSequence { 1 };         // guarded by m_mutex
};

}
