/*
 * Builds and derives immutable images that share one bitmap. create checks the bitmap and the
 * scale once. The with- methods hand the same bitmap pointer, scale and name to a new image, so
 * they move no pixels. Sizes are worked out from the bitmap on each call: divided by the scale,
 * and swapped for quarter-turn orientations.
 */
#include "Kit/Imaging/Image.hpp"

#include "Kit/Imaging/Bitmap.hpp"

#include <cmath>

namespace kit {

std::shared_ptr<const Image> Image::create(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation, std::string name)
{
    if (!bitmap)
        return nullptr;
    // The negated test also catches NaN, for which scale > 0 is false. Zero, negative, NaN and
    // infinite scales all become 1, so size() never divides by zero.
    if (!(std::isfinite(scale) && scale > 0))
        scale = 1;
    return std::shared_ptr<const Image>(new Image(std::move(bitmap), scale, orientation, std::move(name)));
}

Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation, std::string name)
    : m_bitmap(std::move(bitmap))
    , m_scale(scale)
    , m_orientation(orientation)
    , m_name(std::move(name))
{
}

Size Image::pixelSize() const
{
    return m_bitmap->size();
}

Size Image::size() const
{
    // A 200 x 100 pixel bitmap at scale 2 is 100 x 50 points; tagged left or right it reports 50 x
    // 100.
    Size points { m_bitmap->width() / m_scale, m_bitmap->height() / m_scale };
    if (swapsWidthAndHeight(m_orientation))
        return { points.height, points.width };
    return points;
}

std::shared_ptr<const Bitmap> Image::uprightBitmap() const
{
    if (m_orientation == ImageOrientation::up)
        return m_bitmap;
    return m_bitmap->oriented(m_orientation);
}

std::shared_ptr<const Image> Image::withOrientation(ImageOrientation orientation) const
{
    // Built with the private constructor, skipping create's checks, which this image's own bitmap
    // and scale already passed. The rendering mode is copied because the constructor starts it at
    // automatic.
    auto turned = std::shared_ptr<Image>(new Image(m_bitmap, m_scale, orientation, m_name));
    turned->m_renderingMode = m_renderingMode;
    return turned;
}

std::shared_ptr<const Image> Image::withRenderingMode(ImageRenderingMode mode) const
{
    auto shown = std::shared_ptr<Image>(new Image(m_bitmap, m_scale, m_orientation, m_name));
    shown->m_renderingMode = mode;
    return shown;
}

}
