/*
 * Keeps a stack of child controllers and a bar with one navigation item per stack entry, bottom
 * first. Every public stack call first adopts the constructor's pending root, then edits m_stack
 * and calls transition. transition refreshes the bar, swaps the top child's view in under the bar,
 * and sends appearance callbacks only while this controller is appearing or appeared. Containment
 * ends in finishContainment: leaving controllers are removed from this parent and the incoming one
 * gets didMove. This happens either at once or after the transition duration. Until the container
 * view is loaded, only the stack and containment change.
 */
#include "Kit/UI/Controllers/NavigationController.hpp"

#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/View.hpp"

#include <algorithm>

namespace kit {

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
    : m_pendingRoot(std::move(rootViewController))
    , m_navigationBar(std::make_shared<NavigationBar>())
{
}

void NavigationController::adoptPendingRoot()
{
    if (!m_pendingRoot)
        return;
    auto root = std::move(m_pendingRoot);
    m_pendingRoot = nullptr;
    m_stack.push_back(root);
    addChild(root);
    // didMove comes right after addChild because adopting the root runs no transition.
    root->didMove(shared_from_this());
    updateBar();
}

void NavigationController::loadView()
{
    auto container = std::make_shared<View>(Rect { {}, Screen::main().bounds().size });
    setView(container);
    container->addSubview(m_navigationBar);
    // The bar is owned by this controller, so a strong capture in its back action would keep the
    // controller alive through its own bar.
    m_navigationBar->setBackAction([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->popViewController(true);
    });
    // Adopting the root here means a root given to the constructor gets its view installed on the
    // first load.
    adoptPendingRoot();
    if (auto top = m_stack.empty() ? nullptr : m_stack.back())
        installChildView(top);
    updateBar();
}

void NavigationController::installChildView(const std::shared_ptr<ViewController>& controller)
{
    auto container = view();
    auto childView = controller->view();
    childView->setFrame(container->bounds());
    // The bar is the last subview, so inserting at size - 1 puts the child just under it: with
    // [child, bar], index 1 gives [child, newChild, bar].
    container->insertSubview(childView, container->subviews().size() - 1); // under the bar
}

void NavigationController::updateBar()
{
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& controller : m_stack)
        items.push_back(controller->navigationItem());
    m_navigationBar->setItems(std::move(items));
    if (auto container = viewIfLoaded()) {
        // The bar starts below the screen's top inset: with an inset of 47 it sits at y 47, full
        // width, NavigationBar::height tall.
        double top = Screen::main().safeAreaInsets().top;
        m_navigationBar->setFrame(Rect::make(0, top, container->bounds().width(), NavigationBar::height));
    }
}

bool NavigationController::isOnScreen() const
{
    // Appearing counts too, so a push made while this controller is still appearing already sends
    // callbacks to the children.
    return appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const
{
    if (m_stack.empty())
        return {};
    return { m_stack.back() };
}

const std::vector<std::shared_ptr<ViewController>>& NavigationController::viewControllers()
{
    adoptPendingRoot();
    return m_stack;
}

std::shared_ptr<ViewController> NavigationController::topViewController()
{
    adoptPendingRoot();
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController()
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    adoptPendingRoot();
    // A controller already on the stack is ignored rather than pushed twice.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    auto outgoing = topViewController();
    m_stack.push_back(controller);
    addChild(controller);
    transition(outgoing, controller, {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    adoptPendingRoot();
    // The root is never popped; with one entry or none, nothing is returned.
    if (m_stack.size() < 2)
        return nullptr;
    auto outgoing = m_stack.back();
    m_stack.pop_back();
    // The popped controller hears willMove(nullptr) now and didMove(nullptr) when
    // finishContainment removes it from this parent.
    outgoing->willMove(nullptr);
    transition(outgoing, m_stack.back(), { outgoing }, animated);
    return outgoing;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    adoptPendingRoot();
    if (m_stack.size() < 2)
        return {};
    // Every entry above the root, bottom first; with a stack of A, B and C this is B and C, and
    // only C's view is on screen.
    std::vector<std::shared_ptr<ViewController>> popped(m_stack.begin() + 1, m_stack.end());
    auto outgoing = m_stack.back();
    m_stack.resize(1);
    for (auto& controller : popped)
        controller->willMove(nullptr);
    transition(outgoing, m_stack.back(), popped, animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    adoptPendingRoot();
    std::erase(controllers, nullptr);
    auto outgoing = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& controller : m_stack) {
        // Entries missing from the new list are the only ones told they are leaving; kept entries
        // stay children.
        if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end()) {
            controller->willMove(nullptr);
            leaving.push_back(controller);
        }
    }
    m_stack = std::move(controllers);
    for (auto& controller : m_stack)
        addChild(controller);
    transition(outgoing, topViewController(), std::move(leaving), animated);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming,
    std::vector<std::shared_ptr<ViewController>> leaving, bool animated)
{
    updateBar();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto finishContainment = [self, incoming, leaving] {
        for (auto& controller : leaving)
            controller->removeFromParent();
        // If a later change already took the incoming controller away from this parent, it gets no
        // didMove.
        if (incoming && incoming->parent() == self)
            incoming->didMove(self);
    };
    // When the top is unchanged, no view moves and no appearance callback is sent; only
    // containment finishes.
    if (outgoing == incoming) {
        finishContainment();
        return;
    }
    // Without a loaded view there is nothing to swap; loadView later installs whatever is then on
    // top.
    if (!isViewLoaded()) {
        finishContainment();
        return;
    }
    bool onScreen = isOnScreen();
    // Animation is used only while on screen; off screen the swap and its completion run at once.
    animated = animated && onScreen;
    if (incoming)
        incoming->loadViewIfNeeded(); // the platform loads the incoming view before any callback
    if (outgoing && onScreen)
        outgoing->beginAppearanceTransition(false, animated);
    if (incoming) {
        installChildView(incoming);
        if (onScreen)
            incoming->beginAppearanceTransition(true, animated);
    }
    afterTransition(animated, [outgoing, incoming, onScreen, finishContainment] {
        if (outgoing) {
            if (onScreen)
                outgoing->endAppearanceTransition();
            // Unless a quicker transition put it back on top meanwhile.
            auto owner = outgoing->parent();
            auto navigation = std::dynamic_pointer_cast<NavigationController>(owner);
            if (!navigation || navigation->topViewController() != outgoing) {
                if (auto view = outgoing->viewIfLoaded())
                    view->removeFromSuperview();
            }
        }
        if (incoming && onScreen)
            incoming->endAppearanceTransition();
        finishContainment();
    });
}

}
