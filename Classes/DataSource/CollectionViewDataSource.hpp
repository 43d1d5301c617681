#pragma once

#include "Classes/DataSource/DataSourceAdapter.hpp"
#include "Classes/DataSource/DataSourceType.hpp"
#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/Views/CollectionViewDataSource.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class CollectionReusableView;
class CollectionView;
class CollectionViewCell;
}

// Makes a DataSource the data source of a kit::CollectionView. Each item's cell is dequeued with
// the cell identifier of the configurator registered under the row's identifier (or under "", the
// default for unmatched rows), handed to prepareCell and then to the configurator; a row without
// any configurator gets a cell dequeued under its own identifier, and only prepareCell.
// Supplementary views come from prepareViewForSupplementaryElement; where it gives none, the
// answer is a hidden view dequeued under "header" for the requested kind, so a layout with headers
// needs the closure or a "header" view registered for each kind it places.
// showSectionTitles and showSectionFooters are kept for symmetry with the table adapter and not read.
//
// The screen keeps the adapter (the collection view holds it weakly) and asks the view to reload
// after changing dataSource. It also answers DataSourceType by forwarding to dataSource(). Every
// answer reads the members through their virtual accessors, so a subclass may supply them. Index
// arguments are preconditions, as for DataSource.
//
// Thread contract: thread-bound to the main thread.
class CollectionViewDataSource : public kit::CollectionViewDataSource, public DataSourceAdapter {
public:
    static inline const std::string fallbackSupplementaryIdentifier = "header";

    using PrepareCell = std::function<void(kit::CollectionViewCell& cell, const kit::IndexPath& indexPath)>;
    using PrepareViewForSupplementaryElement = std::function<std::shared_ptr<kit::CollectionReusableView>(const std::string& kind, const kit::IndexPath& indexPath)>;

    CollectionViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator);
    // In list order: a later configurator replaces an earlier one with the same row identifier.
    CollectionViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators);

    // Empty when absent.
    virtual const PrepareCell& prepareCell() const { return m_prepareCell; }
    virtual void setPrepareCell(PrepareCell prepareCell) { m_prepareCell = std::move(prepareCell); }
    // Empty when absent; may answer null to fall back to the hidden "header" view.
    virtual const PrepareViewForSupplementaryElement& prepareViewForSupplementaryElement() const { return m_prepareViewForSupplementaryElement; }
    virtual void setPrepareViewForSupplementaryElement(PrepareViewForSupplementaryElement prepare) { m_prepareViewForSupplementaryElement = std::move(prepare); }

    // kit::CollectionViewDataSource.
    int numberOfSections(kit::CollectionView& collectionView) override;
    int numberOfItemsInSection(kit::CollectionView& collectionView, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::CollectionReusableView> viewForSupplementaryElementOfKind(kit::CollectionView& collectionView, const std::string& kind,
        const kit::IndexPath& indexPath) override;

    // The data-source questions and the DataSourceType answers share names; keep both.
    using DataSourceAdapter::numberOfSections;

private:

    PrepareCell m_prepareCell;
    PrepareViewForSupplementaryElement m_prepareViewForSupplementaryElement;
};

static_assert(DataSourceType<CollectionViewDataSource>);
