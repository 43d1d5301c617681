/*
 * Tests for Bitmap and Image. They cover size limits checked before any allocation, and cropping a
 * 10 × 8 position bitmap with clipping and widening to whole pixels. They also cover how each
 * orientation tag turns the stored picture into what a viewer sees, aborting on out-of-range pixel
 * access, and the point size an Image derives from its pixel size, scale and orientation. Each
 * table-driven test walks its cases under SCOPED_TRACE so that a failure names its case.
 */
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/PixelRect.hpp"
#include "Tests/Imaging/TestBitmaps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using kit::Bitmap;
using kit::Image;
using kit::ImageOrientation;
using kit::PixelRect;
using kit::Rect;

TEST(Bitmap, SizeLimitsAreCheckedBeforeAllocating)
{
    EXPECT_TRUE(Bitmap::create(1, 1));
    // A zero or negative side gives no bitmap rather than an empty one.
    EXPECT_FALSE(Bitmap::create(0, 10));
    EXPECT_FALSE(Bitmap::create(10, -1));
    EXPECT_FALSE(Bitmap::create(Bitmap::maximumDimension + 1, 1));
    // Each side within the limit, the total not.
    EXPECT_FALSE(Bitmap::isValidSize(Bitmap::maximumDimension, Bitmap::maximumDimension));
    // Together with the line above, this puts the cap on total pixels above maximumDimension ×
    // 4096 and below maximumDimension squared.
    EXPECT_TRUE(Bitmap::isValidSize(Bitmap::maximumDimension, 4096));
}

// The source is 10 × 8 with every pixel telling its position, so the crop's first and last pixels
// show where it was cut.
TEST(Bitmap, CropIsClippedToTheBitmapAndWidenedToWholePixels)
{
    struct Case {
        const char* name;
        Rect rect;
        std::optional<PixelRect> expected;
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The rect is clipped, then widened. For "fractional edges widen", x runs from 1.5 to 3.5,
    // which floors to 1 and ceils to 4, so the crop is 3 wide; y runs from 2.25 to 3.75, so it
    // covers rows 2 to 4 and is 2 high. A rect that misses the bitmap, is empty or is not finite
    // gives no crop.
    const Case cases[] = {
        { "inside", Rect::make(2, 3, 4, 2), PixelRect { 2, 3, 4, 2 } },
        { "whole", Rect::make(0, 0, 10, 8), PixelRect { 0, 0, 10, 8 } },
        { "over the top left corner", Rect::make(-3, -2, 5, 4), PixelRect { 0, 0, 2, 2 } },
        { "over the bottom right corner", Rect::make(7, 6, 10, 10), PixelRect { 7, 6, 3, 2 } },
        { "larger on every side", Rect::make(-5, -5, 30, 30), PixelRect { 0, 0, 10, 8 } },
        { "fractional edges widen", Rect::make(1.5, 2.25, 2, 1.5), PixelRect { 1, 2, 3, 2 } },
        { "the last column", Rect::make(9, 0, 1, 8), PixelRect { 9, 0, 1, 8 } },
        { "right of the bitmap", Rect::make(10, 0, 5, 5), std::nullopt },
        { "above the bitmap", Rect::make(0, -4, 5, 4), std::nullopt },
        { "zero width", Rect::make(2, 2, 0, 3), std::nullopt },
        { "negative height", Rect::make(2, 2, 3, -1), std::nullopt },
        { "not finite", Rect::make(0, 0, infinity, 3), std::nullopt },
    };
    auto source = kit::testing::positionBitmap(10, 8);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto crop = source->cropped(test.rect);
        // A crop must exist exactly when an area is expected; ASSERT ends the test before
        // *test.expected is read for a case that has none.
        ASSERT_EQ(bool(crop), test.expected.has_value());
        if (!crop)
            continue;
        const auto& area = *test.expected;
        ASSERT_EQ(crop->width(), area.width);
        ASSERT_EQ(crop->height(), area.height);
        // Because each source pixel holds its own coordinates, matching the first and last pixels
        // proves both the offset and the extent of the cut.
        EXPECT_EQ(crop->pixel(0, 0), source->pixel(area.x, area.y));
        EXPECT_EQ(crop->pixel(area.width - 1, area.height - 1), source->pixel(area.x + area.width - 1, area.y + area.height - 1));
    }
}

