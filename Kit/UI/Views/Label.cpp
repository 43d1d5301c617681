/*
 * Measures and tracks a label's text, font and line count. Every size query goes through textSize,
 * which uses the installed TextMeasurer and otherwise estimatedTextSize, a fixed-advance estimate
 * per code point. Each setter skips unchanged values and otherwise requests layout and display.
 */
#include "Kit/UI/Views/Label.hpp"

#include "Kit/UI/Views/TextMeasurer.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

size_t codePointCount(const std::string& text)
{
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte character
    // counts once.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

double advance(const Font& font)
{
    bool bold = font.weight >= Font::Weight::bold;
    // Every code point gets the same width: 0.55 of the size, 0.6 for bold and heavier; at 20
    // points regular that is 11.
    return font.size * (bold ? 0.6 : 0.55);
}

}

Label::Label(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    setNeedsLayout();
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    if (font == m_font)
        return;
    m_font = font;
    setNeedsLayout();
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts are stored as zero, which means no limit; comparing the clamped value keeps
    // −1 from counting as a change from 0.
    if (std::max(0, lines) == m_numberOfLines)
        return;
    m_numberOfLines = std::max(0, lines);
    setNeedsLayout();
    setNeedsDisplay();
}

double Label::estimatedLineHeight(const Font& font)
{
    return std::ceil(font.size * 1.2);
}

Size Label::estimatedTextSize(const std::string& text, const Font& font, double maxWidth, int maxLines)
{
    if (text.empty())
        return {};
    // Explicit line breaks start new lines; each line wraps on its own.
    double charWidth = advance(font);
    double widest = 0;
    size_t lines = 0;
    size_t start = 0;
    // The <= also visits the empty piece after a trailing newline, so "a\n" counts two lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        double width = double(codePointCount(text.substr(start, end - start))) * charWidth;
        size_t wrapped = 1;
        if (maxWidth > 0 && width > maxWidth) {
            // Example: 25 characters at 11 each is 275 wide; with maxWidth 100, 9 fit per line,
            // ceil(25/9) gives 3 lines, and the width becomes 99.
            size_t perLine = std::max<size_t>(1, size_t(maxWidth / charWidth));
            wrapped = size_t(std::ceil(width / charWidth / double(perLine)));
            width = double(perLine) * charWidth;
        }
        widest = std::max(widest, width);
        lines += wrapped;
        start = end + 1;
    }
    // Zero or negative maxLines leaves the line count uncapped.
    if (maxLines > 0)
        lines = std::min(lines, size_t(maxLines));
    return { std::ceil(widest), double(lines) * estimatedLineHeight(font) };
}

Size Label::textSize(const std::string& text, const Font& font, double maxWidth, int maxLines)
{
    if (auto& measurer = TextMeasurer::installed())
        return measurer->measure(text, font, maxWidth, maxLines);
    return estimatedTextSize(text, font, maxWidth, maxLines);
}

Size Label::intrinsicContentSize() const
{
    // A single-line label never wraps, so it ignores the preferred width; a zero preferred width
    // also means no wrapping.
    double wrapWidth = m_numberOfLines == 1 ? 0 : m_preferredMaxLayoutWidth;
    return textSize(m_text, m_font, wrapWidth, m_numberOfLines);
}

Size Label::sizeThatFits(Size size) const
{
    double wrapWidth = m_numberOfLines == 1 ? 0 : size.width;
    return textSize(m_text, m_font, wrapWidth, m_numberOfLines);
}

void Label::dumpProperties(nlohmann::json& properties) const
{
    properties["text"] = m_text;
    properties["fontSize"] = ViewTreeDump::rounded(m_font.size);
    properties["textColor"] = ViewTreeDump::color(m_textColor);
    properties["numberOfLines"] = m_numberOfLines;
}

}
