/*
 * Holds child controllers and a selected index, and shows only the selected child's view in a
 * screen-sized container. show swaps the outgoing child's view for the incoming one. It sends
 * non-animated appearance callbacks only when the tab bar controller has fully appeared. Before
 * the view is loaded, changes only update the list and the index; loadView then shows whatever is
 * selected. An empty list shows nothing.
 */
#include "Kit/UI/Controllers/TabBarController.hpp"

#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/View.hpp"

namespace kit {

void TabBarController::loadView()
{
    setView(std::make_shared<View>(Rect { {}, Screen::main().bounds().size }));
    // No outgoing child on first load; the selected one's view is simply added.
    show(nullptr, selectedViewController());
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return m_selectedIndex < m_controllers.size() ? m_controllers[m_selectedIndex] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const
{
    if (auto selected = selectedViewController())
        return { selected };
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers)
{
    auto outgoing = selectedViewController();
    // Every old child is detached, including ones that are also in the new list; those are added
    // again below with fresh willMove and didMove.
    for (auto& controller : m_controllers) {
        controller->willMove(nullptr);
        controller->removeFromParent();
    }
    std::erase(controllers, nullptr);
    m_controllers = std::move(controllers);
    auto self = shared_from_this();
    for (auto& controller : m_controllers) {
        addChild(controller);
        controller->didMove(self);
    }
    // Example: index 2 with a new list of two controllers falls back to 0; index 1 stays at 1.
    if (m_selectedIndex >= m_controllers.size())
        m_selectedIndex = 0;
    // If the same controller is still selected, show sees outgoing equal to incoming and leaves
    // its view in place.
    show(outgoing, selectedViewController());
}

void TabBarController::setSelectedIndex(size_t index)
{
    // Reselecting the current index does nothing, so no callbacks are sent.
    if (index >= m_controllers.size() || index == m_selectedIndex)
        return;
    auto outgoing = selectedViewController();
    m_selectedIndex = index;
    show(outgoing, selectedViewController());
}

void TabBarController::show(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming)
{
    auto container = viewIfLoaded();
    if (!container || outgoing == incoming)
        return;
    bool onScreen = appearanceState() == AppearanceState::appeared;
    if (outgoing && onScreen)
        outgoing->beginAppearanceTransition(false, false);
    if (incoming) {
        auto childView = incoming->view();
        childView->setFrame(container->bounds());
        container->addSubview(childView);
        if (onScreen)
            incoming->beginAppearanceTransition(true, false);
    }
    if (outgoing) {
        // The outgoing view is taken out only if it is still in this container, not if it was
        // moved elsewhere.
        if (auto view = outgoing->viewIfLoaded(); view && view->superview() == container)
            view->removeFromSuperview();
        if (onScreen)
            outgoing->endAppearanceTransition();
    }
    if (incoming && onScreen)
        incoming->endAppearanceTransition();
}

}
