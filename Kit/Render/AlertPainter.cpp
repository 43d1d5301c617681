/*
 * Paints an alert view in layers: a translucent black wash over the whole view, the layout's
 * rounded grey boxes, hairline separators, then the title, message and button titles on top. The
 * layout is built by AlertLayout::make with a measuring callback that uses the same TextPainter
 * and Cairo context as the drawing, so text is placed where it will actually fit. A view without a
 * controller draws nothing. Shape drawing runs between save and restore, so the caller's source
 * colour comes back before the text is drawn.
 */
#include "Kit/Render/AlertPainter.hpp"

#include "Kit/Render/TextPainter.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Views/AlertLayout.hpp"
#include "Kit/UI/Views/AlertView.hpp"

#include <algorithm>
#include <numbers>

namespace kit {

namespace {

// Alpha of the black wash over the view.
constexpr double dimming = 0.2;
// Grey level of the boxes' fill.
constexpr double boxGrey = 0.95;
// Thickness of the separator lines, in points.
constexpr double hairline = 0.5;

// Traces a rectangle with quarter-circle corners, starting at the top-right corner, as a new
// sub-path, so that several boxes can be filled at once.
void roundedRect(cairo_t* context, const Rect& rect, double radius)
{
    cairo_new_sub_path(context);
    cairo_arc(context, rect.maxX() - radius, rect.minY() + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(context, rect.maxX() - radius, rect.maxY() - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(context, rect.minX() + radius, rect.maxY() - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(context, rect.minX() + radius, rect.minY() + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(context);
}

}

void AlertPainter::draw(cairo_t* context, TextPainter& text, const AlertView& view)
{
    auto alert = view.controller();
    if (!alert)
        return;
    auto layout = AlertLayout::make(*alert, view.bounds(), view.safeAreaInsets().bottom,
        [&](const std::string& string, const TextStyle& style, double width) { return text.measure(context, string, style, width); });
    cairo_save(context);
    Rect bounds = view.bounds();
    cairo_set_source_rgba(context, 0, 0, 0, dimming);
    cairo_rectangle(context, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_fill(context);
    cairo_set_source_rgb(context, boxGrey, boxGrey, boxGrey);
    // The radius is clamped to half the shorter side: a corner radius of 14 on a box 20 points
    // high gives 10, a pill.
    for (auto& box : layout.boxes())
        roundedRect(context, box, std::min(layout.cornerRadius(), std::min(box.width(), box.height()) / 2));
    // One fill covers every box traced by the loop.
    cairo_fill(context);
    // Every separator goes into one path, filled once in translucent black.
    cairo_set_source_rgba(context, 0, 0, 0, 0.2);
    for (auto& button : layout.buttons()) {
        if (button.separatorAbove)
            cairo_rectangle(context, button.frame.minX(), button.frame.minY(), button.frame.width(), hairline);
        // A button whose centre lies in a box but whose left edge is right of that box's left edge
        // is the right-hand button of a side-by-side pair, so it gets a vertical hairline on its
        // left edge.
        bool secondOfPair = false;
        for (auto& box : layout.boxes())
            secondOfPair |= box.contains({ button.frame.midX(), button.frame.midY() }) && button.frame.minX() > box.minX();
        if (secondOfPair)
            cairo_rectangle(context, button.frame.minX(), button.frame.minY(), hairline, button.frame.height());
    }
    cairo_fill(context);
    cairo_restore(context);
    for (auto& part : layout.texts())
        text.drawText(context, part.text, part.style, part.frame);
    for (auto& button : layout.buttons())
        text.drawText(context, button.title.text, button.title.style, button.title.frame);
}

}
