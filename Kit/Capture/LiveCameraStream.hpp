#pragma once

#include "Kit/Capture/LiveVideoSource.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Media/MediaTime.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace kit {

class DispatchQueue;
class PixelBuffer;

// One live camera at work: hands the frames its source pushes, on the source's own thread, over
// to the capture engine's queue with their capture time on the Kit clock, and keeps the picture
// going when the device does not.
//
// A camera silent for half a second (unplugged, stopped, the display gone) is stood in for by its
// last picture, dimmed, at the frame rate, so the movie goes on with the other camera and the
// sound, and the window shows which camera is gone. Silent for two seconds, it is closed and
// opened again, every second until it answers; a webcam is found again by its identity. Each of
// these turns is one console line. Frames the device or the handover lost are reported dropped.
//
// Threads: start, stop and every delivery run on the engine's queue; the source's thread only
// queues frames there (at most two waiting; more are dropped and reported). The source itself is
// started and stopped on a queue of its own ("live camera device"), so a device that hangs while
// opening never holds up the other camera or the sound.
class LiveCameraStream : public std::enable_shared_from_this<LiveCameraStream> {
public:
    struct Delivery {
        // The frame, turned and handed to the connections by the engine.
        std::function<void(std::shared_ptr<PixelBuffer>, MediaTime)> frame;
        // A frame that was due and never came.
        std::function<void(MediaTime)> dropped;
        // Whether frames may be delivered now (permission, the camera not taken), and the
        // source configured for the active format.
        std::function<bool()> ready;
        // The camera's zoom factor now.
        std::function<double()> zoomFactor;
    };

    static constexpr double silenceBeforeStandIn = 0.5;
    static constexpr double silenceBeforeReopen = 2.0;
    static constexpr double reopenInterval = 1.0;

    LiveCameraStream(std::shared_ptr<DispatchQueue> queue, std::shared_ptr<Clock> clock, std::unique_ptr<LiveVideoSource> source, Delivery delivery);
    ~LiveCameraStream();

    LiveVideoSource& source() { return *m_source; }
    // On the engine's queue.
    void start(double frameRate);
    void stop();

private:
    enum class State { live, standingIn, closed };

    void open();
    void opened(bool started, const std::string& error);
    void receive(LiveVideoSource::Frame frame);
    void deliver(LiveVideoSource::Frame frame);
    void watch();
    void standIn(Clock::TimePoint now);
    void reopen(Clock::TimePoint now);
    Clock::TimePoint kitTime(std::chrono::steady_clock::time_point captureTime) const;
    Clock::Duration frameStep() const;

    std::shared_ptr<DispatchQueue> m_queue;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<LiveVideoSource> m_source;
    Delivery m_delivery;
    std::atomic<int> m_waiting { 0 }; // frames queued by the source's thread, not yet delivered
    // The source is started and stopped here, so a device that hangs holds only this queue.
    std::shared_ptr<DispatchQueue> m_deviceQueue;
    bool m_deviceStarted { false }; // on the device queue only

    // On the engine's queue only.
    double m_frameRate { 30 };
    bool m_running { false };
    bool m_sourceOpen { false };
    bool m_opening { false }; // a start is under way on the device queue
    State m_state { State::live };
    Clock::TimePoint m_lastArrival;  // when the last real frame reached the queue
    Clock::TimePoint m_lastTime;     // the last presentation time handed out
    Clock::TimePoint m_lastReopen;
    bool m_hasDelivered { false };
    std::shared_ptr<PixelBuffer> m_lastPicture;
    std::shared_ptr<PixelBuffer> m_dimmedPicture;
    std::string m_lastOpenError;
};

}
