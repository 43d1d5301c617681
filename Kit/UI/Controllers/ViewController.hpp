#pragma once

#include "Kit/UI/Application/InterfaceOrientationMask.hpp"
#include "Kit/UI/Controllers/ModalPresentationStyle.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class GestureRecognizer;
class NavigationController;
class NavigationItem;
class StoryboardSegue;
class TabBarController;
class View;
class Window;

// Manages one view and its place on screen: loads the view on first use, tells subclasses when it
// appears and disappears, holds child controllers and presents others modally. The platform's
// order of callbacks is kept:
// - a presentation: presenter will disappear (full screen only), presented will appear, presented
//   did appear, presenter did disappear; a dismissal mirrors it (presented will disappear, presenter
//   will appear, presenter did appear, presented did disappear);
// - a push or pop: outgoing will disappear, incoming will appear, outgoing did disappear, incoming
//   did appear.
// Animated transitions call the "will" callbacks at once and the "did" callbacks and completion
// after transitionDurationSeconds on the main run loop's clock; otherwise everything runs at once.
// A controller owns its view and its children; parent and presenter are held weakly, the presented
// controller strongly (by its presenter).
// Thread-bound to the main thread.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    enum class AppearanceState { disappeared, appearing, appeared, disappearing };
    static constexpr double transitionDurationSeconds = 0.35;

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class name a dump, console line or storyboard uses.
    virtual std::string className() const { return "ViewController"; }

    // The view, loaded on first use: loadView() then viewDidLoad(), once.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded();
    // For loadView(): the view this controller manages.
    void setView(std::shared_ptr<View> view);
    // A view made ahead of time (a storyboard scene's root view, outlets already connected) that
    // loadView() takes instead of a plain view, so that viewDidLoad() still runs on first use.
    void setPreparedView(std::shared_ptr<View> view) { m_preparedView = std::move(view); }

    // Lifecycle, for subclasses to override.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }

    // Appearance. Containers and presentations drive these; each call forwards to the children that
    // are on screen (childrenForAppearance()). Repeated calls in the same direction are ignored.
    AppearanceState appearanceState() const { return m_appearance; }
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Title and navigation.
    const std::string& title() const { return m_title; }
    // Also the navigation item's title, as on the platform.
    void setTitle(std::string title);
    const std::shared_ptr<NavigationItem>& navigationItem() const { return m_navigationItem; }
    // The nearest ancestor that is a navigation (tab bar) controller.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Children. addChild calls willMove(parent); the caller adds the view and calls didMove(parent).
    // removeFromParent calls didMove(nullptr); the caller calls willMove(nullptr) first.
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    const std::vector<std::shared_ptr<ViewController>>& children() const { return m_children; }
    std::shared_ptr<ViewController> parent() const { return m_parent.lock(); }
    virtual void willMove(const std::shared_ptr<ViewController>&) { }
    virtual void didMove(const std::shared_ptr<ViewController>&) { }

    // Presentation. A child presents through its outermost ancestor, as on the platform, and a
    // controller that already presents refuses with a console line; so does one whose view is not
    // in a window. dismiss() on a presenter dismisses what it presents (and everything above it);
    // on a presented controller (or a child of one) it dismisses that controller. A completion of a
    // dismissal with nothing to dismiss runs at once.
    void present(const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion = {});
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }
    // Keeps a sheet from being swiped away; dismiss() still works.
    bool isModalInPresentation() const { return m_modalInPresentation; }
    void setModalInPresentation(bool modal) { m_modalInPresentation = modal; }
    // The user swipes a sheet down: dismisses it unless it is modal in presentation or does not
    // cover as a sheet. False when refused. A presented sheet's view carries the drag that does
    // this (SheetDragGesture), from its presentation until its dismissal ends.
    bool swipeDownToDismiss();

    virtual InterfaceOrientationMask supportedInterfaceOrientations() const { return InterfaceOrientationMask::portrait; }
    // Called on the source before a segue performs; `sender` is what started it, if anything.
    virtual void prepare(StoryboardSegue&, const std::shared_ptr<void>& /*sender*/) { }
    // "<ClassName: 0x…>", as the platform describes an object.
    std::string description() const;

    // Whether the status bar gives way to this screen; the renderer leaves it out when it does.
    virtual bool prefersStatusBarHidden() const { return false; }

protected:
    // The children that get this controller's appearance callbacks: by default those whose views
    // are inside this controller's view. Containers name their visible child.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Where the outermost ancestor's presentations hang.
    std::shared_ptr<ViewController> outermostAncestor();
    // Runs `finish` after a transition: later on the run loop when animated, else now.
    static void afterTransition(bool animated, std::function<void()> finish);

private:
    bool covers() const { return m_modalPresentationStyle == ModalPresentationStyle::fullScreen; }
    bool isSheet() const { return m_modalPresentationStyle != ModalPresentationStyle::fullScreen && m_modalPresentationStyle != ModalPresentationStyle::overFullScreen; }
    void finishDismissal(const std::shared_ptr<ViewController>& presenter, std::vector<std::shared_ptr<ViewController>> chain, bool presenterAppears, std::function<void()> completion);
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> m_view;
    std::shared_ptr<View> m_preparedView;
    AppearanceState m_appearance { AppearanceState::disappeared };
    bool m_transitionAnimated { false };
    std::string m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::weak_ptr<ViewController> m_parent;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    bool m_beingDismissed { false };
    ModalPresentationStyle m_modalPresentationStyle { ModalPresentationStyle::automatic };
    bool m_modalInPresentation { false };
    std::shared_ptr<GestureRecognizer> m_sheetDrag;
};

}
