#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Render/CairoHandles.hpp"

#include <string>

namespace kit {

class Label;
struct TextStyle;

// Lays out and draws text with Pango: the system sans-serif at the font's size in points and its
// weight, in the style's colour and alignment, wrapped at word boundaries (inside a word when it is
// longer than the line) within the box's width, at most numberOfLines lines (0: as many as fit
// the box's height) with an ellipsis where text is cut, centred vertically in the box as the
// platform's label does. Metrics are unhinted, so text breaks the same way at every scale.
//
// Thread contract: thread-bound to the thread that made it (it owns its own Pango font map and
// context rather than sharing Pango's per-thread default).
class TextPainter {
public:
    TextPainter();

    void drawLabel(cairo_t* context, const Label& label);
    void drawText(cairo_t* context, const std::string& text, const TextStyle& style, const Rect& box);
    // The size the text takes when set in `width` points (lines limited as the style says, not by
    // any height).
    Size measure(cairo_t* context, const std::string& text, const TextStyle& style, double width);
    // The same without a width: every line as long as its text.
    Size measureUnwrapped(cairo_t* context, const std::string& text, const TextStyle& style);

private:
    // width 0 or less: no width; height 0: no height limit.
    CairoHandle<PangoLayout> layout(cairo_t* context, const std::string& text, const TextStyle& style, double width, double height);
    static Size extents(PangoLayout* layout);

    CairoHandle<PangoFontMap> m_fontMap;
    CairoHandle<PangoContext> m_context;
};

}
