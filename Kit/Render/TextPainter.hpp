#pragma once

#include "Kit/Render/CairoHandles.hpp"

namespace kit {

class Label;

// Lays out and draws a label's text with Pango: the label's font (system sans-serif at its size
// in points and its weight), colour and alignment, wrapped at word boundaries (inside a word when
// it is longer than the line) within the label's width, at most numberOfLines lines (0: as many
// as fit its height) with an ellipsis where text is cut, centred vertically in the bounds as the
// platform's label does. Metrics are unhinted, so text breaks the same way at every scale.
//
// Thread contract: thread-bound to the thread that made it (it owns its own Pango font map and
// context rather than sharing Pango's per-thread default).
class TextPainter {
public:
    TextPainter();

    void drawLabel(cairo_t* context, const Label& label);

private:
    CairoHandle<PangoLayout> layout(cairo_t* context, const Label& label);

    CairoHandle<PangoFontMap> m_fontMap;
    CairoHandle<PangoContext> m_context;
};

}
