#pragma once

#include "Kit/Imaging/PixelRect.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// A phone's digital zoom: the middle of the sensor's picture, 1 / factor of each side, scaled up
// bilinearly to the whole picture, about its centre. Only the window() of the picture is read, so
// a source need only make that part.
//
// Keeps its tables for the last factor and size; used on one thread at a time.
class DigitalZoom {
public:
    // The pixels of a width x height picture that scaling by `factor` (above 1) reads.
    static PixelRect window(int width, int height, double factor);

    // From `source` (the window's pixels, rows of BGRA) to the whole of `destination`.
    void scale(const uint8_t* source, size_t sourceBytesPerRow, double factor, uint8_t* destination, size_t destinationBytesPerRow, int width, int height);

private:
    struct Tap {
        int index;       // the left or upper of two neighbours, within the window
        uint16_t weight; // of the right or lower one, in 1/256ths
    };
    static std::vector<Tap> taps(int length, int windowStart, int windowLength, double factor);
    static void scaleAcross(uint32_t* to, const uint32_t* from, const std::vector<Tap>& taps);
    void prepare(int width, int height, double factor);
    const uint32_t* scaledRow(const uint8_t* source, size_t sourceBytesPerRow, int row, int slot);

    double m_factor { 0 };
    int m_width { 0 }, m_height { 0 };
    PixelRect m_window;
    std::vector<Tap> m_columns, m_rows;
    // Two window rows scaled across, and which rows they are (-1: none yet).
    std::vector<uint32_t> m_scaled[2];
    int m_scaledRow[2] { -1, -1 };
};

}
