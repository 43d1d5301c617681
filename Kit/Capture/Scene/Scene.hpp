#pragma once

#include "Kit/Capture/Scene/SceneDrawList.hpp"
#include "Kit/Capture/Scene/SceneLight.hpp"

namespace kit {

// A world a simulated camera films: still parts painted once for a framing, moving parts drawn
// into each frame at a moment, and the light beside the camera that can brighten it.
//
// Thread contract: used by one thread at a time (the capture engine's).
class Scene {
public:
    virtual ~Scene() = default;

    // Paints what stays still for this framing: at configure and whenever the phone turns.
    virtual void prepare(const SceneFraming& framing) = 0;
    // The world `seconds` into the film, from the farthest to the nearest, in the framing last
    // prepared; it covers every pixel of the world.
    virtual void fill(SceneDrawList& list, double seconds) const = 0;
    // Where the camera's own light falls, prepared with the rest.
    virtual const SceneLight& light() const = 0;
};

}
