/*
 * Checks the capture screen's recording timer and how its controls follow the device's
 * orientation. Time is driven by advanceSeconds or runSeconds, and orientation by
 * Device::current().setOrientation; the tests then read the time labels, the controller's counters
 * and each view's transform. The fixture adds angleOf, which reads the rotation back out of a
 * view's affine transform. It also adds two lists: the controls expected to rotate and the ones
 * whose transform must stay the identity. Orientation steps in the table test run in sequence, so
 * each case starts from the state the case before it left.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include <cmath>
#include <numbers>

using namespace kit;
using namespace kit::testing;

namespace {

class TimerOrientationTest : public CaptureScreenTest {
protected:
    // For a pure rotation by θ, the transform's b is sin θ and a is cos θ, so atan2(b, a) recovers
    // θ. std::remainder with 2π folds the result into [-π, π], so a turn of 3π/2 reads as -π/2 and
    // can be compared with the table's values. The weak pointer is locked without a check, so the
    // outlet must still be alive.
    double angleOf(const std::weak_ptr<View>& outlet) const
    {
        auto transform = outlet.lock()->transform();
        return std::remainder(std::atan2(transform.b, transform.a), 2 * std::numbers::pi);
    }

    // The controls that turn with the device, and those that never do.
    std::vector<std::weak_ptr<View>> turning() const
    {
        // The nine controls whose transform must match the device's rotation in every case.
        return { controller->lastImageView, controller->swapButton, controller->photoButton, controller->zoomButton, controller->pipShapeButton,
            controller->lightButton, controller->torchButton, controller->hidePipButton, controller->settingsButton };
    }
    std::vector<std::weak_ptr<View>> fixed() const
    {
        // The four views that must keep an identity transform whatever the device does.
        return { controller->recordButton, controller->adjustMenuButton, controller->pipScreenView, controller->fullScreenView };
    }
};

}

TEST_F(TimerOrientationTest, TheTimerCountsMinutesAndSecondsBeyondTwoDigitsOfMinutes)
{
    controller->startTimer();
    EXPECT_FALSE(timeBottomLabel->isHidden());
    // The first reading is padded with a space on each side; every reading after a tick has no
    // padding.
    EXPECT_EQ(timeBottomLabel->text(), " 00:00 ");
    advanceSeconds(1);
    EXPECT_EQ(timeBottomLabel->text(), "00:01");
    advanceSeconds(58);
    EXPECT_EQ(timeBottomLabel->text(), "00:59");
    advanceSeconds(1);
    EXPECT_EQ(timeBottomLabel->text(), "01:00");
    // After the earlier steps 60 s have passed, so adding 5939 s reaches 5999 s, which is 99 min
    // 59 s. One more second shows that minutes grow to three digits rather than wrapping.
    advanceSeconds(6000 - 60 - 1);
    EXPECT_EQ(timeBottomLabel->text(), "99:59");
    advanceSeconds(1);
    EXPECT_EQ(timeBottomLabel->text(), "100:00");

    // Stopping hides the label and zeroes both counters. The five seconds that follow show that
    // nothing keeps counting afterwards.
    controller->stopTimer();
    EXPECT_TRUE(timeBottomLabel->isHidden());
    EXPECT_EQ(controller->timeMin(), 0);
    EXPECT_EQ(controller->timeSec(), 0);
    advanceSeconds(5);
    EXPECT_EQ(controller->timeSec(), 0);
    controller->stopTimer(); // with no timer: hides and resets only
    EXPECT_TRUE(timeBottomLabel->isHidden());
}

TEST_F(TimerOrientationTest, StartingTheTimerAgainLeavesOneTimerCounting)
{
    // The timer is restarted half a second in. One second later the label must read 00:01, so the
    // count starts again from zero with a single tick source. A surviving first timer would also
    // tick at 1.0 s and push the reading higher.
    controller->startTimer();
    advanceSeconds(0.5);
    controller->startTimer();
    advanceSeconds(1);
    EXPECT_EQ(timeBottomLabel->text(), "00:01");
    advanceSeconds(2);
    EXPECT_EQ(timeBottomLabel->text(), "00:03");
}

TEST_F(TimerOrientationTest, TheControlsTurnWithTheDeviceAndOtherOrientationsKeepTheLastOne)
{
    const double pi = std::numbers::pi;
    // followed is the orientation the controller should keep after the change. other marks an
    // orientation that is only logged and leaves the previous layout in place, so for example face
    // up after landscape left keeps π/2.
    struct Case {
        const char* name;
        DeviceOrientation orientation;
        DeviceOrientation followed;
        double angle;
        bool other;
    } cases[] = {
        { "landscape left", DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeLeft, pi / 2, false },
        { "face up", DeviceOrientation::faceUp, DeviceOrientation::landscapeLeft, pi / 2, true },
        { "landscape right", DeviceOrientation::landscapeRight, DeviceOrientation::landscapeRight, -pi / 2, false },
        { "upside down", DeviceOrientation::portraitUpsideDown, DeviceOrientation::landscapeRight, -pi / 2, true },
        { "face down", DeviceOrientation::faceDown, DeviceOrientation::landscapeRight, -pi / 2, true },
        { "portrait", DeviceOrientation::portrait, DeviceOrientation::portrait, 0, false },
    };
    start(); // the device tells of its turns from here on
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The console is cleared first, so only this step's log line is compared.
        console().clear();
        Device::current().setOrientation(c.orientation);
        EXPECT_EQ(controller->deviceOrientation(), c.followed);
        EXPECT_EQ(consoleLines(), c.other ? std::vector<std::string> { "other (such as face up & down)" } : std::vector<std::string> {});
        // The rotating controls are checked against the expected angle, with a tolerance that only
        // absorbs floating-point error. The fixed views must stay untouched.
        for (auto& control : turning())
            EXPECT_NEAR(angleOf(control), c.angle, 1e-9) << control.lock()->identifier();
        for (auto& control : fixed())
            EXPECT_TRUE(control.lock()->transform().isIdentity()) << control.lock()->identifier();
    }
}

// The label is chosen when recording starts. Turning to portrait afterwards must keep the time in
// the right label and leave the bottom one hidden.
TEST_F(TimerOrientationTest, ARecordingStartedInLandscapeLeftKeepsItsTimeInTheRightLabel)
{
    start();
    Device::current().setOrientation(DeviceOrientation::landscapeLeft);
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_FALSE(timeRightLabel->isHidden());
    EXPECT_TRUE(timeBottomLabel->isHidden());
    Device::current().setOrientation(DeviceOrientation::portrait);
    // Running slightly past 2 s makes sure the second tick has landed before the text is read.
    runSeconds(2.1);
    EXPECT_EQ(timeRightLabel->text(), "00:02");
    EXPECT_TRUE(timeBottomLabel->isHidden());
    // The second tap stops recording. That hides the right label and must end every background
    // task it began.
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_TRUE(timeRightLabel->isHidden());
    EXPECT_TRUE(backgroundTasksEnded());
}
