#pragma once

#include "Kit/Compute/ComputeTypes.hpp"

#include <memory>

namespace kit {

class PixelBuffer;

// A 2D texture over a pixel buffer's memory, without a copy. It keeps the buffer alive.
// Thread contract: immutable; kernels read and write the pixels from the compute workers.
class Texture {
public:
    Texture(std::shared_ptr<PixelBuffer> buffer, ComputePixelFormat pixelFormat, size_t width, size_t height);

    ComputePixelFormat pixelFormat() const { return m_pixelFormat; }
    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    size_t bytesPerRow() const;
    uint8_t* bytes() const;
    uint32_t* row(size_t y) const { return reinterpret_cast<uint32_t*>(bytes() + y * bytesPerRow()); }
    const std::shared_ptr<PixelBuffer>& pixelBuffer() const { return m_buffer; }

private:
    std::shared_ptr<PixelBuffer> m_buffer;
    ComputePixelFormat m_pixelFormat;
    size_t m_width;
    size_t m_height;
};

}
