#pragma once

#include "Kit/Capture/Scene/SceneDrawList.hpp"
#include "Kit/Capture/Scene/ScenePicture.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace kit {

// The still depths of a scene, from the farthest to the nearest, each a band of the world that a
// hand-held camera's sway moves sideways by its depth (0: the far distance, which never moves; 1:
// the nearest), so that near things slide across far ones. A layer may also drift on its own,
// repeating across the world (clouds in the wind).
//
// Each layer is painted wider than the world by what the sway can show, and only down to where
// nearer layers hide it whole; what lies below that is never painted nor drawn.
//
// A value; prepared and drawn on one thread at a time.
class ParallaxStack {
public:
    struct Layer {
        double top = -std::numeric_limits<double>::infinity(); // units; the band's top and bottom
        double bottom = std::numeric_limits<double>::infinity();
        // Below this it hides everything behind it across the whole world's width.
        std::optional<double> opaqueFrom;
        double depth = 0;
        // For a drifting layer: the width after which its picture repeats, in units (0: none).
        // Its painter paints one repeat, from x = 0 to the period; it is tiled across the world.
        double period = 0;
        ScenePicture::Painter paint;
    };

    // `swayUnits`: the farthest the nearest layer moves either way.
    void prepare(const SceneFraming& framing, const std::vector<Layer>& layers, double swayUnits);

    size_t size() const { return m_pictures.size(); }
    // Layer `index` with the camera swayed by `sway` (-1 .. 1 of the most), drifted by `drift`
    // units. A layer hides what is behind it.
    void add(SceneDrawList& list, size_t index, double sway, double drift = 0) const;

private:
    struct Placed {
        ScenePicture picture;
        double depth = 0;
        int periodPixels = 0;
    };

    SceneFraming m_framing;
    double m_swayPixels { 0 };
    std::vector<Placed> m_pictures;
};

}
