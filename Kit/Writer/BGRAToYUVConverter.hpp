#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Converts full-range BGRA to BT.709 limited-range YUV 4:2:0 at the same size (even width and
// height), chroma from the mean of each 2 x 2 block. With AVX2 (where the processor has it, chosen
// at run time) it takes sixteen pixels at a time, with SSE2 eight, giving the same bytes: about
// 0.75 ms and 1.1 ms for a 1080 x 1920 frame read from memory, the scalar loop about three times
// SSE2's (it finishes each row and serves other processors). FFmpeg's generic scaler path stays
// for buffers of another size.
//
// Thread contract: a function; reentrant.
class BGRAToYUVConverter {
public:
    struct Planes {
        uint8_t* y;
        int yStride;
        uint8_t* cb;
        int cbStride;
        uint8_t* cr;
        int crStride;
    };

    static void convert(const uint8_t* bgra, size_t bytesPerRow, int width, int height, const Planes& planes);
};

}
