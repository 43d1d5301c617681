#pragma once

#include "Classes/Presentation/Routing/Transitions/ModuleInput.hpp"

#include <memory>

// A view controller whose module can be configured by the one that opens it.
class ModuleTransitionDestination {
public:
    virtual ~ModuleTransitionDestination() = default;
    virtual std::shared_ptr<ModuleInput> moduleInput() const = 0;
};
