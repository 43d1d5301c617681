/*
 * Collects a live video source's frames on that source's thread and lets the test thread block
 * until a wanted frame or a frame count arrives. handler() logs an Arrival for each frame, keeps
 * only the newest frame, bumps a counter and wakes all waiters. Every wait and read shares one
 * mutex and condition variable.
 */
#include "Tests/LiveCapture/FrameCollector.hpp"

namespace kit::testing {

LiveVideoSource::FrameHandler FrameCollector::handler()
{
    return [this](Frame frame) {
        auto received = Clock::now();
        std::lock_guard lock(m_mutex);
        m_arrivals.push_back({ frame.captureTime, received, frame.lostBefore });
        m_newest = std::move(frame);
        ++m_count;
        m_arrived.notify_all();
    };
}

std::optional<FrameCollector::Frame> FrameCollector::waitForFrame(const std::function<bool(const Frame&)>& wanted, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    // The count at entry is the baseline, so a frame that came before the call is never offered to
    // `wanted`.
    for (uint64_t seen = m_count;;) {
        if (!m_arrived.wait_until(lock, deadline, [&] { return m_count != seen; }))
            return std::nullopt;
        seen = m_count;
        // Only the newest frame is tested on each wake-up, so a frame overtaken before the waiter
        // runs is never shown to `wanted`.
        if (wanted(*m_newest))
            return m_newest;
    }
}

bool FrameCollector::waitForCount(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return m_count >= count; });
}

std::vector<FrameCollector::Arrival> FrameCollector::arrivals() const
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

}
