/*
 * Checks ScreenFrameLayout::fit over screen sizes, frame shapes and zoom factors, including one
 * below 1, NaN and one above the maximum. It tests properties that hold whatever the numbers. The
 * grab must lie on the screen, keep its proportions and be centred on it. The picture must lie in
 * the frame, fill it in one dimension, keep the grab's proportions and be centred in it.
 */
#include "Kit/Capture/X11/ScreenFrameLayout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kit::testing {
namespace {

using Rect = ScreenFrameLayout::Rect;

// True when the rectangle is non-empty and lies wholly within a width by height area whose corner
// is at the origin.
bool inside(const Rect& rect, int width, int height)
{
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 && rect.x + rect.width <= width && rect.y + rect.height <= height;
}

// What every layout keeps, whatever the sizes: the centre of the screen read, put in the middle
// of the frame as large as it fits with its proportions.
TEST(ScreenFrameLayout, ReadsTheCentreAndFitsItInTheMiddleOfTheFrame)
{
    struct Case {
        int screenWidth, screenHeight;
        double zoom;
        int frameWidth, frameHeight;
        // Screen width divided by the zoom in effect: zoom 2 on 1920 gives 960. Zoom 0.25 and NaN
        // expect the full width, and zoom 1000 expects the width at maximumZoomFactor.
        double expectedGrabWidth;
    };
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 1920, 1080, 1, 1280, 720, 1920 },
        { 1920, 1080, 1, 1080, 1920, 1920 },
        { 1920, 1080, 2, 1920, 800, 960 },
        { 1366, 768, 1, 1920, 1080, 1366 },
        { 1366, 768, 3.3, 640, 480, 1366 / 3.3 },
        { 1920, 1080, 0.25, 1280, 720, 1920 },
        { 1920, 1080, notANumber, 1280, 720, 1920 },
        { 1920, 1080, 1000, 1280, 720, 1920 / ScreenFrameLayout::maximumZoomFactor },
        { 1024, 1280, 1, 1920, 1080, 1024 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screenWidth << "x" << c.screenHeight << " at zoom " << c.zoom << " into " << c.frameWidth << "x" << c.frameHeight);
        auto layout = ScreenFrameLayout::fit(c.screenWidth, c.screenHeight, c.zoom, c.frameWidth, c.frameHeight);
        const auto& grab = layout.grab;
        const auto& picture = layout.picture;
        ASSERT_TRUE(inside(grab, c.screenWidth, c.screenHeight));
        ASSERT_TRUE(inside(picture, c.frameWidth, c.frameHeight));
        EXPECT_NEAR(grab.width, c.expectedGrabWidth, 1);
        // Scales the grab's height by the screen's aspect ratio to compare it with its width. A
        // tolerance of 2 allows for rounding on both sides.
        EXPECT_NEAR(grab.height * double(c.screenWidth) / c.screenHeight, grab.width, 2);
        EXPECT_NEAR(grab.x + grab.width / 2.0, c.screenWidth / 2.0, 1);
        EXPECT_NEAR(grab.y + grab.height / 2.0, c.screenHeight / 2.0, 1);
        EXPECT_TRUE(picture.width == c.frameWidth || picture.height == c.frameHeight);
        EXPECT_NEAR(double(picture.width) / picture.height, double(grab.width) / grab.height, 0.01);
        EXPECT_NEAR(picture.x + picture.width / 2.0, c.frameWidth / 2.0, 1);
        EXPECT_NEAR(picture.y + picture.height / 2.0, c.frameHeight / 2.0, 1);
    }
}

}
}
