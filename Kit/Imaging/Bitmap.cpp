/*
 * Allocates and edits B, G, R, A pixel grids. create checks the size limits and zero-fills the
 * memory; pixel and setPixel read and write one position with a range check; cropped and oriented
 * build new bitmaps through create, copying whole rows or single pixels from this one.
 */
#include "Kit/Imaging/Bitmap.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Imaging/PixelRect.hpp"

#include <cstring>
#include <utility>
#include <new>

namespace kit {

bool Bitmap::isValidSize(int64_t width, int64_t height)
{
    // The arguments are 64-bit so the product cannot overflow before the pixel-count check; 16384
    // × 16384 passes the side checks but exceeds 8192 × 8192 pixels.
    return width > 0 && height > 0 && width <= maximumDimension && height <= maximumDimension
        && width * height <= maximumPixelCount;
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height)
{
    if (!isValidSize(width, height))
        return nullptr;
    // The empty parentheses value-initialise every byte to zero, transparent black; nothrow turns
    // a failed allocation into nullptr instead of an exception.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4]());
    if (!data)
        return nullptr;
    auto* bitmap = new (std::nothrow) Bitmap(width, height, std::move(data));
    if (!bitmap)
        return nullptr;
    return std::shared_ptr<Bitmap>(bitmap);
}

Bitmap::Bitmap(int width, int height, std::unique_ptr<uint8_t[]> data)
    : m_width(width)
    , m_height(height)
    , m_data(std::move(data))
{
}

Bitmap::Pixel Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        fatalError("Bitmap pixel position out of range", "Kit/Bitmap");
    const uint8_t* p = row(y) + size_t(x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

void Bitmap::setPixel(int x, int y, Pixel pixel)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        fatalError("Bitmap pixel position out of range", "Kit/Bitmap");
    uint8_t* p = row(y) + size_t(x) * 4;
    p[0] = pixel.b;
    p[1] = pixel.g;
    p[2] = pixel.r;
    p[3] = pixel.a;
}

std::shared_ptr<Bitmap> Bitmap::cropped(const Rect& rect) const
{
    // clip gives the whole-pixel part of rect inside the bitmap, or nothing when that is empty.
    auto area = PixelRect::clip(rect, m_width, m_height);
    if (!area)
        return nullptr;
    auto result = create(area->width, area->height);
    if (!result)
        return nullptr;
    for (int y = 0; y < area->height; ++y)
        std::memcpy(result->row(y), row(area->y + y) + size_t(area->x) * 4, result->bytesPerRow());
    return result;
}

std::shared_ptr<Bitmap> Bitmap::oriented(ImageOrientation orientation) const
{
    bool turned = swapsWidthAndHeight(orientation);
    // Quarter turns swap the sides: a stored 2 × 3 bitmap turned right gives a 3 × 2 one.
    auto result = create(turned ? m_height : m_width, turned ? m_width : m_height);
    if (!result)
        return nullptr;
    const int lastX = m_width - 1;
    const int lastY = m_height - 1;
    // For each shown pixel (x, y), the stored pixel it comes from.
    auto source = [&](int x, int y) -> std::pair<int, int> {
        switch (orientation) {
        case ImageOrientation::up: return { x, y };
        case ImageOrientation::upMirrored: return { lastX - x, y };
        case ImageOrientation::down: return { lastX - x, lastY - y };
        case ImageOrientation::downMirrored: return { x, lastY - y };
        // Right: shown (0, 0) takes stored (0, lastY), the bottom-left pixel, which is a clockwise
        // quarter turn.
        case ImageOrientation::right: return { y, lastY - x };
        case ImageOrientation::left: return { lastX - y, x };
        case ImageOrientation::leftMirrored: return { y, x };
        case ImageOrientation::rightMirrored: return { lastX - y, lastY - x };
        }
        return { x, y };
    };
    for (int y = 0; y < result->height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(result->row(y));
        for (int x = 0; x < result->width(); ++x) {
            auto [sx, sy] = source(x, y);
            // The four bytes are copied as they are, so channel order and premultiplication carry
            // over.
            std::memcpy(out + x, row(sy) + size_t(sx) * 4, 4);
        }
    }
    return result;
}

}
