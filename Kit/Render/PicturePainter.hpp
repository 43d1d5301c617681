#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Layer.hpp"

#include <cairo.h>

namespace kit {

class Bitmap;
class PixelBuffer;

// Draws pictures that live in memory, scaled into a rectangle of user space, without copying
// their pixels: Cairo reads a bitmap's or a pixel buffer's rows where they are. Edges are padded
// rather than faded, so a scaled picture keeps a hard edge.
//
// Thread contract: stateless; draws on the caller's context.
class PicturePainter {
public:
    // Where a picture of `picture` size lands in `bounds` under the gravity, centred: resize
    // stretches it, resizeAspect fits it whole, resizeAspectFill covers the bounds (the part
    // outside is cropped by the caller's clip).
    static Rect fittedRect(Size picture, const Rect& bounds, LayerContentsGravity gravity);

    // A premultiplied bitmap stretched over `into`.
    static void drawBitmap(cairo_t* context, const Bitmap& bitmap, const Rect& into);

    // A camera frame (opaque BGRA) fitted into `bounds` by the gravity and cropped to them. Holds
    // a read lock on the buffer while drawing, which waits for compute work still writing it. A
    // buffer without the 32-bit BGRA layout draws nothing.
    static void drawPixelBuffer(cairo_t* context, PixelBuffer& buffer, const Rect& bounds, LayerContentsGravity gravity);

private:
    static void drawSurface(cairo_t* context, cairo_surface_t* surface, Size pixelSize, const Rect& into, const Rect& visible, cairo_filter_t filter);
};

}
