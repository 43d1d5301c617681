#pragma once

#include <memory>

namespace kit {

class AudioSource;
class CaptureDevice;
class VideoSource;
enum class CameraPosition : int;

// The simulated phone's own sensors: a synthetic picture for each camera and a tone for each
// microphone port, told apart by the way they face.
struct DefaultSources {
    static std::unique_ptr<VideoSource> makeVideoSource(const CaptureDevice& camera);
    static std::unique_ptr<AudioSource> makeAudioSource(CameraPosition portPosition);
};

}
