#pragma once

#include "Classes/Presentation/Routing/AlertAction.hpp"
#include "Classes/Presentation/Routing/Routable.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"

#include <optional>
#include <string>
#include <vector>

// A router that shows alerts over the screen on top of its own.
class AlertRoutable : public virtual Routable {
public:
    // The buttons in list order; an absent list gives none. Nothing shows without a screen on top.
    void showAlert(std::optional<std::string> title, std::optional<std::string> message, std::optional<std::vector<AlertAction>> actions = std::nullopt,
        std::function<void()> completion = {}, kit::AlertController::Style style = kit::AlertController::Style::alert);
};
