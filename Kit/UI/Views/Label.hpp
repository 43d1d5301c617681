#pragma once

#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/Font.hpp"
#include "Kit/UI/Views/TextAlignment.hpp"
#include "Kit/UI/Views/View.hpp"

#include <string>

namespace kit {

// One or more lines of read-only text. Kit does not shape text: sizes come from the measurer a
// renderer installs (TextMeasurer), and are estimated from the font size alone (estimatedTextSize)
// while there is none. Labels ignore touches by default, as on the platform. Thread-bound to the
// main thread.
class Label : public View {
public:
    explicit Label(Rect frame = {});

    std::string className() const override { return "Label"; }
    void dumpProperties(nlohmann::json& properties) const override;

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color) { setDrawn(m_textColor, std::move(color)); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { setDrawn(m_alignment, alignment); }
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    // The width at which a multi-line label wraps when asked for its intrinsic size; 0 means none.
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;

    // The estimate: every character (UTF-8 code point) advances 0.55 × the font size, bold and
    // heavier weights 0.6 ×; a line is 1.2 × the font size high. Text wraps at maxWidth (0: never),
    // breaking anywhere, and stops at maxLines (0: no limit). Both values are rounded up to whole
    // points. Empty text is 0 × 0.
    static Size estimatedTextSize(const std::string& text, const Font& font, double maxWidth, int maxLines);
    static double estimatedLineHeight(const Font& font);
    // The installed measurer's size, or the estimate without one.
    static Size textSize(const std::string& text, const Font& font, double maxWidth, int maxLines);

private:
    std::string m_text;
    Font m_font;
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::natural };
    int m_numberOfLines { 1 };
    double m_preferredMaxLayoutWidth { 0 };
};

}
