#pragma once

namespace kit {

// Where a screen's picture goes in a camera frame: which part of the screen is read (its centre,
// smaller as the digital zoom grows) and where that part lands in the frame, as large as fits
// while keeping its proportions, centred, the rest of the frame left to black bars.
//
// A plain value; fit() is a pure function.
struct ScreenFrameLayout {
    struct Rect {
        int x { 0 }, y { 0 }, width { 0 }, height { 0 };
        bool operator==(const Rect&) const = default;
    };

    // A zoom factor at or below 1 (or not a number) reads the whole screen; above this, the part
    // read would be a handful of pixels and the picture nothing but blur.
    static constexpr double maximumZoomFactor = 16;

    // Screen and frame sizes must be positive.
    static ScreenFrameLayout fit(int screenWidth, int screenHeight, double zoomFactor, int frameWidth, int frameHeight);

    Rect grab;    // on the screen
    Rect picture; // in the frame

    bool operator==(const ScreenFrameLayout&) const = default;
};

}
