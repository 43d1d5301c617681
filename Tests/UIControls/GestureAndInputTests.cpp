/*
 * Exercises gesture recognizers and simulated user input. Pans and pinches run through their
 * recognizer states with translation, scale and velocity, and haptic impacts are logged from two
 * threads at once. UserInput taps are checked against each reason a user could not reach a view.
 * GestureTests provides a shown 400×800 window holding a 200×200 container at (100, 100), and
 * UserInputTests adds to it a system button that counts its touch-up-inside actions.
 */
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <numbers>
#include <thread>

namespace kit {
namespace {

using State = GestureRecognizer::State;

class GestureTests : public testing::KitTest {
protected:
    GestureTests()
    {
        window->setHidden(false); // windows start hidden until shown
        window->addSubview(container);
    }
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
    std::shared_ptr<View> container = std::make_shared<View>(Rect::make(100, 100, 200, 200));
};

TEST_F(GestureTests, PanTranslationFollowsATurnedSuperviewAndResets)
{
    // The container is turned a quarter to the right, so a finger moving right on screen moves
    // up the container's own y axis.
    container->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    auto dragged = std::make_shared<View>(Rect::make(50, 50, 40, 40));
    container->addSubview(dragged);
    auto pan = std::make_shared<PanGestureRecognizer>();
    dragged->addGestureRecognizer(pan);
    EXPECT_EQ(pan->view(), dragged);

    std::vector<std::pair<State, Point>> seen;
    pan->addAction([&](GestureRecognizer& g) {
        auto& recognizer = static_cast<PanGestureRecognizer&>(g);
        Point t = recognizer.translation(container.get());
        // Rounding to nine places absorbs the tiny error that a quarter-turn rotation leaves in
        // the converted translation.
        seen.push_back({ g.state(), { std::round(t.x * 1e9) / 1e9, std::round(t.y * 1e9) / 1e9 } });
        // The handler moves the view and starts the next reading from zero.
        recognizer.setTranslation({}, container.get());
    });
    EXPECT_EQ(UserInput::pan(dragged, { { 10, 0 }, { 30, 0 }, { 30, 5 } }), UserInput::Outcome::delivered);
    // With the quarter turn, screen right becomes the container's -y and screen down its +x. So 10
    // right gives (0, -10), the next 20 right gives (0, -20) after the reset, and 5 down gives (5,
    // 0). Ended sees nothing, since the last reset left no movement.
    std::vector<std::pair<State, Point>> expected {
        { State::began, { 0, -10 } }, { State::changed, { 0, -20 } }, { State::changed, { 5, 0 } }, { State::ended, { 0, 0 } }
    };
    EXPECT_EQ(seen, expected);
    // After ending, the recognizer is back in possible, ready for another gesture.
    EXPECT_EQ(pan->state(), State::possible);

    // Without resets, the translation in the window is the finger's total movement.
    Point last;
    auto other = std::make_shared<PanGestureRecognizer>();
    container->addGestureRecognizer(other);
    other->addAction([&](GestureRecognizer& g) { last = static_cast<PanGestureRecognizer&>(g).translation(nullptr); });
    EXPECT_TRUE(UserInput::pan(other, { { 3, 4 }, { 6, 8 } }, 0.5));
    EXPECT_EQ(last, (Point { 6, 8 }));

    // A recognizer moved to another view leaves the first.
    dragged->addGestureRecognizer(other);
    EXPECT_TRUE(container->gestureRecognizers().empty());
    EXPECT_EQ(other->view(), dragged);
}

TEST_F(GestureTests, PinchRunsThroughItsStatesWithScaleAndVelocity)
{
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    container->addGestureRecognizer(pinch);
    std::vector<std::tuple<State, double, double>> seen;
    pinch->addAction([&](GestureRecognizer& g) {
        auto& p = static_cast<PinchGestureRecognizer&>(g);
        seen.emplace_back(g.state(), p.scale(), p.velocity());
    });
    EXPECT_EQ(UserInput::pinch(container, { 1.5, 2.0 }, 0.5), UserInput::Outcome::delivered);
    // Each step raises the scale by 0.5, and the expected velocity is 1.0 in every state, ended
    // included.
    std::vector<std::tuple<State, double, double>> expected { { State::began, 1.5, 1.0 }, { State::changed, 2.0, 1.0 }, { State::ended, 2.0, 1.0 } };
    EXPECT_EQ(seen, expected);

    // Turned off mid-gesture: cancelled, and the gesture stops there.
    seen.clear();
    auto off = std::make_shared<PinchGestureRecognizer>();
    container->addGestureRecognizer(off);
    std::vector<State> states;
    off->addAction([&](GestureRecognizer& g) {
        states.push_back(g.state());
        if (g.state() == State::changed)
            g.setEnabled(false);
    });
    // Disabling from inside the changed callback cancels at once, so no state follows cancelled
    // and the call reports failure.
    EXPECT_FALSE(UserInput::pinch(off, { 1.1, 1.2, 1.3 }));
    EXPECT_EQ(states, (std::vector<State> { State::began, State::changed, State::cancelled }));
    EXPECT_EQ(off->state(), State::possible);
    // The recognizer stays disabled, so a later pinch is refused too; neither refusal writes to
    // the console.
    EXPECT_FALSE(UserInput::pinch(off, { 1.1 }));
    EXPECT_TRUE(consoleLines().empty());
}

TEST(HapticsTests, ImpactsAreLoggedInOrderFromAnyThread)
{
    // The log is shared across tests, so it is cleared both first and last.
    HapticsLog::shared().clear();
    ImpactFeedbackGenerator medium(ImpactFeedbackGenerator::Style::medium);
    medium.prepare();
    medium.impactOccurred();
    ImpactFeedbackGenerator(ImpactFeedbackGenerator::Style::light).impactOccurred(2);
    EXPECT_EQ(HapticsLog::shared().styles(), (std::vector<HapticsLog::Style> { HapticsLog::Style::medium, HapticsLog::Style::light }));
    // The light impact asked for with intensity 2 is recorded as 1.
    EXPECT_EQ(HapticsLog::shared().events()[1].intensity, 1);

    // One thread logs 100 heavy impacts while this one reads the log 100 times, and all 102
    // entries must be there afterwards.
    std::thread other([] {
        for (int i = 0; i < 100; ++i)
            ImpactFeedbackGenerator(ImpactFeedbackGenerator::Style::heavy).impactOccurred();
    });
    for (int i = 0; i < 100; ++i)
        HapticsLog::shared().events();
    other.join();
    EXPECT_EQ(HapticsLog::shared().events().size(), 102u);
    HapticsLog::shared().clear();
    EXPECT_TRUE(HapticsLog::shared().events().empty());
}

class UserInputTests : public GestureTests {
protected:
    UserInputTests()
    {
        // Each delivered tap on the button increments taps through this touch-up-inside action.
        button->addAction([this](Control&) { ++taps; }, ControlEvent::touchUpInside);
        container->addSubview(button);
    }
    std::shared_ptr<Button> button = std::make_shared<Button>(Button::Type::system, Rect::make(10, 10, 80, 40));
    int taps = 0;
};

TEST_F(UserInputTests, TapsAreRefusedWhereTheUserCouldNotTap)
{
    using O = UserInput::Outcome;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        O expected;
    };
    // Added last, the cover lies over the whole container and so over the button.
    auto cover = std::make_shared<View>(Rect::make(0, 0, 200, 200));
    // Centring the container at (500, 500) places it from 400 to 600, outside the 400-wide window,
    // and that counts as covered. Removing it from the window gives notInWindow.
    Case cases[] = {
        { "reachable", [] {}, [] {}, O::delivered },
        { "hidden ancestor", [&] { container->setHidden(true); }, [&] { container->setHidden(false); }, O::hidden },
        { "transparent", [&] { button->setAlpha(0); }, [&] { button->setAlpha(1); }, O::transparent },
        { "ancestor ignores touches", [&] { container->setUserInteractionEnabled(false); }, [&] { container->setUserInteractionEnabled(true); }, O::ignoresTouches },
        { "disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }, O::disabled },
        { "covered", [&] { container->addSubview(cover); }, [&] { cover->removeFromSuperview(); }, O::covered },
        { "centre outside the window", [&] { container->setCenter({ 500, 500 }); }, [&] { container->setCenter({ 200, 200 }); }, O::covered },
        { "not in a window", [&] { container->removeFromSuperview(); }, [&] { window->addSubview(container); }, O::notInWindow },
    };
    // Each case's undo restores the scene, so the next case starts from the reachable state, and
    // only delivered taps may run the action.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        int before = taps;
        EXPECT_EQ(UserInput::tap(button), c.expected);
        EXPECT_EQ(taps - before, c.expected == O::delivered ? 1 : 0);
        c.undo();
    }
}

TEST_F(UserInputTests, TapAtHitTestsAndGoesUpToWhatTakesTheTap)
{
    auto label = std::make_shared<View>(Rect::make(5, 5, 10, 10));
    button->addSubview(label);
    // Window point (117, 117) is (17, 17) in the container, (7, 7) in the button and (2, 2) in the
    // label. The plain label does not take the tap, so it goes up to the button.
    EXPECT_EQ(UserInput::tapAt(window, { 100 + 10 + 7, 100 + 10 + 7 }), UserInput::Outcome::delivered);
    EXPECT_EQ(taps, 1);

    auto doubleTap = std::make_shared<TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    int recognized = 0;
    doubleTap->addAction([&](GestureRecognizer& g) {
        EXPECT_EQ(g.state(), State::recognized);
        // Window point (250, 250) less the container's origin (100, 100).
        EXPECT_EQ(g.location(container.get()), (Point { 150, 150 }));
        ++recognized;
    });
    container->addGestureRecognizer(doubleTap);
    EXPECT_EQ(UserInput::tapAt(window, { 250, 250 }, 2), UserInput::Outcome::delivered);
    EXPECT_EQ(recognized, 1);
    // A single tap fails the double-tap recognizer; its actions do not run.
    EXPECT_EQ(UserInput::tap(container, 1), UserInput::Outcome::delivered);
    EXPECT_EQ(recognized, 1);
    // (350, 50) lies outside the container, where nothing takes taps.
    EXPECT_EQ(UserInput::tapAt(window, { 350, 50 }), UserInput::Outcome::nothingToTap);

    // A disabled control swallows the touch even with a recognizer above it.
    button->setEnabled(false);
    EXPECT_EQ(UserInput::tapAt(window, { 117, 117 }, 2), UserInput::Outcome::disabled);
    EXPECT_EQ(recognized, 1);
}

}
}
