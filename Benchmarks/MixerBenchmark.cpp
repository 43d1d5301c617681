// The per-frame cost of composing a movie frame, beside a plain copy of one frame.
// Frames cycle through a dozen buffers, as a camera delivers them, so none is in the cache.

#include "Classes/Capture/PiPVideoMixer.hpp"

#include "Kit/Compute/CommandBuffer.hpp"
#include "Kit/Compute/CommandQueue.hpp"
#include "Kit/Compute/ComputeCommandEncoder.hpp"
#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/ComputeFunction.hpp"
#include "Kit/Compute/ComputePipelineState.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Compute/TextureCache.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A 1080 × 1920 BGRA frame is 8,294,400 bytes, so each set of twelve holds about 99.5 MB.
constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr size_t frameCount = 12;

// Every byte is written from its offset, the frame index and the seed, so frames differ from one
// another and from other sets. Writing them also touches their memory before any timing starts.
std::vector<std::shared_ptr<kit::PixelBuffer>> makeFrames(uint8_t seed)
{
    std::vector<std::shared_ptr<kit::PixelBuffer>> frames;
    for (size_t i = 0; i < frameCount; ++i) {
        auto frame = kit::PixelBuffer::create(kit::PixelFormat::bgra, frameWidth, frameHeight);
        for (size_t byte = 0; byte < frame->dataSize(); ++byte)
            frame->baseAddress()[byte] = uint8_t(byte * 7 + i * 13 + seed);
        frames.push_back(frame);
    }
    return frames;
}

// One frame's bytes per iteration, so throughput can be compared across the three benchmarks.
void setBytesProcessed(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
}

// memcpy of each row, one thread: the floor any compose must stand on.
void BM_PlainCopy(benchmark::State& state)
{
    auto sources = makeFrames(1);
    auto targets = makeFrames(2);
    size_t i = 0;
    for (auto _ : state) {
        auto& source = sources[i % frameCount];
        auto& target = targets[(i + 5) % frameCount];
        // Copies row by row using each buffer's bytesPerRow and moves only width × 4 bytes, so row
        // padding is neither read nor written.
        for (int y = 0; y < frameHeight; ++y)
            std::memcpy(target->baseAddress() + size_t(y) * target->bytesPerRow(), source->baseAddress() + size_t(y) * source->bytesPerRow(), frameWidth * 4);
        // ClobberMemory keeps the compiler from dropping the stores as unused.
        benchmark::ClobberMemory();
        ++i;
    }
    setBytesProcessed(state);
}

// The mixer's compose, waited for: a 1080 × 1920 PiP frame into a 324 × 384 window at (540, 480).
void BM_Compose(benchmark::State& state)
{
    // The worker count is process-wide; it is set back to 2 at the end, so benchmarks that follow
    // start from that value.
    kit::ComputeDevice::setDefaultWorkerCount(size_t(state.range(0)));
    auto fullScreen = makeFrames(3);
    auto pip = makeFrames(4);
    PiPVideoMixer mixer;
    mixer.prepare(kit::FormatDescription::createForImageBuffer(*fullScreen[0]), 3);
    // The normalized rect on a 1080 × 1920 frame: 0.5 × 1080 = 540, 0.25 × 1920 = 480, 0.3 × 1080
    // = 324, 0.2 × 1920 = 384.
    mixer.setPipFrame(kit::Rect::make(0.5, 0.25, 0.3, 0.2));
    size_t i = 0;
    for (auto _ : state) {
        // PiP frames are offset by seven from the full-screen ones, so the pair changes each
        // iteration.
        auto output = mixer.compose(fullScreen[i % frameCount], pip[(i + 7) % frameCount]);
        if (!output) {
            state.SkipWithError("compose failed");
            break;
        }
        // Waiting puts the work dispatched to the workers inside the timing, not just its
        // submission.
        output->waitForPendingWork();
        ++i;
    }
    setBytesProcessed(state);
    kit::ComputeDevice::setDefaultWorkerCount(2);
}

// The same frame copy as a compute pass, to show what dispatching on the workers costs.
void BM_ComputeCopy(benchmark::State& state)
{
    // A device of its own with the requested worker count, leaving the default device's setting
    // untouched.
    auto device = kit::ComputeDevice::create(size_t(state.range(0)));
    auto queue = device->newCommandQueue();
    auto cache = kit::TextureCache::create(device).cache;
    auto function = std::make_shared<kit::ComputeFunction>(kit::KernelDescriptor { "copy", [](const kit::KernelArguments& arguments, const kit::ThreadRegion& region) {
        auto* source = arguments.texture(0);
        auto* target = arguments.texture(1);
        // Rows past the texture's height are skipped, because the dispatched grid is rounded up to
        // whole groups.
        for (uint32_t y = region.yBegin; y < std::min<uint32_t>(region.yEnd, uint32_t(target->height())); ++y)
            std::memcpy(target->row(y), source->row(y), target->width() * 4);
    }, { 1 } });
    auto pipeline = device->newComputePipelineState(function).pipeline;
    auto sources = makeFrames(5);
    auto targets = makeFrames(6);
    size_t i = 0;
    for (auto _ : state) {
        // Textures are made from the cache inside the loop, so creating them is part of each timed
        // copy.
        auto texture = [&](auto& buffer) { return cache->createTextureFromImage(buffer, kit::ComputePixelFormat::bgra8Unorm, frameWidth, frameHeight, 0).texture; };
        auto commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setTexture(texture(sources[i % frameCount]), 0);
        encoder->setTexture(texture(targets[(i + 5) % frameCount]), 1);
        // 34 × 60 groups of 32 × 32: the width of 1080 rounds up to 1088 columns, and the height
        // of 1920 fits exactly.
        encoder->dispatchThreadgroups({ (frameWidth + 31) / 32, (frameHeight + 31) / 32, 1 }, { 32, 32, 1 });
        encoder->endEncoding();
        commandBuffer->commit();
        // Waiting for completion times the whole pass, not just its commit.
        commandBuffer->waitUntilCompleted();
        ++i;
    }
    setBytesProcessed(state);
}

}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Real time is used because the compose runs on worker threads, whose CPU the calling thread's
// time would not show.
BENCHMARK(BM_Compose)->Arg(1)->Arg(2)->ArgName("workers")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ComputeCopy)->Arg(1)->Arg(2)->ArgName("workers")->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
