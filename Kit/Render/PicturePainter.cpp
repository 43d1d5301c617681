/*
 * Draws in-memory pictures, bitmaps and pixel buffers, into rectangles of a Cairo context without
 * copying their pixels. Each path wraps the pixels in a Cairo surface, lets reduced halve it into
 * cached scratch surfaces until it no longer shrinks by two or more, and hands the result to
 * drawSurface. drawSurface maps user space onto the picture's pixels through a pattern matrix and
 * fills or masks only the visible part. The scratch cache is this object's state: up to eight
 * surfaces ordered from least to most recently used.
 */
#include "Kit/Render/PicturePainter.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferReadLock.hpp"
#include "Kit/Render/CairoHandles.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Disjoint rectangles give an empty result: (0,0,10,10) and (20,0,5,5) give width max(0, 10 − 20)
// = 0.
Rect intersection(const Rect& a, const Rect& b)
{
    double minX = std::max(a.minX(), b.minX()), minY = std::max(a.minY(), b.minY());
    double maxX = std::min(a.maxX(), b.maxX()), maxY = std::min(a.maxY(), b.maxY());
    return Rect::make(minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY));
}

}

// A picture 400×300 in 200×200 bounds: sx 0.5, sy 0.667; resizeAspect scales by 0.5 to 200×150 at
// y 25; resizeAspectFill scales by 0.667 to 266.7×200 at x −33.3. A picture with no area fills the
// bounds.
Rect PicturePainter::fittedRect(Size picture, const Rect& bounds, LayerContentsGravity gravity)
{
    if (gravity == LayerContentsGravity::resize || picture.width <= 0 || picture.height <= 0)
        return bounds;
    double sx = bounds.width() / picture.width, sy = bounds.height() / picture.height;
    double s = gravity == LayerContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    double width = picture.width * s, height = picture.height * s;
    return Rect::make(bounds.midX() - width / 2, bounds.midY() - height / 2, width, height);
}

void PicturePainter::drawBitmap(cairo_t* context, const Bitmap& bitmap, const Rect& into, const std::optional<Color>& tint)
{
    // Cairo only reads a source surface; the cast is for its C signature.
    CairoHandle<cairo_surface_t> surface(cairo_image_surface_create_for_data(const_cast<uint8_t*>(bitmap.data()),
        CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(), int(bitmap.bytesPerRow())));
    // An unusable size or stride shows up only in the surface's status, and then nothing is drawn.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    // The size is read from the surface actually drawn, which may be a halved scratch copy smaller
    // than the bitmap.
    cairo_surface_t* picture = reduced(context, surface.get(), into);
    Size pictureSize { double(cairo_image_surface_get_width(picture)), double(cairo_image_surface_get_height(picture)) };
    // Visible equals the target, so nothing of the bitmap is cropped.
    drawSurface(context, picture, pictureSize, into, into, CAIRO_FILTER_BILINEAR, tint);
}

