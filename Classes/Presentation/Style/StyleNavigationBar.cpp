/*
 * Styles the navigation bar in three layers: properties set on the bar itself, one appearance
 * object used both at rest and at the scroll edge, and a tint set on NavigationBar's class-wide
 * appearance rather than on this bar.
 */
#include "Classes/Presentation/Style/StyleNavigationBar.hpp"

#include "Classes/Presentation/Style/ColorFromRGBString.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"

void styleNavigationBar(kit::ViewController& controller)
{
    auto navigationController = controller.navigationController();
    if (!navigationController)
        return;
    // Parsed once per call; the same colour feeds the title text and the class-wide tint.
    const kit::Color titleColor = colorFromRGBString("65 82 91");
    auto& bar = *navigationController->navigationBar();
    bar.setShadowImage(std::shared_ptr<const kit::Image> {}); // the empty image: no shadow
    bar.setBarTintColor(kit::Color::white());
    bar.setTintColor(kit::Color::white());
    bar.setTitleTextAttributes({ titleColor, std::nullopt });
    bar.layoutIfNeeded();

    kit::NavigationBarAppearance appearance;
    appearance.configureWithOpaqueBackground();
    appearance.backgroundColor = kit::Color::white();
    bar.setStandardAppearance(appearance);
    bar.setScrollEdgeAppearance(appearance);
    kit::NavigationBar::setAppearanceTintColor(titleColor);
}
