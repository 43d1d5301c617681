#pragma once

#include "Kit/UI/Views/Layer.hpp"

#include <memory>
#include <mutex>

namespace kit {

class CaptureConnection;
class CaptureMultiCamSession;
class PixelBuffer;

// How a preview fits the camera's picture into the layer's bounds.
enum class LayerVideoGravity {
    resize,
    resizeAspect,
    resizeAspectFill,
};

// A layer whose contents are the newest frame of its camera connection: the live preview. The
// renderer draws currentFrame() with the video gravity, reading them as the layer's contents
// (Layer::contentsPixelBuffer and contentsGravity), so that it needs no Capture.
//
// Thread contract: a Layer (main thread) except for the frame, which the capture engine hands
// over on its own thread under a lock, and the session and connection, which the session sets
// while it is configured on the session queue.
class CaptureVideoPreviewLayer final : public Layer {
public:
    std::string className() const override { return "CaptureVideoPreviewLayer"; }

    std::shared_ptr<CaptureMultiCamSession> session() const;
    // Joins the session without making a connection; one is added by hand later.
    void setSessionWithNoConnection(const std::shared_ptr<CaptureMultiCamSession>& session);
    std::shared_ptr<CaptureConnection> connection() const;

    LayerVideoGravity videoGravity() const { return m_videoGravity; }
    void setVideoGravity(LayerVideoGravity gravity);

    std::shared_ptr<PixelBuffer> currentFrame() const;

    // The renderer's view of the preview: the current frame with the video gravity.
    std::shared_ptr<PixelBuffer> contentsPixelBuffer() const override { return currentFrame(); }
    LayerContentsGravity contentsGravity() const override;
    // One more for each frame enqueued.
    std::optional<uint64_t> contentsGeneration() const override;

    // For the session and the capture engine.
    void setConnection(std::shared_ptr<CaptureConnection> connection);
    void enqueueFrame(std::shared_ptr<PixelBuffer> frame);

private:
    LayerVideoGravity m_videoGravity { LayerVideoGravity::resizeAspect };
    mutable std::mutex m_mutex;
    std::weak_ptr<CaptureMultiCamSession> m_session; // guarded by m_mutex
    std::weak_ptr<CaptureConnection> m_connection;   // guarded by m_mutex; the session holds it
    std::shared_ptr<PixelBuffer> m_currentFrame;     // guarded by m_mutex
    uint64_t m_frameGeneration { 0 };                // guarded by m_mutex; the engine writes, the renderer reads
};

}
