#pragma once

#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/TableViewDataSource.hpp"
#include "Kit/UI/Views/TableViewDelegate.hpp"

#include <memory>

namespace kit {

// A controller whose view is a table of the given style, and which is that table's data source and
// delegate (the table holds it weakly). Subclasses answer the data-source questions; by default
// the table is empty.
// Thread-bound to the main thread.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableView::Style style = TableView::Style::plain);
    std::string className() const override { return "TableViewController"; }

    TableView::Style style() const { return m_style; }
    // The view, loaded on first use.
    std::shared_ptr<TableView> tableView();

    void loadView() override;

    int numberOfRowsInSection(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath&) override { return nullptr; }

private:
    TableView::Style m_style;
};

}
