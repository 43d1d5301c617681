#pragma once

#include "Kit/Foundation/IndexPath.hpp"

namespace kit {

class CollectionView;

// What happens on a selection in a collection view, held weakly by it. Thread-bound to the main thread.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    virtual void didSelectItemAt(CollectionView&, const IndexPath&) { }
    virtual void didDeselectItemAt(CollectionView&, const IndexPath&) { }
};

}
