/*
 * Implements the onboarding screen's side of the presenter's contract: it hands out the continue
 * button, builds the looping top animation and turns a continue tap into the presenter's closure.
 * Missing outlets end the program rather than leave the screen half built.
 */
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"

#include "Classes/Animation/AnimationView.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

PermissionsViewController::PermissionsViewController(const kit::Coder& coder)
    : BaseViewController(coder)
{
}

std::shared_ptr<kit::Button> PermissionsViewController::connectedContinueButton() const
{
    auto button = continueButton.lock();
    if (!button)
        kit::fatalError("The continue button is not connected", "Duvik/PermissionsViewController");
    return button;
}

void PermissionsViewController::setupAnimation()
{
    auto host = topAnimationView.lock();
    if (!host)
        kit::fatalError("The top animation view is not connected", "Duvik/PermissionsViewController");

    auto animationView = AnimationView::named("permissionsCamera", kit::Bundle::main());
    animationView->setContentMode(kit::ContentMode::scaleAspectFit);
    animationView->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->addSubview(animationView);
    // Taken once, now: the animation overhangs its host by 50 points on each side.
    auto hostSize = host->bounds().size;
    // For example, a host of 300 by 200 points gets an animation of 400 by 300, centred, so 50
    // points spill over each edge.
    kit::LayoutConstraint::activate({
        animationView->centerXAnchor().constraint(host->centerXAnchor()),
        animationView->centerYAnchor().constraint(host->centerYAnchor()),
        animationView->heightAnchor().constraint(hostSize.height + 100),
        animationView->widthAnchor().constraint(hostSize.width + 100),
    });
    animationView->setLoopMode(AnimationLoopMode::loop);
    animationView->play();
    // The observer holds the animation weakly, so once the animation is discarded it no longer
    // receives the foreground callback.
    kit::NotificationCenter::defaultCenter().addObserver(kit::Application::willEnterForegroundNotification, nullptr,
        std::weak_ptr(animationView), &AnimationView::applicationWillEnterForeground);
}

void PermissionsViewController::continueButtonTapped(kit::Button&)
{
    // Until configure() sets a closure, a tap does nothing.
    if (m_onContinue)
        m_onContinue();
}
