#pragma once

#include "Kit/Capture/LiveAudioSource.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace kit::testing {

// Receives a live microphone's chunks on its thread, each with the moment it came, and lets the
// test wait until it has what it wants.
//
// Thread contract: handler() runs on the source's thread; the rest on the test's.
class ChunkCollector {
public:
    using Clock = std::chrono::steady_clock;
    struct Arrival {
        LiveAudioSource::Chunk chunk;
        Clock::time_point receivedTime;
    };

    LiveAudioSource::ChunkHandler handler();

    // Waits until `enough` holds for what came so far; false after `timeout`.
    bool waitUntil(const std::function<bool(const std::vector<Arrival>&)>& enough, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<Arrival> arrivals() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Arrival> m_arrivals; // guarded by m_mutex; written by the source's thread, read by the test
};

}
