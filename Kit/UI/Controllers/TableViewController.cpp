#include "Kit/UI/Controllers/TableViewController.hpp"

#include "Kit/UI/Application/Screen.hpp"

namespace kit {

// Creates a screen-sized table of the stored style and sets this controller as its data source and
// delegate; tableView() loads the view on first use and casts it back.
TableViewController::TableViewController(TableView::Style style)
    : m_style(style)
{
}

std::shared_ptr<TableView> TableViewController::tableView()
{
    return std::static_pointer_cast<TableView>(view());
}

void TableViewController::loadView()
{
    auto table = std::make_shared<TableView>(Rect { {}, Screen::main().bounds().size }, m_style);
    auto self = shared_from_this();
    table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    setView(table);
}

}
