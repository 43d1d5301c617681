#include "Kit/Writer/BGRAToYUVConverter.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <gtest/gtest.h>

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

}
}
