#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::testing {

struct Colour {
    int r = 0, g = 0, b = 0;
};

// The picture every converter test films: a grey ring a quarter of each side wide around four
// coloured quadrants (red, green / blue, white), so that a scaled frame shows whether the corners
// went to the right places and a zoomed one shows whether it kept the middle.
struct QuadrantPicture {
    static constexpr Colour ring { 110, 110, 110 };
    static constexpr Colour topLeft { 200, 30, 30 };
    static constexpr Colour topRight { 30, 190, 40 };
    static constexpr Colour bottomLeft { 30, 40, 200 };
    static constexpr Colour bottomRight { 235, 235, 235 };

    // The colour at a point given as a fraction of the width and the height (0 to 1).
    static Colour at(double x, double y);
    // How far, as a fraction of the side, the point is from the nearest edge between two colours.
    static double distanceToEdge(double x, double y);
};

// The picture as a camera would send it, rows `bytesPerLine` apart (0: no padding). YUV frames
// are BT.601, in limited range unless `fullRange`.
std::vector<uint8_t> yuyvFrame(int width, int height, size_t bytesPerLine, bool fullRange = false);
std::vector<uint8_t> nv12Frame(int width, int height, size_t bytesPerLine);
// Encoded by libjpeg-turbo, through Kit Imaging, at high quality.
std::vector<uint8_t> jpegFrame(int width, int height);
// The same without its Huffman tables, as many webcams send it (the decoder must use the standard ones).
std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpeg);

}
