#include "Kit/Capture/SensorGrainSource.hpp"

#include "Kit/Media/PixelBuffer.hpp"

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
// does): the grain must cost the camera far less than the recording costs the app.
void applyRow(uint8_t* pixels, const uint8_t* raise, const uint8_t* lower, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        auto value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        value = _mm_adds_epu8(value, _mm_loadu_si128(reinterpret_cast<const __m128i*>(raise + i)));
        value = _mm_subs_epu8(value, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), value);
    }
#endif
    for (; i < count; ++i)
        pixels[i] = uint8_t(std::clamp(int(pixels[i]) + raise[i] - lower[i], 0, 255));
}

}

std::unique_ptr<SensorGrainSource> SensorGrainSource::create(std::unique_ptr<VideoSource> scene, int untouchedTopRows)
{
    if (!scene)
        return nullptr;
    return std::unique_ptr<SensorGrainSource>(new SensorGrainSource(std::move(scene), std::max(0, untouchedTopRows)));
}

SensorGrainSource::SensorGrainSource(std::unique_ptr<VideoSource> scene, int untouchedTopRows)
    : m_scene(std::move(scene))
    , m_untouchedTopRows(untouchedTopRows)
{
}

bool SensorGrainSource::configure(int width, int height, FourCharCode pixelFormat)
{
    if (!m_scene->configure(width, height, pixelFormat))
        return false;
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        drawTile();
    }
    return true;
}

void SensorGrainSource::drawTile()
{
    size_t rowBytes = size_t(m_width) * 2 * 4;
    m_raise.assign(rowBytes * tileRows, 0);
    m_lower.assign(rowBytes * tileRows, 0);
    std::uniform_int_distribution<int> luma(-lumaGrain, lumaGrain), chroma(-chromaGrain, chromaGrain);
    for (int y = 0; y < tileRows; ++y) {
        for (int x = 0; x < m_width * 2; ++x) {
            // Fine texture: ripples of a few pixels, as of fabric or foliage in focus.
            double texture = textureDepth * std::sin(x * 0.9 + 3 * std::sin(y * 0.13)) * std::sin(y * 0.7 + 2 * std::sin(x * 0.05));
            int common = int(std::lround(texture)) + luma(m_random);
            for (int channel = 0; channel < 3; ++channel) {
                int offset = common + chroma(m_random);
                size_t at = size_t(y) * rowBytes + size_t(x) * 4 + size_t(channel);
                m_raise[at] = uint8_t(std::max(offset, 0));
                m_lower[at] = uint8_t(std::max(-offset, 0));
            }
        }
    }
}

std::shared_ptr<PixelBuffer> SensorGrainSource::makeFrame(int64_t index)
{
    auto buffer = m_scene->makeFrame(index);
    if (!buffer || buffer->width() != m_width || buffer->height() != m_height)
        return buffer;
    size_t tileRowBytes = size_t(m_width) * 2 * 4;
    size_t frameRowBytes = size_t(m_width) * 4;
    int dx = std::uniform_int_distribution<int>(0, m_width - 1)(m_random);
    int dy = std::uniform_int_distribution<int>(0, tileRows - 1)(m_random);
    // A fresh buffer of the scene's pool has no pending work, so the lock never waits.
    buffer->lockBaseAddress();
    for (int y = std::min(m_untouchedTopRows, m_height); y < m_height; ++y) {
        size_t tileAt = size_t((y + dy) % tileRows) * tileRowBytes + size_t(dx) * 4;
        applyRow(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow(), m_raise.data() + tileAt, m_lower.data() + tileAt, frameRowBytes);
    }
    buffer->unlockBaseAddress();
    return buffer;
}

}
