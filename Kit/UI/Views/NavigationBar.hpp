#pragma once

#include "Kit/UI/Views/NavigationBarAppearance.hpp"
#include "Kit/UI/Views/TextAttributes.hpp"
#include "Kit/UI/Views/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class BarButtonItem;
class Image;
class NavigationItem;

// The bar at the top of a navigation controller: shows the top item's title and bar buttons in
// the bar's colours. Every visual choice stays in the model for the renderer.
// The tint all navigation bars use unless a bar has its own is appearanceTintColor(), a process-
// wide value like the platform's appearance proxy.
// The top item's buttons are not views: the bar places them (itemFrames, which the renderer draws
// by) and a touch inside the bar goes to the button drawn under it (tapAt).
// Thread-bound to the main thread.
class NavigationBar : public View {
public:
    static constexpr double height = 44;

    // Where the top item's parts sit, in the bar's bounds: the left button (or the back button),
    // the title and the right button.
    struct ItemFrames {
        Rect left;
        Rect title;
        Rect right;
    };

    using View::View;
    std::string className() const override { return "NavigationBar"; }

    static std::optional<Color> appearanceTintColor();
    static void setAppearanceTintColor(std::optional<Color> color);
    // The bar's own tint, else the appearance tint, else the inherited one.
    std::optional<Color> effectiveTintColor() const;

    const std::optional<Color>& barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<Color> color) { setDrawn(m_barTintColor, std::move(color)); }
    const TextAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(TextAttributes attributes) { setDrawn(m_titleTextAttributes, std::move(attributes)); }

    // Absent: the default hairline. A null image is the platform's empty image: no shadow.
    const std::optional<std::shared_ptr<const Image>>& shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::optional<std::shared_ptr<const Image>> image) { setDrawn(m_shadowImage, std::move(image)); }
    bool showsShadow() const;

    const NavigationBarAppearance& standardAppearance() const { return m_standardAppearance; }
    void setStandardAppearance(NavigationBarAppearance appearance) { setDrawn(m_standardAppearance, std::move(appearance)); }
    // Absent: the standard appearance serves at the scroll edge too.
    const std::optional<NavigationBarAppearance>& scrollEdgeAppearance() const { return m_scrollEdgeAppearance; }
    void setScrollEdgeAppearance(std::optional<NavigationBarAppearance> appearance) { setDrawn(m_scrollEdgeAppearance, std::move(appearance)); }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items) { setDrawn(m_items, std::move(items)); }
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    // A back button is shown when an item lies under the top one and the top one neither hides it
    // nor has a left button of its own.
    bool showsBackButton() const;
    // What the back button does: its navigation controller pops.
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    ItemFrames itemFrames() const;
    // The user's touch at a point of the bar: the button under it acts. False when no enabled
    // button is there.
    bool tapAt(Point point);

    void dumpProperties(nlohmann::json& properties) const override;

private:
    std::optional<Color> m_barTintColor;
    TextAttributes m_titleTextAttributes;
    std::optional<std::shared_ptr<const Image>> m_shadowImage;
    NavigationBarAppearance m_standardAppearance;
    std::optional<NavigationBarAppearance> m_scrollEdgeAppearance;
    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::function<void()> m_backAction;
};

}
