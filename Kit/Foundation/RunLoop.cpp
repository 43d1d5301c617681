/*
 * Pending tasks sit in a map keyed by Ticket, so the earliest due time comes first and equal times
 * keep posting order by sequence number. Posting inserts under the mutex and wakes a waiting
 * runFor(). Running pops one due task at a time and calls it outside the lock, so tasks may post
 * or cancel. runFor() sleeps on the real clock, while advance() steps a ManualClock from one due
 * time to the next.
 */
#include "Kit/Foundation/RunLoop.hpp"

#include <algorithm>
#include <optional>

namespace kit {

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop()
    : m_thread(std::this_thread::get_id())
{
}

RunLoop::Ticket RunLoop::post(Task task)
{
    return postAt(Clock::current()->now(), std::move(task));
}

RunLoop::Ticket RunLoop::postAfter(Clock::Duration delay, Task task)
{
    // A negative delay is clamped, so the task is due now and runs after the tasks already due.
    if (delay < Clock::Duration::zero())
        delay = Clock::Duration::zero();
    return postAt(Clock::current()->now() + delay, std::move(task));
}

RunLoop::Ticket RunLoop::postAt(Clock::TimePoint due, Task task)
{
    Ticket ticket;
    {
        std::lock_guard lock(m_mutex);
        // The sequence breaks ties: two tasks posted for the same time run in posting order.
        ticket = Ticket { due, m_nextSequence++ };
        m_tasks.emplace(ticket, std::move(task));
    }
    m_wake.notify_all();
    return ticket;
}

bool RunLoop::cancel(const Ticket& ticket)
{
    Task dropped; // destroyed outside the lock: its captures may post or cancel in turn
    std::lock_guard lock(m_mutex);
    auto it = m_tasks.find(ticket);
    if (it == m_tasks.end())
        return false;
    dropped = std::move(it->second);
    m_tasks.erase(it);
    return true;
}

bool RunLoop::runOneDueTask(Clock::TimePoint now)
{
    Task task;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_tasks.begin();
        // The map's first entry is the smallest ticket, the earliest due. If it is not due yet,
        // nothing after it is either.
        if (it == m_tasks.end() || it->first.due > now)
            return false;
        task = std::move(it->second);
        m_tasks.erase(it);
    }
    task();
    return true;
}

size_t RunLoop::runUntilIdle()
{
    adoptCurrentThread();
    size_t count = 0;
    // The clock is read again after each task: a task may not move a manual clock, but the real one moves.
    while (runOneDueTask(Clock::current()->now()))
        ++count;
    return count;
}

void RunLoop::runFor(Clock::Duration duration)
{
    auto clock = Clock::current();
    // Waiting on a manual clock would never end, so its time is stepped instead.
    if (clock->isManual()) {
        advance(duration);
        return;
    }
    adoptCurrentThread();
    auto end = clock->now() + duration;
    for (;;) {
        runUntilIdle();
        auto now = clock->now();
        if (now >= end)
            return;
        std::unique_lock lock(m_mutex);
        auto wakeAt = end;
        // Sleep until the end or until the earliest task, whichever comes first; a post() wakes
        // the wait early.
        if (!m_tasks.empty() && m_tasks.begin()->first.due < wakeAt)
            wakeAt = m_tasks.begin()->first.due;
        // A task that fell due since runUntilIdle() returned is run without waiting.
        if (wakeAt <= now)
            continue;
        m_wake.wait_for(lock, wakeAt - now);
    }
}

void RunLoop::advance(Clock::Duration duration)
{
    auto clock = Clock::current();
    if (!clock->isManual()) {
        runFor(duration);
        return;
    }
    auto& manual = static_cast<ManualClock&>(*clock);
    adoptCurrentThread();
    // A negative duration steps no time but still runs what is already due.
    auto end = manual.now() + std::max(duration, Clock::Duration::zero());
    for (;;) {
        runUntilIdle();
        auto next = nextDueTime();
        // Stepping to each due time in turn means a task at 5 ms that posts one for 10 ms sees
        // both run when advancing 20 ms.
        if (!next || *next > end)
            break;
        manual.advanceTo(*next);
    }
    // The clock ends exactly at the end, even when no task was due.
    manual.advanceTo(end);
    runUntilIdle();
}

std::optional<Clock::TimePoint> RunLoop::nextDueTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty())
        return std::nullopt;
    return m_tasks.begin()->first.due;
}

size_t RunLoop::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void RunLoop::reset()
{
    std::map<Ticket, Task> dropped; // destroyed outside the lock
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_tasks);
    }
    // Resetting also takes the calling thread as the main thread.
    adoptCurrentThread();
}

}
