/*
 * Relays each of the five view lifecycle callbacks to the platform table view controller, then
 * runs the matching closure obtained from onViewDidLoad() and the rest. A controller is made
 * through the default or coder constructor only; making one from a table style or a nib ends the
 * program.
 */
#include "Classes/Presentation/Modules/Common/BaseTableViewController.hpp"

#include "Kit/Foundation/FatalError.hpp"

BaseTableViewController::BaseTableViewController() = default;

BaseTableViewController::BaseTableViewController(const kit::Coder&)
{
}

BaseTableViewController::BaseTableViewController(kit::TableView::Style)
{
    // The style is never stored or applied, so this path stops the program instead of building a
    // table that ignores it.
    kit::fatalError("BaseTableViewController cannot be made from a table style", "Duvik/BaseTableViewController");
}

BaseTableViewController::BaseTableViewController(std::optional<std::string>, const kit::Bundle*)
{
    kit::fatalError("BaseTableViewController cannot be made from a nib", "Duvik/BaseTableViewController");
}

void BaseTableViewController::viewDidLoad()
{
    kit::TableViewController::viewDidLoad();
    run(onViewDidLoad());
}

void BaseTableViewController::viewWillAppear(bool animated)
{
    kit::TableViewController::viewWillAppear(animated);
    run(onViewWillAppear());
}

void BaseTableViewController::viewDidAppear(bool animated)
{
    kit::TableViewController::viewDidAppear(animated);
    run(onViewDidAppear());
}

void BaseTableViewController::viewWillDisappear(bool animated)
{
    kit::TableViewController::viewWillDisappear(animated);
    run(onViewWillDisappear());
}

void BaseTableViewController::viewDidDisappear(bool animated)
{
    kit::TableViewController::viewDidDisappear(animated);
    run(onViewDidDisappear());
}
