#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Texture;

// A grid or threadgroup size in threads or groups.
struct ComputeSize {
    size_t width = 1;
    size_t height = 1;
    size_t depth = 1;

    size_t total() const { return width * height * depth; }
    bool operator==(const ComputeSize&) const = default;
};

// Texture pixel formats; the numbers are the platform's.
enum class ComputePixelFormat : uint32_t {
    invalid = 0,
    bgra8Unorm = 80,
};

// A rectangle of grid thread positions, [xBegin, xEnd) × [yBegin, yEnd), handed to a kernel.
// It may reach past the textures: the grid is rounded up to whole threadgroups.
struct ThreadRegion {
    uint32_t xBegin = 0;
    uint32_t xEnd = 0;
    uint32_t yBegin = 0;
    uint32_t yEnd = 0;
};

inline constexpr size_t maximumKernelTextures = 8;
inline constexpr size_t maximumKernelBuffers = 8;

// What one dispatch binds: textures and small parameter blocks by index.
struct KernelArguments {
    std::array<std::shared_ptr<Texture>, maximumKernelTextures> textures;
    std::array<std::vector<uint8_t>, maximumKernelBuffers> buffers;

    // The parameter block at an index read as T; false when it is missing or too short.
    template<typename T>
    bool read(size_t index, T& out) const
    {
        if (index >= buffers.size() || buffers[index].size() < sizeof(T))
            return false;
        std::memcpy(&out, buffers[index].data(), sizeof(T));
        return true;
    }

    Texture* texture(size_t index) const { return index < textures.size() ? textures[index].get() : nullptr; }
};

// A kernel runs over a region of the grid at a time rather than one thread at a time, so that it
// can work on whole rows; the result must be what running every thread of the region would give.
// Regions of one dispatch run concurrently on the compute workers.
using KernelBody = std::function<void(const KernelArguments&, const ThreadRegion&)>;

// A kernel as the application registers it in its default library. Like a shader's signature,
// it declares which texture indices it writes, so that committed work marks those buffers as
// pending until it has run.
struct KernelDescriptor {
    std::string name;
    KernelBody body;
    std::vector<size_t> writtenTextureIndices;
};

}
