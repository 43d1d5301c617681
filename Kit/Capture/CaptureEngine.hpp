#pragma once

#include "Kit/Foundation/Clock.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class CaptureConnection;
class DispatchQueue;

// The phone's capture hardware at work for one running session: for each camera with active
// connections it asks the camera's source for a frame once per frame duration, turns and mirrors
// it as each connection says, and hands it to the connection's data output or preview layer; for
// each microphone port it hands out a chunk of sound every 1024 samples. Frames and sound carry
// their due time on the Kit clock as their presentation time, so both streams share one timeline.
//
// Pacing runs on a queue of its own ("capture engine") with delayed tasks: in real time on the
// steady clock, and exactly when a test advances a manual clock. Nothing is delivered from a
// device the user has not allowed, from a camera another application holds, or while the session
// is interrupted (the session stops the engine then).
//
// Thread-safe: start and stop come from the session's callers; the streams live on the queue.
class CaptureEngine {
public:
    CaptureEngine();
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Starts streaming over these connections (replacing what ran before).
    void start(std::vector<std::shared_ptr<CaptureConnection>> connections);
    // Stops; once it returns, nothing more is delivered.
    void stop();

    // For tests: waits until every delivery due at the clock's current time has been made.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

private:
    struct Streams;

    std::shared_ptr<DispatchQueue> m_queue;
    std::mutex m_mutex;
    std::shared_ptr<Streams> m_streams; // guarded by m_mutex; the queue's tasks hold it too
};

}
