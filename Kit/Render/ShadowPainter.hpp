#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cairo.h>
#include <functional>

namespace kit {

class Layer;

// Draws what `draw` paints with the layer's shadow under it: the drawing is made once into a group
// cut to `reach` (the area it covers, in the current user space), its alpha blurred by the shadow
// radius at the device's pixel size (three box passes, close to a Gaussian), moved by the offset
// and filled with the shadow's colour at its opacity, then the drawing itself on top. Only the
// group's few pixels are blurred, so an icon's shadow costs about as much as the icon.
//
// Thread contract: whichever thread owns the context (the main thread, for the window).
class ShadowPainter {
public:
    static bool casts(const Layer& layer);
    static void drawWithShadow(cairo_t* context, const Layer& layer, Rect reach, const std::function<void()>& draw);
};

}
