#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"

#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"

namespace kit {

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
    std::lock_guard lock(m_mutex);
    return m_currentFrame;
}

void CaptureVideoPreviewLayer::setVideoGravity(LayerVideoGravity gravity)
{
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
    return LayerContentsGravity::resizeAspect;
}

void CaptureVideoPreviewLayer::setConnection(std::shared_ptr<CaptureConnection> connection)
{
    std::lock_guard lock(m_mutex);
    m_connection = std::move(connection);
}

void CaptureVideoPreviewLayer::enqueueFrame(std::shared_ptr<PixelBuffer> frame)
{
    std::lock_guard lock(m_mutex);
    m_currentFrame = std::move(frame);
    ++m_frameGeneration;
}

}
