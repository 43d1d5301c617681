/*
 * Composes one output frame from a full-screen camera frame and a PiP frame with a single compute
 * pass. The constructor takes the system default device and builds the pipeline once. prepare
 * builds the output pool, the output format and the texture cache from the input's format, and
 * unprepare drops them. compose takes a buffer from that pool, wraps all three buffers as textures
 * through the cache, binds them with the PiP placement, and commits one dispatch over the
 * full-screen frame without waiting for it. The command queue is made on first use.
 */
#include "Classes/Capture/PiPVideoMixer.hpp"

#include "Kit/Compute/CommandBuffer.hpp"
#include "Kit/Compute/CommandQueue.hpp"
#include "Kit/Compute/ComputeCommandEncoder.hpp"
#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/ComputeLibrary.hpp"
#include "Kit/Compute/ComputePipelineState.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Compute/TextureCache.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"
#include "Resources/Shaders/MixerParameters.hpp"
#include "Resources/Shaders/ReporterMixerKernel.hpp"
#include "Resources/Shaders/ShaderLibrary.hpp"

namespace {

// The application's kernels are in the default library from the program's start, as a compiled
// shader library is in the bundle: no program that makes a mixer has to remember to add them, and
// one that forgot would get no composed frame at all. Wherever a mixer can be made, this is linked.
[[maybe_unused]] const bool kernelsInDefaultLibrary = (ShaderLibrary::registerKernels(), true);

// The encoder binds arguments at these slots, and the kernel reads them from the same indices, so
// changing one here needs the same change in the kernel.
constexpr size_t fullScreenTextureIndex = 0;
constexpr size_t pipTextureIndex = 1;
constexpr size_t outputTextureIndex = 2;
constexpr size_t parametersBufferIndex = 0;

}

PiPVideoMixer::PiPVideoMixer()
    : m_metalDevice(kit::ComputeDevice::createSystemDefault())
{
    // Built once for the mixer's lifetime; when it stays absent, every compose later fails at the
    // encoder check and prints "Failed to create Metal command encoder".
    makePipelineState();
}

PiPVideoMixer::~PiPVideoMixer() = default;

// A missing device, library or function leaves the pipeline absent without a word; only a
// pipeline that fails to build is reported.
void PiPVideoMixer::makePipelineState()
{
    if (!m_metalDevice)
        return;
    auto library = m_metalDevice->newDefaultLibrary();
    if (!library)
        return;
    auto function = library->newFunction(ReporterMixerKernel::name);
    if (!function)
        return;
    // The function is handed over to the device; on failure the error text is printed and
    // m_computePipelineState stays null.
    auto result = m_metalDevice->newComputePipelineState(std::move(function));
    if (!result.pipeline) {
        kit::Console::print("Could not create compute pipeline state: " + result.error);
        return;
    }
    m_computePipelineState = std::move(result.pipeline);
}

// The optional tells "not tried yet" apart from "tried, nothing made": without a device it holds
// nullptr and is never retried. The reference stays valid while the mixer lives.
const std::shared_ptr<kit::CommandQueue>& PiPVideoMixer::commandQueue()
{
    if (!m_commandQueue)
        m_commandQueue = m_metalDevice ? m_metalDevice->newCommandQueue() : nullptr;
    return *m_commandQueue;
}

void PiPVideoMixer::prepare(const std::shared_ptr<const kit::FormatDescription>& inputFormatDescription, int retainedBufferCountHint)
{
    // Cleared first, so a prepare that fails leaves nothing from an earlier format behind and the
    // mixer unprepared.
    unprepare();
    auto [pool, outputFormat] = makeOutputPool(inputFormatDescription, retainedBufferCountHint);
    m_outputPixelBufferPool = std::move(pool);
    m_outputFormatDescription = std::move(outputFormat);
    // Non-video or non-BGRA input gives no pool, and compose then returns nullptr at its first
    // check.
    if (!m_outputPixelBufferPool || !m_metalDevice)
        return;
    auto cache = kit::TextureCache::create(m_metalDevice);
    if (cache.status == kit::MediaStatus::success)
        m_textureCache = std::move(cache.cache);
    // Prepared even without a texture cache: every compose then fails in makeTexture.
    m_isPrepared = true;
}

