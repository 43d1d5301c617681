#pragma once

#include <functional>
#include <string>

namespace kit {

// One button of an alert: a title, a style and what happens after the alert is gone.
// Thread-bound to the main thread.
class AlertAction {
public:
    enum class Style { defaultStyle, cancel, destructive };
    using Handler = std::function<void(const AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {})
        : m_title(std::move(title))
        , m_style(style)
        , m_handler(std::move(handler))
    {
    }

    const std::string& title() const { return m_title; }
    Style style() const { return m_style; }
    const Handler& handler() const { return m_handler; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    std::string m_title;
    Style m_style;
    Handler m_handler;
    bool m_enabled { true };
};

}
