#pragma once

#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/UI/Views/Layer.hpp"

#include <memory>
#include <mutex>

namespace kit {

class CaptureConnection;
class CaptureMultiCamSession;
class FrameOrienter;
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
// A frame may arrive as the sensor made it, with the turn its connection asks for: it is turned
// only when something reads it, so a preview nobody draws (a headless screen between screenshots)
// costs the camera no turn, and one drawn turns only the frames it shows.
//
// Thread contract: a Layer (main thread) except for the frame, which the capture engine hands
// over on its own thread under a lock, and the session and connection, which the session sets
// while it is configured on the session queue. currentFrame() may be called on any thread.
class CaptureVideoPreviewLayer final : public Layer {
public:
    CaptureVideoPreviewLayer();
    ~CaptureVideoPreviewLayer() override;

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
    // A sensor's frame, turned and flipped by `transform` when it is first read.
    void enqueueFrame(std::shared_ptr<PixelBuffer> sensorFrame, FrameTransform transform);

private:
    LayerVideoGravity m_videoGravity { LayerVideoGravity::resizeAspect };
    mutable std::mutex m_mutex;
    std::weak_ptr<CaptureMultiCamSession> m_session; // guarded by m_mutex
    std::weak_ptr<CaptureConnection> m_connection;   // guarded by m_mutex; the session holds it
    // Guarded by m_mutex; a reader replaces the sensor's frame with the one it turned.
    mutable std::shared_ptr<PixelBuffer> m_currentFrame;
    mutable FrameTransform m_pendingTransform; // still to do to m_currentFrame
    uint64_t m_frameGeneration { 0 };                // guarded by m_mutex; the engine writes, the renderer reads
    // The readers' turning, one at a time, outside m_mutex so that the engine never waits for it.
    mutable std::mutex m_orienterMutex;
    const std::unique_ptr<FrameOrienter> m_orienter; // used under m_orienterMutex
};

}
