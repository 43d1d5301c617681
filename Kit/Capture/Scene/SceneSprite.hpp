#pragma once

#include "Kit/Capture/Scene/SceneDrawList.hpp"
#include "Kit/Capture/Scene/ScenePicture.hpp"
#include "Kit/Foundation/Geometry.hpp"

#include <vector>

namespace kit {

// A thing that moves in a scene (a car, a tree in the wind, a face and its eyes): painted once
// where it stands, then drawn in each frame moved by an offset. Painted in horizontal slices, it
// can also bend: each slice moves sideways by the bend times the square of its height above the
// base, so a tree sways from its foot.
//
// A value; prepared and drawn on one thread at a time.
class SceneSprite {
public:
    // `bounds`: what the painter paints, in units (x, y, width, height; y down).
    void prepare(const SceneFraming& framing, Rect bounds, const ScenePicture::Painter& painter, int slices = 1);
    // Moved by (dx, dy) units; the top bent by `bend` units more than the base. `hides`: what is
    // behind its opaque middle is left undrawn (for a large, solid thing).
    void add(SceneDrawList& list, double dx, double dy, double bend = 0, bool hides = false) const;

private:
    SceneFraming m_framing;
    std::vector<ScenePicture> m_slices; // top first
};

}
