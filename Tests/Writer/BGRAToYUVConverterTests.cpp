#include "Kit/Writer/BGRAToYUVConverter.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kit::testing {
namespace {

TEST(BGRAToYUVConverter, GivesBT709LimitedRangeValuesAndAveragesChromaOverEachBlock)
{
    struct Case {
        const char* name;
        int red, green, blue;
    } cases[] = { { "black", 0, 0, 0 }, { "white", 255, 255, 255 }, { "red", 255, 0, 0 }, { "green", 0, 255, 0 }, { "blue", 0, 0, 255 }, { "skin", 224, 172, 140 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 4 x 2 pixels: the left block in the colour, the right block half black, half colour.
        std::vector<uint8_t> bgra(64 * 2, 0);
        auto set = [&](int x, int y) {
            uint8_t* p = &bgra[size_t(y * 64 + x * 4)];
            p[0] = uint8_t(c.blue), p[1] = uint8_t(c.green), p[2] = uint8_t(c.red), p[3] = 255;
        };
        set(0, 0), set(1, 0), set(0, 1), set(1, 1), set(2, 0), set(3, 1);
        uint8_t y[8], cb[2], cr[2];
        BGRAToYUVConverter::convert(bgra.data(), 64, 4, 2, { y, 4, cb, 2, cr, 2 });
        YCbCr want = bt709(c.red, c.green, c.blue);
        EXPECT_NEAR(y[0], want.y, 1);
        EXPECT_NEAR(y[4 + 1], want.y, 1);
        EXPECT_NEAR(y[3], 16, 1) << "black";
        EXPECT_NEAR(cb[0], want.cb, 1);
        EXPECT_NEAR(cr[0], want.cr, 1);
        YCbCr half = bt709(c.red / 2, c.green / 2, c.blue / 2);
        EXPECT_NEAR(cb[1], half.cb, 1);
        EXPECT_NEAR(cr[1], half.cr, 1);
    }
}

// 30 pixels wide: sixteen pixels at a time (AVX2, where the processor has it), eight (SSE2), then
// six for the scalar loop. In each 2 x 2 block one pixel, in a corner that changes from block to
// block, carries a colour that changes too; the other three are black. A block read from the wrong place, or one of its four
// pixels left out or counted twice, moves the chroma.
TEST(BGRAToYUVConverter, EveryPixelOfAWideFrameCountsOnceInItsOwnBlock)
{
    constexpr int width = 30, height = 4, bytesPerRow = 128;
    constexpr int blocksPerRow = width / 2;
    std::vector<uint8_t> bgra(bytesPerRow * height, 0);
    auto colourOf = [](int block) { return std::array<int, 3> { block * 37 % 64, (block * 91 + 20) % 64, (block * 53 + 7) % 64 }; };
    auto litPixel = [](int block) { return std::pair { block % blocksPerRow * 2 + block % 2, block / blocksPerRow * 2 + block / 2 % 2 }; };
    for (int block = 0; block < blocksPerRow * height / 2; ++block) {
        auto [red, green, blue] = colourOf(block);
        auto [x, y] = litPixel(block);
        uint8_t* p = &bgra[size_t(y * bytesPerRow + x * 4)];
        p[0] = uint8_t(4 * blue), p[1] = uint8_t(4 * green), p[2] = uint8_t(4 * red), p[3] = 255;
    }
    uint8_t luma[width * height], cb[width * height / 4], cr[width * height / 4];
    BGRAToYUVConverter::convert(bgra.data(), bytesPerRow, width, height, { luma, width, cb, blocksPerRow, cr, blocksPerRow });

    for (int block = 0; block < blocksPerRow * height / 2; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        auto [red, green, blue] = colourOf(block);
        auto [litX, litY] = litPixel(block);
        for (int y = litY / 2 * 2; y < litY / 2 * 2 + 2; ++y)
            for (int x = litX / 2 * 2; x < litX / 2 * 2 + 2; ++x)
                EXPECT_NEAR(luma[y * width + x], x == litX && y == litY ? bt709(4 * red, 4 * green, 4 * blue).y : 16, 1) << x << "," << y;
        // The mean of the block is a quarter of the lit pixel.
        YCbCr want = bt709(red, green, blue);
        EXPECT_NEAR(cb[block], want.cb, 1);
        EXPECT_NEAR(cr[block], want.cr, 1);
    }
}

}
}
