#pragma once

#include "Kit/Render/CairoHandles.hpp"

#include <memory>

namespace kit {

class Bitmap;

// A Cairo context that draws straight into a bitmap's pixels (Bitmap and Cairo's ARGB32 share one
// layout on little-endian machines: premultiplied B, G, R, A bytes), with user space in points:
// one point is `scale` pixels. The bitmap must outlive the canvas.
//
// Thread contract: belongs to the thread that draws with it.
class CairoCanvas {
public:
    // Nothing when Cairo refuses the bitmap or the scale is not a positive number.
    static std::unique_ptr<CairoCanvas> create(Bitmap& bitmap, double scale);

    cairo_t* context() const { return m_context.get(); }
    // Every pixel to one colour (premultiplied), ignoring the user-space transform and clip.
    void fill(double red, double green, double blue, double alpha);
    // Flushes Cairo's drawing into the bitmap; true when no drawing call failed on the way.
    bool finish();

private:
    CairoCanvas(CairoHandle<cairo_surface_t> surface, CairoHandle<cairo_t> context);

    CairoHandle<cairo_surface_t> m_surface;
    CairoHandle<cairo_t> m_context;
};

}
