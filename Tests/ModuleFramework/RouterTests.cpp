/*
 * Exercises BaseRouter through a router that also mixes in AlertRoutable. Each router is built
 * over a fresh container and a RouterContext that names its source screen. The fixture puts a root
 * controller in a key, visible window, so presentations, navigation pushes and tab bars can be
 * stacked on it. advanceSeconds drives the run loop so that animated presentations and dismissals
 * finish. The tests cover how close chooses between dismissing and popping and when its completion
 * runs, how topViewController walks presented controllers and navigation stacks, and how showAlert
 * builds an AlertController from a title, a message and ordered actions.
 */
#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/Presentation/Routing/AlertRoutable.hpp"
#include "Classes/Presentation/Routing/BaseRouter.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controllers/TabBarController.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::testing;

namespace {

// Adds alert showing to the plain router and has no code of its own.
class AlertingRouter : public BaseRouter, public AlertRoutable {
public:
    using BaseRouter::BaseRouter;
};

class RouterTest : public KitTest {
protected:
    RouterTest()
    {
        // root is the window's root at the start of every test; tests that need navigation replace
        // it.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<AlertingRouter> routerFor(const std::shared_ptr<ViewController>& source)
    {
        // Each router gets its own empty container; between calls, only the source screen in its
        // context differs.
        return std::make_shared<AlertingRouter>(DependencyContainer::create(std::make_shared<AssemblyFactory>()), RouterContext { source });
    }

    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

}

TEST_F(RouterTest, ClosingAPresentedScreenDismissesItAndCompletesWhenTheDismissalEnds)
{
    auto screen = std::make_shared<ViewController>();
    root->present(screen, false);
    int completions = 0;
    // When a presented screen is closed with animation, the completion waits for the dismissal to
    // end: zero calls before time advances, one after.
    routerFor(screen)->close(true, [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    advanceSeconds(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(RouterTest, ClosingAScreenThatPresentsDismissesWhatItPresents)
{
    auto sheet = std::make_shared<ViewController>();
    root->present(sheet, false);
    int completions = 0;
    // root is not presented itself but presents sheet, so closing root dismisses sheet; without
    // animation the completion runs at once, before any time passes.
    routerFor(root)->close(false, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(RouterTest, ClosingAPushedScreenPopsItWithoutItsCompletion)
{
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(first);
    window->setRootViewController(navigation);
    navigation->pushViewController(second, false);
    int completions = 0;
    // A screen pushed on a navigation stack is popped, and the completion passed to close is not
    // called, even after a second has passed.
    routerFor(second)->close(false, [&] { ++completions; });
    advanceSeconds(1);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>> { first }));
    EXPECT_EQ(completions, 0);
}

TEST_F(RouterTest, TheTopScreenIsFoundThroughPresentationsAndNavigation)
{
    auto router = routerFor(root);
    // With nothing presented and no navigation, the top is the source itself.
    EXPECT_EQ(router->topViewController(), root);

    std::vector<std::shared_ptr<ViewController>> children { std::make_shared<ViewController>(), std::make_shared<ViewController>(), std::make_shared<ViewController>() };
    auto navigation = std::make_shared<NavigationController>();
    navigation->setViewControllers(children, false);
    root->present(navigation, false);
    // The walk follows root's presented navigation controller down to the last of its children.
    EXPECT_EQ(router->topViewController(), children[2]);
    // From inside the navigation stack too.
    EXPECT_EQ(routerFor(children[0])->topViewController(), children[2]);

    // A tab bar controller on top is the top itself; a screen inside one of its tabs' navigation
    // gives that navigation's last child.
    auto tabs = std::make_shared<TabBarController>();
    auto tabNavigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    auto pushed = std::make_shared<ViewController>();
    tabNavigation->pushViewController(pushed, false);
    tabs->setViewControllers({ tabNavigation, std::make_shared<ViewController>() });
    children[2]->present(tabs, false);
    // A presented tab bar controller is returned itself, not its selected tab.
    EXPECT_EQ(router->topViewController(), tabs);
    // Starting from a screen inside a tab's navigation stack, the top is that stack's last child,
    // here pushed.
    EXPECT_EQ(routerFor(tabNavigation->viewControllers().front())->topViewController(), pushed);

    // This screen is in no window and presents nothing, so the router finds no top and close has
    // nothing to act on.
    auto gone = routerFor(std::make_shared<ViewController>());
    EXPECT_EQ(gone->topViewController(), nullptr);
    gone->close(false); // does nothing
}

TEST_F(RouterTest, AnAlertShowsItsButtonsInOrderAndAButtonWithoutActionOnlyDismisses)
{
    auto router = routerFor(root);
    int removed = 0;
    // A Cancel action with an empty handler and a destructive Delete action that counts its calls;
    // they are shown in the order given.
    router->showAlert("Delete?", "It cannot be undone",
        std::vector<::AlertAction> { { "Cancel", kit::AlertAction::Style::cancel, {} }, { "Delete", kit::AlertAction::Style::destructive, [&] { ++removed; } } });
    advanceSeconds(1); // presented with animation
    auto alert = std::dynamic_pointer_cast<AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Delete?");
    EXPECT_EQ(alert->message(), "It cannot be undone");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title(), "Cancel");
    EXPECT_EQ(alert->actions()[1].title(), "Delete");
    EXPECT_EQ(alert->actions()[1].style(), kit::AlertAction::Style::destructive);

    // Tapping by title: Cancel has no handler, so it only dismisses and removed stays 0.
    EXPECT_TRUE(alert->tapAction("Cancel"));
    advanceSeconds(1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The title and the message may both be absent.
    router->showAlert(std::nullopt, std::nullopt, std::vector<::AlertAction> { { "Delete", kit::AlertAction::Style::destructive, [&] { ++removed; } } });
    advanceSeconds(1);
    alert = std::dynamic_pointer_cast<AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    // Tapping by index runs Delete's handler, seen as removed reaching 1 after a second.
    EXPECT_TRUE(alert->tapAction(0));
    advanceSeconds(1);
    EXPECT_EQ(removed, 1);

    // With no actions given, the alert is presented with none; it is read straight away without
    // advancing time.
    router->showAlert("No buttons", std::nullopt);
    alert = std::dynamic_pointer_cast<AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->actions().empty());
}
