/*
 * Paints a layer's drop shadow under a drawing. The drawing is rendered once into a Cairo group,
 * and alphaOf copies that group's alpha into an A8 mask at the same device offset. blur then runs
 * boxLine over every row and every column three times. drawWithShadow fills the mask with the
 * shadow colour at the layer's offset and paints the group on top, all inside a save/restore pair
 * whose clip bounds the group's size.
 */
#include "Kit/Render/ShadowPainter.hpp"

#include "Kit/UI/Views/Layer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

// One box pass along a line of `count` samples `step` apart, each the mean of the samples within
// `half` of it (the line's ends count as transparent).
void boxLine(uint8_t* line, int count, int step, int half, std::vector<uint8_t>& scratch)
{
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * step];
    int window = 2 * half + 1;
    int sum = 0;
    // Primes the sum with samples 0 to half-1, and the first loop turn adds sample half, so sample
    // 0 averages 0..half. The min stops a line shorter than half from reading past its end.
    for (int i = 0; i < std::min(half, count); ++i)
        sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + half < count)
            sum += scratch[size_t(i + half)];
        if (i - half - 1 >= 0)
            sum -= scratch[size_t(i - half - 1)];
        // Dividing by the full window even at the ends is what makes samples beyond the line count
        // as zero: with half 2, sample 0 is (s0+s1+s2)/5.
        line[i * step] = uint8_t(sum / window);
    }
}

void blur(cairo_surface_t* mask, int half)
{
    cairo_surface_flush(mask);
    uint8_t* data = cairo_image_surface_get_data(mask);
    int width = cairo_image_surface_get_width(mask);
    int height = cairo_image_surface_get_height(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(data + y * stride, width, 1, half, scratch);
        for (int x = 0; x < width; ++x)
            boxLine(data + x, height, stride, half, scratch);
    }
    cairo_surface_mark_dirty(mask);
}

// The alpha of the group's pixels, in an A8 surface placed where the group is.
cairo_surface_t* alphaOf(cairo_surface_t* group)
{
    cairo_surface_t* image = cairo_surface_map_to_image(group, nullptr);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_surface_flush(image);
    const uint8_t* source = cairo_image_surface_get_data(image);
    int sourceStride = cairo_image_surface_get_stride(image);
    uint8_t* target = cairo_image_surface_get_data(mask);
    int targetStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
        // Each 32-bit pixel of the mapped image keeps its alpha in the top byte, which becomes the
        // mask's single byte.
        auto* row = reinterpret_cast<const uint32_t*>(source + y * sourceStride);
        for (int x = 0; x < width; ++x)
            target[y * targetStride + x] = uint8_t(row[x] >> 24);
    }
    cairo_surface_mark_dirty(mask);
    cairo_surface_unmap_image(group, image);
    double dx = 0, dy = 0;
    // Copying the group's device offset makes the mask cover the same area as the group, so it
    // lines up under the drawing.
    cairo_surface_get_device_offset(group, &dx, &dy);
    cairo_surface_set_device_offset(mask, dx, dy);
    return mask;
}

}

bool ShadowPainter::casts(const Layer& layer)
{
    double opacity = layer.shadowOpacity();
    return std::isfinite(opacity) && opacity > 0 && layer.shadowColor().alpha > 0;
}

void ShadowPainter::drawWithShadow(cairo_t* context, const Layer& layer, Rect reach, const std::function<void()>& draw)
{
    Size offset = layer.shadowOffset();
    double radius = std::isfinite(layer.shadowRadius()) ? std::max(0.0, layer.shadowRadius()) : 0;
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height))
        offset = {};
    // The group must hold the blur's spread and the offset as well as the drawing.
    double grow = 2 * radius + std::max(std::abs(offset.width), std::abs(offset.height));
    cairo_save(context);
    // Example: radius 4 and offset (2, -3) grow the reach by 2*4 + 3 = 11 points on each side, and
    // the clip then bounds the group surface.
    Rect area = reach.insetBy(-grow, -grow);
    cairo_rectangle(context, area.minX(), area.minY(), area.width(), area.height());
    cairo_clip(context);
    cairo_push_group(context);
    draw();
    cairo_pattern_t* drawing = cairo_pop_group(context);

    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(drawing, &group) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* mask = alphaOf(group);
        double pixelsX = radius, pixelsY = 0;
        cairo_user_to_device_distance(context, &pixelsX, &pixelsY);
        // The blur is measured in device pixels, so a shadow looks alike at every scale. Radius 4
        // points at scale 3 gives 12 pixels, half 6, and a 13-sample window per pass. A radius
        // under one device pixel gives half 0, and the mask is not blurred.
        int half = int(std::lround(std::hypot(pixelsX, pixelsY) / 2));
        if (half > 0)
            blur(mask, half);
        cairo_pattern_t* maskPattern = cairo_pattern_create_for_surface(mask);
        cairo_matrix_t matrix;
        cairo_pattern_get_matrix(drawing, &matrix);
        cairo_pattern_set_matrix(maskPattern, &matrix);
        cairo_save(context);
        // The offset moves only the shadow; the drawing, painted after this restore, stays in
        // place.
        cairo_translate(context, offset.width, offset.height);
        Color color = layer.shadowColor();
        cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha * std::min(1.0, layer.shadowOpacity()));
        cairo_mask(context, maskPattern);
        cairo_restore(context);
        cairo_pattern_destroy(maskPattern);
        cairo_surface_destroy(mask);
    }
    cairo_set_source(context, drawing);
    cairo_paint(context);
    cairo_pattern_destroy(drawing);
    cairo_restore(context);
}

}
