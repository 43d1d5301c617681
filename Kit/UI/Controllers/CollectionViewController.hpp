#pragma once

#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/CollectionViewDataSource.hpp"
#include "Kit/UI/Views/CollectionViewDelegate.hpp"
#include "Kit/UI/Views/CollectionViewFlowLayout.hpp"

#include <memory>

namespace kit {

// A controller whose view is a collection with the given layout, and which is that collection's
// data source and delegate (held weakly by it). By default the collection is empty.
// Thread-bound to the main thread.
class CollectionViewController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit CollectionViewController(CollectionViewFlowLayout layout = {});
    std::string className() const override { return "CollectionViewController"; }

    const CollectionViewFlowLayout& collectionViewLayout() const { return m_layout; }
    // The view, loaded on first use.
    std::shared_ptr<CollectionView> collectionView();

    void loadView() override;

    int numberOfItemsInSection(CollectionView&, int) override { return 0; }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView&, const IndexPath&) override { return nullptr; }

private:
    CollectionViewFlowLayout m_layout;
};

}
