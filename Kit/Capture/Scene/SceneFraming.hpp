#pragma once

#include "Kit/Imaging/PixelRect.hpp"

#include <cairo.h>

namespace kit {

// Where a world drawn upright lands in a sensor's picture: the sensor's size and the clockwise
// quarter turns from the upright world to it (SensorOrientation). The world is the sensor's
// picture turned back, so its width and height swap for an odd turn.
//
// A scene places things in units from the world's centre, one unit being the world's shorter
// side: the same scene framed in portrait and in landscape is the same world, seen through a
// taller or a wider window.
//
// A value; any thread.
class SceneFraming {
public:
    SceneFraming() = default;
    SceneFraming(int sensorWidth, int sensorHeight, int quarterTurns);

    int sensorWidth() const { return m_sensorWidth; }
    int sensorHeight() const { return m_sensorHeight; }
    int quarterTurns() const { return m_quarterTurns; }
    int worldWidth() const { return m_quarterTurns % 2 ? m_sensorHeight : m_sensorWidth; }
    int worldHeight() const { return m_quarterTurns % 2 ? m_sensorWidth : m_sensorHeight; }

    double unit() const;
    // World pixels of a position in units, and the world's half extents in units.
    double x(double units) const { return worldWidth() / 2.0 + units * unit(); }
    double y(double units) const { return worldHeight() / 2.0 + units * unit(); }
    double halfWidthUnits() const { return worldWidth() / 2.0 / unit(); }
    double halfHeightUnits() const { return worldHeight() / 2.0 / unit(); }

    // The sensor's pixels that show a rectangle of the world's.
    PixelRect sensorRect(PixelRect world) const;
    // The matrix from world pixel coordinates to those of a picture of `world` as the sensor sees
    // it: the rectangle's own top left corner after the turn is the picture's origin.
    cairo_matrix_t pictureMatrix(PixelRect world) const;

    bool operator==(const SceneFraming&) const = default;

private:
    int m_sensorWidth { 0 };
    int m_sensorHeight { 0 };
    int m_quarterTurns { 0 };
};

}
