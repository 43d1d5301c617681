#pragma once

#include "Classes/DataSource/DataSourceAdapter.hpp"
#include "Classes/DataSource/DataSourceType.hpp"
#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/Views/TableViewDataSource.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class TableView;
class TableViewCell;
}

// Makes a DataSource the data source of a kit::TableView. Each row's cell is dequeued with the
// cell identifier of the configurator registered under the row's identifier (or under "", the
// default for unmatched rows), handed to prepareCell and then to the configurator; a row without
// any configurator gets a cell dequeued under its own identifier, and only prepareCell. Section
// titles and footers are text: shown when showSectionTitles / showSectionFooters say so, or, when
// they are unset, for a grouped table or a data source of two or more sections; never for a
// section without rows.
//
// The screen keeps the adapter (the table holds it weakly) and asks the table to reload after
// changing dataSource. It also answers DataSourceType by forwarding to dataSource(). Every answer
// reads the members through their virtual accessors, so a subclass may supply them. Index
// arguments are preconditions, as for DataSource; a configurator whose cell identifier the table
// does not know ends the program ("Duvik/TableViewDataSource").
//
// Thread contract: thread-bound to the main thread.
class TableViewDataSource : public kit::TableViewDataSource, public DataSourceAdapter {
public:
    using PrepareCell = std::function<void(kit::TableViewCell& cell, const kit::IndexPath& indexPath)>;

    TableViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator);
    // In list order: a later configurator replaces an earlier one with the same row identifier.
    TableViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators);

    // Empty when absent.
    virtual const PrepareCell& prepareCell() const { return m_prepareCell; }
    virtual void setPrepareCell(PrepareCell prepareCell) { m_prepareCell = std::move(prepareCell); }

    // kit::TableViewDataSource.
    int numberOfSections(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::TableView& tableView, int section) override;
    std::optional<std::string> titleForFooterInSection(kit::TableView& tableView, int section) override;

    // The data-source questions and the DataSourceType answers share names; keep both.
    using DataSourceAdapter::numberOfSections;
    using DataSourceAdapter::numberOfRowsInSection;

private:
    bool showsSectionText(std::optional<bool> show, const kit::TableView& tableView) const;

    PrepareCell m_prepareCell;
};

static_assert(DataSourceType<TableViewDataSource>);
