/*
 * Keeps a collection view's placed cells and supplementary views in m_elements, each paired with
 * the layout attributes that put it there. reloadData asks the data source for counts, runs the
 * flow layout to learn which elements exist, and gets a view for each from the data source.
 * placeContent then runs the layout again to set frames and add subviews. Views come from dequeue,
 * which prefers the reuse pool that takeDownContent fills and otherwise calls the registered
 * factory; both maps are keyed by kind and identifier, with an empty kind for cells.
 */
#include "Kit/UI/Views/CollectionView.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/CollectionViewDataSource.hpp"
#include "Kit/UI/Views/CollectionViewDelegate.hpp"

#include <algorithm>

namespace kit {

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : ScrollView(frame)
    , m_layout(std::move(layout))
{
}

void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout layout)
{
    m_layout = std::move(layout);
    // Before the first load there are no elements to move, so only a loaded view is re-placed;
    // otherwise the new layout is used when the first layoutSubviews loads the data.
    if (m_loaded)
        placeContent();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory)
{
    // Cells are keyed with an empty kind, the same key dequeueReusableCell builds.
    PoolKey key { {}, identifier };
    // An empty factory unregisters the identifier, so dequeuing it afterwards is fatal.
    if (!factory) {
        m_factories.erase(key);
        return;
    }
    // The wrapper adapts the cell-typed factory to the reusable-view signature the shared factory
    // map stores.
    m_factories[key] = [factory = std::move(factory)]() -> std::shared_ptr<CollectionReusableView> { return factory(); };
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory factory)
{
    PoolKey key { kind, identifier };
    if (factory)
        m_factories[key] = std::move(factory);
    else
        m_factories.erase(key);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const PoolKey& key, const IndexPath& indexPath)
{
    // The registration is checked before the pool, so an unregistered identifier is fatal even
    // when a pooled view exists for that key.
    auto factory = m_factories.find(key);
    if (factory == m_factories.end()) {
        std::string what = key.first.empty() ? "a cell" : "a view of kind \"" + key.first + "\"";
        fatalError("unable to dequeue " + what + " with identifier \"" + key.second + "\" for " + indexPath.description() + ": no class is registered for it", "Kit/CollectionView");
    }
    // Pooled views are handed out from the front of the vector and reset with prepareForReuse; a
    // freshly made view gets no reset.
    if (auto pooled = m_reusePool.find(key); pooled != m_reusePool.end() && !pooled->second.empty()) {
        auto view = pooled->second.front();
        pooled->second.erase(pooled->second.begin());
        view->prepareForReuse();
        return view;
    }
    auto view = factory->second();
    if (!view)
        fatalError("the factory for \"" + key.second + "\" made no view", "Kit/CollectionView");
    // Stamping the identifier is what lets takeDownContent pool this view later; a view with an
    // empty identifier is never pooled.
    view->setReuseIdentifier(key.second);
    return view;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath)
{
    // The static cast relies on the factory under an empty kind returning a CollectionViewCell.
    return std::static_pointer_cast<CollectionViewCell>(dequeue({ {}, identifier }, indexPath));
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier, const IndexPath& indexPath)
{
    return dequeue({ kind, identifier }, indexPath);
}

void CollectionView::takeDownContent()
{
    // Each view leaves its superview and loses its selection before pooling, so a reused cell
    // starts unselected; views with no identifier are simply dropped.
    for (auto& element : m_elements) {
        element.view->removeFromSuperview();
        if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(element.view))
            cell->setSelected(false);
        if (!element.view->reuseIdentifier().empty())
            m_reusePool[{ element.attributes.elementKind, element.view->reuseIdentifier() }].push_back(element.view);
    }
    m_elements.clear();
}

