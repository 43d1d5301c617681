/*
 * Tests AlertController presented over a root view controller shown in a window. SetUp builds a
 * fresh alert titled Camera; each test adds actions, presents it and taps them by title or index
 * through tapAction, or by position through UserInput. A tap starts the dismissal, and the
 * action's handler runs only once the dismissal has finished. Taps while the alert is off screen,
 * for an unknown action or during a dismissal are refused.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/Window.hpp"

using namespace kit;
using namespace kit::testing;

class AlertTest : public ControllerTest {
protected:
    void SetUp() override
    {
        root = std::make_shared<ViewController>();
        window = show(root);
        alert = std::make_shared<AlertController>("Camera", "Allow access in Settings", AlertController::Style::alert);
    }

    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::shared_ptr<AlertController> alert;
};

TEST_F(AlertTest, ATappedActionDismissesTheAlertAndThenRunsItsHandler)
{
    struct Tap {
        const char* title;
        AlertAction::Style style;
    };
    // Each pass builds a new alert with both actions and taps one of them, so each title is tested
    // against the same pair of actions.
    for (auto tap : { Tap { "Settings", AlertAction::Style::defaultStyle }, Tap { "Cancel", AlertAction::Style::cancel } }) {
        SCOPED_TRACE(tap.title);
        alert = std::make_shared<AlertController>("Camera", "Allow access in Settings", AlertController::Style::alert);
        std::vector<std::string> handled;
        // Starts true so that it turns false only if a handler ran with nothing left presented.
        bool presentedWhenHandled = true;
        for (auto [title, style] : { Tap { "Settings", AlertAction::Style::defaultStyle }, Tap { "Cancel", AlertAction::Style::cancel } }) {
            alert->addAction(AlertAction(title, style, [&, this](const AlertAction& action) {
                handled.push_back(action.title());
                presentedWhenHandled = root->presentedViewController() != nullptr;
            }));
        }
        root->present(alert, true);
        // One second is enough for the presentation transition to end.
        advanceSeconds(1);
        EXPECT_EQ(root->appearanceState(), ViewController::AppearanceState::appeared) << "an alert does not cover";

        EXPECT_TRUE(alert->tapAction(tap.title));
        EXPECT_TRUE(handled.empty()) << "the handler waits for the dismissal";
        EXPECT_FALSE(alert->tapAction(tap.title)) << "a second tap during the dismissal does nothing";
        // Waiting the transition duration lets the dismissal finish, and only then does the
        // handler run.
        advanceSeconds(ViewController::transitionDurationSeconds);
        EXPECT_EQ(handled, (std::vector<std::string> { tap.title }));
        EXPECT_FALSE(presentedWhenHandled);
        EXPECT_EQ(alert->view()->window(), nullptr);
    }
}

TEST_F(AlertTest, TapsThatCannotHappenAreRefused)
{
    alert->addAction(AlertAction("OK", AlertAction::Style::defaultStyle));
    EXPECT_FALSE(alert->tapAction("OK"));
    root->present(alert, false);
    EXPECT_FALSE(alert->tapAction("Nope"));
    // Index 3 is out of range, since only index 0 exists.
    EXPECT_FALSE(alert->tapAction(3));
    EXPECT_EQ(consoleLines(), (std::vector<std::string> {
        "AlertController is not on screen: \"OK\" not tapped",
        "AlertController has no action \"Nope\"",
        "AlertController has no action 3",
    }));
    EXPECT_TRUE(alert->tapAction(0)) << "an action without a handler still dismisses";
    EXPECT_EQ(root->presentedViewController(), alert) << "until the dismissal ends";
    advanceSeconds(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AlertTest, ASecondCancelActionIsAProgrammingError)
{
    alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel));
    EXPECT_DEATH(alert->addAction(AlertAction("Close", AlertAction::Style::cancel)), "only have one action with the cancel style");
}

// Two buttons sit side by side along the bottom of the box, the cancel one on the left; a touch
// anywhere else on the alert stays on it, and nothing beneath hears it.
TEST_F(AlertTest, TouchesReachTheButtonDrawnUnderThem)
{
    struct Case {
        const char* name;
        double shareOfWidth; // across the box, along its bottom row, or above it (negative)
        bool onButtonRow;
        const char* handled;
    };
    const Case cases[] = {
        { "left half", 0.25, true, "Cancel" },
        { "right half", 0.75, true, "Settings" },
        { "the message", 0.5, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alert = std::make_shared<AlertController>("Camera", "Allow access in Settings", AlertController::Style::alert);
        std::vector<std::string> handled;
        for (auto [title, style] : { std::pair("Settings", AlertAction::Style::defaultStyle), std::pair("Cancel", AlertAction::Style::cancel) })
            alert->addAction(AlertAction(title, style, [&](const AlertAction& action) { handled.push_back(action.title()); }));
        root->present(alert, false);
        window->layoutIfNeeded();
        auto alertView = std::dynamic_pointer_cast<AlertView>(alert->view());
        ASSERT_TRUE(alertView);
        Rect box = alertView->layout().boxes().at(0);
        // x is the given share of the way across the box; y is 22 above the box's bottom for the
        // button row, or 30 below its top for the message.
        Point point { box.minX() + box.width() * c.shareOfWidth, c.onButtonRow ? box.maxY() - 22 : box.minY() + 30 };
        // The point, in the alert view's coordinates, is converted with a null target before
        // tapAt; a tap on the message is still reported as delivered.
        EXPECT_EQ(UserInput::tapAt(window, alertView->convert(point, nullptr)), UserInput::Outcome::delivered);
        advanceSeconds(1);
        EXPECT_EQ(handled, c.handled ? std::vector<std::string> { c.handled } : std::vector<std::string> {});
        EXPECT_EQ(root->presentedViewController() != nullptr, c.handled == nullptr);
        // A tap on the message leaves the alert up, so it is dismissed without animation before
        // the next case presents a new alert.
        if (!c.handled)
            root->dismiss(false);
    }
}
