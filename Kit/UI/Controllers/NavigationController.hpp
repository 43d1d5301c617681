#pragma once

#include "Kit/UI/Controllers/ViewController.hpp"

#include <memory>
#include <vector>

namespace kit {

class NavigationBar;

// A stack of controllers with a bar on top: the top controller's view fills the navigation
// controller's view, under the bar. The stack's controllers are its children; only the top one gets
// appearance callbacks. A root given to the constructor becomes a child when the controller is
// first used (a constructor cannot hand out weak references of itself).
// Thread-bound to the main thread.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController = nullptr);
    std::string className() const override { return "NavigationController"; }

    const std::shared_ptr<NavigationBar>& navigationBar() const { return m_navigationBar; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers();
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The controller taken off, or nothing at the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::shared_ptr<ViewController> topViewController();
    // The controller presented on top of the navigation controller, else the top one.
    std::shared_ptr<ViewController> visibleViewController();

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void adoptPendingRoot();
    bool isOnScreen() const;
    // Puts `incoming` on screen in place of `outgoing` with the push/pop order of callbacks.
    void transition(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming,
        std::vector<std::shared_ptr<ViewController>> leaving, bool animated);
    void installChildView(const std::shared_ptr<ViewController>& controller);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<ViewController> m_pendingRoot;
    std::shared_ptr<NavigationBar> m_navigationBar;
};

}
