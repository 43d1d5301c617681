#include "Kit/Foundation/DispatchQueue.hpp"

#include "Kit/Foundation/RunLoop.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace kit {

struct DispatchQueue::State {
    explicit State(std::shared_ptr<Clock> c)
        : clock(std::move(c))
    {
    }

    // Moves the delayed tasks that are due to the ready list. Caller holds mutex.
    void promoteDueTasks()
    {
        auto now = clock->now();
        while (!delayed.empty() && delayed.begin()->first.first <= now) {
            ready.push_back(std::move(delayed.begin()->second));
            delayed.erase(delayed.begin());
        }
    }

    bool isIdle() const { return ready.empty() && !running; }

    const std::shared_ptr<Clock> clock;
    std::mutex mutex;
    std::condition_variable wake; // new work, a clock advance or the end: the thread looks again
    std::condition_variable idle; // the queue went idle: waitUntilIdle() looks again
    // All below guarded by mutex; written by posters, the clock's observer and the queue thread.
    std::deque<Task> ready;
    std::map<std::pair<Clock::TimePoint, uint64_t>, Task> delayed;
    uint64_t nextSequence { 1 };
    bool running { false };
    bool stopping { false };
};

namespace {

// The queues whose tasks the calling thread is running, innermost last: a sync block runs on the
// caller's thread, so a thread may be "on" several queues at once.
thread_local std::vector<const void*> t_currentQueues;

struct CurrentQueueScope {
    explicit CurrentQueueScope(const void* queue) { t_currentQueues.push_back(queue); }
    ~CurrentQueueScope() { t_currentQueues.pop_back(); }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

bool isOnQueue(const void* queue)
{
    return std::find(t_currentQueues.begin(), t_currentQueues.end(), queue) != t_currentQueues.end();
}

}

void DispatchQueue::run(std::shared_ptr<State> state, std::string label)
{
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->promoteDueTasks();
        if (!state->ready.empty()) {
            Task task = std::move(state->ready.front());
            state->ready.pop_front();
            state->running = true;
            lock.unlock();
            {
                CurrentQueueScope scope(state.get());
                task();
                task = nullptr; // captures go away on the queue, outside the lock
            }
            lock.lock();
            state->running = false;
            if (state->isIdle())
                state->idle.notify_all();
            continue;
        }
        if (state->stopping)
            break;
        if (!state->delayed.empty() && !state->clock->isManual()) {
            // Real clock: sleep until the first delayed task is due. A manual clock wakes us
            // through its advance observer instead.
            auto wait = state->delayed.begin()->first.first - state->clock->now();
            state->wake.wait_for(lock, wait);
        } else {
            state->wake.wait(lock);
        }
    }
    // Delayed tasks not yet due are dropped, outside the lock.
    auto dropped = std::move(state->delayed);
    state->delayed.clear();
    lock.unlock();
    state->idle.notify_all();
}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static std::shared_ptr<DispatchQueue> queue(new DispatchQueue("main"));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label)
{
    auto state = std::make_shared<State>(Clock::current());
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(std::move(label), std::move(state)));
}

DispatchQueue::DispatchQueue(std::string label)
    : m_label(std::move(label))
{
}

DispatchQueue::DispatchQueue(std::string label, std::shared_ptr<State> state)
    : m_label(std::move(label))
    , m_state(std::move(state))
{
    // The observer runs on the advancing thread with the clock's observer lock held; it takes the
    // queue lock (lock order: clock observers, then queue) and promotes what fell due before
    // notifying, so a waitUntilIdle() right after the advance already sees those tasks as ready.
    std::weak_ptr<State> weakState = m_state;
    m_observerToken = m_state->clock->addAdvanceObserver([weakState] {
        auto s = weakState.lock();
        if (!s)
            return;
        std::lock_guard lock(s->mutex);
        s->promoteDueTasks();
        s->wake.notify_all();
    });
    m_thread = std::thread(&DispatchQueue::run, m_state, m_label);
}

DispatchQueue::~DispatchQueue()
{
    if (!m_state)
        return;
    m_state->clock->removeAdvanceObserver(m_observerToken);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->wake.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // the thread holds the state and ends after the task that destroyed us
    else
        m_thread.join();
}

bool DispatchQueue::isCurrent() const
{
    if (!m_state)
        return RunLoop::isMainThread();
    return isOnQueue(m_state.get());
}

void DispatchQueue::async(Task task)
{
    if (!m_state) {
        RunLoop::main().post(std::move(task));
        return;
    }
    std::lock_guard lock(m_state->mutex);
    m_state->ready.push_back(std::move(task));
    m_state->wake.notify_all();
}

void DispatchQueue::asyncAfter(Clock::Duration delay, Task task)
{
    if (!m_state) {
        RunLoop::main().postAfter(delay, std::move(task));
        return;
    }
    std::lock_guard lock(m_state->mutex);
    auto due = m_state->clock->now() + std::max(delay, Clock::Duration::zero());
    m_state->delayed.emplace(std::make_pair(due, m_state->nextSequence++), std::move(task));
    m_state->wake.notify_all();
}

void DispatchQueue::sync(const Task& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    if (!m_state) {
        // The main thread runs it; the caller waits. Like the platform, this deadlocks when the
        // main thread waits for the caller in turn.
        std::packaged_task<void()> job(task);
        auto done = job.get_future();
        RunLoop::main().post([&job] { job(); });
        done.get();
        return;
    }
    // The queue thread parks on a rendezvous once everything queued before has run; the task then
    // runs here, on the caller's thread, counted as on this queue.
    struct Rendezvous {
        std::mutex mutex;
        std::condition_variable changed;
        bool parked { false }; // guarded by mutex: the queue thread reached the rendezvous
        bool done { false };   // guarded by mutex: the caller finished the task
    };
    auto rendezvous = std::make_shared<Rendezvous>();
    async([rendezvous] {
        std::unique_lock lock(rendezvous->mutex);
        rendezvous->parked = true;
        rendezvous->changed.notify_all();
        rendezvous->changed.wait(lock, [&] { return rendezvous->done; });
    });
    {
        std::unique_lock lock(rendezvous->mutex);
        rendezvous->changed.wait(lock, [&] { return rendezvous->parked; });
    }
    struct Release {
        Rendezvous& r;
        ~Release()
        {
            std::lock_guard lock(r.mutex);
            r.done = true;
            r.changed.notify_all();
        }
    } release { *rendezvous };
    CurrentQueueScope scope(m_state.get());
    task();
}

bool DispatchQueue::waitUntilIdle(RealTime deadline)
{
    if (!m_state) {
        if (RunLoop::isMainThread()) {
            RunLoop::main().runUntilIdle();
            return true;
        }
        // Another thread: wait for a marker task to run on the main thread.
        auto marker = std::make_shared<std::promise<void>>();
        auto done = marker->get_future();
        RunLoop::main().post([marker] { marker->set_value(); });
        return done.wait_until(deadline) == std::future_status::ready;
    }
    std::unique_lock lock(m_state->mutex);
    return m_state->idle.wait_until(lock, deadline, [&] {
        m_state->promoteDueTasks();
        if (!m_state->ready.empty())
            m_state->wake.notify_all();
        return m_state->isIdle();
    });
}

}
