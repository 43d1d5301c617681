#pragma once

#include "Kit/Capture/LiveAudioSource.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Media/MediaTime.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class DispatchQueue;

// One live microphone at work: hands the chunks its source pushes over to the capture engine's
// queue, timed on the Kit clock in samples, so sound and picture share one timeline.
//
// Sound stays continuous: a chunk that follows the previous one within the jitter of a sound
// server's timing takes the next sample number; one that comes later (samples the server lost)
// starts where its capture time says, leaving the gap; one whose samples were already heard (the
// device's clock runs fast against the monotonic one) loses the overlap. A microphone silent for
// two seconds is closed and opened again, with one console line each time.
//
// Threads: start, stop and every delivery run on the engine's queue.
class LiveMicrophoneStream : public std::enable_shared_from_this<LiveMicrophoneStream> {
public:
    using Delivery = std::function<void(std::vector<int16_t> samples, MediaTime firstSampleTime)>;

    static constexpr double silenceBeforeReopen = 2.0;
    // How far a chunk's capture time may stray from the continuous timeline before it counts.
    static constexpr int toleratedJitterSamples = AudioSource::sampleRate * 40 / 1000;

    LiveMicrophoneStream(std::shared_ptr<DispatchQueue> queue, std::shared_ptr<Clock> clock, std::unique_ptr<LiveAudioSource> source, Delivery delivery);
    ~LiveMicrophoneStream();

    void start();
    void stop();

private:
    bool open();
    void deliver(LiveAudioSource::Chunk chunk);
    void watch();
    int64_t sampleNumber(std::chrono::steady_clock::time_point captureTime) const;

    std::shared_ptr<DispatchQueue> m_queue;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<LiveAudioSource> m_source;
    Delivery m_delivery;

    // On the engine's queue only.
    bool m_running { false };
    bool m_sourceOpen { false };
    bool m_silent { false };
    Clock::TimePoint m_lastArrival;
    int64_t m_nextSample { -1 }; // the sample number that continues the sound, once it started
    std::string m_lastOpenError;
};

}
