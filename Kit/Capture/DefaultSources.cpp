/*
 * Chooses a simulated sensor by the way it faces: a front camera or port gets the front variant,
 * and every other position gets the back one.
 */
#include "Kit/Capture/DefaultSources.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/Scene/SceneCameraSource.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Capture/ToneAudioSource.hpp"

namespace kit {

std::unique_ptr<VideoSource> DefaultSources::makeVideoSource(const CaptureDevice& camera)
{
    // The source reads the camera's zoom and torch while it runs, without keeping it alive.
    auto device = camera.weak_from_this();
    if (camera.position() == CameraPosition::front)
        return SceneCameraSource::makeFront(device);
    // Every position other than front ends up here.
    return SceneCameraSource::makeBack(device);
}

std::unique_ptr<AudioSource> DefaultSources::makeAudioSource(CameraPosition portPosition)
{
    return portPosition == CameraPosition::front ? ToneAudioSource::makeFrontPort() : ToneAudioSource::makeBackPort();
}

std::unique_ptr<VideoSource> DefaultSources::makeTestPattern(const CaptureDevice& camera)
{
    return camera.position() == CameraPosition::front ? SyntheticCameraSource::makeFront() : SyntheticCameraSource::makeBack();
}

}
