/*
 * Exercises the compute path, in which kernels run on the device's worker threads. A device owns a
 * number of worker threads and hands out command queues; a queue makes command buffers. Each
 * buffer gives one encoder at a time, which sets a pipeline and textures, records dispatches and
 * ends encoding. The buffer is then committed, and completion can be waited on or observed through
 * handlers. Textures come from a TextureCache and share a PixelBuffer's memory. Buffers bound to
 * written slots report pending work until the kernel has run. The tests cover grid coverage, read
 * locks that wait for that work, commit order per queue, failed dispatches and cache refusals.
 */
#include "Kit/Compute/CommandBuffer.hpp"
#include "Kit/Compute/CommandQueue.hpp"
#include "Kit/Compute/ComputeCommandEncoder.hpp"
#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Compute/ComputeFunction.hpp"
#include "Kit/Compute/ComputeLibrary.hpp"
#include "Kit/Compute/ComputePipelineState.hpp"
#include "Kit/Compute/Texture.hpp"
#include "Kit/Compute/TextureCache.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

namespace {

// written lists the texture slots the kernel writes; the default marks slot 0. Only buffers bound
// to those slots are marked as pending after commit, as the second test shows, and passing {}
// marks none.
std::shared_ptr<kit::ComputePipelineState> pipelineFor(kit::ComputeDevice& device, kit::KernelBody body, std::vector<size_t> written = { 0 })
{
    auto function = std::make_shared<kit::ComputeFunction>(kit::KernelDescriptor { "test", std::move(body), std::move(written) });
    return device.newComputePipelineState(function).pipeline;
}

std::shared_ptr<kit::Texture> textureFor(kit::TextureCache& cache, const std::shared_ptr<kit::PixelBuffer>& buffer)
{
    // Covers the whole buffer on plane 0 as bgra8Unorm. The cache's status is ignored here, so a
    // failure shows up as a null texture.
    return cache.createTextureFromImage(buffer, kit::ComputePixelFormat::bgra8Unorm, size_t(buffer->width()), size_t(buffer->height()), 0).texture;
}

}

TEST(CommandBuffer, EveryGridThreadRunsOnceAcrossTheWorkers)
{
    // One, two and three workers are tried, so the split of the 36 threadgroups is checked both
    // when it is even and when it is not.
    for (size_t workers : { 1, 2, 3 }) {
        SCOPED_TRACE(workers);
        auto device = kit::ComputeDevice::create(workers);
        auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, 100, 70);
        auto cache = kit::TextureCache::create(device).cache;
        // Each thread inside the texture adds one to its pixel; the grid (128 × 72) overhangs it.
        auto pipeline = pipelineFor(*device, [](const kit::KernelArguments& arguments, const kit::ThreadRegion& region) {
            auto* texture = arguments.texture(0);
            // Each region is clamped to the texture, so the threads that fall past 100 × 70 write
            // nothing.
            for (uint32_t y = region.yBegin; y < std::min<uint32_t>(region.yEnd, uint32_t(texture->height())); ++y)
                for (uint32_t x = region.xBegin; x < std::min<uint32_t>(region.xEnd, uint32_t(texture->width())); ++x)
                    texture->row(y)[x] += 1;
        });
        // The buffer is zeroed, so every pixel's final value counts exactly how many times the
        // kernel reached it.
        std::memset(buffer->baseAddress(), 0, buffer->dataSize());

        auto commandBuffer = device->newCommandQueue()->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setTexture(textureFor(*cache, buffer), 0);
        encoder->dispatchThreadgroups({ 4, 9, 1 }, { 32, 8, 1 });
        // There are two identical dispatches, so every pixel must read 2. A 1 means a region was
        // skipped, and a 3 means one ran twice.
        encoder->dispatchThreadgroups({ 4, 9, 1 }, { 32, 8, 1 });
        encoder->endEncoding();
        std::atomic<int> handlerCalls = 0;
        // Only a call that sees a completed status is counted, and exactly one is expected.
        commandBuffer->addCompletedHandler([&](kit::CommandBuffer& done) { handlerCalls += done.status() == kit::CommandBuffer::Status::completed; });
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();

        EXPECT_EQ(handlerCalls, 1);
        // The base address is locked before the CPU reads the result.
        buffer->lockBaseAddress();
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(reinterpret_cast<uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow())[x], 2u) << x << "," << y;
        buffer->unlockBaseAddress();
    }
}

