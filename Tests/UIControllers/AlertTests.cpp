#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"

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
    for (auto tap : { Tap { "Settings", AlertAction::Style::defaultStyle }, Tap { "Cancel", AlertAction::Style::cancel } }) {
        SCOPED_TRACE(tap.title);
        alert = std::make_shared<AlertController>("Camera", "Allow access in Settings", AlertController::Style::alert);
        std::vector<std::string> handled;
        bool presentedWhenHandled = true;
        for (auto [title, style] : { Tap { "Settings", AlertAction::Style::defaultStyle }, Tap { "Cancel", AlertAction::Style::cancel } }) {
            alert->addAction(AlertAction(title, style, [&, this](const AlertAction& action) {
                handled.push_back(action.title());
                presentedWhenHandled = root->presentedViewController() != nullptr;
            }));
        }
        root->present(alert, true);
        advanceSeconds(1);
        EXPECT_EQ(root->appearanceState(), ViewController::AppearanceState::appeared) << "an alert does not cover";

        EXPECT_TRUE(alert->tapAction(tap.title));
        EXPECT_TRUE(handled.empty()) << "the handler waits for the dismissal";
        EXPECT_FALSE(alert->tapAction(tap.title)) << "a second tap during the dismissal does nothing";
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
