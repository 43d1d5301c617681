#pragma once

#include "Kit/Capture/Scene/SceneCanvas.hpp"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kit {

// A still part of a scene, painted once with Cairo and kept as the sensor sees it (turned as the
// framing says), each of its lines cut into runs: opaque runs to copy, runs with soft edges to
// blend, transparent stretches left out. A frame's moving parts are such pictures drawn at
// another place in each frame; SceneDrawList draws them.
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

    struct Run {
        int start; // from the line's first pixel
        int length;
        bool opaque;
    };
    struct Line {
        const uint32_t* pixels;
        std::span<const Run> runs;
        Run cover; // the longest opaque run (length 0: none), which hides what is behind it
    };

    // The sensor's pixels it covers with its top left corner at world (x, y); its lines are that
    // rectangle's rows.
    PixelRect sensorRect(const SceneFraming& framing, int x, int y) const { return framing.sensorRect({ x, y, m_world.width, m_world.height }); }
    Line line(int index) const
    {
        auto first = m_firstRun[size_t(index)], last = m_firstRun[size_t(index) + 1];
        return { m_pixels.data() + size_t(index) * size_t(m_width), { m_runs.data() + first, m_runs.data() + last }, m_covers[size_t(index)] };
    }

private:
    void findRuns();

    PixelRect m_world;
    int m_width { 0 }; // as the sensor sees it
    int m_height { 0 };
    std::vector<uint32_t> m_pixels;
    std::vector<Run> m_runs;
    std::vector<uint32_t> m_firstRun; // of each line, and one past the last line's last
    std::vector<Run> m_covers;        // of each line
};

}
