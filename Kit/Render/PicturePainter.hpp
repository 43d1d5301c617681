#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Views/Layer.hpp"

#include "Kit/Render/CairoHandles.hpp"

#include <optional>
#include <vector>

namespace kit {

class Bitmap;
class PixelBuffer;

// Draws pictures that live in memory, scaled into a rectangle of user space, without copying
// their pixels: Cairo reads a bitmap's or a pixel buffer's rows where they are. Edges are padded
// rather than faded, so a scaled picture keeps a hard edge.
//
// Pictures are drawn every displayed frame, so their path is kept cheap: bilinear sampling
// (Cairo's good filter turns into a wide convolution when it shrinks, many times slower), after
// halving the picture as often as it takes to shrink it by less than two. A bilinear halving samples
// between four pixels, so it is their exact average; the halvings go into scratch surfaces kept
// from frame to frame.
//
// Thread contract: thread-bound to the thread that draws (the scratch surfaces are its own).
class PicturePainter {
public:
    // Where a picture of `picture` size lands in `bounds` under the gravity, centred: resize
    // stretches it, resizeAspect fits it whole, resizeAspectFill covers the bounds (the part
    // outside is cropped by the caller's clip).
    static Rect fittedRect(Size picture, const Rect& bounds, LayerContentsGravity gravity);

    // A premultiplied bitmap stretched over `into`; with a tint, as a template: the tint colour
    // wherever the bitmap is opaque, as much as it is.
    void drawBitmap(cairo_t* context, const Bitmap& bitmap, const Rect& into, const std::optional<Color>& tint = std::nullopt);

    // A camera frame (opaque BGRA) fitted into `bounds` by the gravity and cropped to them. Holds
    // a read lock on the buffer while drawing, which waits for compute work still writing it. A
    // buffer without the 32-bit BGRA layout draws nothing.
    void drawPixelBuffer(cairo_t* context, PixelBuffer& buffer, const Rect& bounds, LayerContentsGravity gravity);

private:
    // A picture's surface halved until one of its pixels covers at least half a device pixel of
    // `into`; the surface itself when it needs no halving.
    cairo_surface_t* reduced(cairo_t* context, cairo_surface_t* surface, const Rect& into);
    cairo_surface_t* scratch(int width, int height, cairo_format_t format, const cairo_surface_t* avoid);
    static void drawSurface(cairo_t* context, cairo_surface_t* surface, Size pixelSize, const Rect& into, const Rect& visible, cairo_filter_t filter, const std::optional<Color>& tint = std::nullopt);

    static constexpr size_t maximumScratchSurfaces = 8;
    std::vector<CairoHandle<cairo_surface_t>> m_scratch; // most recently used last
};

}
