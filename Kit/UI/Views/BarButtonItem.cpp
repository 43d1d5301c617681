#include "Kit/UI/Views/BarButtonItem.hpp"

namespace kit {

BarButtonItem::BarButtonItem(std::string title, Style style, Action action)
    : m_title(std::move(title))
    , m_style(style)
    , m_action(std::move(action))
{
}

bool BarButtonItem::tap()
{
    if (!m_enabled || !m_action)
        return false;
    // The action may replace itself; keep this call's copy alive while it runs.
    auto action = m_action;
    action(*this);
    return true;
}

}
