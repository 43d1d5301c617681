/*
 * Computes where an alert's or action sheet's boxes, texts and buttons sit in the given bounds.
 * make chooses the layout by the controller's preferred style. Each layout first places the title
 * and message from y = 0 through layOutTexts, using the caller's Measure for their heights, then
 * places the buttons below them. Once the total height is known, everything is moved to its final
 * top. The three vectors it fills are read by the renderer, and actionAt searches the buttons for
 * a hit.
 */
#include "Kit/UI/Views/AlertLayout.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"

#include <algorithm>
#include <optional>

namespace kit {

namespace {

constexpr double alertWidth = 270;
constexpr double alertRowHeight = 44;
constexpr double sheetRowHeight = 57;
constexpr double sheetMargin = 8;
constexpr double textInset = 16;
constexpr double textTop = 20;
constexpr double textGap = 4;

const Color systemBlue = Color::rgb(0, 122 / 255.0, 1);
const Color systemRed = Color::rgb(1, 59 / 255.0, 48 / 255.0);
const Color secondaryGrey = Color::rgb(0.56, 0.56, 0.58);

// Sheet buttons use 20-point text and alert buttons 17-point. Cancel is semibold and destructive
// is red, and a disabled action's grey overrides either colour.
TextStyle buttonStyle(const AlertAction& action, bool sheet)
{
    TextStyle style;
    bool cancel = action.style() == AlertAction::Style::cancel;
    style.font = Font::system(sheet ? 20 : 17, cancel ? Font::Weight::semibold : Font::Weight::regular);
    style.color = action.style() == AlertAction::Style::destructive ? systemRed : systemBlue;
    if (!action.isEnabled())
        style.color = secondaryGrey.withAlpha(0.6);
    style.alignment = TextAlignment::center;
    return style;
}

// Buttons in the order they show: the cancel one last (an alert's pair puts it first).
std::vector<size_t> buttonOrder(const AlertController& alert, bool cancelFirst)
{
    // Keeps the actions' own order apart from the cancel ones, which move to the front or the
    // back. For actions [Cancel, OK, Delete] the result is [1, 2, 0], or [0, 1, 2] with
    // cancelFirst.
    std::vector<size_t> order, cancel;
    for (size_t i = 0; i < alert.actions().size(); ++i)
        (alert.actions()[i].style() == AlertAction::Style::cancel ? cancel : order).push_back(i);
    if (cancelFirst)
        order.insert(order.begin(), cancel.begin(), cancel.end());
    else
        order.insert(order.end(), cancel.begin(), cancel.end());
    return order;
}

}

AlertLayout AlertLayout::make(const AlertController& alert, const Rect& bounds, double bottomInset, const Measure& measure)
{
    AlertLayout layout;
    if (alert.preferredStyle() == AlertController::Style::actionSheet)
        layout.layOutSheet(alert, bounds, bottomInset, measure);
    else
        layout.layOutAlert(alert, bounds, measure);
    return layout;
}

// Title and message from `y` down; returns where they end (y itself when there are none).
double AlertLayout::layOutTexts(const AlertController& alert, double x, double y, double width, bool sheet, const Measure& measure)
{
    // bottom == y means no text has been placed yet. The first text then gets the 20-point top
    // padding and each later one a 4-point gap.
    double bottom = y;
    auto add = [&](const std::optional<std::string>& text, Font font, Color color) {
        if (!text || text->empty())
            return;
        TextStyle style { font, color, TextAlignment::center, 0 };
        double top = bottom == y ? y + textTop : bottom + textGap;
        // Text is set 16 points in from each side, so 238 points wide in a 270-point alert.
        Size size = measure(*text, style, width - 2 * textInset);
        m_texts.push_back({ *text, style, Rect::make(x + textInset, top, width - 2 * textInset, size.height) });
        bottom = top + size.height;
    };
    add(alert.alertTitle(), Font::system(sheet ? 13 : 17, Font::Weight::semibold), sheet ? secondaryGrey : Color::black());
    add(alert.message(), Font::system(13), sheet ? secondaryGrey : Color::black());
    // A title 22 high and a message 16 high starting at y = 0 sit at 20–42 and 46–62, and the call
    // returns 82. With no texts it returns y, so the buttons start at the top.
    return bottom == y ? y : bottom + textTop;
}

void AlertLayout::layOutAlert(const AlertController& alert, const Rect& bounds, const Measure& measure)
{
    // The cancel button goes first only when there are exactly two actions. Since order holds
    // every action, this is also the condition under which pair is true.
    auto order = buttonOrder(alert, alert.actions().size() == 2);
    bool pair = order.size() == 2;
    double x = bounds.midX() - alertWidth / 2;
    // Laid out from y = 0, then moved to the middle once the height is known.
    double textsEnd = layOutTexts(alert, x, 0, alertWidth, false, measure);
    // A pair shares one 44-point row. With texts ending at 82, three stacked buttons give a height
    // of 214 and a pair gives 126.
    double rows = pair ? 1 : double(order.size());
    double height = textsEnd + rows * alertRowHeight;
    for (size_t i = 0; i < order.size(); ++i) {
        Rect frame = pair ? Rect::make(x + i * alertWidth / 2, textsEnd, alertWidth / 2, alertRowHeight)
                          : Rect::make(x, textsEnd + double(i) * alertRowHeight, alertWidth, alertRowHeight);
        auto& action = alert.actions()[order[i]];
        // A button gets a separator when text sits above it, or when it is a stacked button after
        // the first. Three stacked buttons with no text give false, true, true.
        m_buttons.push_back({ order[i], { action.title(), buttonStyle(action, false), frame }, frame, textsEnd > 0 || (!pair && i > 0) });
    }
    // The box is centred vertically: with midY 400 and height 214, everything shifts down by 293.
    double top = bounds.midY() - height / 2;
    m_boxes.push_back(Rect::make(x, top, alertWidth, height));
    for (auto& text : m_texts)
        text.frame.origin.y += top;
    for (auto& button : m_buttons) {
        button.frame.origin.y += top;
        // The title frame was built from the unshifted frame, so it is copied again after the
        // move.
        button.title.frame = button.frame;
    }
}

void AlertLayout::layOutSheet(const AlertController& alert, const Rect& bounds, double bottomInset, const Measure& measure)
{
    auto order = buttonOrder(alert, false);
    // Cancel actions are sorted last, so only the final one gets its own box. Any earlier cancel
    // action is stacked with the main buttons.
    bool hasCancel = !order.empty() && alert.actions()[order.back()].style() == AlertAction::Style::cancel;
    double x = bounds.minX() + sheetMargin, width = bounds.width() - 2 * sheetMargin;
    double textsEnd = layOutTexts(alert, x, 0, width, true, measure);
    size_t stacked = order.size() - (hasCancel ? 1 : 0);
    double mainHeight = textsEnd + double(stacked) * sheetRowHeight;
    double cancelHeight = hasCancel ? sheetRowHeight + sheetMargin : 0;
    // Bottom 844, inset 34, no texts and two stacked buttons plus a cancel give 844 − 34 − 65 −
    // 114 = 631. The cancel box then spans 753 to 810.
    double top = bounds.maxY() - std::max(bottomInset, sheetMargin) - cancelHeight - mainHeight;
    for (auto& text : m_texts)
        text.frame.origin.y += top;
    // With no texts and no stacked buttons there is no main box, only the cancel box.
    if (mainHeight > 0)
        m_boxes.push_back(Rect::make(x, top, width, mainHeight));
    for (size_t i = 0; i < stacked; ++i) {
        Rect frame = Rect::make(x, top + textsEnd + double(i) * sheetRowHeight, width, sheetRowHeight);
        auto& action = alert.actions()[order[i]];
        m_buttons.push_back({ order[i], { action.title(), buttonStyle(action, true), frame }, frame, textsEnd > 0 || i > 0 });
    }
    if (hasCancel) {
        Rect frame = Rect::make(x, top + mainHeight + sheetMargin, width, sheetRowHeight);
        m_boxes.push_back(frame);
        auto& action = alert.actions()[order.back()];
        // The cancel button sits alone in its own box, so it never gets a separator.
        m_buttons.push_back({ order.back(), { action.title(), buttonStyle(action, true), frame }, frame, false });
    }
}

// Buttons are checked in layout order, and the first whose frame contains the point wins.
std::optional<size_t> AlertLayout::actionAt(Point point) const
{
    for (auto& button : m_buttons) {
        if (button.frame.contains(point))
            return button.actionIndex;
    }
    return std::nullopt;
}

}
