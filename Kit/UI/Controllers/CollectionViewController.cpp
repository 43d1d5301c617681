#include "Kit/UI/Controllers/CollectionViewController.hpp"

#include "Kit/UI/Application/Screen.hpp"

namespace kit {

// Creates a screen-sized collection view with the stored layout and sets this controller as its
// data source and delegate; collectionView() loads the view on first use and casts it back.
CollectionViewController::CollectionViewController(CollectionViewFlowLayout layout)
    : m_layout(std::move(layout))
{
}

std::shared_ptr<CollectionView> CollectionViewController::collectionView()
{
    return std::static_pointer_cast<CollectionView>(view());
}

void CollectionViewController::loadView()
{
    auto collection = std::make_shared<CollectionView>(Rect { {}, Screen::main().bounds().size }, m_layout);
    auto self = shared_from_this();
    // The class derives from both interfaces, so both casts succeed.
    collection->setDataSource(std::dynamic_pointer_cast<CollectionViewDataSource>(self));
    collection->setDelegate(std::dynamic_pointer_cast<CollectionViewDelegate>(self));
    setView(collection);
}

}
