#pragma once

#include "Kit/Capture/Scene/SceneCanvas.hpp"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kit {

// A still part of a scene, painted once with Cairo and kept as the sensor sees it (turned as the
// framing says), so that drawing it into a frame copies whole runs of each sensor row: opaque
// runs are copied, runs with soft edges blended, transparent ones skipped. A frame's moving
// parts are such pictures drawn at another place in each frame.
//
// Pixels are premultiplied BGRA, as Cairo paints them and as camera frames hold them.
// A value; painted and drawn on one thread at a time.
class ScenePicture {
public:
    // Paints in units from the world's centre (SceneFraming), y down.
    using Painter = std::function<void(cairo_t*)>;

    ScenePicture() = default;
    // The rectangle `world` (in world pixels) of what `painter` paints.
    static ScenePicture paint(const SceneFraming& framing, PixelRect world, const Painter& painter);

    bool isEmpty() const { return m_world.width <= 0 || m_world.height <= 0; }
    // Where it was painted, in world pixels.
    const PixelRect& world() const { return m_world; }

    // Over the canvas, its top left corner moved to world (x, y); clipped to the canvas's window.
    void draw(SceneCanvas& canvas, int x, int y) const;
    void draw(SceneCanvas& canvas) const { draw(canvas, m_world.x, m_world.y); }

private:
    struct Run {
        int start;
        int length;
        bool opaque;
    };

    void findRuns();

    SceneFraming m_framing;
    PixelRect m_world;
    int m_width { 0 }; // as the sensor sees it
    int m_height { 0 };
    std::vector<uint32_t> m_pixels;
    std::vector<Run> m_runs;
    std::vector<uint32_t> m_firstRun; // of each line, and one past the last line's last
};

}
