#pragma once

#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace kit {

// A button in a navigation bar: a title, a style (done is bold), a tint, and what a tap does,
// either a closure or a weakly held target and its action. tap() acts as the user.
// A change of what the bar draws marks every tree for display (the item does not know its bar).
// Thread-bound to the main thread.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Style { plain, done };
    using Action = std::function<void(BarButtonItem&)>;

    explicit BarButtonItem(std::string title = {}, Style style = Style::plain, Action action = {});

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); View::setNeedsDisplayEverywhere(); }
    Style style() const { return m_style; }
    void setStyle(Style style) { m_style = style; View::setNeedsDisplayEverywhere(); }
    const std::optional<Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color) { m_tintColor = std::move(color); View::setNeedsDisplayEverywhere(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; View::setNeedsDisplayEverywhere(); }
    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return static_cast<bool>(m_action); }

    // Target-action: `action` is a member function taking the item (`&T::doneTapped`) or nothing;
    // a tap after the target is gone does nothing.
    template<typename T, typename Member>
    void setTarget(std::weak_ptr<T> target, Member action)
    {
        m_action = [target = std::move(target), action](BarButtonItem& item) {
            auto strong = target.lock();
            if (!strong)
                return;
            if constexpr (std::is_invocable_v<Member, T&, BarButtonItem&>)
                std::invoke(action, *strong, item);
            else
                std::invoke(action, *strong);
        };
    }

    // The user taps the item: runs the action unless the item is disabled. False when nothing ran.
    bool tap();

private:
    std::string m_title;
    Style m_style;
    Action m_action;
    std::optional<Color> m_tintColor;
    bool m_enabled { true };
};

}
