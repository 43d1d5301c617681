/*
 * Runs numbered jobs on persistent threads plus the caller. parallelFor publishes the job, its
 * count and a new generation under m_mutex, then wakes the workers. Every thread claims indices
 * from m_next until none is left. The caller waits until all indices are claimed and none is still
 * running, then clears the pointer to its own function object.
 */
#include "Kit/Compute/ComputeWorkerPool.hpp"

#include <pthread.h>
#include <string>

namespace kit {

ComputeWorkerPool::ComputeWorkerPool(size_t workerCount)
{
    // Starting at 1 leaves a slot for the caller, so a count of 3 starts two threads, named
    // "compute 1" and "compute 2".
    for (size_t i = 1; i < workerCount; ++i) {
        m_threads.emplace_back([this] { workerLoop(); });
        std::string name = "compute " + std::to_string(i);
        pthread_setname_np(m_threads.back().native_handle(), name.c_str());
    }
}

ComputeWorkerPool::~ComputeWorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void ComputeWorkerPool::parallelFor(size_t count, const std::function<void(size_t)>& job)
{
    std::lock_guard turn(m_turn);
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_next = 0;
        // The generation change is what wakes a worker, so a worker that missed the notification
        // still sees new work.
        ++m_generation;
    }
    m_wake.notify_all();
    runJobs();
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_next >= m_count && m_running == 0; });
    m_job = nullptr;
}

// Takes jobs until none is left. Called by workers and by the thread in parallelFor.
void ComputeWorkerPool::runJobs()
{
    std::unique_lock lock(m_mutex);
    while (m_job && m_next < m_count) {
        size_t index = m_next++;
        auto* job = m_job;
        ++m_running;
        lock.unlock();
        (*job)(index);
        lock.lock();
        --m_running;
    }
    if (m_running == 0)
        m_finished.notify_all();
}

void ComputeWorkerPool::workerLoop()
{
    size_t seenGeneration = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seenGeneration; });
            if (m_stopping)
                return;
            seenGeneration = m_generation;
        }
        runJobs();
    }
}

}
