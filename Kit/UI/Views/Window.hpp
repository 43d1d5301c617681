#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>

namespace kit {

class ViewController;

// The root of a view tree on screen. Its root view controller's view fills it; the views of the
// controllers presented from there sit above it, so the window (and its dump) shows what the user
// sees. Hidden until made key and visible, which is when the root controller appears. Safe-area
// insets come from the screen. The window owns its root view controller.
// Thread-bound to the main thread.
class Window : public View {
public:
    // A window over the whole main screen.
    Window();
    explicit Window(Rect frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    // A visible window swaps roots at once: the old root disappears, the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The controller the user sees on top: the end of the root's presentation chain.
    std::shared_ptr<ViewController> topPresentedViewController() const;

private:
    void installRootView();

    std::shared_ptr<ViewController> m_rootViewController;
};

}
