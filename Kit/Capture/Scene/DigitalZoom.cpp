/*
 * Scales the middle of a picture up to the full size by bilinear sampling about the centre.
 * window() gives the rectangle that sampleAt reaches. prepare() rebuilds the column and row taps
 * (the left or upper neighbour, plus the other neighbour's weight in 256ths) only when the factor
 * or size changes. scale() walks the output rows: each blends two window rows, which scaledRow
 * scales across into one of two cached slots, and mixRows mixes them by the row's weight.
 */
#include "Kit/Capture/Scene/DigitalZoom.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Where output pixel `at` samples the picture, in its pixels: about the centre, 1/factor apart.
double sampleAt(int at, int length, double factor)
{
    // Example: with length 100 and factor 2, output pixel 0 lands at 24.75 and pixel 99 at 74.25;
    // the +0.5 and -0.5 map pixel centres rather than edges.
    double centre = length / 2.0;
    return centre + (at + 0.5 - centre) / factor - 0.5;
}

// (a * (256 - w) + b * w) / 256 per byte of two BGRA pixels.
uint32_t mix(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Weight runs 0 .. 256, so each byte is a weighted mean that cannot pass 255; at 256 it is
        // exactly b's byte.
        uint32_t value = ((a >> shift & 0xff) * (256 - weight) + (b >> shift & 0xff) * weight) >> 8;
        result |= value << shift;
    }
    return result;
}

void mixRows(uint32_t* to, const uint32_t* upper, const uint32_t* lower, uint32_t weight, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowerWeight = _mm_set1_epi16(short(weight)), upperWeight = _mm_set1_epi16(short(256 - weight));
    // Four pixels per pass, with the tail left to the scalar loop. a(256-w) + b·w is at most 255 ×
    // 256 = 65280, which fits an unsigned 16-bit lane, so the wrapping add and the logical shift
    // still give the exact byte.
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        auto half = [&](__m128i x, __m128i y) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, upperWeight), _mm_mullo_epi16(y, lowerWeight)), 8);
        };
        __m128i low = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        __m128i high = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i)
        to[i] = mix(upper[i], lower[i], weight);
}

}

PixelRect DigitalZoom::window(int width, int height, double factor)
{
    auto span = [&](int length) {
        int first = std::max(0, int(std::floor(sampleAt(0, length, factor))));
        // The +1 takes the right neighbour of the last sample. With the sampleAt example, 100 wide
        // at factor 2 gives first 24 and last 75, so the width is 52.
        int last = std::min(length - 1, int(std::floor(sampleAt(length - 1, length, factor))) + 1);
        // Two pixels at least, so that every sample has two neighbours.
        first = std::max(0, std::min(first, length - 2));
        last = std::max(last, std::min(length - 1, first + 1));
        return std::pair { first, last - first + 1 };
    };
    auto [x, w] = span(width);
    auto [y, h] = span(height);
    return { x, y, w, h };
}

std::vector<DigitalZoom::Tap> DigitalZoom::taps(int length, int windowStart, int windowLength, double factor)
{
    std::vector<Tap> result(static_cast<size_t>(length));
    for (int at = 0; at < length; ++at) {
        double position = std::clamp(sampleAt(at, length, factor) - windowStart, 0.0, double(windowLength - 1));
        // Capping at windowLength - 2 keeps index + 1 inside the window, and a position on the
        // last pixel then gets weight 256. Example: position 3.4 gives index 3 and weight
        // lround(0.4 × 256) = 102.
        int index = std::min(int(position), windowLength - 2);
        result[size_t(at)] = { index, uint16_t(std::lround((position - index) * 256)) };
    }
    return result;
}

// Each output pixel from its two neighbours in `from`.
void DigitalZoom::scaleAcross(uint32_t* to, const uint32_t* from, const std::vector<Tap>& taps)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i < taps.size(); ++i) {
        // Both neighbours in one load; their weights side by side.
        __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + taps[i].index)), zero);
        short right = short(taps[i].weight), left = short(256 - taps[i].weight);
        __m128i weighted = _mm_mullo_epi16(pair, _mm_setr_epi16(left, left, left, left, right, right, right, right));
        // Shifting by 8 bytes lays the right pixel's weighted lanes over the left's, so the low
        // four lanes hold the blended B, G, R and A.
        __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
        to[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
    }
#endif
    for (; i < taps.size(); ++i)
        to[i] = mix(from[taps[i].index], from[taps[i].index + 1], taps[i].weight);
}

void DigitalZoom::prepare(int width, int height, double factor)
{
    if (factor == m_factor && width == m_width && height == m_height)
        return;
    m_factor = factor, m_width = width, m_height = height;
    m_window = window(width, height, factor);
    m_columns = taps(width, m_window.x, m_window.width, factor);
    m_rows = taps(height, m_window.y, m_window.height, factor);
    for (auto& row : m_scaled)
        row.assign(size_t(width), 0);
    m_scaledRow[0] = m_scaledRow[1] = -1;
}

// Window row `row` scaled across, kept in `slot` until another row takes it.
const uint32_t* DigitalZoom::scaledRow(const uint8_t* source, size_t sourceBytesPerRow, int row, int slot)
{
    for (int kept = 0; kept < 2; ++kept) {
        if (m_scaledRow[kept] == row)
            return m_scaled[kept].data();
    }
    scaleAcross(m_scaled[slot].data(), reinterpret_cast<const uint32_t*>(source + size_t(row) * sourceBytesPerRow), m_columns);
    m_scaledRow[slot] = row;
    return m_scaled[slot].data();
}

void DigitalZoom::scale(const uint8_t* source, size_t sourceBytesPerRow, double factor, uint8_t* destination, size_t destinationBytesPerRow, int width, int height)
{
    prepare(width, height, factor);
    m_scaledRow[0] = m_scaledRow[1] = -1; // a new picture
    for (int y = 0; y < height; ++y) {
        const Tap& tap = m_rows[size_t(y)];
        // The upper row goes in the slot the lower one of the previous output row did not use.
        int upperSlot = m_scaledRow[1] == tap.index ? 1 : 0;
        // Example: tap indexes 0, 0, 1 first scale rows 0 and 1 into slots 0 and 1, then reuse
        // both, then find row 1 in slot 1 and scale only row 2, into slot 0. The lower row never
        // overwrites the upper row just returned.
        const uint32_t* upper = scaledRow(source, sourceBytesPerRow, tap.index, upperSlot);
        const uint32_t* lower = scaledRow(source, sourceBytesPerRow, tap.index + 1, 1 - upperSlot);
        mixRows(reinterpret_cast<uint32_t*>(destination + size_t(y) * destinationBytesPerRow), upper, lower, tap.weight, width);
    }
}

}
