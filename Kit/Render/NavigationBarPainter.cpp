/*
 * Paints a navigation bar in back-to-front order: background, bottom hairline, then the top item's
 * title and its bar buttons. The background colour and the title style each pick the first value
 * set among the bar's appearance, its older per-bar settings and built-in defaults. Bar buttons
 * share one helper that applies tint, disabled dimming and the done style's weight; the back
 * button goes through it with no item. Frames come from the bar's own itemFrames, so this code
 * only fills them.
 */
#include "Kit/Render/NavigationBarPainter.hpp"

#include "Kit/Render/TextPainter.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/TextStyle.hpp"

namespace kit {

namespace {

// Background used when no colour is set and the appearance is not transparent.
const Color lightBar = Color::rgb(0.97, 0.97, 0.97);
const Color defaultShadow = Color::black(0.3);
// Tint used when neither the item nor the bar has one.
const Color systemBlue = Color::rgb(0, 122 / 255.0, 1);

void fill(cairo_t* context, const Rect& rect, const Color& color)
{
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(context, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(context);
}

// Order: the appearance's colour, the bar tint, nothing when transparent, else light grey. A
// transparent appearance with a bar tint set still fills with the tint.
std::optional<Color> background(const NavigationBar& bar)
{
    auto& appearance = bar.standardAppearance();
    if (appearance.backgroundColor)
        return appearance.backgroundColor;
    if (bar.barTintColor())
        return bar.barTintColor();
    if (appearance.background == NavigationBarAppearance::Background::transparent)
        return std::nullopt;
    return lightBar;
}

// Each field is chosen on its own: an appearance that sets only a colour still takes the font from
// the bar's older attributes. Defaults are 17-point semibold black, one line, centred.
TextStyle titleStyle(const NavigationBar& bar)
{
    const TextAttributes& own = bar.standardAppearance().titleTextAttributes;
    const TextAttributes& legacy = bar.titleTextAttributes();
    return { own.font.value_or(legacy.font.value_or(Font::system(17, Font::Weight::semibold))),
        own.foregroundColor.value_or(legacy.foregroundColor.value_or(Color::black())), TextAlignment::center, 1 };
}

// A null item, as for the back button, counts as enabled with the plain style.
void drawItem(cairo_t* context, TextPainter& text, const NavigationBar& bar, const std::string& title, const BarButtonItem* item, Rect box, TextAlignment alignment)
{
    Color tint = item && item->tintColor() ? *item->tintColor() : bar.effectiveTintColor().value_or(systemBlue);
    // A disabled item's alpha is multiplied by 0.35: an opaque tint of alpha 1 becomes 0.35.
    if (item && !item->isEnabled())
        tint = tint.withAlpha(tint.alpha * 0.35);
    bool done = item && item->style() == BarButtonItem::Style::done;
    text.drawText(context, title, { Font::system(17, done ? Font::Weight::semibold : Font::Weight::regular), tint, alignment, 1 }, box);
}

}

void NavigationBarPainter::draw(cairo_t* context, TextPainter& text, const NavigationBar& bar)
{
    Rect bounds = bar.bounds();
    // With no colour nothing is filled, and what lies beneath shows through.
    if (auto color = background(bar))
        fill(context, bounds, *color);
    if (bar.showsShadow()) {
        Color shadow = bar.standardAppearance().shadowColor.value_or(defaultShadow);
        // The hairline sits inside the bar, along its bottom half point.
        fill(context, Rect::make(bounds.minX(), bounds.maxY() - 0.5, bounds.width(), 0.5), shadow);
    }
    auto item = bar.topItem();
    if (!item)
        return;
    auto frames = bar.itemFrames();
    text.drawText(context, item->title(), titleStyle(bar), frames.title);
    if (auto& leftItem = item->leftBarButtonItem())
        drawItem(context, text, bar, leftItem->title(), leftItem.get(), frames.left, TextAlignment::left);
    else if (bar.showsBackButton())
        drawItem(context, text, bar, "\u2039 " + bar.items()[bar.items().size() - 2]->title(), nullptr, frames.left, TextAlignment::left);
    if (auto& rightItem = item->rightBarButtonItem())
        drawItem(context, text, bar, rightItem->title(), rightItem.get(), frames.right, TextAlignment::right);
}

}
