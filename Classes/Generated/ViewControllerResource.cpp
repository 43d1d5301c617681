/*
 * Opens the storyboard afresh on each call and compares the class name registered under the
 * identifier before instantiating, so a mismatched class yields null instead of a controller.
 */
#include "Classes/Generated/ViewControllerResource.hpp"

#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Storyboards/Storyboard.hpp"

std::shared_ptr<kit::ViewController> ViewControllerResource::instantiate() const
{
    auto storyboard = kit::Storyboard::named(storyboardName, bundle);
    if (!storyboard || storyboard->viewControllerClassName(identifier) != className)
        return nullptr;
    return storyboard->instantiateViewController(identifier);
}
