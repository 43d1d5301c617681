#pragma once

#include "Kit/Imaging/Bitmap.hpp"

#include <cstdlib>
#include <memory>

namespace kit::testing {

// A bitmap whose every pixel tells where it is: B = x, G = y, R = x + y (all mod 256), opaque.
inline std::shared_ptr<Bitmap> positionBitmap(int width, int height)
{
    auto bitmap = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setPixel(x, y, { uint8_t(x), uint8_t(y), uint8_t(x + y), 255 });
    return bitmap;
}

// Smooth opaque gradients, which JPEG keeps within a few levels.
inline std::shared_ptr<Bitmap> gradientBitmap(int width, int height)
{
    auto bitmap = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setPixel(x, y, { uint8_t(40 + 150 * x / width), uint8_t(30 + 180 * y / height), uint8_t(200 - 100 * x / width), 255 });
    return bitmap;
}

// The largest difference of any channel between two bitmaps of the same size.
inline int maximumDifference(const Bitmap& a, const Bitmap& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.dataSize(); ++i)
        largest = std::max(largest, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return largest;
}

}
