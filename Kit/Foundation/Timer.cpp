#include "Kit/Foundation/Timer.hpp"

namespace kit {

std::shared_ptr<Timer> Timer::scheduledTimer(Clock::Duration interval, bool repeats, Callback callback)
{
    if (repeats && interval <= Clock::Duration::zero())
        interval = std::chrono::microseconds(100);
    if (interval < Clock::Duration::zero())
        interval = Clock::Duration::zero();
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(callback)));
    timer->schedule(Clock::current()->now() + interval);
    return timer;
}

Timer::Timer(Clock::Duration interval, bool repeats, Callback callback)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_callback(std::move(callback))
{
}

Timer::~Timer() = default;

void Timer::schedule(Clock::TimePoint due)
{
    std::lock_guard lock(m_mutex);
    if (!m_valid)
        return;
    // The entry owns the timer until it runs or is cancelled by invalidate().
    m_ticket = RunLoop::main().postAt(due, [self = shared_from_this(), due] { self->fireFromRunLoop(due); });
}

void Timer::fireFromRunLoop(Clock::TimePoint due)
{
    if (!isValid())
        return;
    m_callback(*this);
    if (!m_repeats) {
        invalidate();
        return;
    }
    auto next = due + m_interval;
    auto now = Clock::current()->now();
    if (next <= now) // skip firings the loop missed, keeping the phase
        next += ((now - next) / m_interval + 1) * m_interval;
    schedule(next);
}

void Timer::fire()
{
    if (!isValid())
        return;
    m_callback(*this);
    if (!m_repeats)
        invalidate();
}

void Timer::invalidate()
{
    RunLoop::Ticket ticket;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        m_valid = false;
        ticket = m_ticket;
    }
    // Drops the run loop's reference; may be the last one, so nothing of ours is touched after.
    RunLoop::main().cancel(ticket);
}

bool Timer::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

Clock::TimePoint Timer::fireDate() const
{
    std::lock_guard lock(m_mutex);
    return m_ticket.due;
}

}
