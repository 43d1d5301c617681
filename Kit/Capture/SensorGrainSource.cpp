/*
 * Wraps another video source and lays sensor grain over each frame it makes, skipping a set number
 * of top rows. configure must succeed first, because it sets the size the grain tile is drawn for.
 */
#include "Kit/Capture/SensorGrainSource.hpp"

#include "Kit/Media/PixelBuffer.hpp"

#include <algorithm>

namespace kit {

std::unique_ptr<SensorGrainSource> SensorGrainSource::create(std::unique_ptr<VideoSource> scene, int untouchedTopRows)
{
    if (!scene)
        return nullptr;
    // A negative row count becomes 0, so the grain covers the whole frame.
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
    m_width = width;
    m_height = height;
    m_grain.prepare(width, height);
    return true;
}

std::shared_ptr<PixelBuffer> SensorGrainSource::makeFrame(int64_t index)
{
    auto buffer = m_scene->makeFrame(index);
    // Frames of another size, or none, pass through unchanged, since the tile fits only the
    // configured width.
    if (!buffer || buffer->width() != m_width || buffer->height() != m_height)
        return buffer;
    m_grain.beginFrame();
    // A fresh buffer of the scene's pool has no pending work, so the lock never waits.
    buffer->lockBaseAddress();
    // min keeps the start inside the frame when more rows are kept than it has.
    for (int y = std::min(m_untouchedTopRows, m_height); y < m_height; ++y)
        m_grain.applyRow(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow(), y);
    buffer->unlockBaseAddress();
    return buffer;
}

}
