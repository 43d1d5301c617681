/*
 * Ties a window to the application and its root view controller. A window starts hidden;
 * installRootView puts the root controller's view at index 0, sized to the window's bounds, when
 * the controller is set or the window is first shown. Appearance transitions run only while the
 * window is visible, so for a hidden window the root first appears in makeKeyAndVisible.
 */
#include "Kit/UI/Views/Window.hpp"

#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"

namespace kit {

// A view's window is the root of its tree, when that root is a window.
std::shared_ptr<Window> View::window() const
{
    const View* top = this;
    while (auto parent = top->superview())
        top = parent.get();
    auto window = dynamic_cast<const Window*>(top);
    if (!window)
        return nullptr;
    // shared_from_this on a const view gives a pointer to const View, so it is cast down to Window
    // and the const is dropped.
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(window->shared_from_this()));
}

Window::Window()
    : Window(Screen::main().bounds())
{
}

Window::Window(Rect frame)
    : View(frame)
{
    setHidden(true);
    setSafeAreaInsets(Screen::main().safeAreaInsets());
}

Window::~Window() = default;

void Window::installRootView()
{
    if (!m_rootViewController)
        return;
    auto rootView = m_rootViewController->view();
    rootView->setFrame(bounds());
    // Index 0 keeps presented controllers' views above the root view; the check avoids inserting
    // it twice.
    if (rootView->superview().get() != this)
        insertSubview(rootView, 0);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again does nothing, so it sends no appearance calls.
    if (controller == m_rootViewController)
        return;
    auto old = std::move(m_rootViewController);
    m_rootViewController = std::move(controller);
    bool visible = !isHidden();
    if (old) {
        if (visible)
            old->beginAppearanceTransition(false, false);
        // The old view is removed only if it was loaded and is still this window's subview.
        if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview().get() == this)
            oldView->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    if (!m_rootViewController)
        return;
    installRootView();
    if (visible) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible()
{
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::shared().windowBecameKey(self);
    // The window becomes key on every call, but the root controller appears only on the call that
    // first shows the window.
    if (!isHidden())
        return;
    setHidden(false);
    installRootView();
    if (m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow().get() == this;
}

std::shared_ptr<ViewController> Window::topPresentedViewController() const
{
    // Returns null when there is no root controller.
    auto top = m_rootViewController;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

}
