/*
 * Answers a kit::TableView's data-source questions from the adapter's DataSource and
 * configurators. cellForRowAt finds the row, picks its configurator by row identifier, dequeues a
 * cell, runs prepareCell, and then lets the configurator fill the cell. A row with no configurator
 * gets only prepareCell. Header and footer text comes from the section; it is hidden for sections
 * without rows.
 */
#include "Classes/DataSource/TableViewDataSource.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"

#include <utility>

TableViewDataSource::TableViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator)
    : DataSourceAdapter(std::move(dataSource), { std::move(configurator) }, "Duvik/TableViewDataSource")
{
}

TableViewDataSource::TableViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators)
    : DataSourceAdapter(std::move(dataSource), configurators, "Duvik/TableViewDataSource")
{
}

int TableViewDataSource::numberOfSections(kit::TableView&)
{
    return dataSource().numberOfSections();
}

int TableViewDataSource::numberOfRowsInSection(kit::TableView&, int section)
{
    return dataSource().numberOfRowsInSection(section);
}

std::shared_ptr<kit::TableViewCell> TableViewDataSource::cellForRowAt(kit::TableView& tableView, const kit::IndexPath& indexPath)
{
    // An index path out of range ends the program inside DataSource.
    const RowType row = dataSource().rowAtIndexPath(indexPath);
    // Held here, so that a closure that swaps the configurators cannot free the one at work.
    const std::shared_ptr<CellConfiguratorType> configurator = configuratorForRowIdentifier(row.identifier());
    // A copy, so that a prepareCell that replaces itself runs to its end.
    const PrepareCell prepare = prepareCell();
    if (!configurator) {
        auto cell = tableView.dequeueReusableCell(row.identifier(), indexPath);
        if (prepare)
            prepare(*cell, indexPath);
        return cell;
    }
    // The configurator, not the row, names the reuse identifier.
    const std::string cellIdentifier = configurator->cellIdentifier();
    auto cell = tableView.dequeueReusableCell(cellIdentifier);
    if (!cell) {
        kit::fatalError("the table has no cell for identifier \"" + cellIdentifier + "\" (row \"" + row.identifier() + "\" at "
                + indexPath.description() + "): register the configurator's cell identifier with the table",
            "Duvik/TableViewDataSource");
    }
    // prepareCell runs before configureRow, so the configurator sees the prepared cell and can
    // override it.
    if (prepare)
        prepare(*cell, indexPath);
    configurator->configureRow(row, *cell, indexPath);
    return cell;
}

// Unset means: only where a title is expected, in a grouped table or between several sections.
bool TableViewDataSource::showsSectionText(std::optional<bool> show, const kit::TableView& tableView) const
{
    if (show)
        return *show;
    // Example: a plain table with one section and no setting shows no titles; the same table with
    // two sections shows them.
    return tableView.style() == kit::TableView::Style::grouped || dataSource().numberOfSections() >= 2;
}

std::optional<std::string> TableViewDataSource::titleForHeaderInSection(kit::TableView& tableView, int section)
{
    if (!showsSectionText(showSectionTitles(), tableView))
        return std::nullopt;
    const SectionType shown = dataSource().sectionAtIndex(section);
    // A count of zero or below, even from a closure, hides the title here rather than ending the
    // program.
    if (shown.numberOfRows() < 1)
        return std::nullopt;
    return shown.title();
}

std::optional<std::string> TableViewDataSource::titleForFooterInSection(kit::TableView& tableView, int section)
{
    if (!showsSectionText(showSectionFooters(), tableView))
        return std::nullopt;
    const SectionType shown = dataSource().sectionAtIndex(section);
    // As with headers, an empty section shows no footer, even when footers are switched on.
    if (shown.numberOfRows() < 1)
        return std::nullopt;
    return shown.footer();
}
