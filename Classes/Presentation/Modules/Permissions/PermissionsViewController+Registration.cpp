/*
 * Registers PermissionsViewController with the shared class registry under the storyboard's name,
 * binding the two required outlets and the continue action, so that the storyboard can build the
 * screen and connect its button and animation host.
 */
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"

#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Storyboards/ClassRegistry.hpp"

void PermissionsViewController::registerClass()
{
    using C = PermissionsViewController;
    using kit::action;
    using kit::outlet;
    using kit::required;
    auto& registry = kit::ClassRegistry::shared();
    registry.registerViewController<C>("PermissionsViewController",
        {
            outlet("continueButton", &C::continueButton, required),
            outlet("topAnimationView", &C::topAnimationView, required),
        },
        {
            action("continueButtonTapped", &C::continueButtonTapped),
        });
}
