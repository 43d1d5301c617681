/*
 * Builds an alert from optional parts and presents it animated over the router's top view
 * controller.
 */
#include "Classes/Presentation/Routing/AlertRoutable.hpp"

void AlertRoutable::showAlert(std::optional<std::string> title, std::optional<std::string> message, std::optional<std::vector<AlertAction>> actions,
    std::function<void()> completion, kit::AlertController::Style style)
{
    auto alert = std::make_shared<kit::AlertController>(std::move(title), std::move(message), style);
    for (auto& action : actions.value_or(std::vector<AlertAction> {})) {
        // Each button copies its action, and an empty action runs nothing when the button is
        // tapped.
        alert->addAction(kit::AlertAction(action.title, action.style, [run = action.action](const kit::AlertAction&) {
            if (run)
                run();
        }));
    }
    // With no top view controller, the alert is never shown and the completion never runs.
    if (auto top = topViewController())
        top->present(alert, true, std::move(completion));
}
