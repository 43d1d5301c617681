/*
 * Constructors of the table base. No argument is passed on, so the Kit base is default-constructed
 * in each, and the style and nib forms call fatalError in their bodies.
 */
#include "Classes/Presentation/ViewControllers/BaseTableViewController.hpp"

#include "Kit/Foundation/FatalError.hpp"

BaseTableViewController::BaseTableViewController() = default;

BaseTableViewController::BaseTableViewController(const kit::Coder&)
{
}

BaseTableViewController::BaseTableViewController(kit::TableView::Style)
{
    kit::fatalError("BaseTableViewController cannot be made from a table style", "Duvik/BaseTableViewController");
}

BaseTableViewController::BaseTableViewController(std::optional<std::string>, const kit::Bundle*)
{
    kit::fatalError("BaseTableViewController cannot be made from a nib", "Duvik/BaseTableViewController");
}
