#pragma once

#include "Kit/Capture/CaptureVideoOrientation.hpp"
#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/Media/FormatDescription.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class CaptureInputPort;
class CaptureOutput;
class CaptureVideoPreviewLayer;

// A link from input ports to an output, or from a camera's port to a preview layer. Video
// connections turn and mirror the frames they carry: the orientation turns the sensor's landscape
// picture, mirroring flips it left to right. With automatic mirroring (the default) only a front
// camera's preview is mirrored; setVideoMirrored needs automatic mirroring off, and is refused
// with a console line otherwise, where the platform raises an exception.
//
// Thread-safe: configured on the session queue, read by the capture engine for every frame.
class CaptureConnection : public std::enable_shared_from_this<CaptureConnection> {
public:
    static std::shared_ptr<CaptureConnection> create(std::vector<std::shared_ptr<CaptureInputPort>> inputPorts, std::shared_ptr<CaptureOutput> output);
    static std::shared_ptr<CaptureConnection> create(std::shared_ptr<CaptureInputPort> inputPort, std::shared_ptr<CaptureVideoPreviewLayer> layer);

    const std::vector<std::shared_ptr<CaptureInputPort>>& inputPorts() const { return m_inputPorts; }
    std::shared_ptr<CaptureOutput> output() const { return m_output.lock(); }
    std::shared_ptr<CaptureVideoPreviewLayer> videoPreviewLayer() const { return m_layer.lock(); }
    MediaType mediaType() const { return m_mediaType; }

    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Enabled and part of a running graph: its session has it.
    bool isActive() const;

    bool isVideoOrientationSupported() const { return m_mediaType == MediaType::video; }
    CaptureVideoOrientation videoOrientation() const;
    void setVideoOrientation(CaptureVideoOrientation orientation);

    bool isVideoMirroringSupported() const { return m_mediaType == MediaType::video; }
    bool automaticallyAdjustsVideoMirroring() const;
    void setAutomaticallyAdjustsVideoMirroring(bool automatic);
    bool isVideoMirrored() const;
    void setVideoMirrored(bool mirrored);

    // For the capture engine: how this connection's frames are turned and flipped.
    FrameTransform frameTransform() const;

    // For the session.
    void setInSession(bool inSession);

    CaptureConnection(std::vector<std::shared_ptr<CaptureInputPort>> inputPorts, std::weak_ptr<CaptureOutput> output, std::weak_ptr<CaptureVideoPreviewLayer> layer);

private:
    bool isFrontCamera() const;

    const std::vector<std::shared_ptr<CaptureInputPort>> m_inputPorts;
    const std::weak_ptr<CaptureOutput> m_output;
    const std::weak_ptr<CaptureVideoPreviewLayer> m_layer;
    const MediaType m_mediaType;
    const bool m_toPreviewLayer;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    bool m_enabled { true };
    bool m_inSession { false };
    CaptureVideoOrientation m_videoOrientation;
    bool m_automaticallyAdjustsVideoMirroring { true };
    bool m_videoMirrored { false };
};

}
