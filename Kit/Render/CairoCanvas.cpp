/*
 * Wraps a bitmap's memory in a Cairo image surface and drawing context, scaled so that user space
 * is in points. create checks the scale and then the status of each Cairo object, and the owning
 * handles release whatever was already made on any early return. fill paints the whole surface;
 * finish flushes the drawing and reports the context's error status.
 */
#include "Kit/Render/CairoCanvas.hpp"

#include "Kit/Imaging/Bitmap.hpp"

#include <bit>
#include <cmath>

namespace kit {

// Checked at compile time, so a big-endian build fails instead of drawing with swapped channels.
static_assert(std::endian::native == std::endian::little, "Cairo's ARGB32 is Bitmap's BGRA only on little-endian machines");

std::unique_ptr<CairoCanvas> CairoCanvas::create(Bitmap& bitmap, double scale)
{
    // A scale of 0, -2 or NaN gives nothing.
    if (!std::isfinite(scale) || scale <= 0)
        return nullptr;
    CairoHandle<cairo_surface_t> surface(cairo_image_surface_create_for_data(bitmap.data(), CAIRO_FORMAT_ARGB32,
        bitmap.width(), bitmap.height(), int(bitmap.bytesPerRow())));
    // Cairo returns an error surface rather than null, for example when the stride is too small
    // for the width.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    CairoHandle<cairo_t> context(cairo_create(surface.get()));
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_scale(context.get(), scale, scale);
    return std::unique_ptr<CairoCanvas>(new CairoCanvas(std::move(surface), std::move(context)));
}

CairoCanvas::CairoCanvas(CairoHandle<cairo_surface_t> surface, CairoHandle<cairo_t> context)
    : m_surface(std::move(surface))
    , m_context(std::move(context))
{
}

void CairoCanvas::fill(double red, double green, double blue, double alpha)
{
    cairo_t* cr = m_context.get();
    cairo_save(cr);
    // With the clip reset and the SOURCE operator, the colour replaces every pixel instead of
    // blending over them; save and restore bring the caller's clip, operator and source back.
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, red, green, blue, alpha);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool CairoCanvas::finish()
{
    cairo_surface_flush(m_surface.get());
    // A context's error status stays set once any call fails, so one check covers all drawing done
    // before.
    return cairo_status(m_context.get()) == CAIRO_STATUS_SUCCESS;
}

}
