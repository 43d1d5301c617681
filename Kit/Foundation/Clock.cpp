/*
 * Keeps one process-wide clock that can be swapped, and implements the real clock and the manual
 * clock. Clock::current() falls back to the shared steady clock when none is set, and
 * setCurrent(nullptr) restores it. ManualClock keeps its time as an atomic nanosecond count that
 * is read without a lock. advanceTo() writes that count and then calls each observer while holding
 * the observer mutex.
 */
#include "Kit/Foundation/Clock.hpp"

namespace kit {

namespace {

struct CurrentClock {
    std::mutex mutex;
    std::shared_ptr<Clock> clock; // guarded by mutex
};

CurrentClock& currentClock()
{
    // A function-local static is built on first use, and that first build is thread-safe, so
    // current() works from any thread at any time.
    static CurrentClock c;
    return c;
}

}

std::shared_ptr<Clock> Clock::steady()
{
    // One instance is shared, so every call to steady() returns the same clock object.
    static auto clock = std::make_shared<SteadyClock>();
    return clock;
}

std::shared_ptr<Clock> Clock::current()
{
    auto& c = currentClock();
    std::lock_guard lock(c.mutex);
    if (!c.clock)
        c.clock = steady();
    return c.clock;
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    auto& c = currentClock();
    std::lock_guard lock(c.mutex);
    // A null clock means the steady clock, so current() never returns null.
    c.clock = clock ? std::move(clock) : steady();
}

Clock::TimePoint SteadyClock::now() const
{
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

ManualClock::ManualClock()
    : m_nowNanoseconds(1'000'000'000'000) // 1000 s after the epoch of the steady clock
{
}

Clock::TimePoint ManualClock::now() const
{
    return TimePoint(Duration(m_nowNanoseconds.load(std::memory_order_acquire)));
}

uint64_t ManualClock::addAdvanceObserver(AdvanceObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    auto token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void ManualClock::removeAdvanceObserver(uint64_t token)
{
    std::lock_guard lock(m_observerMutex);
    m_observers.erase(token);
}

void ManualClock::advance(Duration step)
{
    if (step <= Duration::zero())
        return;
    // The target is computed before the lock is taken. advanceTo() checks it again under the lock
    // and drops it if another advance has already gone past it. Example: at the 1000 s start,
    // advance(seconds(0.5)) stores 1'000'500'000'000 ns.
    advanceTo(now() + step);
}

void ManualClock::advanceTo(TimePoint when)
{
    std::lock_guard lock(m_observerMutex);
    if (when <= now())
        return;
    // This release store pairs with the acquire load in now(), so an observer that reads the new
    // time also sees what was written before the advance.
    m_nowNanoseconds.store(when.time_since_epoch().count(), std::memory_order_release);
    for (auto& [token, observer] : m_observers)
        observer();
}

}
