#pragma once

#include <memory>

namespace kit {

class AudioSource;
class CaptureDevice;
class VideoSource;
enum class CameraPosition : int;

// The simulated phone's own sensors, told apart by the way they face: each camera films its drawn
// world (the back camera a street, the front camera a person in a room) with a sensor's grain, and
// each microphone port plays a tone.
struct DefaultSources {
    static std::unique_ptr<VideoSource> makeVideoSource(const CaptureDevice& camera);
    static std::unique_ptr<AudioSource> makeAudioSource(CameraPosition portPosition);
    // The identity pattern in a camera's place (SyntheticCameraSource), for whoever must read
    // back which camera a picture came from and which frame it is.
    static std::unique_ptr<VideoSource> makeTestPattern(const CaptureDevice& camera);
};

}
