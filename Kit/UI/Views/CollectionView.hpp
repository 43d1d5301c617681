#pragma once

#include "Kit/Foundation/IndexPath.hpp"
#include "Kit/UI/Views/CollectionViewCell.hpp"
#include "Kit/UI/Views/CollectionViewFlowLayout.hpp"
#include "Kit/UI/Views/ScrollView.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {

class CollectionViewDataSource;
class CollectionViewDelegate;

// Items in sections placed by a flow layout. As with TableView every item is made and placed at
// once (collections here are short), on the first layout or on reloadData, and reloadData pools
// the views it takes down by reuse identifier. Cells and supplementary views are dequeued from
// registered classes only: dequeuing an identifier that is not registered is a programming error.
// Data source and delegate are held weakly. Thread-bound to the main thread.
class CollectionView : public ScrollView {
public:
    static inline const std::string elementKindSectionHeader = "sectionHeader";
    static inline const std::string elementKindSectionFooter = "sectionFooter";
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout layout = {});

    std::string className() const override { return "CollectionView"; }

    const CollectionViewFlowLayout& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(CollectionViewFlowLayout layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void registerCell(const std::string& identifier, CellFactory factory);
    template<typename Cell>
    void registerCell(const std::string& identifier)
    {
        static_assert(std::is_base_of_v<CollectionViewCell, Cell>);
        registerCell(identifier, [] { return std::make_shared<Cell>(); });
    }
    void registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory factory);
    template<typename Supplementary>
    void registerSupplementaryView(const std::string& kind, const std::string& identifier)
    {
        static_assert(std::is_base_of_v<CollectionReusableView, Supplementary>);
        registerSupplementaryView(kind, identifier, [] { return std::make_shared<Supplementary>(); });
    }
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

    void reloadData();

    int numberOfSections() const { return int(m_itemCounts.size()); }
    int numberOfItems(int section) const;
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::shared_ptr<CollectionReusableView> supplementaryView(const std::string& kind, const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;

    // Selection by code is not reported to the delegate; a tap by the user is.
    void selectItem(std::optional<IndexPath> indexPath);
    std::optional<IndexPath> indexPathForSelectedItem() const { return m_selectedItem; }
    bool userSelectItem(const IndexPath& indexPath);

    void layoutSubviews() override;

private:
    struct Element {
        CollectionViewLayoutAttributes attributes;
        std::shared_ptr<CollectionReusableView> view;
    };
    using PoolKey = std::pair<std::string, std::string>; // kind (empty for cells), identifier

    std::shared_ptr<CollectionReusableView> dequeue(const PoolKey& key, const IndexPath& indexPath);
    void takeDownContent();
    void placeContent();
    const Element* find(const std::string& kind, const IndexPath& indexPath) const;

    CollectionViewFlowLayout m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::map<PoolKey, std::function<std::shared_ptr<CollectionReusableView>()>> m_factories;
    std::map<PoolKey, std::vector<std::shared_ptr<CollectionReusableView>>> m_reusePool;
    std::vector<int> m_itemCounts;
    std::vector<Element> m_elements;
    bool m_loaded { false };
    std::optional<IndexPath> m_selectedItem;
};

}
