/*
 * Works out a navigation bar's tint, shadow and back-button state from its own fields, its top
 * item and one process-wide appearance tint. It also divides the bar's bounds into the three item
 * frames that the renderer draws by. tapAt uses those same frames, so a touch reaches the button
 * drawn under it, and dumpProperties writes the resolved values out for tree dumps.
 */
#include "Kit/UI/Views/NavigationBar.hpp"

#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <algorithm>

namespace kit {

namespace {

constexpr double edgeInset = 16;
constexpr double buttonWidth = 100;

// A function-local static, so one appearance tint is made on first use and shared by every bar in
// the process.
std::optional<Color>& appearanceTint()
{
    static std::optional<Color> tint;
    return tint;
}

}

std::optional<Color> NavigationBar::appearanceTintColor()
{
    return appearanceTint();
}

void NavigationBar::setAppearanceTintColor(std::optional<Color> color)
{
    appearanceTint() = std::move(color);
    // Every tree is marked for display because any bar without its own tint may now draw
    // differently.
    View::setNeedsDisplayEverywhere();
}

std::optional<Color> NavigationBar::effectiveTintColor() const
{
    if (ownTintColor())
        return ownTintColor();
    if (appearanceTint())
        return appearanceTint();
    return tintColor();
}

bool NavigationBar::showsShadow() const
{
    // The shadow shows when no image is set or when the set image is non-null; only an explicitly
    // set null image hides it.
    return !m_shadowImage || *m_shadowImage;
}

bool NavigationBar::showsBackButton() const
{
    auto item = topItem();
    return item && !item->leftBarButtonItem() && m_items.size() > 1 && !item->hidesBackButton();
}

NavigationBar::ItemFrames NavigationBar::itemFrames() const
{
    Rect area = bounds();
    // Each side takes at most a quarter of the width. A 320-wide bar gets min(100, 80) = 80, so
    // left spans 16 to 96, right spans 224 to 304, and the title gets the 128 between them.
    double sideWidth = std::min(buttonWidth, area.width() / 4);
    Rect left = Rect::make(area.minX() + edgeInset, area.minY(), sideWidth, area.height());
    Rect right = Rect::make(area.maxX() - edgeInset - sideWidth, area.minY(), sideWidth, area.height());
    // Below 64 points of width the side frames cross, and the title width is held at zero instead
    // of going negative.
    Rect title = Rect::make(left.maxX(), area.minY(), std::max(0.0, right.minX() - left.maxX()), area.height());
    return { left, title, right };
}

bool NavigationBar::tapAt(Point point)
{
    auto item = topItem();
    if (!item)
        return false;
    // A finger is wider than the words: the whole side of the bar belongs to its button, the edge
    // inset included.
    ItemFrames frames = itemFrames();
    Rect area = bounds();
    if (point.y < area.minY() || point.y > area.maxY())
        return false;
    // With no left button, the left side acts as the back button only when one is shown and an
    // action is set; otherwise a touch there does nothing.
    if (point.x >= area.minX() && point.x < frames.left.maxX()) {
        // A copy: the action may replace the bar's items.
        if (auto left = item->leftBarButtonItem())
            return left->tap();
        if (showsBackButton() && m_backAction) {
            auto back = m_backAction;
            back();
            return true;
        }
        return false;
    }
    // A touch between the side frames lands on the title and reaches no button.
    if (point.x >= frames.right.minX() && point.x <= area.maxX()) {
        if (auto right = item->rightBarButtonItem())
            return right->tap();
    }
    return false;
}

void NavigationBar::dumpProperties(nlohmann::json& properties) const
{
    if (auto item = topItem()) {
        properties["title"] = item->title();
        if (auto& right = item->rightBarButtonItem())
            properties["rightItem"] = right->title();
        if (auto& left = item->leftBarButtonItem())
            properties["leftItem"] = left->title();
    }
    if (m_barTintColor)
        properties["barTintColor"] = ViewTreeDump::color(*m_barTintColor);
    if (auto tint = effectiveTintColor())
        properties["tintColor"] = ViewTreeDump::color(*tint);
    if (m_titleTextAttributes.foregroundColor)
        properties["titleColor"] = ViewTreeDump::color(*m_titleTextAttributes.foregroundColor);
    // Written on every dump as the resolved flag, unlike the optional colours above it, which
    // appear only when set.
    properties["shadow"] = showsShadow();
}

}
