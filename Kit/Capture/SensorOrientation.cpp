/*
 * Maps how the phone is held and which way the camera faces to clockwise quarter turns, then wraps
 * that count as a transform that never mirrors.
 */
#include "Kit/Capture/SensorOrientation.hpp"

namespace kit {

int SensorOrientation::quarterTurns(DeviceOrientation orientation, CaptureDevicePosition position)
{
    bool front = position == CaptureDevicePosition::front;
    switch (orientation) {
    case DeviceOrientation::landscapeLeft:
        return front ? 2 : 0;
    case DeviceOrientation::landscapeRight:
        return front ? 0 : 2;
    case DeviceOrientation::portraitUpsideDown:
        return 1;
    case DeviceOrientation::portrait:
    case DeviceOrientation::unknown:
    case DeviceOrientation::faceUp:
    case DeviceOrientation::faceDown:
        return 3;
    }
    // Reached only for a value outside the listed enumerators, which counts as portrait.
    return 3;
}

FrameTransform SensorOrientation::uprightToSensor(DeviceOrientation orientation, CaptureDevicePosition position)
{
    return { quarterTurns(orientation, position), false };
}

}
