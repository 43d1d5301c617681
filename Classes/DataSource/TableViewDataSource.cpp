#include "Classes/DataSource/TableViewDataSource.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/TableView.hpp"
#include "Kit/UI/TableViewCell.hpp"

#include <utility>

TableViewDataSource::TableViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator)
    : m_dataSource(std::move(dataSource))
{
    store(std::move(configurator));
}

TableViewDataSource::TableViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators)
    : m_dataSource(std::move(dataSource))
{
    for (const auto& configurator : configurators)
        store(configurator);
}

void TableViewDataSource::addConfigurator(std::shared_ptr<CellConfiguratorType> configurator)
{
    requireConfigurator(configurator);
    Configurators updated = configurators();
    const std::string key = configurator->rowIdentifier();
    updated[key] = std::move(configurator);
    setConfigurators(std::move(updated));
}

// The constructors register directly: a subclass's overrides do not exist yet.
void TableViewDataSource::store(std::shared_ptr<CellConfiguratorType> configurator)
{
    requireConfigurator(configurator);
    const std::string key = configurator->rowIdentifier();
    m_configurators[key] = std::move(configurator);
}

void TableViewDataSource::requireConfigurator(const std::shared_ptr<CellConfiguratorType>& configurator)
{
    if (!configurator)
        kit::fatalError("a null cell configurator cannot be registered", "Duvik/TableViewDataSource");
}

std::shared_ptr<CellConfiguratorType> TableViewDataSource::configuratorForRowIdentifier(const std::string& rowIdentifier) const
{
    const Configurators& stored = configurators();
    if (auto exact = stored.find(rowIdentifier); exact != stored.end())
        return exact->second;
    if (auto fallback = stored.find(""); fallback != stored.end())
        return fallback->second;
    return nullptr;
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
    const std::string cellIdentifier = configurator->cellIdentifier();
    auto cell = tableView.dequeueReusableCell(cellIdentifier);
    if (!cell) {
        kit::fatalError("the table has no cell for identifier \"" + cellIdentifier + "\" (row \"" + row.identifier() + "\" at "
                + indexPath.description() + "): register the configurator's cell identifier with the table",
            "Duvik/TableViewDataSource");
    }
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
    return tableView.style() == kit::TableView::Style::grouped || dataSource().numberOfSections() >= 2;
}

std::optional<std::string> TableViewDataSource::titleForHeaderInSection(kit::TableView& tableView, int section)
{
    if (!showsSectionText(showSectionTitles(), tableView))
        return std::nullopt;
    const SectionType shown = dataSource().sectionAtIndex(section);
    if (shown.numberOfRows() < 1)
        return std::nullopt;
    return shown.title();
}

std::optional<std::string> TableViewDataSource::titleForFooterInSection(kit::TableView& tableView, int section)
{
    if (!showsSectionText(showSectionFooters(), tableView))
        return std::nullopt;
    const SectionType shown = dataSource().sectionAtIndex(section);
    if (shown.numberOfRows() < 1)
        return std::nullopt;
    return shown.footer();
}
