#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/MovieRecorder.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"

CaptureCamViewController::CaptureCamViewController()
    : m_backCameraVideoDataOutput(std::make_shared<kit::VideoDataOutput>())
    , m_frontCameraVideoDataOutput(std::make_shared<kit::VideoDataOutput>())
    , m_backMicrophoneAudioDataOutput(std::make_shared<kit::AudioDataOutput>())
    , m_frontMicrophoneAudioDataOutput(std::make_shared<kit::AudioDataOutput>())
    , m_dataOutputQueue(kit::DispatchQueue::create("data output queue"))
{
}

// The queue goes first: its thread finishes the buffers already handed to it while the mixer and
// the outputs they use still exist.
CaptureCamViewController::~CaptureCamViewController()
{
    m_dataOutputQueue.reset();
}
