/*
 * Implements the scenes' painting helpers: colour arithmetic on 0..255 channels, conversion to
 * cairo's 0..1 colour sources and gradient stops, a hash that scatters details the same way each
 * run, and path builders for ellipses, rounded rectangles and a filled radial glow.
 */
#include "Kit/Capture/Scene/ScenePaint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

ScenePaint::Colour ScenePaint::Colour::mixed(Colour other, double share) const
{
    // Straight interpolation: share 0 gives this colour and 1 gives other; share is not clamped.
    return { red + (other.red - red) * share, green + (other.green - green) * share, blue + (other.blue - blue) * share };
}

ScenePaint::Colour ScenePaint::Colour::scaled(double factor) const
{
    // Capped at 255 from above only.
    return { std::min(255.0, red * factor), std::min(255.0, green * factor), std::min(255.0, blue * factor) };
}

void ScenePaint::setColour(cairo_t* context, Colour colour, double alpha)
{
    // cairo takes channels in 0..1.
    cairo_set_source_rgba(context, colour.red / 255, colour.green / 255, colour.blue / 255, alpha);
}

void ScenePaint::addStop(cairo_pattern_t* pattern, double offset, Colour colour, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.red / 255, colour.green / 255, colour.blue / 255, alpha);
}

double ScenePaint::scatter(uint32_t seed, uint32_t index)
{
    // A 32-bit integer hash (Wang's): cheap and well spread.
    uint32_t value = seed * 0x9e3779b9u ^ index;
    value = (value ^ 61) ^ (value >> 16);
    value *= 9;
    value ^= value >> 4;
    value *= 0x27d4eb2du;
    value ^= value >> 15;
    // Depends only on seed and index; dividing the 32-bit value by 2^32 keeps the result in [0,
    // 1).
    return value / 4294967296.0;
}

void ScenePaint::ellipse(cairo_t* context, double x, double y, double radiusX, double radiusY)
{
    // The scale turns a unit circle into the ellipse; restoring afterwards keeps the path but
    // drops the scale for later drawing.
    cairo_save(context);
    cairo_translate(context, x, y);
    cairo_scale(context, radiusX, radiusY);
    // A new sub-path, so no line joins the current point to the ellipse's start.
    cairo_new_sub_path(context);
    cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(context);
}

void ScenePaint::roundedRectangle(cairo_t* context, double x, double y, double width, double height, double radius)
{
    // Example: a 10 by 4 rectangle with radius 5 gets radius 2, making its short sides half
    // circles.
    radius = std::min({ radius, width / 2, height / 2 });
    double pi = std::numbers::pi;
    cairo_new_sub_path(context);
    // Corners go clockwise from the top right; each arc's start is joined to the previous arc's
    // end by a straight side.
    cairo_arc(context, x + width - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(context, x + width - radius, y + height - radius, radius, 0, pi / 2);
    cairo_arc(context, x + radius, y + height - radius, radius, pi / 2, pi);
    cairo_arc(context, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(context);
}

void ScenePaint::glow(cairo_t* context, double x, double y, double radius, Colour colour, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    // The given alpha at the centre, 45% of it halfway out, and none at the radius.
    addStop(pattern, 0, colour, alpha);
    addStop(pattern, 0.5, colour, alpha * 0.45);
    addStop(pattern, 1, colour, 0);
    cairo_set_source(context, pattern);
    cairo_arc(context, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(context);
    // cairo_set_source holds its own reference, so the pattern can be released once the fill is
    // done.
    cairo_pattern_destroy(pattern);
}

}
