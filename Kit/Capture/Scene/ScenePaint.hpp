#pragma once

#include <cairo.h>

#include <cstdint>

namespace kit {

// Small helpers the scenes paint with (in units, through Cairo): colours, a repeatable scatter of
// details, and shapes that Cairo has no single call for.
// Stateless; any thread.
struct ScenePaint {
    struct Colour {
        double red, green, blue; // 0 .. 255

        Colour mixed(Colour other, double share) const;
        Colour scaled(double factor) const;
    };

    static void setColour(cairo_t* context, Colour colour, double alpha = 1);
    static void addStop(cairo_pattern_t* pattern, double offset, Colour colour, double alpha = 1);
    // The same number in [0, 1) for the same seed and index, every run.
    static double scatter(uint32_t seed, uint32_t index);
    static void ellipse(cairo_t* context, double x, double y, double radiusX, double radiusY);
    static void roundedRectangle(cairo_t* context, double x, double y, double width, double height, double radius);
    // A soft round blob: full colour in the middle, fading out at the radius.
    static void glow(cairo_t* context, double x, double y, double radius, Colour colour, double alpha);
};

}
