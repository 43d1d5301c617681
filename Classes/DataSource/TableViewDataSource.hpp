#pragma once

#include "Classes/DataSource/CellConfiguratorType.hpp"
#include "Classes/DataSource/DataSource.hpp"
#include "Classes/DataSource/DataSourceType.hpp"
#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/TableViewDataSource.hpp"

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
class TableViewDataSource : public kit::TableViewDataSource {
public:
    using PrepareCell = std::function<void(kit::TableViewCell& cell, const kit::IndexPath& indexPath)>;
    using Configurators = std::map<std::string, std::shared_ptr<CellConfiguratorType>>;

    TableViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator);
    // In list order: a later configurator replaces an earlier one with the same row identifier.
    TableViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators);
    TableViewDataSource(const TableViewDataSource&) = delete;
    TableViewDataSource& operator=(const TableViewDataSource&) = delete;

    virtual const DataSource& dataSource() const { return m_dataSource; }
    virtual void setDataSource(DataSource dataSource) { m_dataSource = std::move(dataSource); }
    virtual std::optional<bool> showSectionTitles() const { return m_showSectionTitles; }
    virtual void setShowSectionTitles(std::optional<bool> show) { m_showSectionTitles = show; }
    virtual std::optional<bool> showSectionFooters() const { return m_showSectionFooters; }
    virtual void setShowSectionFooters(std::optional<bool> show) { m_showSectionFooters = show; }
    // Empty when absent.
    virtual const PrepareCell& prepareCell() const { return m_prepareCell; }
    virtual void setPrepareCell(PrepareCell prepareCell) { m_prepareCell = std::move(prepareCell); }
    virtual const Configurators& configurators() const { return m_configurators; }
    virtual void setConfigurators(Configurators configurators) { m_configurators = std::move(configurators); }

    // Under the configurator's rowIdentifier, replacing the one stored there.
    virtual void addConfigurator(std::shared_ptr<CellConfiguratorType> configurator);
    // The configurator stored under rowIdentifier, else the one stored under "", else null.
    virtual std::shared_ptr<CellConfiguratorType> configuratorForRowIdentifier(const std::string& rowIdentifier) const;

    // kit::TableViewDataSource.
    int numberOfSections(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::TableView& tableView, int section) override;
    std::optional<std::string> titleForFooterInSection(kit::TableView& tableView, int section) override;

    // DataSourceType, forwarded to dataSource().
    int numberOfSections() const { return dataSource().numberOfSections(); }
    std::optional<SectionType> firstSection() const { return dataSource().firstSection(); }
    std::optional<SectionType> lastSection() const { return dataSource().lastSection(); }
    template<typename T>
    Section<T> sectionAtIndexPath(kit::IndexPath indexPath) const { return dataSource().template sectionAtIndexPath<T>(indexPath); }
    SectionType sectionAtIndexPath(kit::IndexPath indexPath) const { return dataSource().sectionAtIndexPath(indexPath); }
    template<typename T>
    Section<T> sectionAtIndex(int index) const { return dataSource().template sectionAtIndex<T>(index); }
    SectionType sectionAtIndex(int index) const { return dataSource().sectionAtIndex(index); }
    int numberOfRowsInSection(int index) const { return dataSource().numberOfRowsInSection(index); }
    RowType rowAtIndexPath(kit::IndexPath indexPath) const { return dataSource().rowAtIndexPath(indexPath); }
    template<typename T>
    Row<T> rowAtIndexPath(kit::IndexPath indexPath) const { return dataSource().template rowAtIndexPath<T>(indexPath); }

private:
    void store(std::shared_ptr<CellConfiguratorType> configurator);
    static void requireConfigurator(const std::shared_ptr<CellConfiguratorType>& configurator);
    bool showsSectionText(std::optional<bool> show, const kit::TableView& tableView) const;

    DataSource m_dataSource;
    std::optional<bool> m_showSectionTitles;
    std::optional<bool> m_showSectionFooters;
    PrepareCell m_prepareCell;
    Configurators m_configurators;
};

static_assert(DataSourceType<TableViewDataSource>);
