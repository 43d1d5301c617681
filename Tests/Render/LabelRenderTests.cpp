// Label text drawn with Pango: wrapping within the label's width, the line limit, alignment, colour.

#include "Kit/Render/PangoTextMeasurer.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TextMeasurer.hpp"
#include "Tests/Render/RenderTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

constexpr double labelScale = 2;
const std::string sixWords = "wrap wrap wrap wrap wrap wrap";

class LabelRenderTest : public KitTest {
protected:
    // The label on a white 200 × 100 ground, and the ink found anywhere on that ground.
    Ink inkOf(Rect frame, const std::string& text, int lines, TextAlignment alignment = TextAlignment::natural)
    {
        auto ground = std::make_shared<View>(Rect::make(0, 0, 200, 100));
        ground->setBackgroundColor(color(white));
        auto label = std::make_shared<Label>(frame);
        label->setText(text);
        label->setFont(Font::system(12));
        label->setNumberOfLines(lines);
        label->setTextAlignment(alignment);
        ground->addSubview(label);
        auto bitmap = renderer.render(*ground, labelScale);
        return bitmap ? inkIn(*bitmap, ground->bounds(), labelScale) : Ink {};
    }

    WindowRenderer renderer;
};

struct WrapCase {
    const char* name;
    int numberOfLines;
    int minimumLines;
    int maximumLines;
};

// Six words that fit one to a line in 60 points: as many lines as the height allows, or the limit.
TEST_F(LabelRenderTest, TextWrapsWithinTheLabelsWidthUpToItsLineLimit)
{
    const WrapCase cases[] = {
        { "no limit: the lines that fit 80 points", 0, 4, 6 },
        { "two lines", 2, 2, 2 },
        { "one line", 1, 1, 1 },
    };
    for (auto& c : cases) {
        Ink ink = inkOf(Rect::make(10, 10, 60, 80), sixWords, c.numberOfLines);
        EXPECT_GE(ink.lines, c.minimumLines) << c.name;
        EXPECT_LE(ink.lines, c.maximumLines) << c.name;
        EXPECT_GE(ink.minX, 10) << c.name;
        EXPECT_LE(ink.maxX, 70) << c.name << ": text must stay inside the label's width";
    }
}

TEST_F(LabelRenderTest, AlignmentPlacesTheLineInTheLabelsWidth)
{
    Rect frame = Rect::make(10, 10, 180, 20);
    Ink left = inkOf(frame, "ab", 1, TextAlignment::left);
    Ink centre = inkOf(frame, "ab", 1, TextAlignment::center);
    Ink right = inkOf(frame, "ab", 1, TextAlignment::right);
    EXPECT_GE(left.minX, 10);
    EXPECT_LT(left.maxX, 40);
    EXPECT_NEAR((centre.minX + centre.maxX) / 2, 100, 3);
    EXPECT_GT(right.minX, 160);
    EXPECT_LE(right.maxX, 190);
    EXPECT_EQ(inkOf(frame, "ab", 1, TextAlignment::natural).minX, left.minX);
}

// Text that is not valid UTF-8 is still drawn, the broken byte as a replacement mark.
TEST_F(LabelRenderTest, BrokenUTF8IsDrawnWithAReplacementMark)
{
    Ink ink = inkOf(Rect::make(10, 10, 180, 20), "ab\xff", 1);
    Ink clean = inkOf(Rect::make(10, 10, 180, 20), "ab", 1);
    EXPECT_EQ(ink.lines, 1);
    EXPECT_GT(ink.maxX, clean.maxX + 4);
    EXPECT_TRUE(consoleLines().empty());
}

// Larger type takes more rows of pixels; the label's colour is the ink's.
TEST_F(LabelRenderTest, FontSizeAndColourComeFromTheLabel)
{
    auto ground = std::make_shared<View>(Rect::make(0, 0, 200, 100));
    ground->setBackgroundColor(color(white));
    auto label = std::make_shared<Label>(Rect::make(0, 0, 200, 100));
    label->setText("HHHH");
    label->setTextColor(color(red));
    ground->addSubview(label);
    auto tallestInkedRun = [&](double size) {
        label->setFont(Font::system(size, Font::Weight::bold));
        auto bitmap = renderer.render(*ground, 1);
        int rows = 0;
        bool sawRed = false;
        for (int y = 0; y < bitmap->height(); ++y) {
            bool inked = false;
            for (int x = 0; x < bitmap->width(); ++x) {
                auto p = bitmap->pixel(x, y);
                inked |= p.g < 128;
                sawRed |= p.r > 240 && p.g < 15 && p.b < 15;
            }
            rows += inked;
        }
        EXPECT_TRUE(sawRed) << size;
        return rows;
    };
    int small = tallestInkedRun(12), large = tallestInkedRun(36);
    EXPECT_NEAR(double(large) / small, 3, 0.5);
}

// With the renderer's measurer installed, a label at its intrinsic size holds its text as drawn
// at the screen's scale: the same ink as the text given all the width it wants, no ellipsis. "S1"
// in 13 point bold is the capture screen's PiP-size button title, which the estimate alone cut.
TEST_F(LabelRenderTest, LabelAtItsIntrinsicSizeShowsItsWholeText)
{
    struct Installed {
        std::shared_ptr<TextMeasurer> previous = TextMeasurer::install(std::make_shared<PangoTextMeasurer>());
        ~Installed() { TextMeasurer::install(previous); }
    } installed;
    struct Case {
        const char* text;
        Font font;
    };
    const Case cases[] = {
        { "S1", Font::system(13, Font::Weight::bold) },
        { "Recording saved to Photos", Font::system(17) },
        { "WWMM 00:00:12", Font::system(15, Font::Weight::semibold) },
    };
    constexpr double scale = 3;
    auto inkAt = [&](const std::string& text, const Font& font, std::optional<Size> size) {
        auto ground = std::make_shared<View>(Rect::make(0, 0, 300, 40));
        ground->setBackgroundColor(color(white));
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        Size intrinsic = label->intrinsicContentSize();
        label->setFrame(Rect::make(10, 5, size ? size->width : 280, intrinsic.height));
        ground->addSubview(label);
        auto bitmap = renderer.render(*ground, scale);
        return bitmap ? inkIn(*bitmap, ground->bounds(), scale) : Ink {};
    };
    for (auto& c : cases) {
        Label label;
        label.setText(c.text);
        label.setFont(c.font);
        Size fitted = label.intrinsicContentSize();
        EXPECT_EQ(fitted, label.sizeThatFits({ 1000, 1000 })) << c.text;
        Ink whole = inkAt(c.text, c.font, std::nullopt);
        Ink atIntrinsicSize = inkAt(c.text, c.font, fitted);
        EXPECT_EQ(atIntrinsicSize.lines, 1) << c.text;
        EXPECT_EQ(atIntrinsicSize.minX, whole.minX) << c.text;
        EXPECT_EQ(atIntrinsicSize.maxX, whole.maxX) << c.text;
        EXPECT_LE(whole.maxX, 10 + fitted.width) << c.text << ": the ink stays inside the label";
    }
}

}
