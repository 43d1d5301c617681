#pragma once

#include "Classes/DataSource/CellConfiguratorType.hpp"
#include "Classes/DataSource/DataSource.hpp"
#include "Classes/DataSource/DataSourceType.hpp"
#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/CollectionViewDataSource.hpp"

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
class CollectionViewDataSource : public kit::CollectionViewDataSource {
public:
    static inline const std::string fallbackSupplementaryIdentifier = "header";

    using PrepareCell = std::function<void(kit::CollectionViewCell& cell, const kit::IndexPath& indexPath)>;
    using PrepareViewForSupplementaryElement = std::function<std::shared_ptr<kit::CollectionReusableView>(const std::string& kind, const kit::IndexPath& indexPath)>;
    using Configurators = std::map<std::string, std::shared_ptr<CellConfiguratorType>>;

    CollectionViewDataSource(DataSource dataSource, std::shared_ptr<CellConfiguratorType> configurator);
    // In list order: a later configurator replaces an earlier one with the same row identifier.
    CollectionViewDataSource(DataSource dataSource, const std::vector<std::shared_ptr<CellConfiguratorType>>& configurators);
    CollectionViewDataSource(const CollectionViewDataSource&) = delete;
    CollectionViewDataSource& operator=(const CollectionViewDataSource&) = delete;

    virtual const DataSource& dataSource() const { return m_dataSource; }
    virtual void setDataSource(DataSource dataSource) { m_dataSource = std::move(dataSource); }
    virtual std::optional<bool> showSectionTitles() const { return m_showSectionTitles; }
    virtual void setShowSectionTitles(std::optional<bool> show) { m_showSectionTitles = show; }
    virtual std::optional<bool> showSectionFooters() const { return m_showSectionFooters; }
    virtual void setShowSectionFooters(std::optional<bool> show) { m_showSectionFooters = show; }
    // Empty when absent.
    virtual const PrepareCell& prepareCell() const { return m_prepareCell; }
    virtual void setPrepareCell(PrepareCell prepareCell) { m_prepareCell = std::move(prepareCell); }
    // Empty when absent; may answer null to fall back to the hidden "header" view.
    virtual const PrepareViewForSupplementaryElement& prepareViewForSupplementaryElement() const { return m_prepareViewForSupplementaryElement; }
    virtual void setPrepareViewForSupplementaryElement(PrepareViewForSupplementaryElement prepare) { m_prepareViewForSupplementaryElement = std::move(prepare); }
    virtual const Configurators& configurators() const { return m_configurators; }
    virtual void setConfigurators(Configurators configurators) { m_configurators = std::move(configurators); }

    // Under the configurator's rowIdentifier, replacing the one stored there.
    virtual void addConfigurator(std::shared_ptr<CellConfiguratorType> configurator);
    // The configurator stored under rowIdentifier, else the one stored under "", else null.
    virtual std::shared_ptr<CellConfiguratorType> configuratorForRowIdentifier(const std::string& rowIdentifier) const;

    // kit::CollectionViewDataSource.
    int numberOfSections(kit::CollectionView& collectionView) override;
    int numberOfItemsInSection(kit::CollectionView& collectionView, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::CollectionReusableView> viewForSupplementaryElementOfKind(kit::CollectionView& collectionView, const std::string& kind,
        const kit::IndexPath& indexPath) override;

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

    DataSource m_dataSource;
    std::optional<bool> m_showSectionTitles;
    std::optional<bool> m_showSectionFooters;
    PrepareCell m_prepareCell;
    PrepareViewForSupplementaryElement m_prepareViewForSupplementaryElement;
    Configurators m_configurators;
};

static_assert(DataSourceType<CollectionViewDataSource>);
