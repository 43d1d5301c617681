#pragma once

#include <memory>

namespace kit {
class ViewController;
}

// A segue's sender that configures the module behind the segue's destination.
class AnyModuleTransition {
public:
    virtual ~AnyModuleTransition() = default;
    virtual void configureWithDestination(const std::shared_ptr<kit::ViewController>& destination) = 0;
};
