/*
 * Creates texture caches for a device, and textures that wrap a BGRA pixel buffer's memory. The
 * cache keeps only weak references, so a texture dies when its users drop it. flush() removes the
 * expired entries, as does the pruning once the list reaches 64 entries. liveTextureCount() counts
 * the textures still held.
 */
#include "Kit/Compute/TextureCache.hpp"

#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <algorithm>

namespace kit {

TextureCache::CreateResult TextureCache::create(std::shared_ptr<ComputeDevice> device)
{
    if (!device)
        return { MediaStatus::invalidArgument, nullptr };
    if (device->textureCacheCreationFails())
        return { MediaStatus::allocationFailed, nullptr };
    return { MediaStatus::success, std::shared_ptr<TextureCache>(new TextureCache(std::move(device))) };
}

TextureCache::TextureCache(std::shared_ptr<ComputeDevice> device)
    : m_device(std::move(device))
{
}

TextureCache::TextureResult TextureCache::createTextureFromImage(std::shared_ptr<PixelBuffer> buffer, ComputePixelFormat pixelFormat, size_t width, size_t height, size_t planeIndex)
{
    if (!buffer || planeIndex != 0)
        return { MediaStatus::invalidArgument, nullptr };
    if (pixelFormat != ComputePixelFormat::bgra8Unorm || !hasBGRA32Layout(buffer->pixelFormatType()))
        return { MediaStatus::invalidPixelFormat, nullptr };
    // The texture may be smaller than the buffer: a 1920×1080 buffer accepts 1280×720 but refuses
    // 1921×1080 or a zero side.
    if (width == 0 || height == 0 || width > size_t(buffer->width()) || height > size_t(buffer->height()))
        return { MediaStatus::invalidSize, nullptr };
    // Built before the lock is taken, so only the list update is serialised.
    auto texture = std::make_shared<Texture>(std::move(buffer), pixelFormat, width, height);
    std::lock_guard lock(m_mutex);
    // The application flushes only after failures; keep the bookkeeping from growing per frame.
    if (m_textures.size() >= 64)
        std::erase_if(m_textures, [](auto& entry) { return entry.expired(); });
    m_textures.push_back(texture);
    return { MediaStatus::success, texture };
}

void TextureCache::flush()
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_textures, [](auto& texture) { return texture.expired(); });
}

size_t TextureCache::liveTextureCount() const
{
    std::lock_guard lock(m_mutex);
    return size_t(std::count_if(m_textures.begin(), m_textures.end(), [](auto& texture) { return !texture.expired(); }));
}

}