void CollectionView::reloadData()
{
    takeDownContent();
    // Counts and selection are cleared before the data source is asked, so with no data source, or
    // one that is gone, the view loads empty.
    m_itemCounts.clear();
    m_selectedItem.reset();
    m_loaded = true;
    // Keeps this view alive while data-source callbacks run; it requires the view to be owned by a
    // shared_ptr.
    auto keepAlive = shared_from_this();
    if (auto dataSource = m_dataSource.lock()) {
        // Negative section and item counts from the data source are treated as zero.
        int sections = std::max(0, dataSource->numberOfSections(*this));
        for (int section = 0; section < sections; ++section)
            m_itemCounts.push_back(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
        Size contentSize;
        // This pass only decides which elements exist; its content size is discarded, and
        // placeContent lays everything out again.
        for (auto& attributes : m_layout.layout(m_itemCounts, bounds().size, contentSize)) {
            std::shared_ptr<CollectionReusableView> view;
            if (attributes.elementKind.empty()) {
                view = dataSource->cellForItemAt(*this, attributes.indexPath);
                if (!view)
                    fatalError("the data source gave no cell for " + attributes.indexPath.description(), "Kit/CollectionView");
            } else {
                view = dataSource->viewForSupplementaryElementOfKind(*this, attributes.elementKind, attributes.indexPath);
                // A data source may decline a supplementary view, but a missing cell is fatal.
                if (!view)
                    continue; // a header without a view leaves its space empty
            }
            m_elements.push_back({ attributes, std::move(view) });
        }
    }
    placeContent();
}

void CollectionView::placeContent()
{
    Size contentSize;
    // Frames are recomputed for the current bounds, so a resize moves elements without asking the
    // data source again.
    auto attributes = m_layout.layout(m_itemCounts, bounds().size, contentSize);
    for (auto& element : m_elements) {
        // Elements are matched to new attributes by index path and kind; an element with no match
        // keeps its old frame.
        auto placed = std::find_if(attributes.begin(), attributes.end(), [&](auto& a) {
            return a.indexPath == element.attributes.indexPath && a.elementKind == element.attributes.elementKind;
        });
        if (placed != attributes.end())
            element.attributes = *placed;
        // Adding only when the superview differs avoids re-adding views already in place on every
        // layout pass.
        if (element.view->superview().get() != this)
            addSubview(element.view);
        element.view->setFrame(element.attributes.frame);
        // Each element's own subviews are laid out at once, so a cell's content view follows its
        // new frame.
        element.view->layoutSubviews();
    }
    setContentSize(contentSize);
}

void CollectionView::layoutSubviews()
{
    // Only the first layout loads the data; later ones re-place existing views, so new data needs
    // an explicit reloadData.
    if (!m_loaded)
        reloadData();
    else
        placeContent();
}

int CollectionView::numberOfItems(int section) const
{
    // Out-of-range sections, negative ones included, report zero items.
    return section >= 0 && section < numberOfSections() ? m_itemCounts[size_t(section)] : 0;
}

const CollectionView::Element* CollectionView::find(const std::string& kind, const IndexPath& indexPath) const
{
    // Linear search over every placed element.
    for (auto& element : m_elements) {
        if (element.attributes.elementKind == kind && element.attributes.indexPath == indexPath)
            return &element;
    }
    return nullptr;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const
{
    auto element = find({}, indexPath);
    return element ? std::static_pointer_cast<CollectionViewCell>(element->view) : nullptr;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    // Every item is placed at load, so this returns every cell, not only those on screen.
    for (auto& element : m_elements) {
        if (element.attributes.elementKind.empty())
            cells.push_back(std::static_pointer_cast<CollectionViewCell>(element.view));
    }
    return cells;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(const std::string& kind, const IndexPath& indexPath) const
{
    auto element = find(kind, indexPath);
    return element ? element->view : nullptr;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (auto& element : m_elements) {
        if (element.view.get() == &cell && element.attributes.elementKind.empty())
            return element.attributes.indexPath;
    }
    return std::nullopt;
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath)
{
    // The old selection is cleared first. A path with no placed cell leaves nothing selected, so
    // selecting an unknown path acts as a deselect.
    if (m_selectedItem) {
        if (auto cell = cellForItem(*m_selectedItem))
            cell->setSelected(false);
    }
    m_selectedItem.reset();
    if (indexPath) {
        if (auto cell = cellForItem(*indexPath)) {
            cell->setSelected(true);
            m_selectedItem = indexPath;
        }
    }
}

bool CollectionView::userSelectItem(const IndexPath& indexPath)
{
    // A tap on a path with no cell is ignored and reports nothing to the delegate.
    if (!cellForItem(indexPath))
        return false;
    // Keeps the view alive in case a delegate callback releases its last owner.
    auto keepAlive = shared_from_this();
    auto previous = m_selectedItem;
    selectItem(indexPath);
    auto delegate = m_delegate.lock();
    // The delegate hears a deselect only when a different item was selected before, then a select,
    // even when the same item is tapped again.
    if (delegate && previous && *previous != indexPath)
        delegate->didDeselectItemAt(*this, *previous);
    if (delegate)
        delegate->didSelectItemAt(*this, indexPath);
    return true;
}

}