// The stored picture is "abc" over "def"; each case is what a viewer shows for the tag, row by row.
TEST(Bitmap, OrientedShowsThePictureAsAViewerTurnsIt)
{
    struct Case {
        ImageOrientation orientation;
        std::string shown;
    };
    const Case cases[] = {
        { ImageOrientation::up, "abc/def" },
        { ImageOrientation::upMirrored, "cba/fed" },
        { ImageOrientation::down, "fed/cba" },
        { ImageOrientation::downMirrored, "def/abc" },
        { ImageOrientation::right, "da/eb/fc" },
        { ImageOrientation::left, "cf/be/ad" },
        { ImageOrientation::leftMirrored, "ad/be/cf" },
        { ImageOrientation::rightMirrored, "fc/eb/da" },
    };
    auto stored = Bitmap::create(3, 2);
    // Pixel i goes to column i % 3 and row i / 3, with its letter in the blue channel, the one
    // read back below.
    for (int i = 0; i < 6; ++i)
        stored->setPixel(i % 3, i / 3, { uint8_t('a' + i), 0, 0, 255 });
    for (const auto& test : cases) {
        SCOPED_TRACE(kit::imageOrientationName(test.orientation));
        // For right, the stored left column read bottom to top, d then a, becomes the top row, so
        // the shown picture is 2 wide and 3 high.
        auto shown = Image::create(stored, 1, test.orientation)->uprightBitmap();
        std::string text;
        for (int y = 0; y < shown->height(); ++y) {
            if (y > 0)
                text += '/';
            for (int x = 0; x < shown->width(); ++x)
                text += char(shown->pixel(x, y).b);
        }
        EXPECT_EQ(text, test.shown);
    }
}

TEST(BitmapDeathTest, PixelOutsideIsAProgrammingError)
{
    auto bitmap = Bitmap::create(2, 2);
    // On a 2 × 2 bitmap, column 2 is one past the end; both reading and writing must abort with
    // this message.
    EXPECT_DEATH(bitmap->pixel(2, 0), "Bitmap pixel position out of range");
    EXPECT_DEATH(bitmap->setPixel(0, -1, {}), "Bitmap pixel position out of range");
}

TEST(Image, SizeInPointsFollowsScaleAndQuarterTurns)
{
    struct Case {
        ImageOrientation orientation;
        kit::Size size;
    };
    const Case cases[] = {
        { ImageOrientation::up, { 30, 20 } },
        { ImageOrientation::down, { 30, 20 } },
        { ImageOrientation::upMirrored, { 30, 20 } },
        { ImageOrientation::downMirrored, { 30, 20 } },
        { ImageOrientation::left, { 20, 30 } },
        { ImageOrientation::right, { 20, 30 } },
        { ImageOrientation::leftMirrored, { 20, 30 } },
        { ImageOrientation::rightMirrored, { 20, 30 } },
    };
    // 60 × 40 pixels at scale 2 make 30 × 20 points; the quarter-turn tags swap that to 20 × 30,
    // while pixelSize stays as stored.
    auto image = Image::create(Bitmap::create(60, 40), 2, ImageOrientation::up, "startRecord");
    for (const auto& test : cases) {
        SCOPED_TRACE(kit::imageOrientationName(test.orientation));
        auto turned = image->withOrientation(test.orientation);
        EXPECT_EQ(turned->size(), test.size);
        EXPECT_EQ(turned->pixelSize(), (kit::Size { 60, 40 }));
        EXPECT_EQ(turned->scale(), 2);
        EXPECT_EQ(turned->name(), "startRecord");
        EXPECT_EQ(turned->bitmap(), image->bitmap()); // shared, not copied
    }
    // withOrientation leaves the image it was called on unchanged.
    EXPECT_EQ(image->orientation(), ImageOrientation::up);
}

TEST(Image, NeedsABitmapAndAPositiveScale)
{
    EXPECT_FALSE(Image::create(nullptr));
    // A zero, negative or NaN scale falls back to 1 instead of refusing the image.
    for (double scale : { 0.0, -2.0, std::nan("") })
        EXPECT_EQ(Image::create(Bitmap::create(4, 4), scale)->scale(), 1);
}
