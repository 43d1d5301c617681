/*
 * Builds the capture screen's fixed pipeline parts up front: the two camera video outputs, the two
 * microphone audio outputs, the two serial queues, the multi-camera session and the camera
 * manager. The destructor takes them down in a set order.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Services/CameraManager.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Screen.hpp"

CaptureCamViewController::CaptureCamViewController()
    : m_backCameraVideoDataOutput(std::make_shared<kit::VideoDataOutput>())
    , m_frontCameraVideoDataOutput(std::make_shared<kit::VideoDataOutput>())
    , m_backMicrophoneAudioDataOutput(std::make_shared<kit::AudioDataOutput>())
    , m_frontMicrophoneAudioDataOutput(std::make_shared<kit::AudioDataOutput>())
    , m_dataOutputQueue(kit::DispatchQueue::create("data output queue"))
    , m_session(kit::CaptureMultiCamSession::create())
    , m_sessionQueue(kit::DispatchQueue::create("session queue"))
    , m_cameraManager(std::make_shared<CameraManager>())
{
    m_brightness = kit::Screen::main().brightness();
}

// The queue goes first: its thread finishes the buffers already handed to it while the mixer and
// the outputs they use still exist.
CaptureCamViewController::~CaptureCamViewController()
{
    // Null when the orientation observer was never added. Removing it keeps the notification
    // center from calling into a destroyed controller.
    if (m_orientationObserver)
        kit::NotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
    m_sessionQueue.reset();
    // The session stops before the data output queue is released, so no new buffers are delivered
    // to a queue that is going away.
    m_session->stopRunning();
    m_dataOutputQueue.reset();
}
