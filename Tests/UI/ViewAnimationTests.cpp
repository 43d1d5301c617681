/*
 * Tests the animation calls of View and the implicit animations of Layer inside LayerTransaction
 * scopes, on a simulated clock moved by advanceSeconds. Animated changes take their value at once;
 * what varies is when the completion runs, so the tests count completions at the edges of each
 * duration. Whether animations are enabled is a process-wide setting, which the fixture's
 * destructor turns back on after each test.
 */
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/LayerTransaction.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Tests/Support/KitTest.hpp"

#include <any>

using namespace kit;

namespace {

class ViewAnimationTest : public kit::testing::KitTest {
protected:
    ~ViewAnimationTest() override { View::setAnimationsEnabled(true); }

    std::shared_ptr<View> view = std::make_shared<View>(Rect::make(0, 0, 10, 10));
    int completions = 0;
    // The returned completion fails the test if called with finished false and counts each call,
    // so a second run shows up as a count above 1.
    std::function<void(bool)> countCompletion()
    {
        return [this](bool finished) {
            EXPECT_TRUE(finished);
            ++completions;
        };
    }
};

struct AnimationCase {
    const char* name;
    double duration;
    double delay;
    bool animationsEnabled;
    double completesAfter; // < 0: before animate() returns
};

// completesAfter is duration plus delay, 0.2 + 0.5 = 0.7 for the second case; with animations off
// the completion runs before animate returns, whatever the duration.
const AnimationCase animationCases[] = {
    { "duration", 0.3, 0, true, 0.3 },
    { "duration and delay", 0.2, 0.5, true, 0.7 },
    { "zero duration: the next turn of the run loop", 0, 0, true, 0 },
    { "animations off", 0.3, 0.5, false, -1 },
};

}

TEST_F(ViewAnimationTest, ChangesApplyAtOnceAndTheCompletionRunsOnceWhenTheAnimationEnds)
{
    for (auto& testCase : animationCases) {
        completions = 0;
        view->setAlpha(1);
        View::setAnimationsEnabled(testCase.animationsEnabled);
        View::animate(testCase.duration, testCase.delay, [this] { view->setAlpha(0); }, countCompletion());
        EXPECT_EQ(view->alpha(), 0) << testCase.name;
        if (testCase.completesAfter < 0) {
            EXPECT_EQ(completions, 1) << testCase.name;
        } else {
            EXPECT_EQ(completions, 0) << testCase.name;
            if (testCase.completesAfter > 0) {
                // Stops 0.001 short of the end, 0.699 in the delayed case, where the completion
                // must not have run yet.
                advanceSeconds(testCase.completesAfter - 0.001);
                EXPECT_EQ(completions, 0) << testCase.name;
            }
            // For zero duration this small step is only the next turn of the run loop.
            advanceSeconds(0.001);
            EXPECT_EQ(completions, 1) << testCase.name;
        }
        // Ten more seconds check that the completion still ran only once.
        advanceSeconds(10);
        EXPECT_EQ(completions, 1) << testCase.name;
    }
}

TEST_F(ViewAnimationTest, PerformWithoutAnimationCompletesAtOnceAndRestoresTheSetting)
{
    View::performWithoutAnimation([&] {
        EXPECT_FALSE(View::areAnimationsEnabled());
        View::animate(0.3, [this] { view->setHidden(true); }, countCompletion());
        EXPECT_EQ(completions, 1);
    });
    // The setting is back to what it was before the block, enabled here; the second part shows
    // that a disabled setting stays disabled.
    EXPECT_TRUE(View::areAnimationsEnabled());
    EXPECT_TRUE(view->isHidden());

    View::setAnimationsEnabled(false);
    View::performWithoutAnimation([] { });
    EXPECT_FALSE(View::areAnimationsEnabled());
}

