/*
 * Base controller: it loads its view lazily, runs the appearance state machine and keeps a parent
 * and child tree. Appearance runs begin then end, with will-callbacks and then did-callbacks, and
 * each step is passed down to childrenForAppearance. Presentation links live on the outermost
 * ancestor, with m_presented held strongly and m_presenting weakly. present adds the presented
 * view to the window, and a dismissal takes down the whole chain above a presenter.
 * afterTransition runs finishing work after transitionDurationSeconds on the main run loop when
 * animated, or at once when not.
 */
#include "Kit/UI/Controllers/ViewController.hpp"

#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controllers/SheetDragGesture.hpp"
#include "Kit/UI/Input/GestureRecognizer.hpp"
#include "Kit/UI/Controllers/TabBarController.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>
#include <cstdio>

namespace kit {

namespace {

// A sheet leaves the status bar area and a strip of the presenter visible above it.
constexpr double sheetTopGap = 10;

// Sheets start below the top inset plus the gap: a window 844 tall with a top inset of 47 gives a
// frame at y 57 that is 787 tall.
Rect presentedFrame(ModalPresentationStyle style, const Window& window)
{
    Rect bounds = window.bounds();
    if (style == ModalPresentationStyle::fullScreen || style == ModalPresentationStyle::overFullScreen)
        return bounds;
    double top = window.safeAreaInsets().top + sheetTopGap;
    return Rect::make(0, top, bounds.width(), bounds.height() - top);
}

std::string describe(const ViewController& controller)
{
    return "<" + controller.className() + ">";
}

}

ViewController::ViewController()
    : m_navigationItem(std::make_shared<NavigationItem>())
{
}

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view()
{
    loadViewIfNeeded();
    return m_view;
}

void ViewController::loadViewIfNeeded()
{
    if (m_view)
        return;
    loadView();
    // An overridden loadView that sets no view still leaves a blank one, so view() never returns
    // null.
    if (!m_view)
        m_view = std::make_shared<View>();
    viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view)
{
    m_view = std::move(view);
}

void ViewController::loadView()
{
    // A prepared view is moved out, so only the first load uses it.
    m_view = m_preparedView ? std::move(m_preparedView) : std::make_shared<View>();
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // A begin in the direction already taken is ignored: appearing or appeared ignores another
    // appear, and disappearing or disappeared ignores another disappear.
    if (isAppearing == (m_appearance == AppearanceState::appearing || m_appearance == AppearanceState::appeared))
        return;
    // The view is loaded before viewWillAppear or viewWillDisappear, so those callbacks can use
    // it.
    loadViewIfNeeded();
    m_transitionAnimated = animated;
    m_appearance = isAppearing ? AppearanceState::appearing : AppearanceState::disappearing;
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (auto& child : childrenForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // An end with no begin pending is ignored, so stray ends and repeated ends do nothing.
    if (m_appearance != AppearanceState::appearing && m_appearance != AppearanceState::disappearing)
        return;
    bool appearing = m_appearance == AppearanceState::appearing;
    m_appearance = appearing ? AppearanceState::appeared : AppearanceState::disappeared;
    if (appearing)
        viewDidAppear(m_transitionAnimated);
    else
        viewDidDisappear(m_transitionAnimated);
    for (auto& child : childrenForAppearance())
        child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const
{
    std::vector<std::shared_ptr<ViewController>> visible;
    if (!m_view)
        return visible;
    for (auto& child : m_children) {
        auto childView = child->viewIfLoaded();
        // Only children whose views sit inside this view's tree are forwarded the appearance
        // steps.
        if (childView && childView->isDescendant(*m_view))
            visible.push_back(child);
    }
    return visible;
}

void ViewController::setTitle(std::string title)
{
    // Copied first because the same string is moved into the navigation item next.
    m_title = title;
    m_navigationItem->setTitle(std::move(title));
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(ancestor))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto tabBar = std::dynamic_pointer_cast<TabBarController>(ancestor))
            return tabBar;
    }
    return nullptr;
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this)
        return;
    if (child->parent().get() == this)
        return;
    // Reparenting first detaches the child from any former parent, which sends it
    // didMove(nullptr).
    child->removeFromParent();
    auto self = shared_from_this();
    // willMove comes before the link is made; calling didMove is left to the caller.
    child->willMove(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void ViewController::removeFromParent()
{
    auto formerParent = parent();
    if (!formerParent)
        return;
    auto self = shared_from_this();
    std::erase(formerParent->m_children, self);
    m_parent.reset();
    didMove(nullptr);
}

std::shared_ptr<ViewController> ViewController::outermostAncestor()
{
    auto top = shared_from_this();
    while (auto up = top->parent())
        top = up;
    return top;
}

void ViewController::afterTransition(bool animated, std::function<void()> finish)
{
    if (animated)
        RunLoop::main().postAfter(Clock::seconds(transitionDurationSeconds), std::move(finish));
    else
        finish();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    // A child asks its outermost ancestor, because present and dismiss keep the links there.
    const ViewController* top = this;
    while (auto up = top->parent())
        top = up.get();
    return top->m_presented;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    const ViewController* top = this;
    while (auto up = top->parent())
        top = up.get();
    return top->m_presenting.lock();
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion)
{
    auto host = outermostAncestor();
    if (!controller || controller == host)
        return;
    // A controller can be presented only while it is unpresented and has no parent.
    if (controller->presentingViewController() || controller->parent()) {
        Console::print("Application tried to present modally a view controller " + describe(*controller) + " that is already presented or has a parent.");
        return;
    }
    // A host presents one controller at a time; presenting over it must go through the presented
    // one.
    if (host->m_presented) {
        Console::print("Attempt to present " + describe(*controller) + " on " + describe(*host) + " which is already presenting " + describe(*host->m_presented));
        return;
    }
    auto hostView = host->viewIfLoaded();
    auto window = hostView ? hostView->window() : nullptr;
    if (!window) {
        Console::print("Attempt to present " + describe(*controller) + " on " + describe(*host) + " whose view is not in the window hierarchy.");
        return;
    }
    host->m_presented = controller;
    controller->m_presenting = host;
    auto presentedView = controller->view();
    presentedView->setFrame(presentedFrame(controller->m_modalPresentationStyle, *window));
    window->addSubview(presentedView);
    // Only sheets get the drag; it is kept so that finishDismissal can remove it.
    if (controller->isSheet())
        controller->m_sheetDrag = SheetDragGesture::install(controller);

    // Only a covering style taken from an on-screen host makes the host disappear; other styles
    // leave it appeared under the presented view.
    bool covering = controller->covers() && (host->m_appearance == AppearanceState::appeared || host->m_appearance == AppearanceState::appearing);
    if (covering)
        host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    afterTransition(animated, [host, controller, covering, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        if (covering) {
            host->endAppearanceTransition();
            // The window shows the top of the chain; a covered presenter's view waits outside it.
            if (auto view = host->viewIfLoaded())
                view->removeFromSuperview();
        }
        if (completion)
            completion();
    });
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    auto host = outermostAncestor();
    // Called on a presenter, this dismisses what it presents; called on a presented controller,
    // its presenter dismisses it along with everything it presents.
    if (host->m_presented) {
        host->dismissPresented(animated, std::move(completion));
        return;
    }
    if (auto presenter = host->m_presenting.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
        return;
    }
    // With nothing to dismiss, the completion still runs, and it runs at once.
    if (completion)
        completion();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    // While a dismissal is under way, another request returns without calling its completion.
    if (m_presented->m_beingDismissed)
        return;
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain runs from the directly presented controller upwards through each one it presents
    // in turn.
    for (auto link = m_presented; link; link = link->m_presented)
        chain.push_back(link);
    for (auto& link : chain)
        link->m_beingDismissed = true;

    auto lowest = chain.front()->viewIfLoaded();
    auto window = lowest ? lowest->window() : nullptr;
    // The presenter gets appearance callbacks back only if it had been covered, meaning it is in
    // the disappeared state, and the chain's lowest view is in a window.
    bool presenterAppears = m_appearance == AppearanceState::disappeared && window;
    // The chain starts disappearing from the top down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (presenterAppears) {
        auto& siblings = window->subviews();
        // The presenter's view goes in at the lowest presented view's index, which puts it just
        // under the chain.
        size_t index = size_t(std::find(siblings.begin(), siblings.end(), lowest) - siblings.begin());
        window->insertSubview(view(), index);
        beginAppearanceTransition(true, animated);
    }
    auto self = shared_from_this();
    afterTransition(animated, [self, chain = std::move(chain), presenterAppears, completion = std::move(completion)]() mutable {
        self->finishDismissal(self, std::move(chain), presenterAppears, std::move(completion));
    });
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presenter, std::vector<std::shared_ptr<ViewController>> chain, bool presenterAppears, std::function<void()> completion)
{
    // The presenter finishes appearing first, then the chain ends top down, and each view leaves
    // the window.
    if (presenterAppears)
        presenter->endAppearanceTransition();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& link = *it;
        link->endAppearanceTransition();
        if (auto view = link->viewIfLoaded()) {
            view->removeFromSuperview();
            // A sheet swiped away leaves where the finger took it; presented again it starts afresh.
            if (link->m_sheetDrag) {
                view->removeGestureRecognizer(link->m_sheetDrag);
                view->setTransform(AffineTransform::identity());
            }
        }
        link->m_sheetDrag.reset();
        link->m_presented.reset();
        link->m_presenting.reset();
        // Every link is reset, so the controller can be presented again later.
        link->m_beingDismissed = false;
    }
    presenter->m_presented.reset();
    if (completion)
        completion();
}

bool ViewController::swipeDownToDismiss()
{
    auto host = outermostAncestor();
    // A controller modal in presentation, or not presented at all, refuses the swipe, and
    // SheetDragGesture then springs it back.
    if (!host->presentingViewController() || host->m_modalInPresentation)
        return false;
    if (!host->isSheet())
        return false;
    host->dismiss(true);
    return true;
}

}

namespace kit {

std::string ViewController::description() const
{
    char address[32];
    // The controller's address tells instances of the same class apart.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

}
