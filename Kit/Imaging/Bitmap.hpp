#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Imaging/ImageOrientation.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kit {

// An owned grid of 32-bit pixels: B, G, R, A bytes, colours premultiplied by alpha, rows without
// padding, origin top left. What the platform calls a bitmap image; an Image shows one.
//
// Thread contract: a bitmap being filled belongs to the thread that fills it; once handed to an
// Image (as a const bitmap) it is never written again and may be read from any thread.
class Bitmap {
public:
    struct Pixel {
        uint8_t b = 0;
        uint8_t g = 0;
        uint8_t r = 0;
        uint8_t a = 0;
        bool operator==(const Pixel&) const = default;
    };

    // Limits checked before any pixel memory is taken, so a hostile file's header cannot make us
    // allocate gigabytes: each side at most 16384, and at most 64 Mi pixels (256 MiB) in all.
    static constexpr int maximumDimension = 16384;
    static constexpr int64_t maximumPixelCount = int64_t(8192) * 8192;
    static bool isValidSize(int64_t width, int64_t height);

    // A transparent black bitmap. Nothing for a size outside the limits or when memory runs out;
    // prints nothing, so that callers can say what they were making.
    static std::shared_ptr<Bitmap> create(int width, int height);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t bytesPerRow() const { return size_t(m_width) * 4; }
    size_t dataSize() const { return bytesPerRow() * size_t(m_height); }
    Size size() const { return { double(m_width), double(m_height) }; }

    uint8_t* data() { return m_data.get(); }
    const uint8_t* data() const { return m_data.get(); }
    uint8_t* row(int y) { return m_data.get() + size_t(y) * bytesPerRow(); }
    const uint8_t* row(int y) const { return m_data.get() + size_t(y) * bytesPerRow(); }

    // One pixel; a position outside the bitmap is a programming error.
    Pixel pixel(int x, int y) const;
    void setPixel(int x, int y, Pixel pixel);

    // A copy of the pixels inside `rect` (in pixels), widened to whole pixels and clipped to the
    // bitmap. Nothing when no pixel is left.
    std::shared_ptr<Bitmap> cropped(const Rect& rect) const;

    // A copy turned as a viewer shows a picture with that orientation tag (right: a quarter turn
    // clockwise, leftMirrored: the transpose, ...), so its pixels are upright. Width and height
    // swap for the quarter turns. Nothing when memory runs out.
    std::shared_ptr<Bitmap> oriented(ImageOrientation orientation) const;

private:
    Bitmap(int width, int height, std::unique_ptr<uint8_t[]> data);

    int m_width;
    int m_height;
    std::unique_ptr<uint8_t[]> m_data;
};

}
