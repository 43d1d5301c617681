/*
 * Forwards each of the five view lifecycle callbacks to the platform collection view controller,
 * then passes the matching closure from onViewDidLoad() and its siblings to run(), so subclasses
 * can observe the lifecycle without overriding it. Only the default and coder constructors make a
 * controller; the layout and nib constructors end the program.
 */
#include "Classes/Presentation/Modules/Common/BaseCollectionViewController.hpp"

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

void BaseCollectionViewController::viewDidLoad()
{
    // The platform's handling runs before the observed closure, here and in each callback below.
    kit::CollectionViewController::viewDidLoad();
    run(onViewDidLoad());
}

void BaseCollectionViewController::viewWillAppear(bool animated)
{
    kit::CollectionViewController::viewWillAppear(animated);
    run(onViewWillAppear());
}

void BaseCollectionViewController::viewDidAppear(bool animated)
{
    kit::CollectionViewController::viewDidAppear(animated);
    run(onViewDidAppear());
}

void BaseCollectionViewController::viewWillDisappear(bool animated)
{
    kit::CollectionViewController::viewWillDisappear(animated);
    run(onViewWillDisappear());
}

void BaseCollectionViewController::viewDidDisappear(bool animated)
{
    kit::CollectionViewController::viewDidDisappear(animated);
    run(onViewDidDisappear());
}
