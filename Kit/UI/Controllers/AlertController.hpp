#pragma once

#include "Kit/UI/Controllers/AlertAction.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// A title, a message and buttons, presented over what is on screen without covering it. A tapped
// button dismisses the alert and runs its handler once the dismissal is over; at most one button
// may have the cancel style.
// Thread-bound to the main thread.
class AlertController : public ViewController {
public:
    enum class Style { actionSheet, alert };

    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style preferredStyle);
    std::string className() const override { return "AlertController"; }

    const std::optional<std::string>& alertTitle() const { return m_title; }
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message);
    Style preferredStyle() const { return m_preferredStyle; }
    const std::vector<AlertAction>& actions() const { return m_actions; }
    // A second cancel action is a programming error.
    void addAction(AlertAction action);

    // The user taps a button by position or title: refused (false, one console line) when the
    // alert is not on screen, no such button exists or it is disabled.
    bool tapAction(size_t index);
    bool tapAction(const std::string& title);

    void loadView() override;

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    Style m_preferredStyle;
    std::vector<AlertAction> m_actions;
};

}
