#pragma once

#include "Classes/Presentation/Modules/Permissions/PermissionsViewInput.hpp"
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class Coder;
class View;
}

// The onboarding screen, from the storyboard "Permissions": what the application will ask for, an
// animation at the top and a pulsing continue button. It runs the presenter's closures; its
// dispose bag keeps the presenter. Thread-bound to the main thread.
class PermissionsViewController final : public BaseViewController, public PermissionsViewInput {
public:
    explicit PermissionsViewController(const kit::Coder& coder);
    std::string className() const override { return "PermissionsViewController"; }

    // Registers the class, its outlets and its action under its name for the storyboard.
    static void registerClass();

    std::shared_ptr<kit::Button> connectedContinueButton() const override;
    // Plays "permissionsCamera" over the top animation host, overhanging it by 50 points a side,
    // in an endless loop that picks up again when the application returns to the foreground.
    void setupAnimation() override;
    const std::function<void()>& onContinue() const override { return m_onContinue; }
    void setOnContinue(std::function<void()> closure) override { m_onContinue = std::move(closure); }

    void continueButtonTapped(kit::Button& sender);

    // Storyboard outlets, both required.
    std::weak_ptr<kit::Button> continueButton;
    std::weak_ptr<kit::View> topAnimationView;

private:
    std::function<void()> m_onContinue;
};
