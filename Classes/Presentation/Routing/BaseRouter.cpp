/*
 * Keeps the source screen weakly. Closing tries three ways in order: dismiss through the screen's
 * presenter, dismiss what the screen presents, or pop the top navigation stack.
 */
#include "Classes/Presentation/Routing/BaseRouter.hpp"

#include "Kit/UI/Controllers/NavigationController.hpp"

BaseRouter::BaseRouter(std::shared_ptr<ModuleResolver> container, RouterContext context)
    : m_context(std::move(context))
    , m_container(std::move(container))
{
}

void BaseRouter::close(bool animated, std::function<void()> completion)
{
    auto source = m_context.sourceViewController.lock();
    // A presented source is dismissed together with whatever it presents on top.
    if (source && source->presentingViewController()) {
        source->presentingViewController()->dismiss(animated, std::move(completion));
        return;
    }
    if (source && source->presentedViewController()) {
        source->presentedViewController()->dismiss(animated, std::move(completion));
        return;
    }
    // Popping takes no completion, so the completion is dropped here.
    auto top = topViewController();
    if (auto navigation = top ? top->navigationController() : nullptr)
        navigation->popViewController(animated);
}

std::shared_ptr<kit::ViewController> BaseRouter::topViewController() const
{
    auto top = m_context.sourceViewController.lock();
    if (!top)
        return nullptr;
    // Follows the chain of presented screens to its end.
    while (auto presented = top->presentedViewController())
        top = presented;
    if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(top)) {
        // An empty navigation controller yields no top screen.
        if (navigation->viewControllers().empty())
            return nullptr;
        top = navigation->viewControllers().back();
    }
    // A screen inside a navigation stack gives way to that stack's last child.
    if (auto navigation = top->navigationController(); navigation && !navigation->viewControllers().empty())
        return navigation->viewControllers().back();
    return top;
}
