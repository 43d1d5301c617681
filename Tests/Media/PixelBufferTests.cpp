#include "Kit/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kit::PixelBuffer;

// The worker writes the picture only after the reader has started to lock, so a lock that did
// not wait would read the old byte (and ThreadSanitizer would report the race).
TEST(PixelBuffer, LockWaitsForPendingWorkEndedOnAnotherThread)
{
    auto buffer = PixelBuffer::create(kit::PixelFormat::bgra, 33, 2);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bytesPerRow(), 192u); // 132 bytes padded to 64
    buffer->baseAddress()[0] = 1;

    buffer->beginPendingWork();
    std::atomic<bool> readerLocking { false }; // set by the reader just before it locks, read by the worker
    std::thread worker([&] {
        while (!readerLocking.load())
            std::this_thread::yield();
        buffer->baseAddress()[0] = 2;
        buffer->endPendingWork();
    });

    readerLocking = true;
    buffer->lockBaseAddress(PixelBuffer::LockFlags::readOnly);
    EXPECT_EQ(buffer->baseAddress()[0], 2);
    EXPECT_FALSE(buffer->hasPendingWork());
    EXPECT_TRUE(buffer->isLocked());
    buffer->unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
    EXPECT_FALSE(buffer->isLocked());
    worker.join();
}

TEST(PixelBufferDeathTest, UnbalancedCallsAreProgrammingErrors)
{
    auto buffer = PixelBuffer::create(kit::PixelFormat::bgra, 4, 4);
    EXPECT_DEATH(buffer->unlockBaseAddress(), "unlockBaseAddress without a matching lock");
    EXPECT_DEATH(buffer->endPendingWork(), "endPendingWork without a matching begin");
}
