#include "Kit/Capture/SensorOrientation.hpp"

namespace kit {

CaptureVideoOrientation SensorOrientation::uprightVideoOrientation(DeviceOrientation orientation)
{
    // The platform names a connection by where the phone's home edge is, a device by where its
    // top is: the same hold has opposite landscape names.
    switch (orientation) {
    case DeviceOrientation::landscapeLeft:
        return CaptureVideoOrientation::landscapeRight;
    case DeviceOrientation::landscapeRight:
        return CaptureVideoOrientation::landscapeLeft;
    case DeviceOrientation::portraitUpsideDown:
        return CaptureVideoOrientation::portraitUpsideDown;
    case DeviceOrientation::portrait:
    case DeviceOrientation::unknown:
    case DeviceOrientation::faceUp:
    case DeviceOrientation::faceDown:
        return CaptureVideoOrientation::portrait;
    }
    return CaptureVideoOrientation::portrait;
}

// The sensor's picture, turned as the upright connection turns it, is the world upright: the
// sensor's own turn undoes the connection's.
int SensorOrientation::quarterTurns(DeviceOrientation orientation)
{
    return (4 - kit::quarterTurns(uprightVideoOrientation(orientation))) % 4;
}

FrameTransform SensorOrientation::uprightToSensor(DeviceOrientation orientation)
{
    return { quarterTurns(orientation), false };
}

}
