/*
 * Collects audio chunks from a LiveAudioSource handler, together with their arrival times, under
 * one mutex. A test can then block until a condition on the arrivals holds or a timeout passes.
 */
#include "Tests/LiveCapture/ChunkCollector.hpp"

namespace kit::testing {

LiveAudioSource::ChunkHandler ChunkCollector::handler()
{
    return [this](LiveAudioSource::Chunk chunk) {
        // The time is stamped before locking, so waiting for the lock does not delay it.
        auto received = Clock::now();
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back({ std::move(chunk), received });
        m_arrived.notify_all();
    };
}

bool ChunkCollector::waitUntil(const std::function<bool(const std::vector<Arrival>&)>& enough, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return enough(m_arrivals); });
}

std::vector<ChunkCollector::Arrival> ChunkCollector::arrivals() const
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

}
