#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cmath>
#include <optional>

namespace kit {

// A rectangle of whole pixels, origin top left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;

    // The pixels that `rect` touches inside a grid of width × height: the rectangle is widened to
    // whole pixels (origin rounded down, far edge up, as the platform's cropping does) and then
    // clipped to the grid. Nothing when that leaves no pixel or the rectangle is not finite.
    static std::optional<PixelRect> clip(const Rect& rect, int gridWidth, int gridHeight)
    {
        if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) || !std::isfinite(rect.maxX()) || !std::isfinite(rect.maxY()))
            return std::nullopt;
        if (rect.isEmpty())
            return std::nullopt;
        double left = std::fmax(std::floor(rect.minX()), 0);
        double top = std::fmax(std::floor(rect.minY()), 0);
        double right = std::fmin(std::ceil(rect.maxX()), gridWidth);
        double bottom = std::fmin(std::ceil(rect.maxY()), gridHeight);
        if (right <= left || bottom <= top)
            return std::nullopt;
        return PixelRect { int(left), int(top), int(right - left), int(bottom - top) };
    }
};

}
