#include "Classes/DataSource/CollectionViewDataSource.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/CollectionReusableView.hpp"
#include "Kit/UI/CollectionView.hpp"
#include "Kit/UI/CollectionViewCell.hpp"

#include <utility>

CollectionViewDataSource::CollectionViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator)
    : m_dataSource(std::move(dataSource))
{
    store(std::move(configurator));
}

CollectionViewDataSource::CollectionViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators)
    : m_dataSource(std::move(dataSource))
{
    for (const auto& configurator : configurators)
        store(configurator);
}

void CollectionViewDataSource::addConfigurator(std::shared_ptr<CellConfiguratorType> configurator)
{
    requireConfigurator(configurator);
    Configurators updated = configurators();
    const std::string key = configurator->rowIdentifier();
    updated[key] = std::move(configurator);
    setConfigurators(std::move(updated));
}

// The constructors register directly: a subclass's overrides do not exist yet.
void CollectionViewDataSource::store(std::shared_ptr<CellConfiguratorType> configurator)
{
    requireConfigurator(configurator);
    const std::string key = configurator->rowIdentifier();
    m_configurators[key] = std::move(configurator);
}

void CollectionViewDataSource::requireConfigurator(const std::shared_ptr<CellConfiguratorType>& configurator)
{
    if (!configurator)
        kit::fatalError("a null cell configurator cannot be registered", "Duvik/CollectionViewDataSource");
}

std::shared_ptr<CellConfiguratorType> CollectionViewDataSource::configuratorForRowIdentifier(const std::string& rowIdentifier) const
{
    const Configurators& stored = configurators();
    if (auto exact = stored.find(rowIdentifier); exact != stored.end())
        return exact->second;
    if (auto fallback = stored.find(""); fallback != stored.end())
        return fallback->second;
    return nullptr;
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
    if (configurator)
        configurator->configureRow(row, *cell, indexPath);
    return cell;
}

std::shared_ptr<kit::CollectionReusableView> CollectionViewDataSource::viewForSupplementaryElementOfKind(kit::CollectionView& collectionView,
    const std::string& kind, const kit::IndexPath& indexPath)
{
    if (const PrepareViewForSupplementaryElement prepare = prepareViewForSupplementaryElement()) {
        if (auto view = prepare(kind, indexPath))
            return view;
    }
    auto placeholder = collectionView.dequeueReusableSupplementaryView(kind, fallbackSupplementaryIdentifier, indexPath);
    placeholder->setHidden(true);
    return placeholder;
}
