#include "Kit/UI/Views/NavigationBar.hpp"

#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

namespace kit {

namespace {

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
    return !m_shadowImage || *m_shadowImage;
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
    properties["shadow"] = showsShadow();
}

}
