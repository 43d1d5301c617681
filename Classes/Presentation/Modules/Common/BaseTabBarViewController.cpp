/*
 * Passes each of the five view lifecycle callbacks to the platform tab bar controller, then hands
 * the matching observed closure to run(). Both constructors take their arguments and do nothing
 * with them; unlike the collection and table bases, no constructor ends the program.
 */
#include "Classes/Presentation/Modules/Common/BaseTabBarViewController.hpp"

BaseTabBarViewController::BaseTabBarViewController(std::optional<std::string>, const kit::Bundle*)
{
}

BaseTabBarViewController::BaseTabBarViewController(const kit::Coder&)
{
}

void BaseTabBarViewController::viewDidLoad()
{
    kit::TabBarController::viewDidLoad();
    run(onViewDidLoad());
}

void BaseTabBarViewController::viewWillAppear(bool animated)
{
    kit::TabBarController::viewWillAppear(animated);
    run(onViewWillAppear());
}

void BaseTabBarViewController::viewDidAppear(bool animated)
{
    kit::TabBarController::viewDidAppear(animated);
    run(onViewDidAppear());
}

void BaseTabBarViewController::viewWillDisappear(bool animated)
{
    kit::TabBarController::viewWillDisappear(animated);
    run(onViewWillDisappear());
}

void BaseTabBarViewController::viewDidDisappear(bool animated)
{
    kit::TabBarController::viewDidDisappear(animated);
    run(onViewDidDisappear());
}
