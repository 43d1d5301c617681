#pragma once

#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/RunLoop.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace kit {

// A one-shot or repeating timer on the main run loop. While scheduled, the run loop keeps the timer
// alive; it lets go when the timer is invalidated (a one-shot timer invalidates itself after firing),
// so callers may hold it weakly. A repeating timer keeps its phase: the next firing is due one
// interval after the previous due time, whenever the previous one actually ran; firings missed
// entirely (the loop was busy) are skipped. Fires on the main thread; invalidate() and isValid()
// may be called from any thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Schedules a timer that first fires `interval` from now. A repeating interval of zero or less
    // becomes 0.1 ms, as on the platform.
    static std::shared_ptr<Timer> scheduledTimer(Clock::Duration interval, bool repeats, Callback callback);

    // The same, holding `target` weakly: each firing calls `action` with the target, either a member
    // function (`&T::tick`, taking a Timer& or nothing) or a closure taking (T&, Timer&) or (T&). Once
    // the target is gone the next firing invalidates the timer instead.
    template<typename T, typename Action>
    static std::shared_ptr<Timer> scheduledTimer(Clock::Duration interval, bool repeats, std::weak_ptr<T> target, Action action)
    {
        return scheduledTimer(interval, repeats, [target = std::move(target), action = std::move(action)](Timer& timer) {
            auto strong = target.lock();
            if (!strong) {
                timer.invalidate();
                return;
            }
            if constexpr (std::is_invocable_v<Action&, T&, Timer&>)
                std::invoke(action, *strong, timer);
            else
                std::invoke(action, *strong);
        });
    }

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Fires now, outside the schedule: a one-shot timer is then invalidated, a repeating one keeps
    // its schedule. Does nothing on an invalid timer. Main thread.
    void fire();
    void invalidate();
    bool isValid() const;
    Clock::Duration interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // When the timer fires next; meaningless once invalid.
    Clock::TimePoint fireDate() const;

private:
    Timer(Clock::Duration interval, bool repeats, Callback callback);
    void schedule(Clock::TimePoint due);
    void fireFromRunLoop(Clock::TimePoint due);

    const Clock::Duration m_interval;
    const bool m_repeats;
    const Callback m_callback; // called on the main thread only

    mutable std::mutex m_mutex;
    bool m_valid { true };     // guarded by m_mutex; cleared from any thread
    RunLoop::Ticket m_ticket;  // guarded by m_mutex; the run-loop entry that holds us while scheduled
};

}
