#pragma once

#include "Kit/Foundation/Clock.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kit {

// A serial queue like the phone platform's. main() runs its tasks on the main run loop; create()
// makes a named queue with a thread of its own. Every member is thread-safe.
//
// - async: runs the task after everything already queued.
// - sync: runs the task on the calling thread while the queue is held, after everything queued
//   before it; inline when the caller is already on this queue (never a deadlock on oneself).
// - asyncAfter: the task becomes ready once the queue's clock (Clock::current() when the queue was
//   made) reaches now + delay. On a manual clock that is when a test advances it.
// Destroying a serial queue runs the tasks that are ready, drops delayed ones not yet due and joins
// the thread; a queue destroyed from its own thread lets its thread finish on its own instead.
class DispatchQueue {
public:
    using Task = std::function<void()>;
    using RealTime = std::chrono::steady_clock::time_point;

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> create(std::string label);

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void async(Task task);
    void sync(const Task& task);
    void asyncAfter(Clock::Duration delay, Task task);

    const std::string& label() const { return m_label; }
    bool isMain() const { return !m_state; }
    // True while the calling thread runs a task of this queue (sync blocks included).
    bool isCurrent() const;

    // For tests: waits (in real time) until nothing is ready or running; delayed tasks not yet due
    // do not count. The main queue runs the main run loop instead when called on the main thread.
    // Returns false when the deadline passed first.
    bool waitUntilIdle(RealTime deadline);
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return waitUntilIdle(std::chrono::steady_clock::now() + timeout);
    }

private:
    struct State;
    static void run(std::shared_ptr<State> state, std::string label);

    explicit DispatchQueue(std::string label); // the main queue
    DispatchQueue(std::string label, std::shared_ptr<State> state);

    std::string m_label;
    // Shared with the queue's thread, which keeps it alive until it has finished, so the queue
    // object itself may go away on its own thread. Empty for the main queue.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    uint64_t m_observerToken { 0 };
};

}
