#pragma once

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/DefaultSources.hpp"

namespace kit::testing {

// The identity pattern (SyntheticCameraSource) in the cameras' place while it lives, for tests
// that read back which camera a picture came from and which frame it is; the phone's own cameras
// (its drawn worlds) come back after it. It applies to devices found from its making on, so a
// fixture makes it before the capture screen or the session finds them.
//
// Header only: the test support library does not link Kit Capture, the programs that use it do.
class SyntheticCameras {
public:
    SyntheticCameras() { CaptureDevice::setVideoSourceFactory(DefaultSources::makeTestPattern); }
    ~SyntheticCameras() { CaptureDevice::setVideoSourceFactory(nullptr); }
    SyntheticCameras(const SyntheticCameras&) = delete;
    SyntheticCameras& operator=(const SyntheticCameras&) = delete;
};

}