void PiPVideoMixer::unprepare()
{
    m_outputPixelBufferPool.reset();
    m_outputFormatDescription.reset();
    m_textureCache.reset();
    m_isPrepared = false;
}

std::pair<std::shared_ptr<kit::PixelBufferPool>, std::shared_ptr<const kit::FormatDescription>>
PiPVideoMixer::makeOutputPool(const std::shared_ptr<const kit::FormatDescription>& inputFormatDescription, int retainedBufferCountHint)
{
    // Anything but video in a 32-bit BGRA layout yields an empty pair, which leaves prepare
    // unprepared.
    if (!inputFormatDescription || inputFormatDescription->mediaType() != kit::MediaType::video)
        return {};
    auto subtype = inputFormatDescription->mediaSubType();
    if (!kit::hasBGRA32Layout(subtype))
        return {};

    kit::PixelBufferAttributes bufferAttributes;
    bufferAttributes.pixelFormat = subtype;
    bufferAttributes.width = inputFormatDescription->dimensions().width;
    bufferAttributes.height = inputFormatDescription->dimensions().height;
    // Carry the camera's colour description onto the composed buffers.
    auto& extensions = inputFormatDescription->extensions();
    // The matrix and transfer function are copied only when primaries are present; without
    // primaries none of the three is carried.
    if (auto primaries = extensions.find(kit::AttachmentKey::colorPrimaries); primaries != extensions.end()) {
        bufferAttributes.propagatedAttachments[primaries->first] = primaries->second;
        for (auto* key : { kit::AttachmentKey::yCbCrMatrix, kit::AttachmentKey::transferFunction }) {
            if (auto it = extensions.find(key); it != extensions.end())
                bufferAttributes.propagatedAttachments[it->first] = it->second;
        }
    }
    kit::PixelBufferPoolAttributes poolAttributes;
    poolAttributes.minimumBufferCount = retainedBufferCountHint;

    auto pool = kit::PixelBufferPool::create(poolAttributes, bufferAttributes);
    if (!pool)
        return {};
    // The pool already exists; prefilling only allocates its buffers ahead of time.
    prefillPool(pool, retainedBufferCountHint);

    std::shared_ptr<const kit::FormatDescription> outputFormat;
    // One buffer is taken only to read the output format from it and is released at return. If
    // none comes, the pool is still returned with a null format, and prepare still marks the mixer
    // prepared. A negative hint is clamped to 0.
    auto first = pool->createPixelBuffer(size_t(std::max(retainedBufferCountHint, 0)));
    if (first.buffer)
        outputFormat = kit::FormatDescription::createForImageBuffer(*first.buffer);
    return { std::move(pool), std::move(outputFormat) };
}

// Takes buffers up to the threshold and lets them all go together, so the pool owns that many
// ready buffers before the first frame.
void PiPVideoMixer::prefillPool(const std::shared_ptr<kit::PixelBufferPool>& pool, int allocationThreshold)
{
    // held keeps every buffer alive, so each call must allocate a new buffer instead of handing
    // back the last one; the loop ends at the first status other than success, and held's
    // destruction returns them all.
    std::vector<std::shared_ptr<kit::PixelBuffer>> held;
    for (;;) {
        auto result = pool->createPixelBuffer(size_t(std::max(allocationThreshold, 0)));
        if (result.status != kit::MediaStatus::success)
            break;
        held.push_back(std::move(result.buffer));
    }
}

