#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/ImageContext.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kit::ImageContext;
using kit::PixelBuffer;
using kit::Rect;

namespace {

// Pixel (x, y) of the buffer holds B = x, G = y, R = 7, A = 255; the rows carry padding.
std::shared_ptr<PixelBuffer> positionBuffer(int width, int height)
{
    auto buffer = PixelBuffer::create(kit::PixelFormat::bgra, width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = uint8_t(x);
            row[x * 4 + 1] = uint8_t(y);
            row[x * 4 + 2] = 7;
            row[x * 4 + 3] = 255;
        }
    }
    return buffer;
}

}

// The worker writes the picture only after the render has begun, so a render that did not wait
// for the pending work would copy the old pixels (and ThreadSanitizer would report the race).
TEST(ImageContext, RenderWaitsForPendingWorkEndedOnAnotherThread)
{
    auto buffer = positionBuffer(33, 5);
    buffer->beginPendingWork();
    std::atomic<bool> renderStarting { false }; // set by the test thread before it renders, read by the worker
    std::thread worker([&] {
        while (!renderStarting.load())
            std::this_thread::yield();
        buffer->baseAddress()[buffer->bytesPerRow() * 4 + 32 * 4 + 2] = 99; // R of the last pixel
        buffer->endPendingWork();
    });

    renderStarting = true;
    auto bitmap = ImageContext().createBitmap(*buffer);
    worker.join();

    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 33);
    EXPECT_EQ(bitmap->height(), 5);
    EXPECT_EQ(bitmap->bytesPerRow(), 33u * 4);
    EXPECT_EQ(bitmap->pixel(32, 4), (kit::Bitmap::Pixel { 32, 4, 99, 255 }));
    EXPECT_EQ(bitmap->pixel(0, 0), (kit::Bitmap::Pixel { 0, 0, 7, 255 }));
    EXPECT_FALSE(buffer->isLocked());
}

TEST(ImageContext, RectIsIntersectedWithTheBuffer)
{
    auto buffer = positionBuffer(20, 10);
    ImageContext context;

    auto inside = context.createBitmap(*buffer, Rect::make(5, 2, 4, 3));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width(), 4);
    EXPECT_EQ(inside->height(), 3);
    EXPECT_EQ(inside->pixel(0, 0), (kit::Bitmap::Pixel { 5, 2, 7, 255 }));

    auto overhanging = context.createBitmap(*buffer, Rect::make(15, -4, 10, 6));
    ASSERT_TRUE(overhanging);
    EXPECT_EQ(overhanging->width(), 5);
    EXPECT_EQ(overhanging->height(), 2);
    EXPECT_EQ(overhanging->pixel(4, 1), (kit::Bitmap::Pixel { 19, 1, 7, 255 }));

    EXPECT_FALSE(context.createBitmap(*buffer, Rect::make(20, 0, 5, 5)));
    EXPECT_FALSE(context.createBitmap(*buffer, Rect::make(-10, -10, 10, 10)));
    EXPECT_FALSE(buffer->isLocked());
}
