/*
 * Tests modal presentation from inside a navigation controller: which controller hosts the
 * presentation, refusals written to the console, and the window's subviews during a presentation
 * chain. It also covers dragging sheets away and tapping navigation bar buttons. SetUp gives every
 * test a shown navigation controller whose root is top. Animated work completes only when
 * advanceSeconds moves the clock. Touches are simulated through UserInput, with points converted
 * out of view coordinates.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Input/TouchSequence.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Kit/UI/Views/Window.hpp"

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
    // A child's presentation is hosted by its navigation controller, so both top and navigation
    // report the sheet.
    EXPECT_EQ(sheet->presentingViewController(), navigation);
    EXPECT_EQ(top->presentedViewController(), sheet);
    EXPECT_EQ(navigation->presentedViewController(), sheet);
    EXPECT_EQ(navigation->visibleViewController(), sheet);
    EXPECT_EQ(window->topPresentedViewController(), sheet);
    EXPECT_EQ(completions, 0) << "an animated presentation completes on the clock";
    advanceSeconds(ViewController::transitionDurationSeconds);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sheet->view()->window(), window);
    // The sheet's top edge sits at the screen's safe area top plus 10 points.
    EXPECT_EQ(sheet->view()->frame().minY(), Screen::main().safeAreaInsets().top + 10) << "a sheet leaves a strip above it";

    sheet->dismiss(false, [&] { ++completions; });
    // The count was 1 after the presentation; an unanimated dismissal runs its completion before
    // returning, giving 2.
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
    // top forwards to navigation, which already presents first, so the call is refused with a
    // console line and no completion.
    top->present(second, false, [&] { completed = true; });
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "Attempt to present <ViewController> on <NavigationController> which is already presenting <ViewController>" }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_EQ(navigation->presentedViewController(), first);
}

TEST_F(PresentationTest, PresentingFromOutsideAWindowIsRefused)
{
    auto loose = std::make_shared<ViewController>();
    // The view is loaded but has no window, so a presentation from it is refused.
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
    // settingsRoot's presentation is hosted by settings, its navigation controller, which is
    // itself presented.
    settingsRoot->present(sheet, false);

    EXPECT_EQ(sheet->presentingViewController(), settings) << "the presented navigation controller hosts its child's presentation";
    EXPECT_EQ(window->topPresentedViewController(), sheet);
    auto& shown = window->subviews();
    // The full-screen settings hides navigation's view, so the window keeps settings' view and the
    // sheet's view on top.
    ASSERT_EQ(shown.size(), 2u) << "the covered root leaves the window, the sheet's presenter stays under it";
    EXPECT_EQ(shown[0], settings->view());
    EXPECT_EQ(shown[1], sheet->view());

    // Dismissing from the base presenter takes down settings and the sheet above it; animated, so
    // it lasts until the clock moves.
    top->dismiss(true);
    EXPECT_TRUE(settings->isBeingDismissed());
    // While the dismissal runs navigation still counts as presenting, so this is refused and logs
    // one line.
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
    // Modal in presentation blocks the swipe, so swipeDownToDismiss returns false.
    sheet->setModalInPresentation(true);
    top->present(sheet, false);
    EXPECT_FALSE(sheet->swipeDownToDismiss());
    sheet->setModalInPresentation(false);
    // Once cleared, the swipe starts a dismissal that ends after the clock moves.
    EXPECT_TRUE(sheet->swipeDownToDismiss());
    advanceSeconds(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, DismissingWithNothingPresentedStillCompletes)
{
    bool completed = false;
    // With nothing presented, the completion still runs at once, even when animated.
    top->dismiss(true, [&] { completed = true; });
    EXPECT_TRUE(completed);
}

// A finger drags the sheet from its middle, in even steps stepSeconds apart, and lets go.
TEST_F(PresentationTest, ADragDownDismissesASheetThatMayGoAndOtherwiseSpringsBack)
{
    // For "past half way, slowly" the finger travels 0.6 of the sheet height in 10 steps of 0.1 s,
    // the sheet follows fully, and it is dismissed. "a short flick" covers only 0.2 in 3 steps of
    // 1/60 s and still goes, while the same distance at 0.1 s steps springs back.
    struct Case {
        const char* name;
        ModalPresentationStyle style;
        bool modal;
        double shareOfHeight; // how far the finger goes
        int steps;
        double stepSeconds;
        // For the modal case the sheet trails at 0.2 of the way, so a drag of 0.9 of the height
        // leaves ty at 0.18 of the height.
        double followed; // the share of the finger's way the sheet has moved before the lift
        bool dismissed;
    };
    const Case cases[] = {
        { "past half way, slowly", ModalPresentationStyle::pageSheet, false, 0.6, 10, 0.1, 1, true },
        { "a short slow drag", ModalPresentationStyle::automatic, false, 0.2, 10, 0.1, 1, false },
        { "a short flick", ModalPresentationStyle::formSheet, false, 0.2, 3, 1.0 / 60, 1, true },
        { "upwards", ModalPresentationStyle::pageSheet, false, -0.6, 10, 1.0 / 60, 0, false },
        { "modal in presentation", ModalPresentationStyle::pageSheet, true, 0.9, 3, 1.0 / 60, 0.2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = std::make_shared<ViewController>();
        sheet->setModalPresentationStyle(c.style);
        sheet->setModalInPresentation(c.modal);
        top->present(sheet, false);
        auto view = sheet->view();
        double distance = view->bounds().height() * c.shareOfHeight;
        // The touch starts at the sheet's centre, converted out of the sheet's coordinates.
        auto finger = UserInput::touchToPan(view, view->convert(Point { view->bounds().midX(), view->bounds().midY() }, nullptr));
        ASSERT_TRUE(finger);
        for (int i = 1; i <= c.steps; ++i)
            ASSERT_TRUE(finger->moveTo({ 0, distance * i / c.steps }, c.stepSeconds));
        // An upward drag never moves the sheet, so its expected offset is clamped to 0.
        EXPECT_DOUBLE_EQ(view->transform().ty, std::max(0.0, distance) * c.followed);
        ASSERT_TRUE(finger->lift());
        advanceSeconds(1);
        EXPECT_EQ(navigation->presentedViewController() == nullptr, c.dismissed);
        EXPECT_EQ(view->transform(), AffineTransform::identity()) << "back in place, or gone and reset";
        // A sheet that sprang back is dismissed by hand so the next case can present again.
        if (!c.dismissed)
            sheet->dismiss(false);
    }

    auto cover = std::make_shared<ViewController>();
    cover->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    top->present(cover, false);
    // Over full screen is not a sheet, so the pan finds nothing to drag.
    EXPECT_EQ(UserInput::pan(cover->view(), { { 0, 400 } }), UserInput::Outcome::nothingToTap) << "only a sheet is dragged away";
}

TEST_F(PresentationTest, TheBarsButtonsAnswerTouchesWhereTheyAreDrawn)
{
    int done = 0;
    auto second = std::make_shared<ViewController>();
    second->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>("Done", BarButtonItem::Style::done, [&](BarButtonItem&) { ++done; }));
    navigation->pushViewController(second, false);
    // Layout gives the bar's buttons their frames before any tap.
    window->layoutIfNeeded();
    auto bar = navigation->navigationBar();
    // A point at x along the bar's middle height, converted for tapAt on the window.
    auto at = [&](double x) { return bar->convert(Point { x, bar->bounds().midY() }, nullptr); };
    double width = bar->bounds().width();

    // The centre of the bar holds the title, which takes no taps.
    EXPECT_EQ(UserInput::tapAt(window, at(width / 2)), UserInput::Outcome::nothingToTap) << "the title";
    EXPECT_EQ(UserInput::tapAt(window, at(width - 4)), UserInput::Outcome::delivered) << "the right edge";
    // Taps at both width-4 and width-80 reach Done, so its touch area covers that band.
    EXPECT_EQ(UserInput::tapAt(window, at(width - 80)), UserInput::Outcome::delivered);
    EXPECT_EQ(done, 2);
    second->navigationItem()->rightBarButtonItem()->setEnabled(false);
    // A disabled button lets the tap fall through, and the count stays at 2.
    EXPECT_EQ(UserInput::tapAt(window, at(width - 30)), UserInput::Outcome::nothingToTap);
    EXPECT_EQ(done, 2);

    // The back button sits at the left end; the pop it starts is animated, hence the clock
    // advance.
    EXPECT_EQ(UserInput::tapAt(window, at(30)), UserInput::Outcome::delivered) << "the back button";
    advanceSeconds(1);
    EXPECT_EQ(navigation->topViewController(), top);
    // At the root there is no back button, so the same point takes nothing.
    EXPECT_EQ(UserInput::tapAt(window, at(30)), UserInput::Outcome::nothingToTap) << "no back button at the root";
}
