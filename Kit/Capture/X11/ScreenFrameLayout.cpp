/*
 * Works out which centred part of the screen to read for a zoom factor, and the largest centred
 * rectangle of the frame that shows that part undistorted.
 */
#include "Kit/Capture/X11/ScreenFrameLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kit {

namespace {

ScreenFrameLayout::Rect centredCrop(int screenWidth, int screenHeight, double zoomFactor)
{
    // A NaN would pass through std::clamp, since every comparison with it is false.
    double zoom = std::isnan(zoomFactor) ? 1 : std::clamp(zoomFactor, 1.0, ScreenFrameLayout::maximumZoomFactor);
    int width = std::clamp(int(std::lround(screenWidth / zoom)), 1, screenWidth);
    int height = std::clamp(int(std::lround(screenHeight / zoom)), 1, screenHeight);
    return { (screenWidth - width) / 2, (screenHeight - height) / 2, width, height };
}

}

ScreenFrameLayout ScreenFrameLayout::fit(int screenWidth, int screenHeight, double zoomFactor, int frameWidth, int frameHeight)
{
    Rect grab = centredCrop(screenWidth, screenHeight, zoomFactor);
    // Compare the proportions without division: grab width * frame height against frame width * grab height.
    int64_t grabWide = int64_t(grab.width) * frameHeight, frameWide = int64_t(frameWidth) * grab.height;
    Rect picture { 0, 0, frameWidth, frameHeight };
    // A 1920 x 1080 grab into a 1280 x 1024 frame gives 1920 * 1024 > 1280 * 1080, so the picture
    // is 1280 x 720 at y 152. Equal proportions keep the whole frame.
    if (grabWide > frameWide)
        picture.height = std::max(1, int(std::llround(double(frameWidth) * grab.height / grab.width)));
    else if (grabWide < frameWide)
        picture.width = std::max(1, int(std::llround(double(frameHeight) * grab.width / grab.height)));
    picture.x = (frameWidth - picture.width) / 2;
    picture.y = (frameHeight - picture.height) / 2;
    return { grab, picture };
}

}
