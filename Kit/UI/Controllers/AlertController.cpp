/*
 * Holds an alert's title, message and buttons, and gives it an AlertView that keeps a shared
 * pointer back to the controller. Edits made after the view has loaded only mark that view for
 * redraw. A tap goes through tapAction: the index must be in range, the alert must be presented,
 * not being dismissed and fully appeared, and the button enabled; then the alert is dismissed and
 * the button's handler runs in the dismissal's completion. Tapping by title finds the first button
 * with that title and hands its index to the index form.
 */
#include "Kit/UI/Controllers/AlertController.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/AlertView.hpp"

#include <algorithm>

namespace kit {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, Style preferredStyle)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_preferredStyle(preferredStyle)
{
    // Over full screen leaves the presenter's views in the window, so what is under the alert
    // stays visible.
    setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    if (m_title)
        setTitle(*m_title);
}

void AlertController::addAction(AlertAction action)
{
    bool cancel = action.style() == AlertAction::Style::cancel;
    // Only a new cancel button is checked against the existing ones; any number of other styles
    // may be added.
    if (cancel && std::any_of(m_actions.begin(), m_actions.end(), [](auto& a) { return a.style() == AlertAction::Style::cancel; }))
        fatalError("an alert can only have one action with the cancel style", "Kit/AlertController");
    m_actions.push_back(std::move(action));
    // viewIfLoaded avoids loading the view just to redraw it; an unloaded view picks up the change
    // when it loads.
    if (auto shown = viewIfLoaded())
        shown->setNeedsDisplay();
}

void AlertController::setMessage(std::optional<std::string> message)
{
    m_message = std::move(message);
    if (auto shown = viewIfLoaded())
        shown->setNeedsDisplay();
}

void AlertController::loadView()
{
    // shared_from_this requires the controller to already be owned by a shared_ptr when its view
    // is first loaded.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    setView(std::make_shared<AlertView>(self));
}

bool AlertController::tapAction(size_t index)
{
    if (index >= m_actions.size()) {
        Console::print("AlertController has no action " + std::to_string(index));
        return false;
    }
    // A tap during the dismissal animation is refused here, so a second tap cannot start a second
    // dismissal.
    if (!presentingViewController() || isBeingDismissed() || appearanceState() != AppearanceState::appeared) {
        Console::print("AlertController is not on screen: \"" + m_actions[index].title() + "\" not tapped");
        return false;
    }
    if (!m_actions[index].isEnabled())
        return false;
    // The handler runs from a copy moved into the completion, so later changes to m_actions cannot
    // affect it.
    AlertAction action = m_actions[index];
    dismiss(true, [action = std::move(action)] {
        if (action.handler())
            action.handler()(action);
    });
    return true;
}

bool AlertController::tapAction(const std::string& title)
{
    auto found = std::find_if(m_actions.begin(), m_actions.end(), [&](auto& a) { return a.title() == title; });
    if (found == m_actions.end()) {
        Console::print("AlertController has no action \"" + title + "\"");
        return false;
    }
    return tapAction(size_t(found - m_actions.begin()));
}

}
