#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleForwarding.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"

#include <optional>
#include <string>

namespace kit {
class Bundle;
class Coder;
}

// The base of every plain screen controller: runs the lifecycle closures after the platform's
// callbacks and keeps its dispose bag (the module's presenter) alive as long as itself.
// Thread-bound to the main thread.
class BaseViewController : public ViewLifecycleForwarding<kit::ViewController> {
public:
    // Kit has no nibs; the name and bundle are accepted as the platform's initialiser takes them.
    explicit BaseViewController(std::optional<std::string> nibName = std::nullopt, const kit::Bundle* bundle = nullptr);
    explicit BaseViewController(const kit::Coder& coder);
    std::string className() const override { return "BaseViewController"; }
};
