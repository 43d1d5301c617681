#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <memory>

namespace kit {

class Bitmap;
class PixelBuffer;

// Renders pixel buffers into bitmaps, as the platform's image-processing context does for a
// snapshot of a camera or composed frame. The context has no options yet: BGRA buffers are copied
// as they are (camera and composed frames are opaque, so premultiplied or not makes no difference).
//
// Thread contract: stateless; one context may be used from any thread.
class ImageContext {
public:
    // A bitmap of the pixels of `buffer` inside `fromRect` (pixel coordinates, origin top left):
    // the rectangle is widened to whole pixels and intersected with the buffer, so a rectangle
    // partly outside gives the part inside; no intersection gives nothing. Waits for compute work
    // still pending on the buffer (it locks the buffer's base address while it reads).
    std::shared_ptr<Bitmap> createBitmap(const PixelBuffer& buffer, const Rect& fromRect) const;

    // The whole buffer: its full extent.
    std::shared_ptr<Bitmap> createBitmap(const PixelBuffer& buffer) const;
};

}
