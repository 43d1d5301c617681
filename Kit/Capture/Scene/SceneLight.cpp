/*
 * Paints a light's reach as an 8-bit map over the sensor's picture through cairo, then brightens
 * canvas rows by it. paint builds the map once for a framing; applyRow turns the level and the
 * per-channel gain into fixed-point factors and has brighten add a share of each B, G and R
 * channel wherever the map is non-zero, leaving alpha as it is. A canvas framed differently from
 * the painted map is left untouched.
 */
#include "Kit/Capture/Scene/SceneLight.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Let unique_ptr destroy the cairo surface and context when paint returns.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Channel factors in 16-bit fixed point such that the added light is
// channel * ((map * factor) >> 8) >> 8, for B, G, R (alpha gets none).
struct Factors {
    uint16_t blue, green, red;
};

// c + c * g / 256 where g = map * factor / 256, saturating.
void brighten(uint32_t* pixels, const uint8_t* map, int count, Factors factors)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i perChannel = _mm_setr_epi16(short(factors.blue), short(factors.green), short(factors.red), 0, short(factors.blue), short(factors.green), short(factors.red), 0);
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, map + i, 4);
        // No light reaches these four pixels, so they stay as they are.
        if (four == 0)
            continue;
        // Each map byte to the four bytes of its pixel, then to 16 bits.
        __m128i strength = _mm_cvtsi32_si128(int(four));
        // Duplicating bytes twice turns map bytes m0..m3 into m0 m0 m0 m0 m1 …, one copy per
        // channel of its pixel.
        strength = _mm_unpacklo_epi8(strength, strength);
        strength = _mm_unpacklo_epi16(strength, strength);
        // mulhi of (map << 8) by the factor is (map << 8) × factor >> 16, the scalar loop's gain;
        // the fourth lane's factor is 0, so alpha gains nothing.
        __m128i gainLow = _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpacklo_epi8(strength, zero), 8), perChannel);
        __m128i gainHigh = _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpackhi_epi8(strength, zero), 8), perChannel);
        __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        __m128i addLow = _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpacklo_epi8(pixel, zero), 8), gainLow);
        __m128i addHigh = _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpackhi_epi8(pixel, zero), 8), gainHigh);
        // Additions past 255 saturate in packus and in the add, as std::min does in the scalar
        // loop.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_adds_epu8(pixel, _mm_packus_epi16(addLow, addHigh)));
    }
#endif
    for (; i < count; ++i) {
        if (map[i] == 0)
            continue;
        // Alpha is carried over unchanged.
        uint32_t pixel = pixels[i], result = pixel & 0xff000000u;
        const uint16_t channelFactors[3] = { factors.blue, factors.green, factors.red };
        for (int channel = 0; channel < 3; ++channel) {
            uint32_t value = pixel >> (8 * channel) & 0xff;
            // With level 1 and channel gain 1.0 the factor is 257; a full map byte gives (65280 ×
            // 257) >> 16 = 255, and a channel of 100 then adds (25600 × 255) >> 16 = 99, becoming
            // 199.
            uint32_t gain = (uint32_t(map[i]) << 8) * channelFactors[channel] >> 16;
            uint32_t added = (value << 8) * gain >> 16;
            result |= std::min<uint32_t>(255, value + added) << (8 * channel);
        }
        pixels[i] = result;
    }
}

}

SceneLight SceneLight::paint(const SceneFraming& framing, Gain gain, const Painter& painter)
{
    SceneLight light;
    light.m_framing = framing;
    light.m_gain = gain;
    int width = framing.sensorWidth(), height = framing.sensorHeight();
    // cairo chooses the A8 row stride, and applyRow reuses it to find a row.
    light.m_stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    // Zero means no light; cairo draws straight into this vector, so it must not be resized while
    // the surface lives.
    light.m_map.assign(size_t(light.m_stride) * size_t(height), 0);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(light.m_map.data(), CAIRO_FORMAT_A8, width, height, light.m_stride));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    // The map is laid out as the sensor sees the world, matching canvas rows; the origin then
    // moves to the world's centre and one unit becomes the shorter side.
    auto matrix = framing.pictureMatrix({ 0, 0, framing.worldWidth(), framing.worldHeight() });
    cairo_set_matrix(context.get(), &matrix);
    cairo_translate(context.get(), framing.worldWidth() / 2.0, framing.worldHeight() / 2.0);
    cairo_scale(context.get(), framing.unit(), framing.unit());
    painter(context.get());
    // The context is destroyed and the surface flushed first, so all of the painter's drawing is
    // in m_map before it is returned.
    context.reset();
    cairo_surface_flush(surface.get());
    return light;
}

void SceneLight::applyRow(const SceneCanvas& canvas, int y, double level) const
{
    // Skipped for no light (a NaN level too), for a default light with no map, and for a canvas
    // framed differently from the map, whose rows would not line up.
    if (!(level > 0) || m_map.empty() || !(canvas.framing == m_framing))
        return;
    level = std::min(level, 1.0);
    // gain = map * factor / 65536 in 1/256ths: full map (255) at full level gives 256 * gain.
    auto factor = [&](double channelGain) { return uint16_t(std::clamp(level * channelGain * 65536.0 / 255.0, 0.0, 65535.0)); };
    Factors factors { factor(m_gain.blue), factor(m_gain.green), factor(m_gain.red) };
    const auto& window = canvas.window;
    // The map spans the whole sensor picture, so the window's column offset is added here, while
    // the canvas row already starts at window.x.
    brighten(canvas.row(y), m_map.data() + size_t(y) * size_t(m_stride) + size_t(window.x), window.width, factors);
}

}
