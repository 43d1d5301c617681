/*
 * Checks that the frame orienter turns and mirrors a BGRA buffer exactly. Every pixel of a source
 * gets a unique number, each of the four quarter-turn counts is applied with and without
 * mirroring, and each output pixel is compared with the source pixel that an independent reference
 * mapping says it came from. Small, odd and full-HD sizes are covered.
 */
#include "Kit/Capture/FrameOrienter.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"

#include <gtest/gtest.h>

namespace {

uint32_t pixelAt(kit::PixelBuffer& buffer, int x, int y)
{
    // Steps rows by bytesPerRow rather than by width, since rows may be padded; the caller must
    // hold the base address lock.
    return reinterpret_cast<const uint32_t*>(buffer.baseAddress() + size_t(y) * buffer.bytesPerRow())[x];
}

// Every pixel a number of its own, so a pixel read from the wrong place shows.
std::shared_ptr<kit::PixelBuffer> numbered(int width, int height)
{
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, width, height);
    buffer->lockBaseAddress();
    for (int y = 0; y < height; ++y) {
        // y * 100000 + x is unique while widths stay under 100000: pixel (3, 2) holds 200003.
        auto* row = reinterpret_cast<uint32_t*>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow());
        for (int x = 0; x < width; ++x)
            row[x] = uint32_t(y * 100000 + x);
    }
    buffer->unlockBaseAddress();
    return buffer;
}

// Where output (x, y) comes from: turned clockwise a quarter at a time, then flipped left to right.
std::pair<int, int> sourceOf(int x, int y, int width, int height, kit::FrameTransform transform)
{
    // Mirroring comes after turning, so x is flipped across the output's width, which is the
    // source height when the turn count is odd.
    int outputWidth = transform.quarterTurns % 2 ? height : width;
    if (transform.mirrored)
        x = outputWidth - 1 - x;
    switch (transform.quarterTurns % 4) {
    case 1:
        // One clockwise quarter: for a 64 × 32 source, output (0, 0) comes from source (0, 31),
        // the bottom-left corner.
        return { y, height - 1 - x };
    case 2:
        return { width - 1 - x, height - 1 - y };
    case 3:
        // Three quarters: output (0, 0) comes from source (width - 1, 0), the top-right corner.
        return { width - 1 - y, x };
    default:
        return { x, y };
    }
}

}

// Sizes that are and are not multiples of the blocks and tiles the copy works in.
TEST(FrameOrienterTest, EveryTurnAndFlipPutsEachPixelWhereItBelongs)
{
    for (auto [width, height] : { std::pair { 64, 32 }, std::pair { 37, 66 }, std::pair { 5, 3 }, std::pair { 1920, 1080 } }) {
        auto source = numbered(width, height);
        for (int turns = 0; turns < 4; ++turns) {
            for (bool mirrored : { false, true }) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " turns " + std::to_string(turns) + (mirrored ? " mirrored" : ""));
                kit::FrameOrienter orienter;
                kit::FrameTransform transform { turns, mirrored };
                auto output = orienter.apply(*source, transform);
                ASSERT_NE(output, nullptr);
                ASSERT_EQ(output->width(), turns % 2 ? height : width);
                ASSERT_EQ(output->height(), turns % 2 ? width : height);
                source->lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
                output->lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
                // Mismatches are counted rather than asserted per pixel, so a wrong mapping on a
                // 1920 × 1080 frame gives one failure, not two million.
                int wrong = 0;
                for (int y = 0; y < output->height(); ++y) {
                    for (int x = 0; x < output->width(); ++x) {
                        auto [sx, sy] = sourceOf(x, y, width, height, transform);
                        wrong += pixelAt(*output, x, y) != pixelAt(*source, sx, sy);
                    }
                }
                output->unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
                source->unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}
