#pragma once

#include <memory>
#include <string>

namespace kit {

class BarButtonItem;

// What a controller shows in the navigation bar while it is on top: a title and bar buttons.
// Thread-bound to the main thread.
class NavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_right = std::move(item); }
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_left = std::move(item); }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { m_hidesBackButton = hides; }

private:
    std::string m_title;
    std::shared_ptr<BarButtonItem> m_right;
    std::shared_ptr<BarButtonItem> m_left;
    bool m_hidesBackButton { false };
};

}
