/*
 * Links input ports to either a data output or a preview layer, holding that end only weakly, and
 * keeps per-connection switches (enabled, in session, orientation, mirroring) under one mutex. The
 * two create() overloads are the checked way in: they reject empty or null arguments, so the
 * constructor can read the first port unguarded. Whether the connection feeds a preview is fixed
 * at construction and decides both the default orientation and automatic mirroring.
 */
#include "Kit/Capture/CaptureConnection.hpp"

#include "Kit/Capture/CaptureInputPort.hpp"
#include "Kit/Capture/CaptureOutput.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Foundation/Console.hpp"

namespace kit {

std::shared_ptr<CaptureConnection> CaptureConnection::create(std::vector<std::shared_ptr<CaptureInputPort>> inputPorts, std::shared_ptr<CaptureOutput> output)
{
    if (inputPorts.empty() || !output)
        return nullptr;
    return std::make_shared<CaptureConnection>(std::move(inputPorts), output, std::weak_ptr<CaptureVideoPreviewLayer>());
}

std::shared_ptr<CaptureConnection> CaptureConnection::create(std::shared_ptr<CaptureInputPort> inputPort, std::shared_ptr<CaptureVideoPreviewLayer> layer)
{
    if (!inputPort || !layer || inputPort->mediaType() != MediaType::video)
        return nullptr;
    // A preview connection carries exactly one port, and that port must be video.
    return std::make_shared<CaptureConnection>(std::vector { std::move(inputPort) }, std::weak_ptr<CaptureOutput>(), layer);
}

CaptureConnection::CaptureConnection(std::vector<std::shared_ptr<CaptureInputPort>> inputPorts, std::weak_ptr<CaptureOutput> output, std::weak_ptr<CaptureVideoPreviewLayer> layer)
    : m_inputPorts(std::move(inputPorts))
    , m_output(std::move(output))
    , m_layer(std::move(layer))
    , m_mediaType(m_inputPorts.front()->mediaType())
    , m_toPreviewLayer(!m_layer.expired())
    // A preview shows the picture upright in portrait; a data output gets the sensor's picture.
    , m_videoOrientation(m_toPreviewLayer ? CaptureVideoOrientation::portrait : CaptureVideoOrientation::landscapeRight)
{
}

bool CaptureConnection::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void CaptureConnection::setEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

bool CaptureConnection::isActive() const
{
    std::lock_guard lock(m_mutex);
    // Being enabled is not enough: the connection also has to be in a session, as recorded by
    // setInSession.
    return m_enabled && m_inSession;
}

void CaptureConnection::setInSession(bool inSession)
{
    std::lock_guard lock(m_mutex);
    m_inSession = inSession;
}

CaptureVideoOrientation CaptureConnection::videoOrientation() const
{
    std::lock_guard lock(m_mutex);
    return m_videoOrientation;
}

void CaptureConnection::setVideoOrientation(CaptureVideoOrientation orientation)
{
    // Checked before locking. A refusal prints a line and leaves the orientation as it was.
    if (!isVideoOrientationSupported()) {
        Console::print("CaptureConnection setVideoOrientation: not supported by an audio connection");
        return;
    }
    std::lock_guard lock(m_mutex);
    m_videoOrientation = orientation;
}

bool CaptureConnection::automaticallyAdjustsVideoMirroring() const
{
    std::lock_guard lock(m_mutex);
    return m_automaticallyAdjustsVideoMirroring;
}

void CaptureConnection::setAutomaticallyAdjustsVideoMirroring(bool automatic)
{
    std::lock_guard lock(m_mutex);
    m_automaticallyAdjustsVideoMirroring = automatic;
}

bool CaptureConnection::isFrontCamera() const
{
    return m_inputPorts.front()->sourceDevicePosition() == CaptureDevicePosition::front;
}

bool CaptureConnection::isVideoMirrored() const
{
    std::lock_guard lock(m_mutex);
    if (m_automaticallyAdjustsVideoMirroring)
        return m_toPreviewLayer && isFrontCamera();
    return m_videoMirrored;
}

void CaptureConnection::setVideoMirrored(bool mirrored)
{
    std::lock_guard lock(m_mutex);
    if (!isVideoMirroringSupported() || m_automaticallyAdjustsVideoMirroring) {
        Console::print("CaptureConnection setVideoMirrored: needs a video connection with automatic mirroring off");
        return;
    }
    m_videoMirrored = mirrored;
}

FrameTransform CaptureConnection::frameTransform() const
{
    // Read before taking the lock, because isVideoMirrored locks m_mutex itself.
    bool mirrored = isVideoMirrored();
    std::lock_guard lock(m_mutex);
    return { quarterTurns(m_videoOrientation), mirrored };
}

}
