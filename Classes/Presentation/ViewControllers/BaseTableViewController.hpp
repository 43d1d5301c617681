#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleForwarding.hpp"
#include "Kit/UI/Controllers/TableViewController.hpp"

#include <optional>
#include <string>

namespace kit {
class Bundle;
class Coder;
}

// The base of every table screen controller: runs the lifecycle closures after the platform's
// callbacks and keeps its dispose bag alive as long as itself. It is made without arguments or by a
// storyboard; creation from a table style or from a nib is not offered and ends the program.
// Thread-bound to the main thread.
class BaseTableViewController : public ViewLifecycleForwarding<kit::TableViewController> {
public:
    BaseTableViewController();
    explicit BaseTableViewController(const kit::Coder& coder);
    explicit BaseTableViewController(kit::TableView::Style style);
    BaseTableViewController(std::optional<std::string> nibName, const kit::Bundle* bundle);
    std::string className() const override { return "BaseTableViewController"; }
};
