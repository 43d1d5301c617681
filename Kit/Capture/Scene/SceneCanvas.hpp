#pragma once

#include "Kit/Capture/Scene/SceneFraming.hpp"

#include <cstddef>
#include <cstdint>

namespace kit {

// The pixels one frame of a scene is drawn into: a window of the sensor's picture (all of it, or
// the middle that a zoom keeps) in rows of BGRA, and the framing that places the world in it.
// A value over memory it does not own; used on one thread.
struct SceneCanvas {
    SceneFraming framing;
    PixelRect window;           // in the sensor's picture
    uint8_t* pixels = nullptr;  // the window's top left pixel
    size_t bytesPerRow = 0;

    // The first pixel of the window's part of the sensor's row `sensorY`.
    uint32_t* row(int sensorY) const { return reinterpret_cast<uint32_t*>(pixels + size_t(sensorY - window.y) * bytesPerRow); }
};

}
