#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleForwarding.hpp"
#include "Kit/UI/Controllers/TabBarController.hpp"

#include <optional>
#include <string>

namespace kit {
class Bundle;
class Coder;
}

// The base of every tab bar controller: runs the lifecycle closures after the platform's
// callbacks and keeps its dispose bag (the module's presenter) alive as long as itself.
// Thread-bound to the main thread.
class BaseTabBarViewController : public ViewLifecycleForwarding<kit::TabBarController> {
public:
    // Kit has no nibs; the name and bundle are accepted as the platform's initialiser takes them.
    explicit BaseTabBarViewController(std::optional<std::string> nibName = std::nullopt, const kit::Bundle* bundle = nullptr);
    explicit BaseTabBarViewController(const kit::Coder& coder);
    std::string className() const override { return "BaseTabBarViewController"; }
};
