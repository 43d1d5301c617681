#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// The threads that stand in for a GPU's cores. parallelFor() spreads numbered jobs over the
// workers and the calling thread, so a pool of one worker runs everything on the caller.
// Thread-safe: concurrent parallelFor() calls take turns.
class ComputeWorkerPool {
public:
    explicit ComputeWorkerPool(size_t workerCount);
    ~ComputeWorkerPool();
    ComputeWorkerPool(const ComputeWorkerPool&) = delete;
    ComputeWorkerPool& operator=(const ComputeWorkerPool&) = delete;

    size_t workerCount() const { return m_threads.size() + 1; }

    // Runs job(0) … job(count - 1), each once, and returns when all have run.
    void parallelFor(size_t count, const std::function<void(size_t)>& job);

private:
    void workerLoop();
    void runJobs();

    std::mutex m_turn; // one parallelFor at a time

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    // All guarded by m_mutex; written by parallelFor (the caller) and the workers.
    const std::function<void(size_t)>* m_job { nullptr };
    size_t m_count { 0 };
    size_t m_next { 0 };
    size_t m_running { 0 };
    size_t m_generation { 0 };
    bool m_stopping { false };

    std::vector<std::thread> m_threads;
};

}
