/*
 * Draws anti-aliased circles, rounded rectangles and lines, given in points, into a bitmap. Each
 * shape is a signed distance function, negative inside, that paint samples at the centre of every
 * pixel within the shape's bounds. That distance in pixels sets the pixel's coverage, and blend
 * mixes in the current colour, or erases, by that much.
 */
#include "Kit/Imaging/GlyphPainter.hpp"

#include "Kit/Imaging/Bitmap.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

double length(double x, double y) { return std::sqrt(x * x + y * y); }

double roundedRectDistance(Point p, const Rect& rect, double radius)
{
    double halfWidth = rect.width() / 2;
    double halfHeight = rect.height() / 2;
    // The radius is limited to half the shorter side, where the corners meet.
    radius = std::clamp(radius, 0.0, std::min(halfWidth, halfHeight));
    double qx = std::abs(p.x - (rect.minX() + halfWidth)) - (halfWidth - radius);
    double qy = std::abs(p.y - (rect.minY() + halfHeight)) - (halfHeight - radius);
    // For a 10 × 10 rect with radius 2, sampled at its centre: qx = qy = -3, giving 0 + (-3) - 2 =
    // -5, five points inside.
    return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Clamped to 0…1 first, so an overshoot saturates at 0 or 255.
uint8_t toByte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

}

GlyphPainter::GlyphPainter(Bitmap& bitmap, double scale)
    : m_bitmap(bitmap)
    , m_scale(scale > 0 ? scale : 1)
{
}

void GlyphPainter::setColor(double red, double green, double blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
}

void GlyphPainter::fillCircle(Point center, double radius)
{
    paint(Rect::make(center.x - radius, center.y - radius, 2 * radius, 2 * radius),
        [=](Point p) { return length(p.x - center.x, p.y - center.y) - radius; });
}

void GlyphPainter::strokeCircle(Point center, double radius, double lineWidth)
{
    double outer = radius + lineWidth / 2;
    paint(Rect::make(center.x - outer, center.y - outer, 2 * outer, 2 * outer),
        [=](Point p) { return std::abs(length(p.x - center.x, p.y - center.y) - radius) - lineWidth / 2; });
}

void GlyphPainter::fillRoundedRect(const Rect& rect, double cornerRadius)
{
    paint(rect, [=](Point p) { return roundedRectDistance(p, rect, cornerRadius); });
}

void GlyphPainter::strokeRoundedRect(const Rect& rect, double cornerRadius, double lineWidth)
{
    // The stroke reaches half the line width outside rect, so the bounds grow by that much.
    paint(rect.insetBy(-lineWidth / 2, -lineWidth / 2),
        [=](Point p) { return std::abs(roundedRectDistance(p, rect, cornerRadius)) - lineWidth / 2; });
}

void GlyphPainter::line(Point from, Point to, double lineWidth)
{
    double half = lineWidth / 2;
    Rect bounds = Rect::make(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
        std::abs(to.x - from.x) + lineWidth, std::abs(to.y - from.y) + lineWidth);
    paint(bounds, [=](Point p) {
        double dx = to.x - from.x;
        double dy = to.y - from.y;
        double squared = dx * dx + dy * dy;
        // t projects p onto the segment and is clamped to its ends, giving round caps; a
        // zero-length line draws a dot lineWidth across.
        double t = squared > 0 ? std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / squared, 0.0, 1.0) : 0;
        return length(p.x - (from.x + t * dx), p.y - (from.y + t * dy)) - half;
    });
}

void GlyphPainter::paint(const Rect& bounds, const std::function<double(Point)>& distance)
{
    // One pixel of margin so that the anti-aliased edge is never cut off.
    int x0 = std::max(0, int(std::floor(bounds.minX() * m_scale)) - 1);
    int y0 = std::max(0, int(std::floor(bounds.minY() * m_scale)) - 1);
    // For a shape wholly outside the bitmap the clamped range is empty and nothing is drawn.
    int x1 = std::min(m_bitmap.width(), int(std::ceil(bounds.maxX() * m_scale)) + 1);
    int y1 = std::min(m_bitmap.height(), int(std::ceil(bounds.maxY() * m_scale)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Point centre { (x + 0.5) / m_scale, (y + 0.5) / m_scale };
            // Distance in pixels: half a pixel inside is fully covered, half outside not at all.
            double coverage = std::clamp(0.5 - distance(centre) * m_scale, 0.0, 1.0);
            if (coverage > 0)
                blend(x, y, coverage);
        }
    }
}

void GlyphPainter::blend(int x, int y, double coverage)
{
    Bitmap::Pixel pixel = m_bitmap.pixel(x, y);
    double keep = 1 - coverage;
    // Erasing scales every channel, alpha included, by what coverage leaves; coverage 1 clears the
    // pixel.
    if (m_mode == Mode::erase) {
        pixel = { toByte(pixel.b / 255.0 * keep), toByte(pixel.g / 255.0 * keep), toByte(pixel.r / 255.0 * keep), toByte(pixel.a / 255.0 * keep) };
    } else {
        // Premultiplied "source over" with the colour at the coverage's alpha.
        pixel = { toByte(m_blue * coverage + pixel.b / 255.0 * keep), toByte(m_green * coverage + pixel.g / 255.0 * keep),
            toByte(m_red * coverage + pixel.r / 255.0 * keep), toByte(coverage + pixel.a / 255.0 * keep) };
    }
    // toByte clamps each sum, so colour components outside 0…1 saturate.
    m_bitmap.setPixel(x, y, pixel);
}

}
