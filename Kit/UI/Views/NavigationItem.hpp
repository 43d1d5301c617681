#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <string>

namespace kit {

class BarButtonItem;

// What a controller shows in the navigation bar while it is on top: a title and bar buttons.
// The bar does not know which items change, so a change marks every tree for display.
// Thread-bound to the main thread.
class NavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); View::setNeedsDisplayEverywhere(); }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_right = std::move(item); View::setNeedsDisplayEverywhere(); }
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_left = std::move(item); View::setNeedsDisplayEverywhere(); }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { m_hidesBackButton = hides; View::setNeedsDisplayEverywhere(); }

private:
    std::string m_title;
    std::shared_ptr<BarButtonItem> m_right;
    std::shared_ptr<BarButtonItem> m_left;
    bool m_hidesBackButton { false };
};

}
