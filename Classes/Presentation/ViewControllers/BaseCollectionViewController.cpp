/*
 * Constructors of the collection base. None passes its argument on, so the Kit base is
 * default-constructed in each, and the layout and nib forms call fatalError in their bodies.
 */
#include "Classes/Presentation/ViewControllers/BaseCollectionViewController.hpp"

#include "Kit/Foundation/FatalError.hpp"

BaseCollectionViewController::BaseCollectionViewController() = default;

BaseCollectionViewController::BaseCollectionViewController(const kit::Coder&)
{
}

BaseCollectionViewController::BaseCollectionViewController(kit::CollectionViewFlowLayout)
{
    kit::fatalError("BaseCollectionViewController cannot be made from a layout", "Duvik/BaseCollectionViewController");
}

BaseCollectionViewController::BaseCollectionViewController(std::optional<std::string>, const kit::Bundle*)
{
    kit::fatalError("BaseCollectionViewController cannot be made from a nib", "Duvik/BaseCollectionViewController");
}
