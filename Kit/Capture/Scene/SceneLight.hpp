#pragma once

#include "Kit/Capture/Scene/SceneCanvas.hpp"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kit {

// A light beside the camera (the back camera's torch, the screen facing the front camera's
// subject): how much of it reaches each pixel of the sensor's picture, painted once per framing
// as an 8-bit map, and how much brighter it makes what it reaches at full power, per colour.
// Light multiplies what is there, so it brightens what is near and lit, not the sky.
//
// A value; painted and applied on one thread at a time.
class SceneLight {
public:
    // How much brighter full light makes each channel where the map is full: 1.0 doubles it.
    struct Gain {
        double red, green, blue;
    };
    // Paints the map's alpha in units from the world's centre (SceneFraming), y down.
    using Painter = std::function<void(cairo_t*)>;

    SceneLight() = default;
    static SceneLight paint(const SceneFraming& framing, Gain gain, const Painter& painter);

    // Brightens row `sensorY` of the canvas's window by the light at `level` (0 none .. 1 full);
    // nothing at 0.
    void applyRow(const SceneCanvas& canvas, int sensorY, double level) const;

private:
    SceneFraming m_framing;
    Gain m_gain { 0, 0, 0 };
    int m_stride { 0 };
    std::vector<uint8_t> m_map; // the sensor's picture, m_stride bytes a row
};

}
