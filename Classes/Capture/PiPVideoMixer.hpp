#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Media/FormatDescription.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kit {
class CommandQueue;
class ComputeDevice;
class ComputePipelineState;
class PixelBuffer;
class PixelBufferPool;
class Texture;
class TextureCache;
}

// Composes one movie frame from a frame of the full-screen camera and a frame of the PiP camera,
// into a buffer from a pool of its own, with one compute pass of the "reporterMixer" kernel.
// compose() commits the pass and returns the output buffer at once; readers of the buffer wait for
// the pass through the buffer's pending work.
//
// Thread contract: thread-bound to the capture screen's data output queue (prepare, compose and
// unprepare are called there, one at a time), so it has no lock of its own.
class PiPVideoMixer {
public:
    PiPVideoMixer();
    ~PiPVideoMixer();

    void prepare(const std::shared_ptr<const kit::FormatDescription>& inputFormatDescription, int retainedBufferCountHint);
    void unprepare();
    std::shared_ptr<kit::PixelBuffer> compose(const std::shared_ptr<kit::PixelBuffer>& fullScreenPixelBuffer, const std::shared_ptr<kit::PixelBuffer>& pipPixelBuffer);

    std::shared_ptr<kit::Texture> makeTexture(const std::shared_ptr<kit::PixelBuffer>& pixelBuffer);
    std::pair<std::shared_ptr<kit::PixelBufferPool>, std::shared_ptr<const kit::FormatDescription>>
    makeOutputPool(const std::shared_ptr<const kit::FormatDescription>& inputFormatDescription, int retainedBufferCountHint);
    void prefillPool(const std::shared_ptr<kit::PixelBufferPool>& pool, int allocationThreshold);

    const std::string& description() const { return m_description; }
    bool isPrepared() const { return m_isPrepared; }
    // Where the PiP frame goes, as fractions of the frame, origin at the top left.
    kit::Rect pipFrame() const { return m_pipFrame; }
    void setPipFrame(kit::Rect frame) { m_pipFrame = frame; }
    const std::shared_ptr<const kit::FormatDescription>& outputFormatDescription() const { return m_outputFormatDescription; }
    const std::shared_ptr<kit::PixelBufferPool>& outputPixelBufferPool() const { return m_outputPixelBufferPool; }
    const std::shared_ptr<kit::ComputeDevice>& metalDevice() const { return m_metalDevice; }

private:
    void makePipelineState();
    const std::shared_ptr<kit::CommandQueue>& commandQueue();
    void flushTextureCache();

    std::string m_description { "Video Mixer" };
    bool m_isPrepared { false };
    kit::Rect m_pipFrame;
    std::shared_ptr<const kit::FormatDescription> m_outputFormatDescription;
    std::shared_ptr<kit::PixelBufferPool> m_outputPixelBufferPool;
    std::shared_ptr<kit::ComputeDevice> m_metalDevice;
    std::shared_ptr<kit::TextureCache> m_textureCache;
    std::optional<std::shared_ptr<kit::CommandQueue>> m_commandQueue; // made on first use, absent without a device
    std::shared_ptr<kit::ComputePipelineState> m_computePipelineState;
};
