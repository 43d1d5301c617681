/*
 * Tests that PNGCodec::decode turns gray, gray with alpha, RGB, 16-bit RGBA and paletted PNGs into
 * premultiplied BGRA. Each two-pixel file is built with libpng's simplified writing API.
 */
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/PNGCodec.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <vector>

using kit::Bitmap;
using kit::PNGCodec;

namespace {

// A two-pixel PNG in the given libpng layout (which picks the file's colour type and depth).
std::vector<uint8_t> twoPixelPNG(png_uint_32 format, const void* pixels, const void* colormap = nullptr, png_uint_32 colormapEntries = 0)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = format;
    image.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed; the second writes into a
    // buffer of that size, and the resize keeps what it wrote.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap));
    bytes.resize(size);
    return bytes;
}

}

// Asset PNGs come from many tools: every colour type ends up as premultiplied BGRA.
TEST(PNGCodec, EveryColourTypeDecodesToPremultipliedBGRA)
{
    const uint8_t gray[] = { 0, 200 };
    const uint8_t grayAlpha[] = { 100, 128, 7, 0 };
    const uint8_t rgb[] = { 10, 20, 30, 250, 240, 230 };
    // These are linear 16-bit values: the first pixel is full red and the second full blue, both
    // opaque.
    const uint16_t rgba16[] = { 65535, 0, 0, 65535, 0, 0, 65535, 65535 };
    const uint8_t indices[] = { 0, 1 };
    const uint8_t palette[] = { 255, 0, 0, 255, 0, 0, 255, 0 };

    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        Bitmap::Pixel first;
        Bitmap::Pixel second;
    };
    // Each expected pixel lists blue, green, red and alpha. Gray 100 at alpha 128 premultiplies to
    // 100 × 128 / 255 ≈ 50. The palette's second entry has alpha 0, so that pixel comes out all
    // zero.
    const Case cases[] = {
        { "gray", twoPixelPNG(PNG_FORMAT_GRAY, gray), { 0, 0, 0, 255 }, { 200, 200, 200, 255 } },
        { "gray with alpha", twoPixelPNG(PNG_FORMAT_GA, grayAlpha), { 50, 50, 50, 128 }, { 0, 0, 0, 0 } },
        { "RGB", twoPixelPNG(PNG_FORMAT_RGB, rgb), { 30, 20, 10, 255 }, { 230, 240, 250, 255 } },
        { "16-bit RGBA", twoPixelPNG(PNG_FORMAT_LINEAR_RGB_ALPHA, rgba16), { 0, 0, 255, 255 }, { 255, 0, 0, 255 } },
        { "palette with transparency", twoPixelPNG(PNG_FORMAT_RGBA_COLORMAP, indices, palette, 2), { 0, 0, 255, 255 }, { 0, 0, 0, 0 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto decoded = PNGCodec::decode(test.png);
        ASSERT_TRUE(decoded.bitmap) << decoded.error;
        EXPECT_EQ(decoded.bitmap->pixel(0, 0), test.first);
        EXPECT_EQ(decoded.bitmap->pixel(1, 0), test.second);
    }
}