TEST_F(ViewAnimationTest, TransitionRecordsItsOptionOnTheLayerUntilItCompletes)
{
    // The change block runs at once, so the background colour is already set when transition
    // returns.
    View::transition(view, 0.25, View::TransitionOption::crossDissolve, [this] { view->setBackgroundColor(Color {}); }, countCompletion());
    ASSERT_TRUE(view->backgroundColor());
    auto* record = view->layer().animation("transition");
    ASSERT_NE(record, nullptr);
    // The record holds the option's name as a string in toValue, with the given duration.
    EXPECT_EQ(std::any_cast<std::string>(record->toValue), "crossDissolve");
    EXPECT_EQ(record->durationSeconds, 0.25);

    advanceSeconds(0.2);
    EXPECT_EQ(completions, 0);
    // 0.2 + 0.05 reaches the 0.25 duration, when the completion runs and the record is removed.
    advanceSeconds(0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(view->layer().animation("transition"), nullptr);

    // Without animation the completion runs at once and nothing is recorded on the layer.
    View::performWithoutAnimation([&] { View::transition(view, 0.25, View::TransitionOption::crossDissolve, {}, countCompletion()); });
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(ViewAnimationTest, ACompletionMayOutliveTheViewItAnimated)
{
    std::weak_ptr<View> weakView = view;
    View::transition(view, 0.25, View::TransitionOption::crossDissolve, {}, countCompletion());
    // The transition must not keep the view alive: dropping the last strong reference destroys it,
    // yet the completion still comes at 0.25.
    view.reset();
    EXPECT_TRUE(weakView.expired());
    advanceSeconds(0.25);
    EXPECT_EQ(completions, 1);
}

using LayerTransactionTest = kit::testing::KitTest;

TEST_F(LayerTransactionTest, OnlyLayersOfTheirOwnAnimateImplicitlyAndNotWithActionsDisabled)
{
    Layer layer;
    // A standalone layer animates a changed property implicitly, from the old value 0 to 8, with
    // the default duration 0.25.
    layer.setCornerRadius(8);
    auto* record = layer.animation("cornerRadius");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyPath, "cornerRadius");
    EXPECT_EQ(std::any_cast<double>(record->fromValue), 0);
    EXPECT_EQ(std::any_cast<double>(record->toValue), 8);
    EXPECT_EQ(record->durationSeconds, 0.25);
    layer.removeAllAnimations();
    layer.setCornerRadius(8); // no change, no animation
    EXPECT_TRUE(layer.animationKeys().empty());

    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    LayerTransaction::begin(); // an inner transaction sees the outer one's setting
    layer.setBorderWidth(2);
    layer.setMasksToBounds(true);
    LayerTransaction::commit();
    // Still inside the outer transaction, so actions stay disabled after the inner commit.
    layer.setBorderColor(Color {});
    LayerTransaction::commit();
    EXPECT_TRUE(layer.animationKeys().empty());
    EXPECT_EQ(layer.borderWidth(), 2);
    EXPECT_TRUE(layer.masksToBounds());

    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(1);
    layer.setBorderWidth(3);
    LayerTransaction::commit();
    EXPECT_EQ(layer.animationKeys(), std::vector<std::string> { "borderWidth" });
    // The transaction's duration replaces the default 0.25 for the layers changed inside it.
    EXPECT_EQ(layer.animation("borderWidth")->durationSeconds, 1);

    auto view = std::make_shared<View>();
    view->layer().setCornerRadius(4);
    view->setClipsToBounds(true);
    // A view's own layer does not animate implicitly, whether changed directly or through
    // clipsToBounds.
    EXPECT_TRUE(view->layer().animationKeys().empty());
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(LayerTransactionTest, SettingsOutsideATransactionAndAStrayCommitChangeNothing)
{
    LayerTransaction::setDisableActions(true);
    // Outside a transaction the setting has no effect.
    EXPECT_FALSE(LayerTransaction::disableActions());
    LayerTransaction::commit();
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "LayerTransaction: commit without a matching begin" });
    EXPECT_EQ(LayerTransaction::depth(), 0);
}
