#include "Kit/Capture/LiveCameraStream.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferReadLock.hpp"

#include <cstring>

namespace kit {

namespace {

// Frames the source's thread may have waiting on the engine's queue; a busier queue loses the
// newest, as a camera whose consumer is late does.
constexpr int maximumWaitingFrames = 2;
// A stood-in picture keeps this much of its light: dark enough to tell, light enough to see.
constexpr int dimmedLightPercent = 40;

MediaTime mediaTime(Clock::TimePoint time)
{
    return MediaTime::make(time.time_since_epoch().count(), 1'000'000'000);
}

std::shared_ptr<PixelBuffer> dimmedCopy(PixelBuffer& picture)
{
    auto copy = PixelBuffer::create(picture.pixelFormatType(), picture.width(), picture.height());
    if (!copy)
        return nullptr;
    PixelBufferReadLock readLock(picture);
    copy->lockBaseAddress();
    for (int y = 0; y < picture.height(); ++y) {
        auto* from = picture.baseAddress() + size_t(y) * picture.bytesPerRow();
        auto* to = copy->baseAddress() + size_t(y) * copy->bytesPerRow();
        for (int x = 0; x < picture.width() * 4; x += 4) {
            to[x] = uint8_t(from[x] * dimmedLightPercent / 100);
            to[x + 1] = uint8_t(from[x + 1] * dimmedLightPercent / 100);
            to[x + 2] = uint8_t(from[x + 2] * dimmedLightPercent / 100);
            to[x + 3] = from[x + 3];
        }
    }
    copy->unlockBaseAddress();
    return copy;
}

}

LiveCameraStream::LiveCameraStream(std::shared_ptr<DispatchQueue> queue, std::shared_ptr<Clock> clock, std::unique_ptr<LiveVideoSource> source, Delivery delivery)
    : m_queue(std::move(queue))
    , m_clock(std::move(clock))
    , m_source(std::move(source))
    , m_delivery(std::move(delivery))
    , m_deviceQueue(DispatchQueue::create("live camera device"))
{
}

// No task is left that could use the source: each holds the stream while it runs.
LiveCameraStream::~LiveCameraStream()
{
    if (m_sourceOpen)
        m_source->stop();
}

void LiveCameraStream::start(double frameRate)
{
    m_frameRate = frameRate > 0 ? frameRate : 30;
    m_running = true;
    m_state = State::live;
    m_lastArrival = m_clock->now();
    m_lastReopen = m_lastArrival;
    open();
    watch();
}

// A device that hangs (a frozen display, a webcam stuck on its bus) holds only its own queue; the
// stop waits for it, because the device must be let go before the session says it stopped.
void LiveCameraStream::stop()
{
    m_running = false;
    if (m_sourceOpen || m_opening) {
        auto self = shared_from_this();
        m_deviceQueue->sync([self] {
            if (self->m_deviceStarted)
                self->m_source->stop();
            self->m_deviceStarted = false;
        });
    }
    m_sourceOpen = false;
    m_lastPicture = nullptr;
    m_dimmedPicture = nullptr;
}

// Opening a device may take long or hang, so it happens on the device's own queue while the
// engine's goes on (standing in for the camera meanwhile); the answer comes back to opened().
void LiveCameraStream::open()
{
    if (!m_delivery.ready()) {
        opened(false, "the camera cannot be used now");
        return;
    }
    m_opening = true;
    std::weak_ptr<LiveCameraStream> weakSelf = weak_from_this();
    auto handler = [weakSelf](LiveVideoSource::Frame frame) {
        if (auto self = weakSelf.lock())
            self->receive(std::move(frame));
    };
    m_deviceQueue->async([self = shared_from_this(), handler = std::move(handler), frameRate = m_frameRate]() mutable {
        std::string error;
        bool started = self->m_source->start(frameRate, std::move(handler), error);
        self->m_deviceStarted = started;
        self->m_queue->async([self, started, error] { self->opened(started, error); });
    });
}

void LiveCameraStream::opened(bool started, const std::string& error)
{
    m_opening = false;
    if (!m_running) {
        if (started)
            m_deviceQueue->async([self = shared_from_this()] {
                if (self->m_deviceStarted)
                    self->m_source->stop();
                self->m_deviceStarted = false;
            });
        return;
    }
    m_sourceOpen = started;
    if (started) {
        if (m_state == State::closed)
            m_state = State::standingIn;
        return;
    }
    // One line for an outage, not one per try; a new reason is a new line.
    if (m_state == State::closed && error == m_lastOpenError)
        return;
    bool firstOpen = !m_hasDelivered && m_state == State::live;
    Console::print("Capture: " + m_source->description() + " cannot be opened: " + error + (firstOpen ? "" : "; trying again every second"));
    m_lastOpenError = error;
    m_state = State::closed;
}

// On the source's thread: only the handover happens here.
void LiveCameraStream::receive(LiveVideoSource::Frame frame)
{
    std::weak_ptr<LiveCameraStream> weakSelf = weak_from_this();
    if (m_waiting.fetch_add(1) >= maximumWaitingFrames) {
        m_waiting.fetch_sub(1);
        auto time = kitTime(frame.captureTime);
        m_queue->async([weakSelf, time] {
            if (auto self = weakSelf.lock(); self && self->m_running)
                self->m_delivery.dropped(mediaTime(time));
        });
        return;
    }
    m_queue->async([weakSelf, frame = std::move(frame)]() mutable {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_waiting.fetch_sub(1);
        if (self->m_running)
            self->deliver(std::move(frame));
    });
}

void LiveCameraStream::deliver(LiveVideoSource::Frame frame)
{
    auto now = m_clock->now();
    auto time = std::min(kitTime(frame.captureTime), now);
    // One timeline that only moves forward, whatever the device's timestamps do.
    if (m_hasDelivered && time <= m_lastTime)
        time = m_lastTime + std::chrono::microseconds(1);
    for (int lost = frame.lostBefore; lost > 0; --lost)
        m_delivery.dropped(mediaTime(time - lost * frameStep()));
    if (m_state != State::live)
        Console::print("Capture: " + m_source->description() + " is back");
    m_state = State::live;
    m_dimmedPicture = nullptr;
    m_lastArrival = now;
    if (!frame.buffer || !m_delivery.ready())
        return;
    m_lastPicture = frame.buffer;
    m_lastTime = time;
    m_hasDelivered = true;
    m_delivery.frame(std::move(frame.buffer), mediaTime(time));
}

// Runs once a frame's time on the engine's queue for as long as the stream runs.
void LiveCameraStream::watch()
{
    if (!m_running)
        return;
    if (m_delivery.zoomFactor)
        m_source->setZoomFactor(m_delivery.zoomFactor());
    auto now = m_clock->now();
    auto silence = Clock::toSeconds(now - m_lastArrival);
    if (silence >= silenceBeforeStandIn && m_hasDelivered)
        standIn(now);
    if (silence >= silenceBeforeReopen && Clock::toSeconds(now - m_lastReopen) >= (m_state == State::closed ? reopenInterval : silenceBeforeReopen))
        reopen(now);
    std::weak_ptr<LiveCameraStream> weakSelf = weak_from_this();
    m_queue->asyncAfter(frameStep(), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->watch();
    });
}

// The last picture, dimmed, at the frame rate: the recording goes on and the gap shows.
void LiveCameraStream::standIn(Clock::TimePoint now)
{
    if (m_state == State::live) {
        Console::print("Capture: " + m_source->description() + " stopped delivering; showing its last picture dimmed");
        m_state = State::standingIn;
    }
    if (!m_dimmedPicture && m_lastPicture)
        m_dimmedPicture = dimmedCopy(*m_lastPicture);
    m_lastPicture = nullptr; // the source's buffer goes back to it
    if (!m_dimmedPicture || !m_delivery.ready())
        return;
    // The frames of the silence before are not made up all at once (a data output would drop
    // them as late): the movie holds the last picture over that gap, as a player holds any.
    auto behind = (now - m_lastTime) / frameStep();
    if (behind > 1)
        m_lastTime += (behind - 1) * frameStep();
    while (m_lastTime + frameStep() <= now) {
        m_lastTime += frameStep();
        m_delivery.frame(m_dimmedPicture, mediaTime(m_lastTime));
    }
}

// A device silent for long is closed and opened again; one that cannot be opened is tried again
// every second. A try still under way is waited for, not doubled.
void LiveCameraStream::reopen(Clock::TimePoint now)
{
    if (m_opening)
        return;
    m_lastReopen = now;
    if (m_sourceOpen) {
        Console::print("Capture: " + m_source->description() + " is silent; reopening it");
        m_deviceQueue->async([self = shared_from_this()] {
            if (self->m_deviceStarted)
                self->m_source->stop();
            self->m_deviceStarted = false;
        });
        m_sourceOpen = false;
    }
    open();
}

Clock::TimePoint LiveCameraStream::kitTime(std::chrono::steady_clock::time_point captureTime) const
{
    auto capture = std::chrono::time_point_cast<Clock::Duration>(captureTime);
    if (!m_clock->isManual())
        return capture;
    auto age = std::chrono::steady_clock::now() - captureTime;
    return m_clock->now() - std::chrono::duration_cast<Clock::Duration>(age);
}

Clock::Duration LiveCameraStream::frameStep() const
{
    return Clock::seconds(1 / m_frameRate);
}

}
