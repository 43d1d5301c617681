#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kit {

// What a real sensor adds to a scene: grain that differs in every frame and fine texture, so that
// a simulated camera's pictures cost what a camera's do to encode (flat synthetic pictures cost
// an H.264 encoder next to nothing).
//
// The grain is a tile of random and textured offsets, about 4 MB for a 1080p frame, drawn once
// per size and laid over each frame at a fresh random place, so consecutive frames share no
// pattern an encoder could follow with a short motion vector. Each row costs one saturating add
// per byte; a source may lay it row by row, while each row is still in the cache.
//
// Used on one thread at a time (a camera source's).
class SensorGrain {
public:
    // Draws the tile for frames of this width (nothing when it already has it).
    void prepare(int width, int height);
    // A fresh place in the tile for the next frame.
    void beginFrame();
    // Over row `y` of the frame: `width` BGRA pixels at `pixels`.
    void applyRow(uint8_t* pixels, int y) const;

private:
    void drawTile();

    int m_width { 0 };
    int m_height { 0 };
    // Signed offsets per byte (B, G, R; 0 for alpha): tileRows rows of twice the frame's width.
    std::vector<int8_t> m_offsets;
    std::mt19937 m_random { 20261213 };
    int m_dx { 0 }, m_dy { 0 };
};

}
