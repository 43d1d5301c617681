#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Input/TouchSequence.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <vector>

namespace kit {
namespace {

using State = GestureRecognizer::State;

// A view in a shown window with a pan and a pinch recognizer that log the states they are called in.
class TouchSequenceTest : public testing::KitTest {
protected:
    TouchSequenceTest()
    {
        window->setHidden(false);
        window->addSubview(view);
        view->addGestureRecognizer(pan);
        view->addGestureRecognizer(pinch);
        pan->addAction([this](GestureRecognizer& g) { pans.push_back(g.state()); });
        pinch->addAction([this](GestureRecognizer& g) { pinches.push_back(g.state()); });
    }
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
    std::shared_ptr<View> view = std::make_shared<View>(Rect::make(100, 100, 200, 200));
    std::shared_ptr<PanGestureRecognizer> pan = std::make_shared<PanGestureRecognizer>();
    std::shared_ptr<PinchGestureRecognizer> pinch = std::make_shared<PinchGestureRecognizer>();
    std::vector<State> pans, pinches;
};

// Values that come one call at a time make one gesture; the finger's place and velocity follow.
TEST_F(TouchSequenceTest, ValuesOverTimeAreOneGesture)
{
    auto touch = UserInput::touchToPan(view, { 150, 150 });
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->moveTo({ 10, 0 }, 0.1));
    EXPECT_TRUE(touch->moveTo({ 30, 20 }, 0.1));
    EXPECT_EQ(pan->location(nullptr), (Point { 180, 170 }));
    EXPECT_EQ(pan->velocity(nullptr), (Point { 200, 200 }));
    EXPECT_TRUE(touch->lift());
    EXPECT_FALSE(touch->moveTo({ 40, 20 }, 0.1)) << "lifted";
    EXPECT_EQ(pans, (std::vector<State> { State::began, State::changed, State::ended }));

    auto fingers = UserInput::touchToPinch(view, { 200, 200 });
    ASSERT_TRUE(fingers);
    EXPECT_FALSE(fingers->moveTo({ 1, 1 }, 0.1)) << "a pinch takes scales";
    EXPECT_TRUE(fingers->scaleTo(1.5, 0.5));
    EXPECT_DOUBLE_EQ(pinch->velocity(), 1);
    EXPECT_TRUE(fingers->cancel());
    EXPECT_EQ(pinches, (std::vector<State> { State::began, State::cancelled }));
}

// The ways a sequence ends early: each leaves the recognizer ready for the next gesture.
TEST_F(TouchSequenceTest, EndingEarlyLeavesTheRecognizerReady)
{
    // Let go mid-gesture (the host's window closed): cancelled, not left changing forever.
    auto touch = UserInput::touchToPan(view, { 150, 150 });
    ASSERT_TRUE(touch && touch->moveTo({ 5, 5 }, 0.1));
    touch.reset();
    EXPECT_EQ(pans, (std::vector<State> { State::began, State::cancelled }));
    EXPECT_EQ(pan->state(), State::possible);

    // Lifted before any movement: the gesture fails, and no action runs.
    pans.clear();
    touch = UserInput::touchToPan(view, { 150, 150 });
    ASSERT_TRUE(touch && touch->lift());
    EXPECT_TRUE(pans.empty());

    // Turned off mid-gesture: the recognizer cancels itself; later values and the lift are refused.
    touch = UserInput::touchToPan(view, { 150, 150 });
    ASSERT_TRUE(touch && touch->moveTo({ 5, 5 }, 0.1));
    pan->setEnabled(false);
    EXPECT_FALSE(touch->moveTo({ 9, 9 }, 0.1));
    EXPECT_FALSE(touch->lift());
    EXPECT_EQ(pans, (std::vector<State> { State::began, State::cancelled }));
    EXPECT_FALSE(UserInput::touchToPan(view, { 150, 150 })) << "no enabled pan left";
    pan->setEnabled(true);

    view->setHidden(true);
    EXPECT_FALSE(UserInput::touchToPan(view, { 150, 150 })) << "a hidden view takes no touch";
    EXPECT_TRUE(consoleLines().empty()) << ::testing::PrintToString(consoleLines());
}

}
}
