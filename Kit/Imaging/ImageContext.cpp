/*
 * Copies a clipped rectangle of a 4-byte-per-pixel buffer row by row into a new bitmap, holding a
 * read lock on the buffer while it copies. The whole-buffer form passes the buffer's own extent to
 * the rectangle form.
 */
#include "Kit/Imaging/ImageContext.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/PixelRect.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferReadLock.hpp"

#include <cstring>

namespace kit {

std::shared_ptr<Bitmap> ImageContext::createBitmap(const PixelBuffer& buffer) const
{
    return createBitmap(buffer, Rect::make(0, 0, buffer.width(), buffer.height()));
}

std::shared_ptr<Bitmap> ImageContext::createBitmap(const PixelBuffer& buffer, const Rect& fromRect) const
{
    auto area = PixelRect::clip(fromRect, buffer.width(), buffer.height());
    if (!area)
        return nullptr;
    auto bitmap = Bitmap::create(area->width, area->height);
    if (!bitmap) {
        Console::print("Could not render pixel buffer: out of memory");
        return nullptr;
    }
    // Reading never changes the pixels; the lock only counts readers and waits for pending work,
    // so a const buffer may be locked.
    PixelBufferReadLock lock(const_cast<PixelBuffer&>(buffer));
    // The first byte of the clipped area is y rows of stride plus 4 bytes per pixel of x. At (10,
    // 5) with a 4096-byte stride it is 5 * 4096 + 40 = 20520 bytes in. Each row copies the
    // bitmap's row length, while the source steps by the buffer's own stride.
    const uint8_t* source = buffer.baseAddress() + size_t(area->y) * buffer.bytesPerRow() + size_t(area->x) * 4;
    for (int y = 0; y < area->height; ++y)
        std::memcpy(bitmap->row(y), source + size_t(y) * buffer.bytesPerRow(), bitmap->bytesPerRow());
    return bitmap;
}

}
