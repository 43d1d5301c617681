#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace kit {

// Where all waiting in Kit is measured. The application runs on the real steady clock; tests run
// on a ManualClock that only moves when the test advances it, so timers, queues and camera frames
// happen in a fixed order. Thread-safe.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
    using AdvanceObserver = std::function<void()>;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    virtual bool isManual() const = 0;

    // A manual clock calls its observers after each advance, so a thread waiting for a deadline
    // can look at the time again. The real clock never calls them: waiters use timed waits there.
    virtual uint64_t addAdvanceObserver(AdvanceObserver observer) = 0;
    virtual void removeAdvanceObserver(uint64_t token) = 0;

    // The clock that newly made run loops, queues and sources use. The real clock by default.
    static std::shared_ptr<Clock> current();
    static void setCurrent(std::shared_ptr<Clock> clock);
    static std::shared_ptr<Clock> steady();

    static constexpr Duration seconds(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); }
    static constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }
};

// The process's steady clock.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    bool isManual() const override { return false; }
    uint64_t addAdvanceObserver(AdvanceObserver) override { return 0; }
    void removeAdvanceObserver(uint64_t) override { }
};

// A clock that stands still until advanced. Starts at an arbitrary fixed point (not zero, so
// that code relying on a non-zero time is exercised too).
class ManualClock final : public Clock {
public:
    ManualClock();

    TimePoint now() const override;
    bool isManual() const override { return true; }
    uint64_t addAdvanceObserver(AdvanceObserver observer) override;
    void removeAdvanceObserver(uint64_t token) override;

    // Moves time forward (a negative or zero step does nothing) and tells the observers.
    void advance(Duration step);
    void advanceTo(TimePoint when);

private:
    std::atomic<int64_t> m_nowNanoseconds;
    // Observers are called with m_observerMutex held, so removal waits for a running call.
    // Lock order: m_observerMutex, then whatever an observer takes.
    std::recursive_mutex m_observerMutex;
    std::map<uint64_t, AdvanceObserver> m_observers; // guarded by m_observerMutex
    uint64_t m_nextToken { 1 };                      // guarded by m_observerMutex
};

}
