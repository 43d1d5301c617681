#pragma once

#include "Kit/UI/Controllers/ViewController.hpp"

#include <memory>
#include <vector>

namespace kit {

// Shows one of several controllers, chosen by the selected index; all are children, only the
// selected one is on screen and gets appearance callbacks.
// Thread-bound to the main thread.
class TabBarController : public ViewController {
public:
    std::string className() const override { return "TabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_controllers; }
    // Keeps the selection when it is still in range, else selects the first.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    size_t selectedIndex() const { return m_selectedIndex; }
    // An index out of range is ignored.
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void show(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming);

    std::vector<std::shared_ptr<ViewController>> m_controllers;
    size_t m_selectedIndex { 0 };
};

}
