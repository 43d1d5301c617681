#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleObservable.hpp"

#include <functional>

// What the capture presenter reaches of its screen: the lifecycle, the one-time set-up and the
// closure the settings button runs. Main thread only.
class CaptureCamViewInput : public virtual ViewLifecycleObservable {
public:
    virtual void setupView() = 0;
    virtual void setupCamera() = 0;
    virtual const std::function<void()>& onSettings() const = 0;
    virtual void setOnSettings(std::function<void()> closure) = 0;
};
