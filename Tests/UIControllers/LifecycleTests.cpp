/*
 * Tests the order of lifecycle callbacks across a window root change, navigation push and pop,
 * each modal presentation style and a tab switch. LoggingControllers write "<name>.<event>" to the
 * fixture's log, and the log is compared after each step. The table-driven test builds a fresh
 * Stage per case and runs its optional before step. It then advances the clock and clears the log,
 * so only the action's events are checked. Animated transitions finish only when advanceSeconds
 * moves the test clock.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controllers/TabBarController.hpp"

using namespace kit;
using namespace kit::testing;
using Events = std::vector<std::string>;

namespace {

// A on screen as the root of a navigation controller in a key window; each case acts on it.
struct Stage {
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<LoggingController> a;
    std::shared_ptr<LoggingController> b;
};

struct LifecycleCase {
    const char* name;
    // Set-up run after showing; its events are discarded before the action.
    std::function<void(Stage&)> before; // not logged
    std::function<void(Stage&)> action;
    Events expected;
};

// Sets the style and hands back the same controller, so it can be passed straight to present().
std::shared_ptr<ViewController> sheet(const std::shared_ptr<ViewController>& controller, ModalPresentationStyle style)
{
    controller->setModalPresentationStyle(style);
    return controller;
}

}

class LifecycleTest : public ControllerTest { };

TEST_F(LifecycleTest, ShownAsTheWindowRootLoadsOnceAndAppears)
{
    auto a = logging("A");
    auto window = std::make_shared<Window>();
    window->setRootViewController(a);
    // setRootViewController on a hidden window loads the view only.
    EXPECT_EQ(takeLog(), (Events { "A.load" })) << "a hidden window loads the view but shows nothing yet";
    window->makeKeyAndVisible();
    // A second call logs nothing more.
    window->makeKeyAndVisible();
    EXPECT_EQ(takeLog(), (Events { "A.willAppear", "A.didAppear" }));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(a->view()->frame(), window->bounds());
    EXPECT_EQ(a->view()->window(), window);

    auto replacement = logging("R");
    window->setRootViewController(replacement);
    // On a visible window the old root fully disappears before the new root loads and appears.
    EXPECT_EQ(takeLog(), (Events { "A.willDisappear", "A.didDisappear", "R.load", "R.willAppear", "R.didAppear" }));
    EXPECT_EQ(a->view()->window(), nullptr);
}

TEST_F(LifecycleTest, TransitionsCallBackInThePlatformsOrder)
{
    // Push sends A.didDisappear before B.didAppear. A full-screen cover sends A.didDisappear only
    // after B.didAppear, and dismissal mirrors that. Page sheet, automatic and over full screen
    // send A nothing. Dismissing through the presenter a ends b. A push under a full-screen cover
    // only loads B.
    const LifecycleCase cases[] = {
        { "push", {}, [](Stage& s) { s.navigation->pushViewController(s.b, true); },
            { "B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" } },
        { "pop", [](Stage& s) { s.navigation->pushViewController(s.b, false); },
            [](Stage& s) { s.navigation->popViewController(true); },
            { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" } },
        { "full-screen presentation covers", {},
            [](Stage& s) { s.a->present(sheet(s.b, ModalPresentationStyle::fullScreen), true); },
            { "B.load", "A.willDisappear", "B.willAppear", "B.didAppear", "A.didDisappear" } },
        { "full-screen dismissal uncovers",
            [](Stage& s) { s.a->present(sheet(s.b, ModalPresentationStyle::fullScreen), false); },
            [](Stage& s) { s.b->dismiss(true); },
            { "B.willDisappear", "A.willAppear", "A.didAppear", "B.didDisappear" } },
        { "page sheet leaves the presenter on screen", {},
            [](Stage& s) { s.a->present(sheet(s.b, ModalPresentationStyle::pageSheet), true); },
            { "B.load", "B.willAppear", "B.didAppear" } },
        { "automatic is a sheet", {},
            [](Stage& s) { s.a->present(s.b, false); },
            { "B.load", "B.willAppear", "B.didAppear" } },
        { "over full screen leaves the presenter on screen", {},
            [](Stage& s) { s.a->present(sheet(s.b, ModalPresentationStyle::overFullScreen), false); },
            { "B.load", "B.willAppear", "B.didAppear" } },
        { "page sheet dismissed", [](Stage& s) { s.a->present(sheet(s.b, ModalPresentationStyle::formSheet), false); },
            [](Stage& s) { s.a->dismiss(false); },
            { "B.willDisappear", "B.didDisappear" } },
        { "push while covered says nothing to the hidden stack",
            [](Stage& s) { s.a->present(sheet(std::make_shared<ViewController>(), ModalPresentationStyle::fullScreen), false); },
            [](Stage& s) { s.navigation->pushViewController(s.b, false); },
            { "B.load" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.a = logging("A");
        s.b = logging("B");
        s.navigation = std::make_shared<NavigationController>(s.a);
        s.window = show(s.navigation);
        if (c.before)
            c.before(s);
        // Moving the clock lets an animated before step finish, so its late events are cleared
        // with the log.
        advanceSeconds(1);
        takeLog();
        c.action(s);
        // Animated actions send their did-events only once the clock moves.
        advanceSeconds(1);
        EXPECT_EQ(takeLog(), c.expected);
    }
}

TEST_F(LifecycleTest, AnimatedTransitionsFinishOnTheClock)
{
    auto a = logging("A");
    auto b = logging("B");
    auto navigation = std::make_shared<NavigationController>(a);
    auto window = show(navigation);
    takeLog();

    navigation->pushViewController(b, true);
    // The will-events and B's load arrive at once; parent, navigationController and
    // topViewController are already updated.
    EXPECT_EQ(takeLog(), (Events { "B.load", "A.willDisappear", "B.willAppear" }));
    EXPECT_EQ(b->parent(), navigation);
    EXPECT_EQ(b->navigationController(), navigation);
    EXPECT_EQ(navigation->topViewController(), b);
    // Half the duration passes with no events; a further full duration (1.5 in all) finishes the
    // push.
    advanceSeconds(ViewController::transitionDurationSeconds / 2);
    EXPECT_TRUE(takeLog().empty());
    advanceSeconds(ViewController::transitionDurationSeconds);
    EXPECT_EQ(takeLog(), (Events { "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(a->view()->superview(), nullptr) << "the covered view leaves the navigation view";
    EXPECT_EQ(b->view()->superview(), navigation->view());
    // The bar holds one item per stacked controller, here 2 for A and B.
    ASSERT_EQ(navigation->navigationBar()->items().size(), 2u);
}

TEST_F(LifecycleTest, PopToRootAndSetViewControllersReleaseTheChildren)
{
    auto a = logging("A");
    auto navigation = std::make_shared<NavigationController>(a);
    auto window = show(navigation);
    std::weak_ptr<ViewController> b, c;
    {
        // Inside this scope only the navigation controller keeps B and C once the locals go.
        auto strongB = logging("B"), strongC = logging("C");
        b = strongB;
        c = strongC;
        navigation->setViewControllers({ a, strongB, strongC }, false);
    }
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(navigation->children().size(), 3u);
    takeLog();
    auto popped = navigation->popToRootViewController(false);
    EXPECT_EQ(popped.size(), 2u);
    // Only the top C and the root A get callbacks; B in the middle gets none.
    EXPECT_EQ(takeLog(), (Events { "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear" }));
    EXPECT_EQ(navigation->children().size(), 1u);
    // Popped controllers are detached from the navigation controller.
    EXPECT_EQ(popped[0]->parent(), nullptr);
    // The returned list held the last strong references, so clearing it frees B and C.
    popped.clear();
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(c.expired());
    // Popping at the root returns nullptr and keeps the root.
    EXPECT_EQ(navigation->popViewController(false), nullptr) << "the root stays";
}

TEST_F(LifecycleTest, TabBarForwardsAppearanceToTheSelectedTab)
{
    auto a = logging("A");
    auto b = logging("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({ a, b });
    auto window = show(tabs);
    // Only the selected tab, index 0, loads and appears; B stays unloaded until chosen.
    EXPECT_EQ(takeLog(), (Events { "A.load", "A.willAppear", "A.didAppear" }));
    tabs->setSelectedIndex(1);
    // Switching tabs follows the push order: B loads after A.willDisappear, and A.didDisappear
    // comes before B.didAppear.
    EXPECT_EQ(takeLog(), (Events { "A.willDisappear", "B.load", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(b->tabBarController(), tabs);
    tabs->setSelectedIndex(7);
    // Index 7 is out of range for two tabs, so the selection stays at 1.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}
