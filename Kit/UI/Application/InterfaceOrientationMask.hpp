#pragma once

namespace kit {

// The interface orientations a controller supports, as bits.
enum class InterfaceOrientationMask : unsigned {
    portrait = 1u << 1,
    portraitUpsideDown = 1u << 2,
    landscapeLeft = 1u << 4,
    landscapeRight = 1u << 3,
    landscape = (1u << 3) | (1u << 4),
    all = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
    allButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
};

}
