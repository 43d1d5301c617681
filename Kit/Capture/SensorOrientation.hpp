#pragma once

#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/Device/DeviceOrientation.hpp"

namespace kit {

// How a camera's sensor sees an upright world for the way the phone is held. A sensor is fixed in
// the phone and makes landscape pictures that a portrait connection turns a quarter clockwise
// (CaptureVideoOrientation); the world stays upright, so the sensor's picture of it is the world
// turned, by clockwise quarter turns:
//
//   phone held                        back camera   front camera
//   portrait                          3             3
//   landscape left (top to the left)  0             2
//   landscape right                   2             0
//   upside down                       1             1
//
// The front camera looks the other way, so held sideways it sees the world turned the other way
// round; upright or upside down, the same. The capture screen mirrors its front camera's data
// output, which brings that camera's picture to the back one's turn: one rotation in the movie
// (the back camera's) plays both upright, and the mirrored preview shows the user upright too.
// A phone lying flat, or whose orientation is unknown, counts as portrait, as the capture screen
// counts it when it chooses a movie's rotation.
//
// Whatever films something upright in a camera's place (a drawn world, a desktop's screen) turns
// its picture by uprightToSensor(), for instance with FrameOrienter, and hands that out as the
// sensor's frame.
//
// Stateless; any thread.
struct SensorOrientation {
    // Clockwise quarter turns (0..3) from the upright picture to the sensor's of a camera facing
    // `position` (unspecified counts as back).
    static int quarterTurns(DeviceOrientation orientation, CaptureDevicePosition position);
    // The same as a connection's transform, never mirrored: FrameOrienter::apply(upright, it).
    static FrameTransform uprightToSensor(DeviceOrientation orientation, CaptureDevicePosition position);
};

}
