/*
 * Holds the newest camera frame for the preview and turns it only when it is read. enqueueFrame
 * stores the sensor's frame with its pending transform and bumps a generation counter under
 * m_mutex. currentFrame applies the transform outside that lock, under a separate orienter lock,
 * and keeps the result only if no newer frame arrived meanwhile. The session and connection are
 * held weakly.
 */
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"

#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/FrameOrienter.hpp"

namespace kit {

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer()
    : m_orienter(std::make_unique<FrameOrienter>())
{
}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer() = default;

std::shared_ptr<CaptureMultiCamSession> CaptureVideoPreviewLayer::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session.lock();
}

void CaptureVideoPreviewLayer::setSessionWithNoConnection(const std::shared_ptr<CaptureMultiCamSession>& session)
{
    std::lock_guard lock(m_mutex);
    m_session = session;
}

std::shared_ptr<CaptureConnection> CaptureVideoPreviewLayer::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection.lock();
}

std::shared_ptr<PixelBuffer> CaptureVideoPreviewLayer::currentFrame() const
{
    std::shared_ptr<PixelBuffer> frame;
    FrameTransform transform;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // An identity transform, or no frame at all, needs no turning, so the stored pointer is
        // returned as it is, null included.
        if (m_pendingTransform.isIdentity() || !m_currentFrame)
            return m_currentFrame;
        // Copies are taken under the lock so that the turning can run without it; the generation
        // records which frame they belong to.
        frame = m_currentFrame, transform = m_pendingTransform, generation = m_frameGeneration;
    }
    std::shared_ptr<PixelBuffer> turned;
    {
        std::lock_guard turning(m_orienterMutex);
        turned = m_orienter->apply(*frame, transform);
    }
    if (!turned)
        return nullptr; // out of buffers: the orienter said so
    std::lock_guard lock(m_mutex);
    // Kept for the next reader unless a newer frame came meanwhile; this reader gets the one it asked for.
    if (m_frameGeneration == generation) {
        m_currentFrame = turned;
        // With the transform cleared, later readers take the early return above.
        m_pendingTransform = {};
    }
    return turned;
}

void CaptureVideoPreviewLayer::setVideoGravity(LayerVideoGravity gravity)
{
    // Main-thread state, so no lock; an unchanged gravity asks for no redraw.
    if (gravity == m_videoGravity)
        return;
    m_videoGravity = gravity;
    setNeedsDisplay();
}

std::optional<uint64_t> CaptureVideoPreviewLayer::contentsGeneration() const
{
    std::lock_guard lock(m_mutex);
    return m_frameGeneration;
}

LayerContentsGravity CaptureVideoPreviewLayer::contentsGravity() const
{
    switch (m_videoGravity) {
    case LayerVideoGravity::resize:
        return LayerContentsGravity::resize;
    case LayerVideoGravity::resizeAspect:
        return LayerContentsGravity::resizeAspect;
    case LayerVideoGravity::resizeAspectFill:
        return LayerContentsGravity::resizeAspectFill;
    }
    // The fallback for a value outside the three enumerators.
    return LayerContentsGravity::resizeAspect;
}

void CaptureVideoPreviewLayer::setConnection(std::shared_ptr<CaptureConnection> connection)
{
    std::lock_guard lock(m_mutex);
    m_connection = std::move(connection);
}

void CaptureVideoPreviewLayer::enqueueFrame(std::shared_ptr<PixelBuffer> frame)
{
    // An empty transform, so the frame is shown as given.
    enqueueFrame(std::move(frame), {});
}

void CaptureVideoPreviewLayer::enqueueFrame(std::shared_ptr<PixelBuffer> sensorFrame, FrameTransform transform)
{
    std::lock_guard lock(m_mutex);
    m_currentFrame = std::move(sensorFrame);
    m_pendingTransform = transform;
    // Each enqueue advances the generation, so a reader still turning the previous frame will not
    // store its result over this one.
    ++m_frameGeneration;
}

}
