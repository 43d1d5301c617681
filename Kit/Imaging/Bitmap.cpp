#include "Kit/Imaging/Bitmap.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Imaging/PixelRect.hpp"

#include <cstring>
#include <new>

namespace kit {

bool Bitmap::isValidSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= maximumDimension && height <= maximumDimension
        && width * height <= maximumPixelCount;
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height)
{
    if (!isValidSize(width, height))
        return nullptr;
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

}
