#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/View.hpp"

using namespace kit;
using namespace kit::testing;

class PresentationTest : public ControllerTest {
protected:
    // A window whose root is a navigation controller around `top`.
    void SetUp() override
    {
        top = std::make_shared<ViewController>();
        navigation = std::make_shared<NavigationController>(top);
        window = show(navigation);
    }

    std::shared_ptr<ViewController> top;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
};

TEST_F(PresentationTest, AChildPresentsThroughItsNavigationController)
{
    auto sheet = std::make_shared<ViewController>();
    int completions = 0;
    top->present(sheet, true, [&] { ++completions; });
    EXPECT_EQ(sheet->presentingViewController(), navigation);
    EXPECT_EQ(top->presentedViewController(), sheet);
    EXPECT_EQ(navigation->presentedViewController(), sheet);
    EXPECT_EQ(navigation->visibleViewController(), sheet);
    EXPECT_EQ(window->topPresentedViewController(), sheet);
    EXPECT_EQ(completions, 0) << "an animated presentation completes on the clock";
    advanceSeconds(ViewController::transitionDurationSeconds);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sheet->view()->window(), window);
    EXPECT_EQ(sheet->view()->frame().minY(), Screen::main().safeAreaInsets().top + 10) << "a sheet leaves a strip above it";

    sheet->dismiss(false, [&] { ++completions; });
    EXPECT_EQ(completions, 2) << "a dismissal without animation completes at once";
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->view()->window(), nullptr);
    EXPECT_EQ(navigation->visibleViewController(), top);
}

TEST_F(PresentationTest, PresentingWhileAlreadyPresentingIsRefused)
{
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    navigation->present(first, false);
    bool completed = false;
    top->present(second, false, [&] { completed = true; });
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "Attempt to present <ViewController> on <NavigationController> which is already presenting <ViewController>" }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_EQ(navigation->presentedViewController(), first);
}

TEST_F(PresentationTest, PresentingFromOutsideAWindowIsRefused)
{
    auto loose = std::make_shared<ViewController>();
    loose->loadViewIfNeeded();
    loose->present(std::make_shared<ViewController>(), false);
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "Attempt to present <ViewController> on <ViewController> whose view is not in the window hierarchy." }));
    EXPECT_EQ(loose->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, TheWindowShowsTheTopOfAChainAndDismissingTheBaseTakesItAllDown)
{
    auto settingsRoot = std::make_shared<ViewController>();
    auto settings = std::make_shared<NavigationController>(settingsRoot);
    settings->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    auto sheet = std::make_shared<ViewController>();
    top->present(settings, false);
    settingsRoot->present(sheet, false);

    EXPECT_EQ(sheet->presentingViewController(), settings) << "the presented navigation controller hosts its child's presentation";
    EXPECT_EQ(window->topPresentedViewController(), sheet);
    auto& shown = window->subviews();
    ASSERT_EQ(shown.size(), 2u) << "the covered root leaves the window, the sheet's presenter stays under it";
    EXPECT_EQ(shown[0], settings->view());
    EXPECT_EQ(shown[1], sheet->view());

    top->dismiss(true);
    EXPECT_TRUE(settings->isBeingDismissed());
    top->present(std::make_shared<ViewController>(), false);
    EXPECT_EQ(consoleLines().size(), 1u) << "still presenting until the dismissal ends";
    advanceSeconds(ViewController::transitionDurationSeconds);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], navigation->view());
    EXPECT_EQ(navigation->appearanceState(), ViewController::AppearanceState::appeared);
    EXPECT_EQ(top->appearanceState(), ViewController::AppearanceState::appeared);
    EXPECT_EQ(sheet->appearanceState(), ViewController::AppearanceState::disappeared);
}

TEST_F(PresentationTest, OnlySheetsThatAreNotModalInPresentationSwipeAway)
{
    auto sheet = std::make_shared<ViewController>();
    sheet->setModalInPresentation(true);
    top->present(sheet, false);
    EXPECT_FALSE(sheet->swipeDownToDismiss());
    sheet->setModalInPresentation(false);
    EXPECT_TRUE(sheet->swipeDownToDismiss());
    advanceSeconds(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, DismissingWithNothingPresentedStillCompletes)
{
    bool completed = false;
    top->dismiss(true, [&] { completed = true; });
    EXPECT_TRUE(completed);
}
