/*
 * Draws the built-in symbol images with a GlyphPainter on a square bitmap. draw picks a drawing
 * function by name, checks the scale and makes a bitmap of symbolSize × scale pixels. The chosen
 * function then paints in 24-point coordinates through a painter that knows the scale, and the
 * bitmap becomes a template image. The glyphs cut transparent gaps by switching the painter to
 * erase mode and back.
 */
#include "Kit/UI/Storyboards/SystemSymbols.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/GlyphPainter.hpp"
#include "Kit/Imaging/Image.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace kit {

namespace {

// Erasing a radius-5 circle and refilling one of radius 3 leaves a 2-point transparent ring around
// the lens. The mode must go back to draw, or the inner circle would erase too.
void drawCamera(GlyphPainter& painter)
{
    painter.fillRoundedRect(Rect::make(8, 4.5, 8, 4), 1.5);
    painter.fillRoundedRect(Rect::make(2, 7, 20, 14), 3);
    painter.setMode(GlyphPainter::Mode::erase);
    painter.fillCircle({ 12, 14 }, 5);
    painter.setMode(GlyphPainter::Mode::draw);
    painter.fillCircle({ 12, 14 }, 3);
}

void drawMic(GlyphPainter& painter)
{
    painter.fillRoundedRect(Rect::make(8.5, 2, 7, 12), 3.5);
    // The cradle: a U of three strokes under the capsule.
    painter.line({ 5.5, 10 }, { 5.5, 12 }, 1.8);
    painter.line({ 18.5, 10 }, { 18.5, 12 }, 1.8);
    // Twelve segments of π/12 trace a half circle of radius 6.5 about (12, 12). It runs from
    // (18.5, 12) to (5.5, 12) through (12, 18.5), so it meets both uprights and the top of the
    // stem.
    for (int step = 0; step < 12; ++step) {
        double a0 = std::numbers::pi * step / 12;
        double a1 = std::numbers::pi * (step + 1) / 12;
        painter.line({ 12 + 6.5 * std::cos(a0), 12 + 6.5 * std::sin(a0) }, { 12 + 6.5 * std::cos(a1), 12 + 6.5 * std::sin(a1) }, 1.8);
    }
    painter.line({ 12, 18.5 }, { 12, 21.5 }, 1.8);
    painter.line({ 8.5, 21.5 }, { 15.5, 21.5 }, 1.8);
}

// Dome, body, rim and clapper make the bell. The badge is then cut out with a radius-5.5 erase and
// refilled at radius 4, leaving a 1.5-point gap.
void drawBellBadge(GlyphPainter& painter)
{
    painter.fillCircle({ 11, 9 }, 6);
    painter.fillRoundedRect(Rect::make(5, 9, 12, 8), 1);
    painter.fillRoundedRect(Rect::make(2.5, 16, 17, 2.5), 1.25);
    painter.fillCircle({ 11, 20.5 }, 2);
    // The badge, set apart from the bell by a transparent ring.
    painter.setMode(GlyphPainter::Mode::erase);
    painter.fillCircle({ 18.5, 5.5 }, 5.5);
    painter.setMode(GlyphPainter::Mode::draw);
    painter.fillCircle({ 18.5, 5.5 }, 4);
}

}

std::vector<std::string_view> SystemSymbols::names()
{
    return { "bell.badge", "camera", "mic" };
}

std::shared_ptr<const Image> SystemSymbols::draw(std::string_view name, double scale)
{
    void (*drawing)(GlyphPainter&) = nullptr;
    if (name == "camera")
        drawing = drawCamera;
    else if (name == "mic")
        drawing = drawMic;
    else if (name == "bell.badge")
        drawing = drawBellBadge;
    // The negated range test also rejects a NaN scale, because both of its comparisons are false
    // for NaN.
    if (!drawing || !(scale >= 1 && scale <= 4))
        return nullptr;
    // At scale 2 the bitmap is 48 pixels square, and at scale 1.5 it is 36.
    int pixels = int(std::lround(symbolSize * scale));
    auto bitmap = Bitmap::create(pixels, pixels);
    // A bitmap that cannot be created gives null, the same result as an unknown name.
    if (!bitmap)
        return nullptr;
    GlyphPainter painter(*bitmap, scale);
    drawing(painter);
    // Symbols are shapes for a view to tint, as the platform's are.
    return Image::create(std::move(bitmap), scale, ImageOrientation::up, std::string(name))->withRenderingMode(ImageRenderingMode::alwaysTemplate);
}

}
