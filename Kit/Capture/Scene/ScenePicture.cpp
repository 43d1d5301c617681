#include "Kit/Capture/Scene/ScenePicture.hpp"

#include <algorithm>
#include <memory>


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
    m_covers.assign(size_t(m_height), { 0, 0, true });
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
                Run& cover = m_covers[size_t(line)];
                if (opaqueEnd - i > cover.length)
                    cover = { i, opaqueEnd - i, true };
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

}
