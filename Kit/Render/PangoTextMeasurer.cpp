#include "Kit/Render/PangoTextMeasurer.hpp"

#include "Kit/Render/TextPainter.hpp"
#include "Kit/UI/Views/TextStyle.hpp"

#include <cmath>

namespace kit {

// Text is measured in points whatever the surface, so a one-pixel one does.
PangoTextMeasurer::PangoTextMeasurer()
    : m_text(std::make_unique<TextPainter>())
    , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1))
    , m_context(cairo_create(m_surface.get()))
{
}

PangoTextMeasurer::~PangoTextMeasurer() = default;

Size PangoTextMeasurer::measure(const std::string& text, const Font& font, double maxWidth, int maxLines)
{
    if (text.empty())
        return {};
    TextStyle style { font, Color::black(), TextAlignment::natural, std::max(0, maxLines) };
    Size size = maxWidth > 0 ? m_text->measure(m_context.get(), text, style, maxWidth) : m_text->measureUnwrapped(m_context.get(), text, style);
    // Whole points, as the platform rounds a label's size. Metrics are unhinted (TextPainter), so
    // the text is as wide at the screen's scale as here.
    return { std::ceil(size.width), std::ceil(size.height) };
}

}
