/*
 * Answers a collection view from a DataSource through the DataSourceAdapter base. It gives section
 * and item counts, and a cell for each item. The cell is dequeued by its configurator's cell
 * identifier, prepared, then filled. Supplementary views come from a prepare closure, with a
 * hidden placeholder in reserve.
 */
#include "Classes/DataSource/CollectionViewDataSource.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/CollectionReusableView.hpp"
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/CollectionViewCell.hpp"

#include <utility>

// A single configurator is passed on as a list of one; the tag names this class in the base's
// messages.
CollectionViewDataSource::CollectionViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator)
    : DataSourceAdapter(std::move(dataSource), { std::move(configurator) }, "Duvik/CollectionViewDataSource")
{
}

CollectionViewDataSource::CollectionViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators)
    : DataSourceAdapter(std::move(dataSource), configurators, "Duvik/CollectionViewDataSource")
{
}

int CollectionViewDataSource::numberOfSections(kit::CollectionView&)
{
    return dataSource().numberOfSections();
}

int CollectionViewDataSource::numberOfItemsInSection(kit::CollectionView&, int section)
{
    return dataSource().numberOfRowsInSection(section);
}

std::shared_ptr<kit::CollectionViewCell> CollectionViewDataSource::cellForItemAt(kit::CollectionView& collectionView, const kit::IndexPath& indexPath)
{
    const RowType row = dataSource().rowAtIndexPath(indexPath);
    // Held here, so that a closure that swaps the configurators cannot free the one at work.
    const std::shared_ptr<CellConfiguratorType> configurator = configuratorForRowIdentifier(row.identifier());
    // The collection view ends the program for an identifier it does not know.
    auto cell = collectionView.dequeueReusableCell(configurator ? configurator->cellIdentifier() : row.identifier(), indexPath);
    // A copy, so that a prepareCell that replaces itself runs to its end.
    if (const PrepareCell prepare = prepareCell())
        prepare(*cell, indexPath);
    // Filling comes after prepareCell, so the configurator's settings override the preparation.
    if (configurator)
        configurator->configureRow(row, *cell, indexPath);
    return cell;
}

std::shared_ptr<kit::CollectionReusableView> CollectionViewDataSource::viewForSupplementaryElementOfKind(kit::CollectionView& collectionView,
    const std::string& kind, const kit::IndexPath& indexPath)
{
    if (const PrepareViewForSupplementaryElement prepare = prepareViewForSupplementaryElement()) {
        // A closure that returns null falls through to the placeholder, just like having no
        // closure.
        if (auto view = prepare(kind, indexPath))
            return view;
    }
    // The placeholder is hidden so that a kind with no prepared view shows nothing.
    auto placeholder = collectionView.dequeueReusableSupplementaryView(kind, fallbackSupplementaryIdentifier, indexPath);
    placeholder->setHidden(true);
    return placeholder;
}
