#pragma once

#include "Kit/Render/CairoHandles.hpp"
#include "Kit/UI/Views/TextMeasurer.hpp"

#include <memory>

namespace kit {

class TextPainter;

// Measures labels' text with the renderer's own Pango setting (TextPainter), so that a label sized
// by its intrinsic size holds its text as it is drawn. A host that draws installs one
// (TextMeasurer::install) before the application lays out its first screen.
//
// Thread contract: the main thread (it owns a TextPainter, which is bound to the thread that made it).
class PangoTextMeasurer final : public TextMeasurer {
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer() override;

    Size measure(const std::string& text, const Font& font, double maxWidth, int maxLines) override;

private:
    std::unique_ptr<TextPainter> m_text;
    CairoHandle<cairo_surface_t> m_surface;
    CairoHandle<cairo_t> m_context;
};

}
