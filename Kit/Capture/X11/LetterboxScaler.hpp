#pragma once

#include "Kit/Capture/X11/ScreenFrameLayout.hpp"

#include <cstdint>

namespace kit {

class PixelBuffer;

// Puts a part of the screen into a camera frame in one pass: pixman reads the grabbed pixels in
// place (X's 32-bit TrueColor is pixman's x8r8g8b8) and writes the scaled picture straight into
// the frame's picture rectangle as BGRA (a8r8g8b8, opaque); only the black bars around it are
// painted apart.
//
// pixman rather than swscale, which the rest of Kit uses for YUV: swscale scales packed RGB
// through its YUV pipeline, in plain C, losing chroma detail, at 20 ms a frame for 1920 x 1080
// into 1280 x 720 and 90 ms for a 3840 x 2160 screen into 1920 x 1080 (too slow for 30 frames a
// second); pixman's SIMD bilinear paths take 1 to 7 ms for the same (Benchmarks/ScreenGrabBenchmark).
//
// Thread contract: thread-bound to its user (the screen source's grab thread).
class LetterboxScaler {
public:
    // `pixels`: layout.grab's rows, layout.grab.width * 4 bytes each, one after the other.
    void scale(const uint8_t* pixels, const ScreenFrameLayout& layout, PixelBuffer& frame);
};

}
