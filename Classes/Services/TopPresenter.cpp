/*
 * Finds the controller to present an alert on by walking from the first key window's root through
 * presented controllers and into navigation stacks.
 */
#include "Classes/Services/TopPresenter.hpp"

#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/Window.hpp"

namespace {

std::shared_ptr<kit::Window> firstKeyWindow()
{
    // Windows are checked in the application's order, so when several are key the first one wins.
    for (auto& window : kit::Application::shared().windows()) {
        if (window->isKeyWindow())
            return window;
    }
    return nullptr;
}

std::shared_ptr<kit::ViewController> endOfPresentationChain(std::shared_ptr<kit::ViewController> controller)
{
    while (auto presented = controller->presentedViewController())
        controller = presented;
    return controller;
}

}

std::shared_ptr<kit::ViewController> topPresenter()
{
    auto window = firstKeyWindow();
    if (!window || !window->rootViewController())
        return nullptr;
    auto controller = endOfPresentationChain(window->rootViewController());
    // When the chain ends on a navigation controller, its top controller is the one shown. An
    // empty stack yields nothing rather than the bare navigation controller.
    if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(controller)) {
        auto& stack = navigation->viewControllers();
        if (stack.empty())
            return nullptr;
        controller = stack.back();
    }
    // A controller pushed onto a stack defers to the stack's top, where the user is looking.
    if (auto navigation = controller->navigationController()) {
        auto& stack = navigation->viewControllers();
        if (!stack.empty())
            return stack.back();
    }
    return controller;
}
