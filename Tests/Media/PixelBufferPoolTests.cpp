/*
 * Tests a pool of 64 × 48 BGRA buffers: prefilling to a minimum count, refusing past an allocation
 * threshold, reusing the last returned buffer first, and freeing buffers idle longer than one
 * second while keeping the minimum. They also check attachments reset on reuse, buffers outliving
 * the pool, refused attributes, and buffers released on another thread. The fixture puts a
 * ManualClock in place so that ageing happens only when a test advances it. Buffers return to the
 * pool when their last shared_ptr is dropped.
 */
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kit::MediaStatus;
using kit::PixelBuffer;
using kit::PixelBufferPool;

namespace {

// Used as the propagated attachments: every buffer the pool hands out, new or recycled, must carry
// exactly these.
const kit::Attachments colour709 = { { kit::AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { kit::AttachmentKey::transferFunction, "ITU_R_709_2" } };

// Installs a manual clock for the pool to age its buffers on, and puts the previous one back.
class PixelBufferPoolTest : public ::testing::Test {
protected:
    PixelBufferPoolTest() { kit::Clock::setCurrent(clock); }
    ~PixelBufferPoolTest() override { kit::Clock::setCurrent(previousClock); }

    std::shared_ptr<PixelBufferPool> makePool(int minimumBufferCount = 0, kit::Attachments propagated = {})
    {
        // The second pool attribute is the maximum idle age, one second on the manual clock.
        auto pool = PixelBufferPool::create({ minimumBufferCount, kit::Clock::seconds(1) }, { kit::PixelFormat::bgra, 64, 48, std::move(propagated) });
        EXPECT_TRUE(pool);
        return pool;
    }

    std::shared_ptr<PixelBuffer> take(PixelBufferPool& pool)
    {
        auto result = pool.createPixelBuffer();
        EXPECT_EQ(result.status, MediaStatus::success);
        EXPECT_TRUE(result.buffer);
        return result.buffer;
    }

    // Member initialisers run before the constructor body, so the old clock is captured here
    // before setCurrent replaces it.
    std::shared_ptr<kit::Clock> previousClock = kit::Clock::current();
    std::shared_ptr<kit::ManualClock> clock = std::make_shared<kit::ManualClock>();
};

}

TEST_F(PixelBufferPoolTest, PrefillsToTheThresholdThenRefusesAndReusesThePrefilledBuffers)
{
    auto pool = makePool(3);
    std::vector<std::shared_ptr<PixelBuffer>> held;
    PixelBufferPool::Result result;
    // The argument is an allocation threshold: the fourth request, with three buffers out, is
    // refused with the status checked below and no buffer.
    while ((result = pool->createPixelBuffer(3)).status == MediaStatus::success)
        held.push_back(result.buffer);
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(kit::statusCode(result.status), -6689);
    EXPECT_FALSE(result.buffer);
    EXPECT_EQ(pool->outstandingBufferCount(), 3u);

    // Addresses are kept to show that later requests get these same buffers back.
    std::set<uint8_t*> prefilled;
    for (auto& buffer : held)
        prefilled.insert(buffer->baseAddress());
    // Dropping the shared_ptrs returns the buffers, so they all become idle.
    held.clear();
    EXPECT_EQ(pool->outstandingBufferCount(), 0u);
    EXPECT_EQ(pool->idleBufferCount(), 3u);

    for (int i = 0; i < 3; ++i) {
        held.push_back(take(*pool));
        EXPECT_TRUE(prefilled.count(held.back()->baseAddress()));
    }
    // Without a threshold the pool grows past it.
    held.push_back(take(*pool));
    EXPECT_EQ(pool->outstandingBufferCount(), 4u);
    EXPECT_EQ(pool->idleBufferCount(), 0u);
}

TEST_F(PixelBufferPoolTest, ReusesTheMostRecentlyReturnedBufferFirst)
{
    auto pool = makePool();
    auto first = take(*pool);
    auto second = take(*pool);
    auto* firstAddress = first->baseAddress();
    auto* secondAddress = second->baseAddress();
    first.reset();
    // Second is returned 10 ms after first, making it the most recent return and the first to be
    // handed out again.
    clock->advance(10ms);
    second.reset();

    auto again = take(*pool);
    EXPECT_EQ(again->baseAddress(), secondAddress);
    EXPECT_EQ(take(*pool)->baseAddress(), firstAddress);
}

TEST_F(PixelBufferPoolTest, FreesBuffersIdleLongerThanTheAgeButKeepsTheMinimum)
{
    auto pool = makePool(2);
    std::vector<std::shared_ptr<PixelBuffer>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(take(*pool));
    auto* newest = held.back()->baseAddress();
    held.clear();
    EXPECT_EQ(pool->idleBufferCount(), 4u);

    // Exactly the maximum age is not older than it.
    clock->advance(1s);
    // This takes the newest buffer; the three older ones, exactly one second idle, are all kept.
    auto buffer = take(*pool);
    EXPECT_EQ(pool->idleBufferCount(), 3u);
    buffer.reset();

    // Only the two oldest go: the one just returned is young and the minimum holds another.
    clock->advance(1ms);
    // The two oldest go, and the buffer handed out plus the one left idle make up the minimum of
    // two.
    buffer = take(*pool);
    EXPECT_EQ(buffer->baseAddress(), newest);
    EXPECT_EQ(pool->idleBufferCount(), 1u);

    // A return ages the pool too; the minimum keeps both idle buffers however old.
    clock->advance(1h);
    buffer.reset();
    EXPECT_EQ(pool->idleBufferCount(), 2u);

    // flush empties the idle list even below the minimum.
    pool->flush();
    EXPECT_EQ(pool->idleBufferCount(), 0u);
}

TEST_F(PixelBufferPoolTest, AgesOnReturnWithoutAMinimum)
{
    auto pool = makePool(0);
    auto early = take(*pool);
    auto late = take(*pool);
    early.reset();
    clock->advance(2s);
    // On this return, early has been idle for 2 s, over the one-second age, and with no minimum it
    // is freed, leaving only late.
    late.reset();
    EXPECT_EQ(pool->idleBufferCount(), 1u);
}

TEST_F(PixelBufferPoolTest, EveryBufferCarriesExactlyThePropagatedAttachments)
{
    auto pool = makePool(0, colour709);
    auto buffer = take(*pool);
    EXPECT_EQ(buffer->attachments(), colour709);

    auto* address = buffer->baseAddress();
    // Both a changed propagated key and an added key must be gone when this buffer is handed out
    // again.
    buffer->setAttachment(kit::AttachmentKey::colorPrimaries, "P3_D65");
    buffer->setAttachment("Orientation", "3");
    buffer.reset();

    auto recycled = take(*pool);
    ASSERT_EQ(recycled->baseAddress(), address);
    EXPECT_EQ(recycled->attachments(), colour709);
}

TEST_F(PixelBufferPoolTest, BuffersOutliveTheirPool)
{
    auto pool = makePool(1);
    auto buffer = take(*pool);
    auto other = take(*pool);
    std::weak_ptr<PixelBufferPool> weakPool = pool;
    // The weak pointer expiring shows that outstanding buffers do not keep their pool alive.
    pool.reset();
    EXPECT_TRUE(weakPool.expired());

    buffer->lockBaseAddress();
    // Writing through a buffer after its pool is gone must still reach valid memory.
    buffer->baseAddress()[0] = 0x7f;
    buffer->unlockBaseAddress();
    buffer.reset(); // freed, not returned: AddressSanitizer sees a leak or a use after free otherwise
    other.reset();
}

TEST_F(PixelBufferPoolTest, RefusesBuffersItCannotMake)
{
    struct Case {
        const char* name;
        kit::PixelBufferPoolAttributes pool;
        kit::PixelBufferAttributes buffer;
    };
    // Each row is refused for one reason, an unsupported format, a zero or negative size, a width
    // past maximumDimension, or a negative minimum, and must print exactly one console line.
    const Case cases[] = {
        { "not BGRA", {}, { kit::fourCharCode("420v"), 64, 48, {} } },
        { "zero width", {}, { kit::PixelFormat::bgra, 0, 48, {} } },
        { "negative height", {}, { kit::PixelFormat::bgra, 64, -1, {} } },
        { "too wide", {}, { kit::PixelFormat::lossyBGRA, PixelBuffer::maximumDimension + 1, 48, {} } },
        { "negative minimum", { -1, kit::Clock::seconds(1) }, { kit::PixelFormat::bgra, 64, 48, {} } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::testing::ConsoleCapture console;
        EXPECT_FALSE(PixelBufferPool::create(c.pool, c.buffer));
        EXPECT_EQ(console.lines().size(), 1u);
    }
    // A compressed BGRA variant is accepted at full 1080 × 1920 size.
    auto compressed = PixelBufferPool::create({}, { kit::PixelFormat::losslessBGRA, 1080, 1920, {} });
    ASSERT_TRUE(compressed);
    auto buffer = compressed->createPixelBuffer().buffer;
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->pixelFormatType(), kit::PixelFormat::losslessBGRA);
    EXPECT_EQ(buffer->width(), 1080);
    EXPECT_EQ(buffer->height(), 1920);
}

// The writer's thread lets go of buffers while the pool is used here; run under ThreadSanitizer.
TEST_F(PixelBufferPoolTest, BuffersReleasedOnAnotherThreadComeBack)
{
    auto pool = makePool(3, colour709);
    constexpr int frames = 300;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<PixelBuffer>> handedOver; // guarded by mutex; pushed here, popped by the writer
    bool finished = false;                               // guarded by mutex; set here, read by the writer

    std::thread writer([&] {
        for (;;) {
            std::shared_ptr<PixelBuffer> buffer;
            {
                std::unique_lock lock(mutex);
                // The writer leaves only once finished is set and the queue is empty, so every
                // buffer handed over is processed and released on this thread.
                changed.wait(lock, [&] { return finished || !handedOver.empty(); });
                if (handedOver.empty())
                    return;
                buffer = std::move(handedOver.front());
                handedOver.pop_front();
            }
            // This attachment is set on the writer's thread; the check at the next take on the
            // main thread shows that it is gone when the buffer comes back.
            buffer->setAttachment("Written", "yes");
            buffer->lockBaseAddress(PixelBuffer::LockFlags::readOnly);
            volatile uint8_t firstByte = buffer->baseAddress()[0];
            (void)firstByte;
            buffer->unlockBaseAddress(PixelBuffer::LockFlags::readOnly);
        }
    });

    for (int i = 0; i < frames; ++i) {
        auto buffer = take(*pool);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->attachments(), colour709);
        buffer->lockBaseAddress();
        buffer->baseAddress()[0] = uint8_t(i);
        buffer->unlockBaseAddress();
        (void)pool->idleBufferCount();
        std::lock_guard lock(mutex);
        handedOver.push_back(std::move(buffer));
        changed.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_one();
    }
    writer.join();

    // After the join every buffer has been released; the clock is never advanced in this test, so
    // none are aged away.
    EXPECT_EQ(pool->outstandingBufferCount(), 0u);
    EXPECT_GE(pool->idleBufferCount(), 1u);
}