TEST(CommandBuffer, WrittenBuffersArePendingUntilTheWorkHasRun)
{
    auto device = kit::ComputeDevice::create(1);
    auto cache = kit::TextureCache::create(device).cache;
    auto written = kit::PixelBuffer::create(kit::PixelFormat::bgra, 8, 8);
    auto readOnly = kit::PixelBuffer::create(kit::PixelFormat::bgra, 8, 8);
    std::promise<void> release;
    auto released = release.get_future().share();
    // The kernel blocks on the shared future. Commit therefore returns while the work is still
    // waiting, and the pending state can be observed.
    auto pipeline = pipelineFor(*device, [released](const kit::KernelArguments& arguments, const kit::ThreadRegion&) {
        released.wait();
        arguments.texture(0)->row(0)[0] = 42;
    });
    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    // While the first encoder is open, asking for another returns null.
    EXPECT_EQ(commandBuffer->computeCommandEncoder(), nullptr) << "one encoder at a time";
    encoder->setComputePipelineState(pipeline);
    encoder->setTexture(textureFor(*cache, written), 0);
    encoder->setTexture(textureFor(*cache, readOnly), 1);
    encoder->dispatchThreadgroups({ 1, 1, 1 }, { 1, 1, 1 });
    encoder->endEncoding();
    commandBuffer->commit();

    // Only the buffer in written slot 0 is pending; the one in slot 1 is not.
    EXPECT_TRUE(written->hasPendingWork());
    EXPECT_FALSE(readOnly->hasPendingWork());
    // The reader starts before the kernel is released. Reading 42 shows that the read-only lock
    // waited for the pending write to finish.
    auto reader = std::async(std::launch::async, [&] {
        written->lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
        uint32_t value = reinterpret_cast<uint32_t*>(written->baseAddress())[0];
        written->unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
        return value;
    });
    release.set_value();
    EXPECT_EQ(reader.get(), 42u);
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->computeCommandEncoder(), nullptr) << "nothing to encode once committed";
}

TEST(CommandBuffer, OneQueueRunsItsBuffersInCommitOrder)
{
    auto device = kit::ComputeDevice::create(2);
    // Two workers share one queue, so parallel workers could reorder the buffers if the queue did
    // not keep them in sequence.
    auto queue = device->newCommandQueue();
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<kit::CommandBuffer>> buffers;
    for (int i = 0; i < 20; ++i) {
        // Each kernel appends its own index under the mutex. {} marks no written slots, since no
        // textures are bound.
        auto pipeline = pipelineFor(*device, [&, i](const kit::KernelArguments&, const kit::ThreadRegion&) {
            std::lock_guard lock(mutex);
            order.push_back(i);
        }, {});
        auto commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->dispatchThreadgroups({ 1, 1, 1 }, { 1, 1, 1 });
        encoder->endEncoding();
        commandBuffer->commit();
        buffers.push_back(commandBuffer);
    }
    // Only the last buffer is waited on; because the queue runs buffers in commit order, every
    // earlier one has already run. The size check confirms this.
    buffers.back()->waitUntilCompleted();
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(CommandBuffer, InvalidDispatchEndsInErrorAndStillReleasesTheBuffers)
{
    auto device = kit::ComputeDevice::create(1);
    auto cache = kit::TextureCache::create(device).cache;
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, 8, 8);
    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setLabel("Too wide");
    encoder->setComputePipelineState(pipelineFor(*device, [](auto&, auto&) { }));
    encoder->setTexture(textureFor(*cache, buffer), 0);
    encoder->dispatchThreadgroups({ 1, 1, 1 }, { 64, 32, 1 }); // 2048 threads: over the limit of 1024
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), kit::CommandBuffer::Status::error);
    // The error message names the encoder's label.
    EXPECT_EQ(commandBuffer->error(), "Invalid dispatch in Too wide");
    // The failed buffer still clears the pending mark on the bound buffer, so later locks do not
    // wait forever.
    EXPECT_FALSE(buffer->hasPendingWork());
}

TEST(TextureCache, RefusesWhatTheBufferCannotBack)
{
    auto device = kit::ComputeDevice::create(1);
    auto cache = kit::TextureCache::create(device).cache;
    // The buffer is 64 × 32 in lossyBGRA, so only plane 0 at that size or smaller can be backed.
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::lossyBGRA, 64, 32);
    struct Case {
        const char* name;
        std::shared_ptr<kit::PixelBuffer> buffer;
        kit::ComputePixelFormat format;
        size_t width, height, plane;
        kit::MediaStatus status;
    };
    const Case cases[] = {
        { "whole buffer", buffer, kit::ComputePixelFormat::bgra8Unorm, 64, 32, 0, kit::MediaStatus::success },
        { "no buffer", nullptr, kit::ComputePixelFormat::bgra8Unorm, 64, 32, 0, kit::MediaStatus::invalidArgument },
        { "second plane", buffer, kit::ComputePixelFormat::bgra8Unorm, 64, 32, 1, kit::MediaStatus::invalidArgument },
        { "other texture format", buffer, kit::ComputePixelFormat::invalid, 64, 32, 0, kit::MediaStatus::invalidPixelFormat },
        { "larger than the buffer", buffer, kit::ComputePixelFormat::bgra8Unorm, 65, 32, 0, kit::MediaStatus::invalidSize },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = cache->createTextureFromImage(c.buffer, c.format, c.width, c.height, c.plane);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.texture != nullptr, c.status == kit::MediaStatus::success);
        if (result.texture) {
            // The texture's bytes are the buffer's own base address, so kernel writes land
            // directly in the pixel buffer.
            EXPECT_EQ(result.texture->bytes(), buffer->baseAddress()) << "shares the buffer's memory";
        }
    }
    // A cache cannot be made without a device.
    EXPECT_EQ(kit::TextureCache::create(nullptr).status, kit::MediaStatus::invalidArgument);
    // The device is switched to make cache creation fail, and the result carries no cache.
    device->setTextureCacheCreationFails(true);
    EXPECT_EQ(kit::TextureCache::create(device).cache, nullptr);
}
