/*
 * Tests V4L2ZoomControl, which splits a requested zoom factor between the camera's own zoom
 * control and a digital factor applied after it, and reports the largest factor the control alone
 * reaches.
 */
#include "Kit/Capture/V4L2/V4L2ZoomControl.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using kit::V4L2ZoomControl;

TEST(V4L2ZoomControlTest, SharesTheFactorBetweenTheDeviceAndDigitalZoom)
{
    struct Case {
        const char* name;
        int minimum, maximum, step;
        double factor;
        double maximumFactor;
        int controlValue;
        double digitalFactor;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked splits: with step 50 from 100, 1.8x wants 180, which rounds down to 150, leaving 1.8
    // / 1.5 = 1.2 digital. A 0 to 10 range spans 1x to 2x, so 1.5x is 5 and 3x is 10 with 1.5
    // digital. At 10x over hundredths, 500 covers 5x and digital covers the remaining 2x. Equal
    // minimum and maximum leave everything digital.
    const Case cases[] {
        { "hundredths: 1x is the minimum", 100, 500, 1, 1, 5, 100, 1 },
        { "hundredths: 2.5x on the device", 100, 500, 1, 2.5, 5, 250, 1 },
        { "hundredths: beyond the device, digital", 100, 500, 1, 10, 5, 500, 2 },
        { "a coarse step rounds down, digital makes up the rest", 100, 500, 50, 1.8, 5, 150, 1.2 },
        { "a range from zero is taken as 1x to 2x", 0, 10, 1, 1.5, 2, 5, 1 },
        { "from zero, beyond 2x", 0, 10, 1, 3, 2, 10, 1.5 },
        { "a control without range: all digital", 100, 100, 1, 3, 1, 100, 3 },
        { "below 1 is 1", 100, 500, 1, 0.5, 5, 100, 1 },
        { "not a number is 1", 100, 500, 1, nan, 5, 100, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V4L2ZoomControl control(c.minimum, c.maximum, c.step);
        EXPECT_DOUBLE_EQ(control.maximumFactor(), c.maximumFactor);
        auto split = control.split(c.factor);
        EXPECT_EQ(split.controlValue, c.controlValue);
        // A tolerance, because the digital part comes from a division.
        EXPECT_NEAR(split.digitalFactor, c.digitalFactor, 1e-9);
    }
}

}
