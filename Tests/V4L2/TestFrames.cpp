/*
 * Builds the synthetic camera frames the converter tests feed in. Each pixel's colour is sampled
 * at its centre from QuadrantPicture, then packed as YUYV, NV12 or a JPEG. YUV values use the
 * BT.601 weights in toYCbCr and are squeezed into limited range unless full range is asked for.
 * Bytes past each row's pixels are filled with 0xAB, so a converter that reads them shows it.
 * withoutHuffmanTables rewrites a finished JPEG by copying every marker segment before the scan
 * except the Huffman ones.
 */
#include "Tests/V4L2/TestFrames.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"

#include <algorithm>
#include <cmath>

namespace kit::testing {

namespace {

struct YCbCr {
    uint8_t y, cb, cr;
};

// Rounds to the nearest integer before clamping, so 255.6 rounds to 256 and is held at 255, and
// -3.2 becomes 0 rather than wrapping round.
uint8_t clampByte(double value)
{
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

// Cb and Cr are the blue and red differences scaled to at most ±127.5 before the 128 offset.
// Limited range maps Y onto 16–235 and chroma onto 16–240. Example: the grey ring (110, 110, 110)
// has y 110 and cb = cr = 0, so full range gives (110, 128, 128) and limited gives 16 +
// 110·219/255 ≈ 110.47, which rounds to 110.
YCbCr toYCbCr(Colour colour, bool fullRange)
{
    const double r = colour.r, g = colour.g, b = colour.b;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cb = (b - y) / 1.772, cr = (r - y) / 1.402;
    if (fullRange)
        return { clampByte(y), clampByte(128 + cb), clampByte(128 + cr) };
    return { clampByte(16 + y * 219 / 255), clampByte(128 + cb * 224 / 255), clampByte(128 + cr * 224 / 255) };
}

// The colour of pixel (x, y), read at its centre.
Colour pixelColour(int x, int y, int width, int height)
{
    // Adding 0.5 means no sample lands on a boundary when width is a multiple of 4; with width 4
    // the columns read 0.125, 0.375, 0.625 and 0.875.
    return QuadrantPicture::at((x + 0.5) / width, (y + 0.5) / height);
}

}

// Anything outside the middle half on either axis is ring. The boundaries at 0.25 and 0.5 belong
// to the inner, right and lower side, so (0.5, 0.25) is topRight.
Colour QuadrantPicture::at(double x, double y)
{
    if (x < 0.25 || x >= 0.75 || y < 0.25 || y >= 0.75)
        return ring;
    if (y < 0.5)
        return x < 0.5 ? topLeft : topRight;
    return x < 0.5 ? bottomLeft : bottomRight;
}

// Measures to the lines at 0.25, 0.5 and 0.75 on both axes. The start value 1 exceeds any result
// inside the unit square, where the most is 0.25. Example: (0.3, 0.6) is 0.05 from 0.25 across and
// 0.1 from 0.5 down, so the result is 0.05.
double QuadrantPicture::distanceToEdge(double x, double y)
{
    double distance = 1;
    for (double edge : { 0.25, 0.5, 0.75 }) {
        distance = std::min(distance, std::abs(x - edge));
        distance = std::min(distance, std::abs(y - edge));
    }
    return distance;
}

std::vector<uint8_t> yuyvFrame(int width, int height, size_t bytesPerLine, bool fullRange)
{
    // Without a given stride, rows are packed at two bytes per pixel.
    const size_t stride = bytesPerLine ? bytesPerLine : size_t(width) * 2;
    std::vector<uint8_t> bytes(stride * size_t(height), 0xAB); // padding that would show if read
    for (int y = 0; y < height; ++y) {
        // Each 4-byte group holds the luma of two neighbouring pixels and one Cb and one Cr shared
        // by both.
        for (int x = 0; x < width; x += 2) {
            YCbCr left = toYCbCr(pixelColour(x, y, width, height), fullRange);
            YCbCr right = toYCbCr(pixelColour(x + 1, y, width, height), fullRange);
            uint8_t* pair = bytes.data() + size_t(y) * stride + size_t(x) * 2;
            pair[0] = left.y;
            // The shared chroma is the mean rounded up, e.g. cb 100 and 103 give (100 + 103 + 1) /
            // 2 = 102.
            pair[1] = uint8_t((left.cb + right.cb + 1) / 2);
            pair[2] = right.y;
            pair[3] = uint8_t((left.cr + right.cr + 1) / 2);
        }
    }
    return bytes;
}

std::vector<uint8_t> nv12Frame(int width, int height, size_t bytesPerLine)
{
    const size_t stride = bytesPerLine ? bytesPerLine : size_t(width);
    // Holds the luma rows plus half as many chroma rows rounded up: a height of 360 gives 540
    // rows, and 5 gives 5 + 3 = 8.
    std::vector<uint8_t> bytes(stride * size_t(height + (height + 1) / 2), 0xAB);
    // The interleaved chroma plane starts right after the last luma row and uses the same stride.
    uint8_t* chroma = bytes.data() + stride * size_t(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            YCbCr pixel = toYCbCr(pixelColour(x, y, width, height), false);
            bytes[size_t(y) * stride + size_t(x)] = pixel.y;
            // Chroma comes from the top-left pixel of each 2x2 block instead of an average and is
            // stored as Cb then Cr at the block's even column; this frame is always limited range.
            if (x % 2 == 0 && y % 2 == 0) {
                chroma[size_t(y / 2) * stride + size_t(x)] = pixel.cb;
                chroma[size_t(y / 2) * stride + size_t(x) + 1] = pixel.cr;
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> jpegFrame(int width, int height)
{
    auto bitmap = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour colour = pixelColour(x, y, width, height);
            // Channels are passed as blue, green, red, then an opaque alpha of 255.
            bitmap->setPixel(x, y, { uint8_t(colour.b), uint8_t(colour.g), uint8_t(colour.r), 255 });
        }
    }
    return JPEGCodec::encode(*bitmap, ImageOrientation::up, 0.9).bytes.value();
}

std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpeg)
{
    // Keeps the two-byte start marker, then walks the segments from offset 2.
    std::vector<uint8_t> stripped(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    // Marker segments up to the start of scan, each FF xx plus a big-endian length that counts itself.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // Big-endian length, e.g. bytes 00 84 give 132, so the next marker sits 2 + 132 bytes
        // further on.
        size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        // Segments marked C4, the Huffman tables, are skipped; every other segment is copied
        // whole, marker and length included.
        if (jpeg[at + 1] != 0xC4)
            stripped.insert(stripped.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    // The loop ends at the start of scan, at a byte that is not FF, or when fewer than four bytes
    // remain; everything from there is copied unchanged.
    stripped.insert(stripped.end(), jpeg.begin() + long(at), jpeg.end());
    return stripped;
}

}
