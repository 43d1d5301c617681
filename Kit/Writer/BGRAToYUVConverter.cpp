#include "Kit/Writer/BGRAToYUVConverter.hpp"

namespace kit {

namespace {

// BT.709: Y' = 0.2126 R + 0.7152 G + 0.0722 B, scaled to 16..235 and the chroma to 16..240, in
// 16.16 fixed point.
constexpr int fixed(double value)
{
    return int(value * 65536 + (value >= 0 ? 0.5 : -0.5));
}
constexpr double lumaScale = 219.0 / 255, chromaScale = 224.0 / 255;
constexpr int yR = fixed(0.2126 * lumaScale), yG = fixed(0.7152 * lumaScale), yB = fixed(0.0722 * lumaScale);
constexpr int cbR = fixed(-0.2126 / 1.8556 * chromaScale), cbG = fixed(-0.7152 / 1.8556 * chromaScale), cbB = fixed(0.5 * chromaScale);
constexpr int crR = fixed(0.5 * chromaScale), crG = fixed(-0.7152 / 1.5748 * chromaScale), crB = fixed(-0.0722 / 1.5748 * chromaScale);
constexpr int lumaOffset = (16 << 16) + (1 << 15);
// Chroma sums four pixels: two more bits, and the rounding to match.
constexpr int chromaOffset = (128 << 18) + (1 << 17);

inline uint8_t luma(const uint8_t* pixel)
{
    return uint8_t((yR * pixel[2] + yG * pixel[1] + yB * pixel[0] + lumaOffset) >> 16);
}

void convertRowPair(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb, uint8_t* cr)
{
    for (int x = 0; x < width; x += 2) {
        const uint8_t* a = top + x * 4;
        const uint8_t* b = bottom + x * 4;
        yTop[x] = luma(a);
        yTop[x + 1] = luma(a + 4);
        yBottom[x] = luma(b);
        yBottom[x + 1] = luma(b + 4);
        int blue = a[0] + a[4] + b[0] + b[4];
        int green = a[1] + a[5] + b[1] + b[5];
        int red = a[2] + a[6] + b[2] + b[6];
        cb[x / 2] = uint8_t((cbR * red + cbG * green + cbB * blue + chromaOffset) >> 18);
        cr[x / 2] = uint8_t((crR * red + crG * green + crB * blue + chromaOffset) >> 18);
    }
}

}

void BGRAToYUVConverter::convert(const uint8_t* bgra, size_t bytesPerRow, int width, int height, const Planes& planes)
{
    for (int y = 0; y + 1 < height; y += 2) {
        const uint8_t* top = bgra + size_t(y) * bytesPerRow;
        convertRowPair(top, top + bytesPerRow, width, planes.y + size_t(y) * size_t(planes.yStride), planes.y + size_t(y + 1) * size_t(planes.yStride),
            planes.cb + size_t(y / 2) * size_t(planes.cbStride), planes.cr + size_t(y / 2) * size_t(planes.crStride));
    }
}

}
