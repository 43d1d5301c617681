/*
 * Forwards the five view lifecycle callbacks to the platform view controller, then runs the
 * matching observed closure, which gives screens such as the permissions one lifecycle hooks
 * without overriding. Its nib and coder constructors ignore their arguments.
 */
#include "Classes/Presentation/Modules/Common/BaseViewController.hpp"

BaseViewController::BaseViewController(std::optional<std::string>, const kit::Bundle*)
{
}

BaseViewController::BaseViewController(const kit::Coder&)
{
}

void BaseViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    run(onViewDidLoad());
}

void BaseViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    run(onViewWillAppear());
}

void BaseViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    run(onViewDidAppear());
}

void BaseViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    run(onViewWillDisappear());
}

void BaseViewController::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    run(onViewDidDisappear());
}
