#pragma once

#include <algorithm>
#include <cstdint>

namespace kit {

// Conversions between straight and premultiplied alpha for one 8-bit channel. Both round to the
// nearest value, so premultiply(unpremultiply(c, a), a) == c for every valid premultiplied c ≤ a:
// a PNG written from a bitmap reads back to the same bitmap.
namespace PixelAlpha {

constexpr uint8_t premultiply(uint8_t channel, uint8_t alpha)
{
    return uint8_t((unsigned(channel) * alpha + 127) / 255);
}

constexpr uint8_t unpremultiply(uint8_t channel, uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    return uint8_t(std::min(255u, (unsigned(channel) * 255 + alpha / 2u) / alpha));
}

}

}
