// View's animations. Kit does not interpolate: the changes apply at once, and what an animation
// leaves behind is the time its completion runs at, on the main run loop's clock.

#include "Kit/UI/Views/View.hpp"

#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/UI/Views/Layer.hpp"

#include <algorithm>

namespace kit {

namespace {

bool animationsEnabled = true; // main thread only, like every view

// With animations on, the completion runs once the animation would have ended (a zero duration:
// on the next turn of the run loop, never inside the call); with animations off, at once, before
// animate() returns.
void finish(bool animating, double seconds, std::function<void(bool)> completion)
{
    if (!completion)
        return;
    if (!animating) {
        completion(true);
        return;
    }
    RunLoop::main().postAfter(Clock::seconds(std::max(0.0, seconds)), [completion = std::move(completion)] { completion(true); });
}

const char* transitionName(View::TransitionOption option)
{
    switch (option) {
    case View::TransitionOption::none: return "none";
    case View::TransitionOption::crossDissolve: return "crossDissolve";
    case View::TransitionOption::flipFromLeft: return "flipFromLeft";
    case View::TransitionOption::flipFromRight: return "flipFromRight";
    }
    return "none";
}

}

void View::animate(double durationSeconds, std::function<void()> changes, std::function<void(bool finished)> completion)
{
    animate(durationSeconds, 0, std::move(changes), std::move(completion));
}

// The changes apply at once even with a delay: the model holds the final values, as on the platform.
void View::animate(double durationSeconds, double delaySeconds, std::function<void()> changes, std::function<void(bool finished)> completion)
{
    bool animating = animationsEnabled;
    if (changes)
        changes();
    finish(animating, std::max(0.0, durationSeconds) + std::max(0.0, delaySeconds), std::move(completion));
}

// While it runs, the view's layer carries a "transition" record naming the option, for the
// renderer and tests; the record goes when the completion runs.
void View::transition(const std::shared_ptr<View>& view, double durationSeconds, TransitionOption option, std::function<void()> changes, std::function<void(bool finished)> completion)
{
    bool animating = animationsEnabled;
    std::weak_ptr<Layer> layer;
    if (animating && view && option != TransitionOption::none) {
        LayerAnimation record { "transition", {}, std::string(transitionName(option)), std::max(0.0, durationSeconds) };
        view->layer().addAnimation(std::move(record), "transition");
        layer = view->layerPointer();
    }
    if (changes)
        changes();
    auto done = [layer, completion = std::move(completion)](bool finished) {
        if (auto strong = layer.lock())
            strong->removeAnimation("transition");
        if (completion)
            completion(finished);
    };
    finish(animating, std::max(0.0, durationSeconds), std::move(done));
}

void View::setAnimationsEnabled(bool enabled)
{
    animationsEnabled = enabled;
}

bool View::areAnimationsEnabled()
{
    return animationsEnabled;
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    bool previous = animationsEnabled;
    animationsEnabled = false;
    if (changes)
        changes();
    animationsEnabled = previous;
}

}
