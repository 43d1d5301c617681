#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleObservable.hpp"

#include <functional>
#include <memory>

namespace kit {
class Button;
}

// What the permissions presenter reaches of its screen: the lifecycle, the continue button, the
// top animation and the closure a tap on continue runs. Main thread only.
class PermissionsViewInput : public virtual ViewLifecycleObservable {
public:
    // The storyboard connects the button; a screen without it ends the program.
    virtual std::shared_ptr<kit::Button> connectedContinueButton() const = 0;
    virtual void setupAnimation() = 0;
    virtual const std::function<void()>& onContinue() const = 0;
    virtual void setOnContinue(std::function<void()> closure) = 0;
};