void PicturePainter::drawPixelBuffer(cairo_t* context, PixelBuffer& buffer, const Rect& bounds, LayerContentsGravity gravity)
{
    // A buffer in any other pixel layout, or empty bounds, draws nothing.
    if (!hasBGRA32Layout(buffer.pixelFormatType()) || bounds.isEmpty())
        return;
    // The lock lasts to the end of the function, which covers the drawing and the surface's
    // finish.
    PixelBufferReadLock lock(buffer);
    // RGB24 ignores the alpha byte: camera frames are opaque whatever a source left there.
    CairoHandle<cairo_surface_t> surface(cairo_image_surface_create_for_data(buffer.baseAddress(), CAIRO_FORMAT_RGB24,
        buffer.width(), buffer.height(), int(buffer.bytesPerRow())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    Size size { double(buffer.width()), double(buffer.height()) };
    // Under resizeAspectFill the fitted rectangle can overhang the bounds; passing the bounds as
    // the visible area crops it.
    Rect into = fittedRect(size, bounds, gravity);
    cairo_surface_t* picture = reduced(context, surface.get(), into);
    Size pictureSize { double(cairo_image_surface_get_width(picture)), double(cairo_image_surface_get_height(picture)) };
    drawSurface(context, picture, pictureSize, into, bounds, CAIRO_FILTER_BILINEAR);
    // Nothing may read the rows once the lock is gone.
    cairo_surface_finish(surface.get());
}

// Edge vectors are turned into device distances, which ignore translation, and their hypotenuse
// gives lengths that hold under rotation. Example: a target 100 points wide at scale 2 is 200
// device pixels; a 1000×1000 picture halves to 500 (200 < 500), then to 250 (200 < 250), and stops
// there because 200 is not below 125.
cairo_surface_t* PicturePainter::reduced(cairo_t* context, cairo_surface_t* surface, const Rect& into)
{
    // Device pixels along the picture's edges, whatever the context's turn.
    double wx = into.width(), wy = 0, hx = 0, hy = into.height();
    cairo_user_to_device_distance(context, &wx, &wy);
    cairo_user_to_device_distance(context, &hx, &hy);
    double deviceWidth = std::hypot(wx, wy), deviceHeight = std::hypot(hx, hy);
    cairo_surface_t* current = surface;
    int width = cairo_image_surface_get_width(current), height = cairo_image_surface_get_height(current);
    while (width >= 2 && height >= 2 && deviceWidth < width / 2.0 && deviceHeight < height / 2.0) {
        // Odd sizes round up (5 becomes 3), so the last row and column are not dropped.
        int halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
        // The surface being read is excluded, so it is never also the destination.
        cairo_surface_t* half = scratch(halfWidth, halfHeight, cairo_image_surface_get_format(current), current);
        // When no scratch surface can be made, the halving stops and the last result is drawn.
        if (!half)
            break;
        CairoHandle<cairo_t> halving(cairo_create(half));
        // SOURCE overwrites whatever an earlier frame left in the reused scratch surface instead
        // of blending over it.
        cairo_set_operator(halving.get(), CAIRO_OPERATOR_SOURCE);
        cairo_scale(halving.get(), 0.5, 0.5);
        cairo_set_source_surface(halving.get(), current, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(halving.get()), CAIRO_FILTER_BILINEAR);
        // Padding makes the extra pixel of an odd size sample the edge rather than transparency.
        cairo_pattern_set_extend(cairo_get_source(halving.get()), CAIRO_EXTEND_PAD);
        cairo_paint(halving.get());
        // The context is destroyed before the flush, so all its drawing has reached the scratch
        // surface.
        halving.reset();
        cairo_surface_flush(half);
        current = half;
        width = halfWidth;
        height = halfHeight;
    }
    return current;
}

// The oldest surface goes when the cache is full; it is never the one being halved, which was
// used last.
cairo_surface_t* PicturePainter::scratch(int width, int height, cairo_format_t format, const cairo_surface_t* avoid)
{
    // On a hit the surface moves to the back, the most recently used end.
    for (auto it = m_scratch.begin(); it != m_scratch.end(); ++it) {
        cairo_surface_t* surface = it->get();
        if (surface != avoid && cairo_image_surface_get_width(surface) == width && cairo_image_surface_get_height(surface) == height
            && cairo_image_surface_get_format(surface) == format) {
            auto found = std::move(*it);
            m_scratch.erase(it);
            m_scratch.push_back(std::move(found));
            return m_scratch.back().get();
        }
    }
    CairoHandle<cairo_surface_t> made(cairo_image_surface_create(format, width, height));
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // When the cache already holds eight, the front one, the least recently used, is dropped.
    if (m_scratch.size() >= maximumScratchSurfaces)
        m_scratch.erase(m_scratch.begin());
    m_scratch.push_back(std::move(made));
    return m_scratch.back().get();
}

void PicturePainter::drawSurface(cairo_t* context, cairo_surface_t* surface, Size pixelSize, const Rect& into, const Rect& visible, cairo_filter_t filter, const std::optional<Color>& tint)
{
    // Only the part of the target inside the visible area is painted.
    Rect area = intersection(into, visible);
    if (into.isEmpty() || area.isEmpty())
        return;
    cairo_matrix_t toPicture;
    // The matrix maps user space to picture pixels, translating first and scaling second: with the
    // target spanning x 10 to 110 and a 50-pixel-wide picture, user x 60 samples pixel (60 − 10) ×
    // 0.5 = 25.
    cairo_matrix_init_scale(&toPicture, pixelSize.width / into.width(), pixelSize.height / into.height());
    cairo_matrix_translate(&toPicture, -into.minX(), -into.minY());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &toPicture);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    cairo_save(context);
    cairo_rectangle(context, area.minX(), area.minY(), area.width(), area.height());
    // The mask paints everywhere its coverage allows, so the clip confines it to the area; the
    // picture's alpha decides how much of the tint shows.
    if (tint) {
        cairo_clip(context);
        cairo_set_source_rgba(context, tint->red, tint->green, tint->blue, tint->alpha);
        cairo_mask(context, pattern);
    } else {
        cairo_set_source(context, pattern);
        cairo_fill(context);
    }
    cairo_restore(context);
    cairo_pattern_destroy(pattern); // with the context's reference gone, this lets go of the surface
}

}
