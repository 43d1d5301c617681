#include "Kit/Capture/SensorGrain.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Tall enough that the tile's repeats lie far beyond an encoder's motion search.
constexpr int tileRows = 256;
constexpr int lumaGrain = 9;   // ± per pixel, the same on B, G and R
constexpr int chromaGrain = 3; // ± per channel on top
constexpr double textureDepth = 14;

// Saturating byte arithmetic, sixteen bytes at a time where the processor has it (every x86-64
// does): the grain must cost the camera far less than the recording costs the app. A byte taken
// as signed around 128 (x ^ 0x80) gets a signed saturating add that clamps to 0..255 unsigned.
void applyBytes(uint8_t* pixels, const int8_t* offsets, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= count; i += 16) {
        auto value = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)), bias);
        value = _mm_adds_epi8(value, _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_xor_si128(value, bias));
    }
#endif
    for (; i < count; ++i)
        pixels[i] = uint8_t(std::clamp(int(pixels[i]) + offsets[i], 0, 255));
}

}

void SensorGrain::prepare(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    drawTile();
}

void SensorGrain::drawTile()
{
    size_t rowBytes = size_t(m_width) * 2 * 4;
    m_offsets.assign(rowBytes * tileRows, 0);
    std::uniform_int_distribution<int> luma(-lumaGrain, lumaGrain), chroma(-chromaGrain, chromaGrain);
    for (int y = 0; y < tileRows; ++y) {
        for (int x = 0; x < m_width * 2; ++x) {
            // Fine texture: ripples of a few pixels, as of fabric or foliage in focus.
            double texture = textureDepth * std::sin(x * 0.9 + 3 * std::sin(y * 0.13)) * std::sin(y * 0.7 + 2 * std::sin(x * 0.05));
            int common = int(std::lround(texture)) + luma(m_random);
            for (int channel = 0; channel < 3; ++channel) {
                int offset = common + chroma(m_random);
                size_t at = size_t(y) * rowBytes + size_t(x) * 4 + size_t(channel);
                m_offsets[at] = int8_t(std::clamp(offset, -128, 127));
            }
        }
    }
}

void SensorGrain::beginFrame()
{
    if (m_width <= 0)
        return;
    m_dx = std::uniform_int_distribution<int>(0, m_width - 1)(m_random);
    m_dy = std::uniform_int_distribution<int>(0, tileRows - 1)(m_random);
}

void SensorGrain::applyRow(uint8_t* pixels, int y) const
{
    if (m_width <= 0)
        return;
    size_t tileAt = size_t((y + m_dy) % tileRows) * size_t(m_width) * 2 * 4 + size_t(m_dx) * 4;
    applyBytes(pixels, m_offsets.data() + tileAt, size_t(m_width) * 4);
}

}
