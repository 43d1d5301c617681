#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleForwarding.hpp"
#include "Kit/UI/Controllers/CollectionViewController.hpp"

#include <optional>
#include <string>

namespace kit {
class Bundle;
class Coder;
}

// The base of every collection screen controller: runs the lifecycle closures after the platform's
// callbacks and keeps its dispose bag alive as long as itself. It is made without arguments or by a
// storyboard; creation from a layout or from a nib is not offered and ends the program.
// Thread-bound to the main thread.
class BaseCollectionViewController : public ViewLifecycleForwarding<kit::CollectionViewController> {
public:
    BaseCollectionViewController();
    explicit BaseCollectionViewController(const kit::Coder& coder);
    explicit BaseCollectionViewController(kit::CollectionViewFlowLayout layout);
    BaseCollectionViewController(std::optional<std::string> nibName, const kit::Bundle* bundle);
    std::string className() const override { return "BaseCollectionViewController"; }
};
