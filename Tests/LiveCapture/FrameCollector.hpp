#pragma once

#include "Kit/Capture/LiveVideoSource.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace kit::testing {

// Receives a live camera's frames on its thread and lets the test wait for one it wants. Keeps
// only the newest frame, so the source never runs out of buffers because of the test.
//
// Thread contract: handler() runs on the source's thread; the rest on the test's.
class FrameCollector {
public:
    using Frame = LiveVideoSource::Frame;
    using Clock = std::chrono::steady_clock;

    LiveVideoSource::FrameHandler handler();

    // The first frame, from now on, that `wanted` accepts; nothing after `timeout`.
    std::optional<Frame> waitForFrame(const std::function<bool(const Frame&)>& wanted, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until `count` frames have come in all; false after `timeout`.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    struct Arrival {
        Clock::time_point captureTime;
        Clock::time_point receivedTime;
        int lostBefore;
    };
    std::vector<Arrival> arrivals() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    // Guarded by m_mutex; written by the source's thread, read by the test.
    std::optional<Frame> m_newest;
    uint64_t m_count { 0 };
    std::vector<Arrival> m_arrivals;
};

}
