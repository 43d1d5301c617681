/*
 * Receives chunks from a live audio source and delivers them on the engine's queue, numbered by
 * sample on the Kit clock. open() starts the source with a handler that only forwards each chunk
 * to the queue. deliver() keeps a running next sample number and trims or spaces chunks against
 * it. watch() reschedules itself every quarter second and restarts a source that has sent nothing
 * for silenceBeforeReopen. start() sets m_running so queued chunks and watches go through, and
 * stop() clears it.
 */
#include "Kit/Capture/LiveMicrophoneStream.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"

namespace kit {

namespace {

// With this poll interval, a reopen comes between 2 and 2.25 seconds into a silence.
constexpr double watchInterval = 0.25;

}

LiveMicrophoneStream::LiveMicrophoneStream(std::shared_ptr<DispatchQueue> queue, std::shared_ptr<Clock> clock, std::unique_ptr<LiveAudioSource> source, Delivery delivery)
    : m_queue(std::move(queue))
    , m_clock(std::move(clock))
    , m_source(std::move(source))
    , m_delivery(std::move(delivery))
{
}

LiveMicrophoneStream::~LiveMicrophoneStream()
{
    if (m_sourceOpen)
        m_source->stop();
}

void LiveMicrophoneStream::start()
{
    m_running = true;
    m_lastArrival = m_clock->now();
    // Only this first failure prints in every case; later failures in watch() print only when the
    // reason changes.
    if (!open())
        Console::print("Capture: " + m_source->description() + " cannot be opened: " + m_lastOpenError);
    watch();
}

void LiveMicrophoneStream::stop()
{
    m_running = false;
    if (m_sourceOpen)
        m_source->stop();
    m_sourceOpen = false;
}

bool LiveMicrophoneStream::open()
{
    std::weak_ptr<LiveMicrophoneStream> weakSelf = weak_from_this();
    auto queue = m_queue;
    // Runs on the source's thread; the weak pointer and the m_running check let chunks queued
    // after the stream is gone or stopped fall away.
    auto handler = [weakSelf, queue](LiveAudioSource::Chunk chunk) {
        queue->async([weakSelf, chunk = std::move(chunk)]() mutable {
            if (auto self = weakSelf.lock(); self && self->m_running)
                self->deliver(std::move(chunk));
        });
    };
    // Cleared so that the error reflects this try only.
    m_lastOpenError.clear();
    m_sourceOpen = m_source->start(std::move(handler), m_lastOpenError);
    return m_sourceOpen;
}

void LiveMicrophoneStream::deliver(LiveAudioSource::Chunk chunk)
{
    m_lastArrival = m_clock->now();
    if (m_silent)
        Console::print("Capture: " + m_source->description() + " is back");
    m_silent = false;
    auto first = sampleNumber(chunk.captureTime);
    // At 48 kHz the tolerance is 1920 samples; with m_nextSample at 48000, a chunk timed at 47000
    // is kept whole and renumbered 48000. A chunk timed at 45000 repeats 48000 - 45000 - 1920 =
    // 1080 samples, which are cut. A chunk timed at 50000 keeps its own number and leaves a gap.
    if (m_nextSample >= 0 && first < m_nextSample + toleratedJitterSamples) {
        auto heard = m_nextSample - first - toleratedJitterSamples;
        if (heard > 0) {
            auto drop = std::min<int64_t>(heard, int64_t(chunk.samples.size()));
            chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + drop);
        }
        first = m_nextSample;
    }
    // A chunk that was wholly heard before is dropped, and the next sample number stays where it
    // was.
    if (chunk.samples.empty())
        return;
    m_nextSample = first + int64_t(chunk.samples.size());
    m_delivery(std::move(chunk.samples), MediaTime::make(first, AudioSource::sampleRate));
}

void LiveMicrophoneStream::watch()
{
    if (!m_running)
        return;
    auto now = m_clock->now();
    if (Clock::toSeconds(now - m_lastArrival) >= silenceBeforeReopen) {
        // Resetting the arrival time spaces reopen tries 2 seconds apart instead of trying on
        // every watch.
        m_lastArrival = now;
        if (!m_silent)
            Console::print("Capture: " + m_source->description() + " is silent; reopening it");
        m_silent = true;
        if (m_sourceOpen)
            m_source->stop();
        // Compared with the reason before this try, so a repeated failure with the same reason
        // prints nothing.
        auto previousError = m_lastOpenError;
        if (!open() && m_lastOpenError != previousError)
            Console::print("Capture: " + m_source->description() + " cannot be opened: " + m_lastOpenError + "; trying again");
    }
    std::weak_ptr<LiveMicrophoneStream> weakSelf = weak_from_this();
    m_queue->asyncAfter(Clock::seconds(watchInterval), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->watch();
    });
}

// With a manual clock, the chunk's age on the monotonic clock is taken off the manual clock's
// current time; otherwise the capture time is used on the Kit clock as is.
int64_t LiveMicrophoneStream::sampleNumber(std::chrono::steady_clock::time_point captureTime) const
{
    auto time = std::chrono::time_point_cast<Clock::Duration>(captureTime);
    if (m_clock->isManual())
        time = m_clock->now() - std::chrono::duration_cast<Clock::Duration>(std::chrono::steady_clock::now() - captureTime);
    return AudioSource::samplesIn(time.time_since_epoch());
}

}
