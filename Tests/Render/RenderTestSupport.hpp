#pragma once

#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/UI/Views/View.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kit::testing {

// An opaque colour in 0–255 channels, as a rendered pixel is compared.
struct RGB {
    int r = 0;
    int g = 0;
    int b = 0;
    friend std::ostream& operator<<(std::ostream& out, const RGB& c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }
};

inline constexpr RGB white { 255, 255, 255 };
inline constexpr RGB black { 0, 0, 0 };
inline constexpr RGB red { 255, 0, 0 };
inline constexpr RGB green { 0, 255, 0 };
inline constexpr RGB blue { 0, 0, 255 };
inline constexpr RGB yellow { 255, 255, 0 };

inline Color color(RGB c)
{
    return Color::rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// The pixel under a point (in points) of a bitmap drawn at `scale`, composited over nothing.
inline RGB pixelAt(const Bitmap& bitmap, Point point, double scale)
{
    auto p = bitmap.pixel(int(point.x * scale), int(point.y * scale));
    return { p.r, p.g, p.b };
}

inline ::testing::AssertionResult near(RGB actual, RGB expected, int tolerance = 3)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual << ", expected " << expected << " within " << tolerance;
}

inline std::shared_ptr<View> addView(const std::shared_ptr<View>& parent, Rect frame, std::optional<RGB> background)
{
    auto view = std::make_shared<View>(frame);
    if (background)
        view->setBackgroundColor(color(*background));
    parent->addSubview(view);
    return view;
}

// A view whose layer is a camera preview layer, as the application's preview view is.
class PreviewLikeView : public View {
public:
    using View::View;
    CaptureVideoPreviewLayer& previewLayer() const { return static_cast<CaptureVideoPreviewLayer&>(layer()); }

protected:
    std::shared_ptr<Layer> makeLayer() const override { return std::make_shared<CaptureVideoPreviewLayer>(); }
};

// An opaque BGRA frame of vertical stripes, each `stripe` pixels wide, in the given colours.
inline std::shared_ptr<PixelBuffer> stripedFrame(int width, int height, int stripe, const std::vector<RGB>& colours)
{
    auto frame = PixelBuffer::create(PixelFormat::bgra, width, height);
    frame->lockBaseAddress();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->baseAddress() + size_t(y) * frame->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            RGB c = colours[size_t(x / stripe) % colours.size()];
            row[x * 4 + 0] = uint8_t(c.b);
            row[x * 4 + 1] = uint8_t(c.g);
            row[x * 4 + 2] = uint8_t(c.r);
            row[x * 4 + 3] = 255;
        }
    }
    frame->unlockBaseAddress();
    return frame;
}

// Rows of `rect` (points) that hold a pixel darker than mid grey, grouped into runs: the lines of
// dark text on a light ground. Also the inked columns' extent.
struct Ink {
    int lines = 0;
    double minX = 1e9;
    double maxX = -1e9;
};

inline Ink inkIn(const Bitmap& bitmap, Rect rect, double scale)
{
    Ink ink;
    bool previousRowInked = false;
    for (int y = int(rect.minY() * scale); y < int(rect.maxY() * scale); ++y) {
        bool inked = false;
        for (int x = int(rect.minX() * scale); x < int(rect.maxX() * scale); ++x) {
            auto p = bitmap.pixel(x, y);
            if (p.r + p.g + p.b < 3 * 128) {
                inked = true;
                ink.minX = std::min(ink.minX, x / scale);
                ink.maxX = std::max(ink.maxX, (x + 1) / scale);
            }
        }
        ink.lines += inked && !previousRowInked;
        previousRowInked = inked;
    }
    return ink;
}

}