std::shared_ptr<kit::PixelBuffer> PiPVideoMixer::compose(const std::shared_ptr<kit::PixelBuffer>& fullScreenPixelBuffer, const std::shared_ptr<kit::PixelBuffer>& pipPixelBuffer)
{
    if (!m_isPrepared || !m_outputPixelBufferPool)
        return nullptr;

    // Uses the pool's default call with no threshold; a null buffer is reported with the mixer's
    // description.
    auto output = m_outputPixelBufferPool->createPixelBuffer().buffer;
    if (!output) {
        kit::Console::print("Allocation failure: Could not get pixel buffer from pool (" + m_description + ")");
        return nullptr;
    }

    auto outputTexture = makeTexture(output);
    // Made in the order output, full-screen, PiP, stopping at the first failure; makeTexture has
    // already printed and flushed the cache by then.
    auto fullScreenTexture = outputTexture ? makeTexture(fullScreenPixelBuffer) : nullptr;
    auto pipTexture = fullScreenTexture ? makeTexture(pipPixelBuffer) : nullptr;
    if (!outputTexture || !fullScreenTexture || !pipTexture)
        return nullptr;

    MixerParameters parameters;
    // Fractions become pixels of the full-screen frame: an origin of (0.7, 0.05) on 1920×1080
    // gives (1344, 54).
    parameters.pipPosition = { float(m_pipFrame.origin.x) * float(fullScreenTexture->width()), float(m_pipFrame.origin.y) * float(fullScreenTexture->height()) };
    // Scaled by the PiP frame's own dimensions, not the full-screen frame's.
    parameters.pipSize = { float(m_pipFrame.size.width) * float(pipTexture->width()), float(m_pipFrame.size.height) * float(pipTexture->height()) };

    auto& queue = commandQueue();
    auto commandBuffer = queue ? queue->commandBuffer() : nullptr;
    auto encoder = commandBuffer ? commandBuffer->computeCommandEncoder() : nullptr;
    // The pipeline is checked here rather than earlier, so a missing pipeline prints the same
    // encoder message. The output buffer is dropped and goes back to the pool.
    if (!encoder || !m_computePipelineState) {
        kit::Console::print("Failed to create Metal command encoder");
        flushTextureCache();
        return nullptr;
    }

    encoder->setLabel("PiP Video Mixer");
    encoder->setComputePipelineState(m_computePipelineState);
    encoder->setTexture(fullScreenTexture, fullScreenTextureIndex);
    encoder->setTexture(pipTexture, pipTextureIndex);
    encoder->setTexture(outputTexture, outputTextureIndex);
    encoder->setBytes(&parameters, sizeof(parameters), parametersBufferIndex);

    // For example, an execution width of 32 and a maximum of 1024 threads give 32×32 threadgroups.
    size_t width = m_computePipelineState->threadExecutionWidth();
    size_t height = m_computePipelineState->maxTotalThreadsPerThreadgroup() / width;
    kit::ComputeSize threadsPerThreadgroup { width, height, 1 };
    // Rounded up to cover the whole full-screen frame: 1920×1080 with 32×32 groups gives 60×34
    // groups, reaching 1088 rows, past the texture's last row.
    kit::ComputeSize threadgroupsPerGrid { (fullScreenTexture->width() + width - 1) / width, (fullScreenTexture->height() + height - 1) / height, 1 };
    encoder->dispatchThreadgroups(threadgroupsPerGrid, threadsPerThreadgroup);
    encoder->endEncoding();
    // Not waited on: the buffer is returned while the GPU may still be writing it.
    commandBuffer->commit();
    return output;
}

std::shared_ptr<kit::Texture> PiPVideoMixer::makeTexture(const std::shared_ptr<kit::PixelBuffer>& pixelBuffer)
{
    // Without a cache, which prepare allows, every texture fails here.
    if (!m_textureCache) {
        kit::Console::print("No texture cache");
        return nullptr;
    }
    size_t width = pixelBuffer ? size_t(pixelBuffer->width()) : 0;
    size_t height = pixelBuffer ? size_t(pixelBuffer->height()) : 0;
    // A null buffer is still passed to the cache as 0×0. Every texture is read as bgra8Unorm at
    // plane 0, whatever the buffer's own format.
    auto result = m_textureCache->createTextureFromImage(pixelBuffer, kit::ComputePixelFormat::bgra8Unorm, width, height, 0);
    if (!result.texture) {
        kit::Console::print("Video mixer failed to create preview texture");
        flushTextureCache();
        return nullptr;
    }
    return result.texture;
}

void PiPVideoMixer::flushTextureCache()
{
    // Does nothing before prepare or after unprepare, when there is no cache.
    if (m_textureCache)
        m_textureCache->flush();
}
