#pragma once

#include "Kit/Foundation/IndexPath.hpp"

#include <memory>
#include <string>

namespace kit {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// What a collection view shows: its sections, items and supplementary views (section headers and
// footers, by kind). The collection view holds its data source weakly. Thread-bound to the main thread.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // A null cell is a programming error, as on the platform.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // Asked only for the kinds the layout places (a header or footer with a non-zero reference size).
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string&, const IndexPath&) { return nullptr; }
};

}
