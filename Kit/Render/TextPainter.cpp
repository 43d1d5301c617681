/*
 * Turns strings and text styles into Pango layouts, then draws or measures them on a Cairo
 * context. The constructor builds a private font map and a context with unhinted metrics. layout
 * refreshes that context from the Cairo transform on each call, then sets font, wrapping, line
 * limit, alignment and text. measure, measureUnwrapped and drawText each build a fresh layout and
 * read its logical extents.
 */
#include "Kit/Render/TextPainter.hpp"

#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TextStyle.hpp"

namespace kit {

namespace {

PangoWeight pangoWeight(Font::Weight weight)
{
    switch (weight) {
    case Font::Weight::ultraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case Font::Weight::thin:
        return PANGO_WEIGHT_THIN;
    case Font::Weight::light:
        return PANGO_WEIGHT_LIGHT;
    case Font::Weight::regular:
        return PANGO_WEIGHT_NORMAL;
    case Font::Weight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case Font::Weight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case Font::Weight::bold:
        return PANGO_WEIGHT_BOLD;
    case Font::Weight::heavy:
        // Pango's ULTRABOLD is weight 800 and HEAVY is 900, so heavy and black keep their order.
        return PANGO_WEIGHT_ULTRABOLD;
    case Font::Weight::black:
        return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

PangoAlignment pangoAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::center:
        return PANGO_ALIGN_CENTER;
    case TextAlignment::right:
        return PANGO_ALIGN_RIGHT;
    // Natural and justified text both start at the left; justification is a separate flag that
    // layout sets.
    case TextAlignment::natural:
    case TextAlignment::left:
    case TextAlignment::justified:
        return PANGO_ALIGN_LEFT;
    }
    return PANGO_ALIGN_LEFT;
}

int pangoUnits(double points)
{
    // Truncates toward zero: 10.5 points becomes 10752 units, and 0.0005 becomes 0.
    return int(points * PANGO_SCALE);
}

}

TextPainter::TextPainter()
    : m_fontMap(pango_cairo_font_map_new())
    , m_context(pango_font_map_create_context(m_fontMap.get()))
{
    CairoHandle<cairo_font_options_t> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_context.get(), options.get());
}

CairoHandle<PangoLayout> TextPainter::layout(cairo_t* context, const std::string& text, const TextStyle& style, double width, double height)
{
    // The context follows the cairo transform, so glyphs are rasterised for the pixels they land on.
    pango_cairo_update_context(context, m_context.get());
    CairoHandle<PangoLayout> layout(pango_layout_new(m_context.get()));
    CairoHandle<PangoFontDescription> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "sans-serif");
    pango_font_description_set_weight(font.get(), pangoWeight(style.font.weight));
    // An absolute size treats the font size as user-space units, which the Cairo transform then
    // scales to pixels.
    pango_font_description_set_absolute_size(font.get(), style.font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());

    // A width of -1 turns wrapping off, so measureUnwrapped keeps each paragraph on one line.
    pango_layout_set_width(layout.get(), width > 0 ? pangoUnits(width) : -1);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    // A negative height is a line count; a positive one keeps the lines that fit the box. Either
    // limit works through the ellipsis; without one every line is kept.
    int lines = style.numberOfLines;
    if (lines > 0 || height > 0) {
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        // A line count wins over a box height: three lines give -3 whatever the height. With 0
        // lines and a 50-point box, the height is 51200 units.
        pango_layout_set_height(layout.get(), lines > 0 ? -lines : pangoUnits(height));
    }
    pango_layout_set_alignment(layout.get(), pangoAlignment(style.alignment));
    pango_layout_set_justify(layout.get(), style.alignment == TextAlignment::justified);
    // Pango wants UTF-8; a broken sequence shows as a replacement character rather than a warning.
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    } else {
        // The repaired copy is freed right after set_text, which keeps its own copy of the text.
        gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
        pango_layout_set_text(layout.get(), valid, -1);
        g_free(valid);
    }
    return layout;
}

Size TextPainter::measure(cairo_t* context, const std::string& text, const TextStyle& style, double width)
{
    // Empty text, or a width that is not positive, measures as zero without building a layout.
    if (text.empty() || width <= 0)
        return {};
    return extents(layout(context, text, style, width, 0).get());
}

Size TextPainter::measureUnwrapped(cairo_t* context, const std::string& text, const TextStyle& style)
{
    if (text.empty())
        return {};
    return extents(layout(context, text, style, 0, 0).get());
}

Size TextPainter::extents(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The logical rectangle covers the font's full line height, not only the inked glyphs.
    return { double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE };
}

void TextPainter::drawLabel(cairo_t* context, const Label& label)
{
    // The label's bounds are the box, so its text is laid out in its own coordinates.
    drawText(context, label.text(), { label.font(), label.textColor(), label.textAlignment(), label.numberOfLines() }, label.bounds());
}

void TextPainter::drawText(cairo_t* context, const std::string& text, const TextStyle& style, const Rect& box)
{
    if (text.empty() || box.isEmpty())
        return;
    auto laidOut = layout(context, text, style, box.width(), box.height());
    PangoRectangle logical;
    pango_layout_get_extents(laidOut.get(), nullptr, &logical);
    double height = double(logical.height) / PANGO_SCALE;
    const Color& color = style.color;
    cairo_save(context);
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    // Example: a 44-point box holding 20 points of text starts 12 points down. Text taller than
    // the box starts above it by half the excess.
    cairo_move_to(context, box.minX(), box.minY() + (box.height() - height) / 2);
    pango_cairo_show_layout(context, laidOut.get());
    cairo_restore(context);
}

}
