#pragma once

#include "Kit/Capture/CaptureVideoOrientation.hpp"
#include "Kit/Capture/FrameTransform.hpp"
#include "Kit/Device/DeviceOrientation.hpp"

namespace kit {

// How a camera's sensor sees an upright world for the way the phone is held. The sensor is fixed
// in the phone in landscape right (CaptureVideoOrientation): with the phone in landscape left
// (the platform's name for the same hold: top of the phone to the left) it sees the world as it
// stands; in portrait, turned a quarter counter-clockwise (so that a portrait connection's
// quarter clockwise shows it upright); in landscape right, upside down; upside down, a quarter
// clockwise. A phone lying flat, or whose orientation is unknown, counts as portrait, as the
// capture screen counts it when it picks a movie's rotation.
//
// Both cameras alike: the capture screen composes them into one movie with one rotation, the
// back camera's, so only a front camera turned as the back one is plays upright in it. (Its
// mirrored preview then shows the room upside down while the phone is held sideways.)
//
// Whatever films something upright in a camera's place (a drawn world, a desktop's screen) turns
// its picture with uprightToSensor(), for instance through FrameOrienter, before handing it out
// as the sensor's frame.
//
// Stateless; any thread.
struct SensorOrientation {
    // Clockwise quarter turns (0..3) from the upright picture to the sensor's.
    static int quarterTurns(DeviceOrientation orientation);
    // The same as a connection's transform, never mirrored: FrameOrienter::apply(upright, it).
    static FrameTransform uprightToSensor(DeviceOrientation orientation);
    // The orientation of a connection that turns the sensor's picture back upright.
    static CaptureVideoOrientation uprightVideoOrientation(DeviceOrientation orientation);
};

}
