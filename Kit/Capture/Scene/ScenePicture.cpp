#include "Kit/Capture/Scene/ScenePicture.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// A gap this short in a soft run is blended through rather than splitting the run, and an opaque
// stretch this short is blended rather than copied: a run costs more than its few pixels.
constexpr int shortestGap = 8;
constexpr int shortestCopy = 16;

uint32_t alphaOf(uint32_t pixel)
{
    return pixel >> 24;
}

// Premultiplied "over": what is behind shows through by 1 - alpha.
uint32_t over(uint32_t source, uint32_t destination)
{
    uint32_t keep = 255 - alphaOf(source);
    if (keep == 0)
        return source;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t behind = (destination >> shift & 0xff) * keep + 128;
        behind = (behind + (behind >> 8)) >> 8;
        result |= std::min<uint32_t>(255, (source >> shift & 0xff) + behind) << shift;
    }
    return result;
}

void blend(uint32_t* destination, const uint32_t* source, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i alpha = _mm_srli_epi32(front, 24);
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), front);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff)
            continue;
        // 255 - alpha in every byte of its pixel, then widened to 16 bits.
        __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), alpha);
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 8));
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        auto scale = [&](__m128i pixels, __m128i factors) {
            __m128i product = _mm_add_epi16(_mm_mullo_epi16(pixels, factors), half);
            return _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
        };
        __m128i low = scale(_mm_unpacklo_epi8(behind, zero), _mm_unpacklo_epi8(keep, zero));
        __m128i high = scale(_mm_unpackhi_epi8(behind, zero), _mm_unpackhi_epi8(keep, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_adds_epu8(front, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i)
        destination[i] = over(source[i], destination[i]);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

}

ScenePicture ScenePicture::paint(const SceneFraming& framing, PixelRect world, const Painter& painter)
{
    ScenePicture picture;
    picture.m_framing = framing;
    picture.m_world = world;
    if (picture.isEmpty())
        return picture;
    auto turned = framing.sensorRect(world);
    picture.m_width = turned.width;
    picture.m_height = turned.height;
    picture.m_pixels.assign(size_t(turned.width) * size_t(turned.height), 0);

    // Cairo's ARGB32 is premultiplied BGRA in memory on a little-endian machine, rows of 4 bytes a pixel.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture.m_pixels.data()), CAIRO_FORMAT_ARGB32, turned.width, turned.height, turned.width * 4));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    auto matrix = framing.pictureMatrix(world);
    cairo_set_matrix(context.get(), &matrix);
    cairo_translate(context.get(), framing.worldWidth() / 2.0, framing.worldHeight() / 2.0);
    cairo_scale(context.get(), framing.unit(), framing.unit());
    painter(context.get());
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    picture.findRuns();
    return picture;
}

// Splits each line into what is copied, blended and skipped.
void ScenePicture::findRuns()
{
    m_runs.clear();
    m_firstRun.assign(size_t(m_height) + 1, 0);
    for (int line = 0; line < m_height; ++line) {
        m_firstRun[size_t(line)] = uint32_t(m_runs.size());
        const uint32_t* pixels = m_pixels.data() + size_t(line) * size_t(m_width);
        int x = 0;
        while (x < m_width) {
            if (alphaOf(pixels[x]) == 0) {
                ++x;
                continue;
            }
            // A soft run: up to a long gap, possibly holding long opaque stretches to copy.
            int end = x;
            int gap = 0;
            for (int probe = x; probe < m_width; ++probe) {
                if (alphaOf(pixels[probe]) != 0) {
                    end = probe + 1;
                    gap = 0;
                } else if (++gap >= shortestGap) {
                    break;
                }
            }
            int start = x;
            for (int i = x; i < end;) {
                if (alphaOf(pixels[i]) != 255) {
                    ++i;
                    continue;
                }
                int opaqueEnd = i;
                while (opaqueEnd < end && alphaOf(pixels[opaqueEnd]) == 255)
                    ++opaqueEnd;
                if (opaqueEnd - i >= shortestCopy) {
                    if (i > start)
                        m_runs.push_back({ start, i - start, false });
                    m_runs.push_back({ i, opaqueEnd - i, true });
                    start = opaqueEnd;
                }
                i = opaqueEnd;
            }
            if (end > start)
                m_runs.push_back({ start, end - start, false });
            x = end;
        }
    }
    m_firstRun[size_t(m_height)] = uint32_t(m_runs.size());
}

void ScenePicture::draw(SceneCanvas& canvas, int x, int y) const
{
    if (isEmpty())
        return;
    auto turned = canvas.framing.sensorRect({ x, y, m_world.width, m_world.height });
    const auto& window = canvas.window;
    int top = std::max(turned.y, window.y), bottom = std::min(turned.y + turned.height, window.y + window.height);
    int left = std::max(turned.x, window.x), right = std::min(turned.x + turned.width, window.x + window.width);
    if (top >= bottom || left >= right)
        return;
    for (int sensorY = top; sensorY < bottom; ++sensorY) {
        int line = sensorY - turned.y;
        const uint32_t* source = m_pixels.data() + size_t(line) * size_t(m_width);
        uint32_t* destination = canvas.row(sensorY);
        for (uint32_t r = m_firstRun[size_t(line)]; r < m_firstRun[size_t(line) + 1]; ++r) {
            const Run& run = m_runs[r];
            int from = std::max(turned.x + run.start, left), to = std::min(turned.x + run.start + run.length, right);
            if (from >= to)
                continue;
            const uint32_t* read = source + (from - turned.x);
            uint32_t* write = destination + (from - window.x);
            if (run.opaque)
                std::memcpy(write, read, size_t(to - from) * 4);
            else
                blend(write, read, to - from);
        }
    }
}

}
