/*
 * Value types for plane geometry: points, sizes, rectangles made of the two, edge insets, and an
 * affine transform that maps points and, through their four corners, rectangles. Everything is
 * plain doubles with defaulted member-wise equality, so every comparison is exact.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace kit {

// Plane geometry in points or pixels, doubles throughout, origin at the top left.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static constexpr Rect make(double x, double y, double width, double height) { return { { x, y }, { width, height } }; }
    static constexpr Rect zero() { return {}; }

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double height() const { return size.height; }
    // A zero or negative width or height counts as empty, so a rectangle inset past its middle is
    // empty.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open: the max edges lie outside, so Rect::make(0, 0, 10, 10) contains (0, 0) but not
    // (10, 5).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Each side moves in by dx or dy. Negative values grow the rectangle, and insets larger than
    // half the size leave a negative, empty size.
    Rect insetBy(double dx, double dy) const { return make(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy); }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// An affine transform of the plane: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform rotation(double angle)
    {
        double cosine = std::cos(angle), sine = std::sin(angle);
        // The columns (a, b) and (c, d) are where the x and y unit vectors land. With y pointing
        // down, a positive angle turns +x toward +y.
        return { cosine, sine, -sine, cosine, 0, 0 };
    }
    static constexpr AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static constexpr AffineTransform translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }

    bool isIdentity() const { return *this == identity(); }
    // The rotation angle in radians, from the first column.
    double angle() const { return std::atan2(b, a); }

    // This transform followed by another.
    AffineTransform concatenating(const AffineTransform& t) const
    {
        // Applying the result equals applying this transform, then t. For example, translation(5,
        // 0).concatenating(scale(2, 2)) sends (1, 0) to (6, 0), then to (12, 0), giving a = 2 and
        // tx = 10.
        return { a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty };
    }
    // The new step comes first: rotated(r) rotates a point before this transform applies to it,
    // and the same holds for scaled() and translated().
    AffineTransform rotated(double radians) const { return rotation(radians).concatenating(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }
    AffineTransform translated(double x, double y) const { return translation(x, y).concatenating(*this); }
    AffineTransform inverted() const
    {
        double determinant = a * d - b * c;
        // A zero determinant has no inverse, and the transform is returned as it is.
        if (determinant == 0)
            return *this;
        return { d / determinant, -b / determinant, -c / determinant, a / determinant, (c * ty - d * tx) / determinant, (b * tx - a * ty) / determinant };
    }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The smallest rectangle around the transformed corners.
    Rect apply(const Rect& r) const
    {
        // A rotation by 90 degrees sends Rect::make(0, 0, 2, 1) to corners spanning x from -1 to 0
        // and y from 0 to 2, so the result is about Rect::make(-1, 0, 1, 2).
        Point corners[] = { apply(Point { r.minX(), r.minY() }), apply(Point { r.maxX(), r.minY() }), apply(Point { r.minX(), r.maxY() }), apply(Point { r.maxX(), r.maxY() }) };
        double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (auto& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        return Rect::make(minX, minY, maxX - minX, maxY - minY);
    }
    bool operator==(const AffineTransform&) const = default;
};

}
