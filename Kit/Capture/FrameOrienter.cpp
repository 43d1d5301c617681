/*
 * Copies a four-byte-per-pixel frame into a pool buffer that is turned by quarter turns and
 * optionally mirrored. walkFor reduces the transform to a start offset and two per-pixel steps in
 * the source. apply then walks the output in tiles, reading the source along those steps. poolFor
 * keeps one pool and replaces it whenever the output size or pixel format changes. The source's
 * attachments are copied onto the result after both buffers are unlocked.
 */
#include "Kit/Capture/FrameOrienter.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

#include <cstring>

namespace kit {

namespace {

// Output pixels per tile side; a 32 by 32 tile of four-byte pixels is 4096 bytes in each buffer.
constexpr int tileSize = 32;

// Where output pixel (x, y) is read in the source, as an offset in pixels from the source's first
// pixel: origin + x * stepX + y * stepY.
struct SourceWalk {
    ptrdiff_t origin;
    ptrdiff_t stepX;
    ptrdiff_t stepY;
};

// Steps count whole pixels, so rowPixels must be the source's row stride in pixels. For one
// clockwise turn of a 4 by 3 source, output (0, 0) reads source (0, 2), its bottom-left, and stepX
// is -rowPixels, moving up one row per output column.
SourceWalk walkFor(FrameTransform transform, int width, int height, ptrdiff_t rowPixels, int outputWidth)
{
    // The source position (sx, sy) = (sx0 + ax * x + bx * y, sy0 + ay * x + by * y).
    ptrdiff_t sx0 = 0, sy0 = 0, ax = 1, bx = 0, ay = 0, by = 1;
    // Negative turns are normalised too, so -1 becomes 3.
    switch (((transform.quarterTurns % 4) + 4) % 4) {
    case 1:
        ax = 0, bx = 1, ay = -1, by = 0, sy0 = height - 1;
        break;
    case 2:
        ax = -1, bx = 0, ay = 0, by = -1, sx0 = width - 1, sy0 = height - 1;
        break;
    case 3:
        ax = 0, bx = -1, ay = 1, by = 0, sx0 = width - 1;
        break;
    default:
        break;
    }
    if (transform.mirrored) {
        // Mirroring reverses the output's x, so output x now reads what x = outputWidth - 1 - x
        // read before.
        sx0 += ax * (outputWidth - 1), ax = -ax;
        sy0 += ay * (outputWidth - 1), ay = -ay;
    }
    return { sy0 * rowPixels + sx0, ay * rowPixels + ax, by * rowPixels + bx };
}

}

FrameOrienter::FrameOrienter() = default;
FrameOrienter::~FrameOrienter() = default;

std::shared_ptr<PixelBufferPool> FrameOrienter::poolFor(int width, int height, uint32_t pixelFormat)
{
    auto matches = [&](const PixelBufferAttributes& attributes) {
        return attributes.width == width && attributes.height == height && attributes.pixelFormat == pixelFormat;
    };
    // A frame of another shape or format replaces the pool, so buffers from the old pool are no
    // longer reused.
    if (!m_pool || !matches(m_pool->pixelBufferAttributes()))
        m_pool = PixelBufferPool::create({}, { pixelFormat, width, height, {} });
    return m_pool;
}

std::shared_ptr<PixelBuffer> FrameOrienter::apply(PixelBuffer& source, FrameTransform transform)
{
    int width = source.width(), height = source.height();
    // An odd count, positive or negative, swaps width and height.
    bool turned = transform.quarterTurns % 2 != 0;
    int outputWidth = turned ? height : width, outputHeight = turned ? width : height;
    auto pool = poolFor(outputWidth, outputHeight, source.pixelFormatType());
    // A pool that could not be made takes the same path as a pool that gives no buffer.
    auto result = pool ? pool->createPixelBuffer() : PixelBufferPool::Result {};
    if (!result.buffer) {
        Console::print("FrameOrienter: no buffer for a turned frame");
        return nullptr;
    }
    auto& output = *result.buffer;
    source.lockBaseAddress(PixelBuffer::LockFlags::readOnly);
    output.lockBaseAddress();
    auto* from = reinterpret_cast<const uint32_t*>(source.baseAddress());
    // Dividing bytesPerRow by 4 turns the row stride, padding included, into four-byte pixels.
    auto walk = walkFor(transform, width, height, ptrdiff_t(source.bytesPerRow() / 4), outputWidth);
    for (int tileY = 0; tileY < outputHeight; tileY += tileSize) {
        for (int tileX = 0; tileX < outputWidth; tileX += tileSize) {
            int endY = std::min(tileY + tileSize, outputHeight), endX = std::min(tileX + tileSize, outputWidth);
            for (int y = tileY; y < endY; ++y) {
                auto* to = reinterpret_cast<uint32_t*>(output.baseAddress() + size_t(y) * output.bytesPerRow());
                // This is the start of the output row's run within the tile; each step along x
                // then moves by stepX.
                const uint32_t* read = from + walk.origin + walk.stepY * y + walk.stepX * tileX;
                for (int x = tileX; x < endX; ++x, read += walk.stepX)
                    to[x] = *read;
            }
        }
    }
    output.unlockBaseAddress();
    source.unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
    for (auto& [key, value] : source.attachments())
        output.setAttachment(key, value);
    return result.buffer;
}

}
