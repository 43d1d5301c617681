#include "Kit/Capture/DefaultSources.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Capture/ToneAudioSource.hpp"

namespace kit {

std::unique_ptr<VideoSource> DefaultSources::makeVideoSource(const CaptureDevice& camera)
{
    return camera.position() == CameraPosition::front ? SyntheticCameraSource::makeFront() : SyntheticCameraSource::makeBack();
}

std::unique_ptr<AudioSource> DefaultSources::makeAudioSource(CameraPosition portPosition)
{
    return portPosition == CameraPosition::front ? ToneAudioSource::makeFrontPort() : ToneAudioSource::makeBackPort();
}

}
