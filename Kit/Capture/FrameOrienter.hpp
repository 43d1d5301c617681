#pragma once

#include "Kit/Capture/FrameTransform.hpp"

#include <memory>

namespace kit {

class PixelBuffer;
class PixelBufferPool;

// Turns and flips BGRA frames as a connection asks, into buffers from a pool of its own. The copy
// walks the picture in small square tiles so that a quarter turn reads and writes memory in
// cache-sized pieces instead of striding a whole column at a time.
//
// Thread contract: used by one thread at a time (the capture engine's).
class FrameOrienter {
public:
    FrameOrienter();
    ~FrameOrienter();

    // The frame turned and flipped; nothing (and one console line) when no buffer can be made.
    std::shared_ptr<PixelBuffer> apply(PixelBuffer& source, FrameTransform transform);

private:
    std::shared_ptr<PixelBufferPool> poolFor(int width, int height, uint32_t pixelFormat);

    std::shared_ptr<PixelBufferPool> m_pool;
};

}
