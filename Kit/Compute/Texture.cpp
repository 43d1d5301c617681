/*
 * Reads the row stride and base address from the pixel buffer on each call rather than caching
 * them.
 */
#include "Kit/Compute/Texture.hpp"

#include "Kit/Media/PixelBuffer.hpp"

namespace kit {

Texture::Texture(std::shared_ptr<PixelBuffer> buffer, ComputePixelFormat pixelFormat, size_t width, size_t height)
    : m_buffer(std::move(buffer))
    , m_pixelFormat(pixelFormat)
    , m_width(width)
    , m_height(height)
{
}

size_t Texture::bytesPerRow() const
{
    return m_buffer->bytesPerRow();
}

uint8_t* Texture::bytes() const
{
    return m_buffer->baseAddress();
}

}
