#pragma once

#include "Kit/Compute/ComputeTypes.hpp"
#include "Kit/Media/MediaStatus.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class ComputeDevice;
class PixelBuffer;

// Makes textures that share a pixel buffer's memory, for one device. Thread-safe.
class TextureCache {
public:
    struct CreateResult {
        MediaStatus status;
        std::shared_ptr<TextureCache> cache;
    };
    // Fails with invalidArgument without a device, allocationFailed when the device cannot map
    // buffers.
    static CreateResult create(std::shared_ptr<ComputeDevice> device);

    struct TextureResult {
        MediaStatus status;
        std::shared_ptr<Texture> texture;
    };
    // Wraps one plane of the buffer. Refuses what the buffer cannot back: no buffer, a plane other
    // than 0, a texture format other than BGRA 8-bit normalised or a buffer without that layout,
    // or a size larger than the buffer.
    TextureResult createTextureFromImage(std::shared_ptr<PixelBuffer> buffer, ComputePixelFormat pixelFormat, size_t width, size_t height, size_t planeIndex);

    // Lets go of the bookkeeping of textures nobody holds any more.
    void flush();
    size_t liveTextureCount() const;

private:
    explicit TextureCache(std::shared_ptr<ComputeDevice> device);

    std::shared_ptr<ComputeDevice> m_device;
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<Texture>> m_textures; // guarded by m_mutex
};

}
