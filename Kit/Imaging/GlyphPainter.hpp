#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <functional>

namespace kit {

class Bitmap;

// Draws simple glyphs (discs, rings, rounded rectangles, thick lines) in one colour on a bitmap,
// anti-aliased: the asset painter and the system symbols use it. Coordinates are in points; the
// scale turns them into the bitmap's pixels. Each shape's coverage comes from its signed distance,
// so edges stay clean at every scale. Drawing adds the colour over what is there; erasing cuts
// the shape out (alpha times one minus coverage), for glyphs punched out of a filled disc.
//
// Thread contract: belongs to the thread that draws; it borrows the bitmap for its lifetime.
class GlyphPainter {
public:
    enum class Mode { draw, erase };

    GlyphPainter(Bitmap& bitmap, double scale);

    // Red, green, blue of the colour drawn (0 to 1); white by default.
    void setColor(double red, double green, double blue);
    void setMode(Mode mode) { m_mode = mode; }

    void fillCircle(Point center, double radius);
    void strokeCircle(Point center, double radius, double lineWidth);
    void fillRoundedRect(const Rect& rect, double cornerRadius);
    void strokeRoundedRect(const Rect& rect, double cornerRadius, double lineWidth);
    // A line with round caps.
    void line(Point from, Point to, double lineWidth);

private:
    // Paints every pixel near `bounds` (in points) by the shape's signed distance in points.
    void paint(const Rect& bounds, const std::function<double(Point)>& distance);
    void blend(int x, int y, double coverage);

    Bitmap& m_bitmap;
    double m_scale;
    double m_red { 1 };
    double m_green { 1 };
    double m_blue { 1 };
    Mode m_mode { Mode::draw };
};

}
