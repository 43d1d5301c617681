#pragma once

#include "Kit/UI/Controllers/AlertAction.hpp"

#include <functional>
#include <string>

// One button of an alert a router shows; without an action the button only dismisses the alert.
struct AlertAction {
    std::string title;
    kit::AlertAction::Style style = kit::AlertAction::Style::defaultStyle;
    std::function<void()> action;
};
